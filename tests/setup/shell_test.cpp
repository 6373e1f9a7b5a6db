// The shell layer: the desktop folder, shell link files (checked by our own
// parser and by the independent lnkinfo reader) and the host name file.
#include "win/shell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

#include "../win/temp_folder.h"
#include "text/gbk.h"

namespace {

// GBK texts, built at run time since this target keeps its literals UTF-8.
std::string Gbk(const char* utf8) { return text::Utf8ToGbk(utf8); }

class EnvVar {
 public:
  EnvVar(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~EnvVar() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string RunLnkinfo(const std::string& file) {
  std::string out;
  FILE* p = popen(("lnkinfo '" + file + "' 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  return out;
}

TEST(ShellLinkFormat, a_built_link_parses_back_to_what_was_set) {
  const win::ShellLink cases[] = {
      {"/opt/ktv/Tunedesk.exe", Gbk("澄舟VOD视频点播系统（KTV版）客户端"), 5},
      {Gbk("/opt/点播/Tunedesk.exe"), "", 1},
      {"C:\\Tunedesk.exe", "x", 7},
  };
  for (const auto& link : cases) {
    auto parsed = win::ParseShellLink(win::BuildShellLink(link));
    ASSERT_TRUE(parsed) << link.target;
    EXPECT_EQ(parsed->target, link.target);
    EXPECT_EQ(parsed->description, link.description);
    EXPECT_EQ(parsed->show_command, link.show_command);
  }
}

TEST(ShellLinkFormat, an_independent_reader_finds_target_and_description) {
  TempFolder temp;
  std::string file = temp.File("link.lnk");
  temp.Write("link.lnk", win::BuildShellLink({"/opt/ktv/Tunedesk.exe", Gbk("澄舟VOD视频点播系统"), 5}));
  std::string report = RunLnkinfo(file);
  EXPECT_NE(report.find("/opt/ktv/Tunedesk.exe"), std::string::npos) << report;
  EXPECT_NE(report.find("澄舟VOD视频点播系统"), std::string::npos) << report;
}

TEST(ShellLinkFormat, cut_or_foreign_bytes_are_not_taken_for_a_link) {
  std::string good = win::BuildShellLink({"/opt/ktv/Tunedesk.exe", "desc", 5});
  // Everything up to the end of the description is needed; the terminal
  // block after it is not looked at.
  for (std::size_t n = 0; n + 4 < good.size(); ++n)
    EXPECT_FALSE(win::ParseShellLink(std::string_view(good).substr(0, n))) << n;
  std::string foreign = good;
  foreign[4] ^= 1;
  EXPECT_FALSE(win::ParseShellLink(foreign));
  std::string huge_info = good;
  huge_info[76 + 3] = char(0x7F);  // a link info size far past the end
  EXPECT_FALSE(win::ParseShellLink(huge_info));
}

TEST(DesktopFolder, comes_from_the_variable_then_the_xdg_setting_then_home) {
  TempFolder temp;
  unsetenv("TUNEDESK_DESKTOP");
  EnvVar home("HOME", temp.path());
  EnvVar config("XDG_CONFIG_HOME", temp.File("config"));
  EXPECT_EQ(win::DesktopFolder(), temp.path() + "/Desktop");

  std::filesystem::create_directories(temp.File("config"));
  temp.Write("config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\n");
  EXPECT_EQ(win::DesktopFolder(), temp.path() + "/桌面");
  temp.Write("config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"/srv/desk\"\n");
  EXPECT_EQ(win::DesktopFolder(), "/srv/desk");

  EnvVar forced("TUNEDESK_DESKTOP", temp.File("forced"));
  EXPECT_EQ(win::DesktopFolder(), temp.File("forced"));
}

// The calls in the order the setup program makes them.
win::HRESULT MakeLink(const std::string& target, const std::string& gbk_name) {
  win::IMalloc* malloc = nullptr;
  win::ITEMIDLIST* pidl = nullptr;
  char path[win::MAX_PATH];
  if (win::FAILED(win::SHGetMalloc(&malloc))) return win::E_FAIL;
  win::HRESULT hr = win::SHGetSpecialFolderLocation(nullptr, win::CSIDL_DESKTOPDIRECTORY, &pidl);
  if (win::FAILED(hr)) {
    malloc->Release();
    return hr;
  }
  bool ok = win::SHGetPathFromIDListA(pidl, path);
  malloc->Free(pidl);
  malloc->Release();
  if (!ok) return win::E_FAIL;
  win::CoInitialize(nullptr);
  win::IShellLinkA* link = nullptr;
  hr = win::CoCreateInstance(win::CLSID_ShellLink, nullptr, win::CLSCTX_INPROC_SERVER,
                             win::IID_IShellLinkA, reinterpret_cast<void**>(&link));
  if (win::SUCCEEDED(hr)) {
    link->SetPath(target.c_str());
    link->SetDescription("description");
    link->SetShowCmd(5);
    win::IPersistFile* file = nullptr;
    hr = link->QueryInterface(win::IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (win::SUCCEEDED(hr)) {
      hr = file->Save(text::GbkToUtf16(std::string(path) + "\\" + gbk_name).c_str(), 1);
      file->Release();
    }
    link->Release();
  }
  win::CoUninitialize();
  return hr;
}

TEST(ShellCalls, a_link_is_saved_on_the_desktop_and_replaces_one_of_that_name) {
  TempFolder temp;
  std::filesystem::create_directories(temp.File("桌面"));
  EnvVar desk("TUNEDESK_DESKTOP", temp.File("桌面"));
  temp.Write("桌面/点播.lnk", "old");
  ASSERT_EQ(MakeLink("/opt/ktv/Tunedesk.exe", Gbk("点播.lnk")), win::S_OK);
  auto link = win::ParseShellLink(TempFolder::Read(temp.File("桌面/点播.lnk")));
  ASSERT_TRUE(link);
  EXPECT_EQ(link->target, "/opt/ktv/Tunedesk.exe");
  EXPECT_EQ(link->description, "description");
  EXPECT_EQ(link->show_command, 5);
  EXPECT_EQ(temp.OthersThan("桌面"), "");
}

TEST(ShellCalls, a_missing_or_too_long_desktop_folder_makes_no_link) {
  TempFolder temp;
  {
    EnvVar desk("TUNEDESK_DESKTOP", temp.File("missing"));
    EXPECT_TRUE(win::FAILED(MakeLink("/opt/ktv/Tunedesk.exe", "a.lnk")));
  }
  std::string deep = temp.path() + "/" + std::string(250, 'd');
  std::filesystem::create_directories(deep);
  EnvVar desk("TUNEDESK_DESKTOP", deep);
  EXPECT_TRUE(win::FAILED(MakeLink("/opt/ktv/Tunedesk.exe", "a.lnk")));
  EXPECT_FALSE(std::filesystem::exists(deep + "/a.lnk"));
}

TEST(ShellCalls, the_link_object_needs_com_and_a_target) {
  void* out = nullptr;
  EXPECT_EQ(win::CoCreateInstance(win::CLSID_ShellLink, nullptr, win::CLSCTX_INPROC_SERVER,
                                  win::IID_IShellLinkA, &out),
            win::CO_E_NOTINITIALIZED);
  EXPECT_EQ(win::CoInitialize(nullptr), win::S_OK);
  EXPECT_EQ(win::CoInitialize(nullptr), win::S_FALSE);
  win::IPersistFile* file = nullptr;
  ASSERT_EQ(win::CoCreateInstance(win::CLSID_ShellLink, nullptr, win::CLSCTX_INPROC_SERVER,
                                  win::IID_IPersistFile, reinterpret_cast<void**>(&file)),
            win::S_OK);
  TempFolder temp;
  EXPECT_EQ(file->Save(text::Utf8ToUtf16(temp.File("x.lnk")).c_str(), 1), win::E_FAIL);
  EXPECT_FALSE(std::filesystem::exists(temp.File("x.lnk")));
  file->Release();
  win::CoUninitialize();
  win::CoUninitialize();
}

TEST(ComputerName, valid_host_names_are_written_for_the_next_start_and_others_refused) {
  struct Case {
    const char* name;
    bool accepted;
  };
  const Case cases[] = {
      {"Room1", true},       {"ktv-08", true},      {"a.b.c", true},
      {"", false},           {"Room 1", false},     {"-room", false},
      {"room-", false},      {"a..b", false},       {".a", false},
      {"room_1", false},     {"房间1", false},       {"a\nb", false},
  };
  TempFolder temp;
  EnvVar file("TUNEDESK_HOSTNAME_FILE", temp.File("hostname"));
  for (const auto& c : cases) {
    temp.Write("hostname", "before\n");
    std::string name = c.name[0] & 0x80 ? Gbk(c.name) : std::string(c.name);
    EXPECT_EQ(win::SetComputerNameA(name.c_str()), c.accepted) << c.name;
    EXPECT_EQ(TempFolder::Read(temp.File("hostname")), c.accepted ? name + "\n" : "before\n") << c.name;
  }
  EXPECT_TRUE(win::SetComputerNameA(std::string(63, 'a').c_str()));
  EXPECT_FALSE(win::SetComputerNameA(std::string(64, 'a').c_str()));
  EXPECT_FALSE(win::SetComputerNameA(std::string(32, 'a').append(".").append(32, 'b').c_str()));
}

TEST(ComputerName, a_file_that_cannot_be_written_is_a_refusal) {
  TempFolder temp;
  EnvVar file("TUNEDESK_HOSTNAME_FILE", temp.File("hostname"));
  temp.Write("hostname", "before\n");
  chmod(temp.File("hostname").c_str(), 0444);
  EXPECT_FALSE(win::SetComputerNameA("Room2"));
  EXPECT_EQ(TempFolder::Read(temp.File("hostname")), "before\n");
}

}  // namespace
