// The setup program in a temporary machine: its program folder, the desktop,
// the registry and the host name file all lie in one temporary folder, and
// the class library runs headless.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../win/temp_folder.h"
#include "program_file.h"
#include "setup/mainUnit.h"
#include "text/gbk.h"
#include "vcl/testing.h"
#include "win/registry.h"

inline constexpr char kRunKey[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class SetupProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Folder());
    std::filesystem::create_directories(Desktop());
    setenv("TUNEDESK_REGISTRY", temp_.File("registry").c_str(), 1);
    setenv("TUNEDESK_DESKTOP", Desktop().c_str(), 1);
    setenv("TUNEDESK_HOSTNAME_FILE", temp_.File("hostname").c_str(), 1);
    temp_.Write("hostname", "before\n");
    // Every Windows machine has the Run key.
    ASSERT_TRUE(win::RegCreateKey(win::HKEY_LOCAL_MACHINE, kRunKey));
    SetProgramFile(Folder() + "/Tunecfg.exe");
    mainUnit::MainForm = nullptr;
    mainUnit::SettingsFilePath.clear();
  }
  void TearDown() override {
    SetProgramFile("");
    unsetenv("TUNEDESK_REGISTRY");
    unsetenv("TUNEDESK_DESKTOP");
    unsetenv("TUNEDESK_HOSTNAME_FILE");
  }

  // What SetupMain does before its loop: the application is set up, the
  // form is created (and loads the settings) and shown.
  mainUnit::TMainForm* Start() {
    mainUnit::StartProgram();
    mainUnit::MainForm->Show();
    vcl::test::RunUntilIdle();
    return mainUnit::MainForm;
  }
  mainUnit::TMainForm* Form() const { return mainUnit::MainForm; }
  vcl::TEdit* Box(int n) const { return Form()->KeyEdits[std::size_t(n - 1)]; }
  void Focus(vcl::TWinControl* c) {
    c->SetFocus();
    vcl::test::RunUntilIdle();
  }
  vcl::TWinControl* Focused() const { return Form()->ActiveControl; }
  bool Ended() const { return vcl::Application->Terminated; }
  // The three settings edits and the 30 key boxes, in that order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> t{Form()->IPEdit->Text(), Form()->vodnameEdit->Text(), Form()->NameEdit->Text()};
    for (auto* box : Form()->KeyEdits) t.push_back(box->Text());
    return t;
  }

  std::string Folder() const { return temp_.File("ktv"); }
  std::string Desktop() const { return temp_.File("desktop"); }
  std::string SettingsFile() const { return Folder() + "/Tunecfg.ini"; }
  std::string Settings() const { return TempFolder::Read(SettingsFile()); }
  void WriteSettings(const std::string& bytes) const { temp_.Write("ktv/Tunecfg.ini", bytes); }
  std::string Hostname() const { return TempFolder::Read(temp_.File("hostname")); }
  std::string LinkFile() const { return Desktop() + "/" + text::GbkToUtf8("澄舟VOD视频点播系统.lnk"); }
  std::string RegistryFile() const { return temp_.File("registry/HKEY_LOCAL_MACHINE.reg"); }

  // The settings file's lines without their line ends, blank lines left out.
  static std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }

  TempFolder temp_;
  vcl::test::Session session_;
};
