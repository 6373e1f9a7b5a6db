#include "win/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace win;

namespace {

const char kRun[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class Registry : public ::testing::Test {
 protected:
  void SetUp() override { setenv("TUNEDESK_REGISTRY", folder_.c_str(), 1); }
  void TearDown() override { unsetenv("TUNEDESK_REGISTRY"); }
  std::string RootFile(const char* name) const { return folder_ + "/" + name + ".reg"; }
  static std::string Contents(const std::string& path) { return TempFolder::Read(path); }
  TempFolder temp_;
  const std::string folder_ = temp_.path();
};

TEST_F(Registry, keys_and_value_names_match_without_regard_to_case) {
  ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, kRun, "Tunedesk", "/opt/ktv/Tunedesk.exe"));
  struct Case {
    const char* key;
    const char* name;
  } cases[] = {
      {"\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Tunedesk"},
      {"Software\\Microsoft\\Windows\\CurrentVersion\\Run", "TUNEDESK"},
      {"SOFTWARE\\microsoft\\WINDOWS\\currentversion\\run", "tunedesk"},
      {"\\software\\Microsoft\\Windows\\CurrentVersion\\Run\\", "TuneDesk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(RegQueryString(HKEY_LOCAL_MACHINE, c.key, c.name), "/opt/ktv/Tunedesk.exe");
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, c.key));
  }
  // A write under another spelling replaces the one value, it adds none.
  ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, "software\\MICROSOFT\\windows\\CurrentVersion\\RUN",
                           "TUNEDESK", "/new"));
  EXPECT_EQ(RegQueryString(HKEY_LOCAL_MACHINE, kRun, "Tunedesk"), "/new");
  EXPECT_EQ(Contents(RootFile("HKEY_LOCAL_MACHINE")).find("TUNEDESK"), std::string::npos);
}

TEST_F(Registry, missing_roots_keys_and_values_give_nothing) {
  EXPECT_EQ(RegQueryString(HKEY_LOCAL_MACHINE, kRun, "Tunedesk"), std::nullopt);
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kRun));
  ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, kRun, "Other", "x"));
  EXPECT_EQ(RegQueryString(HKEY_LOCAL_MACHINE, kRun, "Tunedesk"), std::nullopt);
  EXPECT_EQ(RegQueryString(HKEY_LOCAL_MACHINE, "\\Software\\Missing", "Other"), std::nullopt);
  // The same path under another root is another key.
  EXPECT_EQ(RegQueryString(HKEY_CURRENT_USER, kRun, "Other"), std::nullopt);
  // Keys above a created key exist; siblings do not.
  EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, "\\Software\\Microsoft"));
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, "\\Software\\Microsof"));
  EXPECT_FALSE(RegSetString(0x80000005, kRun, "Other", "x"));
  EXPECT_FALSE(RegSetString(HKEY_LOCAL_MACHINE, "\\Software\\\\Run", "Other", "x"));
  EXPECT_FALSE(RegDeleteValue(HKEY_LOCAL_MACHINE, kRun, "Missing"));
}

TEST_F(Registry, every_other_value_is_kept_through_writes_and_deletes) {
  ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, kRun, "First", "1"));
  ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, kRun, "Tunedesk", "2"));
  ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, kRun, "", "default"));
  ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, "\\Software\\Other", "Tunedesk", "3"));
  ASSERT_TRUE(RegSetString(HKEY_CLASSES_ROOT, "CLSID\\{X}\\InprocServer32", "", "/lib/engine.so"));
  ASSERT_TRUE(RegDeleteValue(HKEY_LOCAL_MACHINE, kRun, "tunedesk"));

  EXPECT_EQ(RegQueryString(HKEY_LOCAL_MACHINE, kRun, "Tunedesk"), std::nullopt);
  EXPECT_EQ(RegQueryString(HKEY_LOCAL_MACHINE, kRun, "First"), "1");
  EXPECT_EQ(RegQueryString(HKEY_LOCAL_MACHINE, kRun, ""), "default");
  EXPECT_EQ(RegQueryString(HKEY_LOCAL_MACHINE, "\\Software\\Other", "Tunedesk"), "3");
  EXPECT_EQ(RegQueryString(HKEY_CLASSES_ROOT, "\\CLSID\\{x}\\inprocserver32", ""), "/lib/engine.so");
  EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, kRun));
  EXPECT_EQ(RegValueNames(HKEY_LOCAL_MACHINE, "software\\microsoft\\windows\\currentversion\\run"),
            (std::vector<std::string>{"First", ""}));
  EXPECT_EQ(RegValueNames(HKEY_LOCAL_MACHINE, "\\Software\\Missing"), std::vector<std::string>{});
}

TEST_F(Registry, names_and_data_of_any_bytes_survive_the_file) {
  // 0x81 0x5C is one GBK character whose trail byte is a backslash: it must
  // stay one key name, not become a separator.
  const std::string key = "\\Software\\\x81\x5C\xD6\xD0";
  const std::string data = "a \"quoted\" C:\\path\r\nnext line\ttab \xC4\xD0";
  ASSERT_TRUE(RegSetString(HKEY_CURRENT_USER, key, "\xC3\xFB \"name\"", data));
  EXPECT_EQ(RegQueryString(HKEY_CURRENT_USER, key, "\xC3\xFB \"name\""), data);
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, "\\Software\\\x81"));
  // The file is UTF-8 text: the installation's tools can read it.
  EXPECT_NE(Contents(RootFile("HKEY_CURRENT_USER")).find("\xE7\x94\xB7"), std::string::npos);
}

TEST_F(Registry, a_root_file_without_write_bits_is_read_only_even_for_root) {
  ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, kRun, "Tunedesk", "/old"));
  std::string file = RootFile("HKEY_LOCAL_MACHINE");
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  std::string before = Contents(file);

  EXPECT_FALSE(RegRootWritable(HKEY_LOCAL_MACHINE));
  EXPECT_FALSE(RegSetString(HKEY_LOCAL_MACHINE, kRun, "Tunedesk", "/new"));
  EXPECT_FALSE(RegDeleteValue(HKEY_LOCAL_MACHINE, kRun, "Tunedesk"));
  EXPECT_FALSE(RegCreateKey(HKEY_LOCAL_MACHINE, "\\Software\\New"));
  EXPECT_EQ(RegQueryString(HKEY_LOCAL_MACHINE, kRun, "Tunedesk"), "/old");
  EXPECT_EQ(Contents(file), before);
  // The other roots are not affected.
  EXPECT_TRUE(RegSetString(HKEY_CURRENT_USER, kRun, "Tunedesk", "/new"));
}

TEST_F(Registry, a_folder_without_write_bits_refuses_every_write) {
  ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, kRun, "Tunedesk", "/old"));
  ASSERT_EQ(chmod(folder_.c_str(), 0555), 0);
  EXPECT_FALSE(RegRootWritable(HKEY_CURRENT_USER));
  EXPECT_FALSE(RegSetString(HKEY_LOCAL_MACHINE, kRun, "Tunedesk", "/new"));
  EXPECT_FALSE(RegSetString(HKEY_CURRENT_USER, kRun, "Tunedesk", "/new"));
  EXPECT_EQ(RegQueryString(HKEY_LOCAL_MACHINE, kRun, "Tunedesk"), "/old");
}

TEST_F(Registry, writes_keep_the_mode_of_the_file_and_leave_no_temporary_files) {
  ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, kRun, "A", "1"));
  std::string file = RootFile("HKEY_LOCAL_MACHINE");
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, kRun, "B", "2"));
  struct stat st{};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  for (const auto& entry : fs::directory_iterator(folder_))
    EXPECT_TRUE(entry.path().filename() == ".lock" || entry.path().extension() == ".reg")
        << entry.path();
}

TEST_F(Registry, programs_writing_at_once_lose_none_of_each_others_values) {
  constexpr int kWriters = 6, kValues = 15;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok = true;
      for (int v = 0; v < kValues; ++v)
        ok = RegSetString(HKEY_LOCAL_MACHINE, kRun, "w" + std::to_string(w) + "v" + std::to_string(v), "x") && ok;
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(RegValueNames(HKEY_LOCAL_MACHINE, kRun).size(), static_cast<size_t>(kWriters * kValues));
}

// Writers queued behind slow ones (a disk that takes a second to sync each
// write) keep waiting as long as the writers before them get through; only a
// holder that finishes nothing for seconds makes a write give up.
TEST_F(Registry, a_writer_waits_while_the_writers_before_it_get_through_slowly) {
  ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, kRun, "first", "x"));
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const int fd = open((folder_ + "/.lock").c_str(), O_WRONLY);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
    if (write(ready[1], "1", 1) != 1) _exit(1);
    // Fourteen slow writes, half a second each: seven seconds in all.
    for (int i = 0; i < 14; ++i) {
      usleep(500000);
      std::ofstream(folder_ + "/slow" + std::to_string(i) + ".tmp").flush();
      fs::remove(folder_ + "/slow" + std::to_string(i) + ".tmp");
    }
    _exit(0);
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  EXPECT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, kRun, "queued", "x"));
  int status = 0;
  waitpid(holder, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(RegQueryString(HKEY_LOCAL_MACHINE, kRun, "queued"), "x");
}

// Runs `step` as the unprivileged user "nobody" and gives its exit code.
int AsNobody(const std::function<int()>& step) {
  pid_t pid = fork();
  if (pid == 0) _exit(setgid(65534) == 0 && setuid(65534) == 0 ? step() : 99);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

TEST_F(Registry, a_user_gets_the_rights_the_files_give_him) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, kRun, "Tunedesk", "/old"));
  ASSERT_TRUE(RegSetString(HKEY_CURRENT_USER, kRun, "Tunedesk", "/old"));
  ASSERT_EQ(chmod(folder_.c_str(), 0777), 0);
  ASSERT_EQ(chmod(RootFile("HKEY_CURRENT_USER").c_str(), 0666), 0);
  // Root's files and root's lock file: the machine root is closed to the
  // user, his own root (mode 0666) is open.
  EXPECT_EQ(AsNobody([] {
              bool machine_closed = !RegRootWritable(HKEY_LOCAL_MACHINE) &&
                                    !RegSetString(HKEY_LOCAL_MACHINE, kRun, "Tunedesk", "/new") &&
                                    RegQueryString(HKEY_LOCAL_MACHINE, kRun, "Tunedesk") == "/old";
              bool user_open = RegSetString(HKEY_CURRENT_USER, kRun, "Tunedesk", "/new");
              return machine_closed && user_open ? 0 : 1;
            }),
            0);
  EXPECT_EQ(RegQueryString(HKEY_LOCAL_MACHINE, kRun, "Tunedesk"), "/old");
  EXPECT_EQ(RegQueryString(HKEY_CURRENT_USER, kRun, "Tunedesk"), "/new");
}

TEST_F(Registry, a_missing_registry_folder_is_created_on_the_first_write) {
  std::string nested = folder_ + "/a/b";
  setenv("TUNEDESK_REGISTRY", nested.c_str(), 1);
  EXPECT_EQ(RegQueryString(HKEY_LOCAL_MACHINE, kRun, "A"), std::nullopt);
  EXPECT_TRUE(RegRootWritable(HKEY_LOCAL_MACHINE));
  ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, kRun, "A", "1"));
  EXPECT_TRUE(fs::exists(nested + "/HKEY_LOCAL_MACHINE.reg"));
}

TEST_F(Registry, a_file_with_lines_it_cannot_read_is_read_but_never_overwritten) {
  std::string file = RootFile("HKEY_LOCAL_MACHINE");
  std::ofstream(file) << "[Software\\Run]\n\"A\"=\"1\"\nsomething written by hand\n\"B\"=\"2\"\n";
  std::string before = Contents(file);
  EXPECT_EQ(RegQueryString(HKEY_LOCAL_MACHINE, "Software\\Run", "A"), "1");
  EXPECT_EQ(RegQueryString(HKEY_LOCAL_MACHINE, "Software\\Run", "B"), "2");
  EXPECT_FALSE(RegSetString(HKEY_LOCAL_MACHINE, "Software\\Run", "C", "3"));
  EXPECT_EQ(Contents(file), before);
}

}  // namespace
