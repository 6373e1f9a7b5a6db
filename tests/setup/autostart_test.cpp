// The log-on runner starts every program of the machine's Run key, with its
// arguments, and nothing when the key is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

#include "../win/temp_folder.h"
#include "win/registry.h"
#include "win/spawn.h"

namespace {

const char kRun[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class RunKeyRunner : public ::testing::Test {
 protected:
  void SetUp() override { setenv("TUNEDESK_REGISTRY", temp_.File("registry").c_str(), 1); }
  void TearDown() override { unsetenv("TUNEDESK_REGISTRY"); }

  // A program that records its arguments in `marker`.
  std::string Program(const std::string& name, const std::string& marker) {
    std::filesystem::create_directories(std::filesystem::path(temp_.File(name)).parent_path());
    // Written aside and renamed, so the marker is whole once it is there.
    const std::string path = temp_.File(marker);
    temp_.Write(name, "#!/bin/sh\necho \"$@\" > '" + path + ".part' && mv '" + path + ".part' '" +
                          path + "'\n");
    chmod(temp_.File(name).c_str(), 0755);
    return temp_.File(name);
  }
  std::optional<int> RunRunner() {
    return win::spawn::RunAndWait(TUNEDESK_AUTOSTART_RUNNER, {"tunedesk-autostart"},
                                  {"TUNEDESK_REGISTRY=" + temp_.File("registry")}, 10000);
  }
  // The started programs run detached: wait for what they leave.
  std::string WaitFor(const std::string& marker) {
    for (int i = 0; i < 3000 && !std::filesystem::exists(temp_.File(marker)); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return TempFolder::Read(temp_.File(marker));
  }
  TempFolder temp_;
};

TEST_F(RunKeyRunner, starts_each_value_as_a_command_line) {
  std::string plain = Program("ktv/Tunedesk.exe", "plain");
  std::string blanks = Program("with blanks/tool", "blanks");
  std::string args = Program("bin/other", "args");
  ASSERT_TRUE(win::RegSetString(win::HKEY_LOCAL_MACHINE, kRun, "Tunedesk", plain));
  ASSERT_TRUE(win::RegSetString(win::HKEY_LOCAL_MACHINE, kRun, "Blanks", blanks));
  ASSERT_TRUE(win::RegSetString(win::HKEY_LOCAL_MACHINE, kRun, "Quoted", "\"" + args + "\" -a b"));
  ASSERT_TRUE(win::RegSetString(win::HKEY_LOCAL_MACHINE, kRun, "Missing", temp_.File("nothing/here")));
  EXPECT_EQ(RunRunner(), 1);  // the missing program is the one failure
  EXPECT_EQ(WaitFor("plain"), "\n");
  EXPECT_EQ(WaitFor("blanks"), "\n");
  EXPECT_EQ(WaitFor("args"), "-a b\n");
}

TEST_F(RunKeyRunner, without_a_run_key_starts_nothing) {
  EXPECT_EQ(RunRunner(), 0);
  ASSERT_TRUE(win::RegCreateKey(win::HKEY_LOCAL_MACHINE, kRun));
  EXPECT_EQ(RunRunner(), 0);
}

TEST(AutostartEntry, install_puts_an_entry_that_runs_the_runner_in_place) {
  TempFolder temp;
  std::string folder = std::filesystem::path(TUNEDESK_AUTOSTART_RUNNER).parent_path();
  auto rc = win::spawn::RunAndWait(TUNEDESK_INSTALL_AUTOSTART,
                                   {"install-autostart", folder, temp.File("autostart")}, {}, 10000);
  ASSERT_EQ(rc, 0);
  std::string entry = TempFolder::Read(temp.File("autostart/tunedesk-autostart.desktop"));
  EXPECT_NE(entry.find("[Desktop Entry]\nType=Application\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nExec=" + std::string(TUNEDESK_AUTOSTART_RUNNER) + "\n"), std::string::npos) << entry;
}

}  // namespace
