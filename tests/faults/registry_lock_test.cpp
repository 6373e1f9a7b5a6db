// The registry's writers' lock against a local user who may read the
// registry but not write it: he must not be able to take the lock and make
// every write wait and fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "win/registry.h"

namespace {

const char kRun[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class RegistryLock : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tunedesk-lock-XXXXXX";
    base_ = mkdtemp(tmpl);
    folder_ = base_ + "/registry";
    ASSERT_EQ(mkdir(folder_.c_str(), 0755), 0);
    ASSERT_EQ(chmod(base_.c_str(), 0755), 0);
    ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
    setenv("TUNEDESK_REGISTRY", folder_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("TUNEDESK_REGISTRY");
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
  }
  std::string base_, folder_;
};

// Starts a child as the user "nobody" that tries to lock `path` the given
// way and, when it could, holds the lock until `release` is closed. Gives
// whether it holds the lock.
bool NobodyHolds(const std::string& path, int flags, pid_t& child, int& release) {
  int told[2], hold[2];
  if (pipe(told) != 0 || pipe(hold) != 0) return false;
  child = fork();
  if (child == 0) {
    close(told[0]);
    close(hold[1]);
    char held = '0';
    if (setgid(65534) == 0 && setuid(65534) == 0) {
      const int fd = open(path.c_str(), flags | O_CLOEXEC);
      if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) held = '1';
    }
    [[maybe_unused]] ssize_t n = write(told[1], &held, 1);
    char byte;
    n = read(hold[0], &byte, 1);  // until the parent lets go
    _exit(0);
  }
  close(told[1]);
  close(hold[0]);
  release = hold[1];
  char held = '0';
  [[maybe_unused]] const ssize_t n = read(told[0], &held, 1);
  close(told[0]);
  return held == '1';
}

TEST_F(RegistryLock, a_user_who_may_only_read_the_registry_cannot_take_its_lock) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  struct Case {
    const char* what;
    bool old_lock_file;  // a lock file left readable for all, as older versions made it
    int flags;
  } cases[] = {
      {"a read-only open", false, O_RDONLY},
      {"an open for writing", false, O_WRONLY},
      {"a read-only open of a lock file left readable", true, O_RDONLY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string lock = folder_ + "/.lock";
    std::filesystem::remove(lock);
    if (c.old_lock_file) {
      std::ofstream(lock).flush();
      ASSERT_EQ(chmod(lock.c_str(), 0644), 0);
    }
    ASSERT_TRUE(win::RegSetString(win::HKEY_LOCAL_MACHINE, kRun, "Tunedesk", "/old"));
    pid_t child = -1;
    int release = -1;
    EXPECT_FALSE(NobodyHolds(lock, c.flags, child, release));
    // Whatever the user did, the machine's writer gets its lock.
    EXPECT_TRUE(win::RegSetString(win::HKEY_LOCAL_MACHINE, kRun, "Tunedesk", "/new"));
    EXPECT_EQ(win::RegQueryString(win::HKEY_LOCAL_MACHINE, kRun, "Tunedesk"), "/new");
    close(release);
    int status = 0;
    waitpid(child, &status, 0);
  }
  // The user still reads the registry.
  pid_t reader = fork();
  if (reader == 0)
    _exit(setgid(65534) == 0 && setuid(65534) == 0 &&
                  win::RegQueryString(win::HKEY_LOCAL_MACHINE, kRun, "Tunedesk") == "/new"
              ? 0
              : 1);
  int status = 0;
  waitpid(reader, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
