// Connecting a song share through mount.cifs, and starting command lines,
// with stand-in programs that record how they were called.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "win/network.h"
#include "win/system.h"

namespace fs = std::filesystem;

namespace {

class WithStandIns : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tunedesk-share-XXXXXX";
    root_ = ::mkdtemp(pattern);
    fs::create_directories(root_ + "/tools");
    ::setenv("TUNEDESK_SHARES", (root_ + "/shares").c_str(), 1);
    const char* path = std::getenv("PATH");
    old_path_ = path ? path : "/usr/bin:/bin";
    ::setenv("PATH", (root_ + "/tools:" + old_path_).c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", old_path_.c_str(), 1);
    fs::remove_all(root_);
  }
  // A program in the tools folder with the given shell body.
  void Tool(const std::string& name, const std::string& body) {
    const std::string path = root_ + "/tools/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(root_ + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Waits (boundedly) for a file that a detached program writes at its end.
  std::string WaitFor(const std::string& name) const {
    for (int i = 0; i < 1000 && !fs::exists(root_ + "/" + name); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Read(name);
  }
  // A mount helper that records its arguments and account, then exits.
  void RecordingMount(int exit_code) {
    Tool("mount.cifs", "{ printf 'args=%s\\n' \"$*\"; printf 'USER=%s\\n' \"$USER\"; printf 'PASSWD=%s\\n' "
                       "\"$PASSWD\"; } > '" + root_ + "/record'\nexit " + std::to_string(exit_code));
  }
  win::DWORD Connect(const char* remote, const char* password = "s3cret,uid=0", const char* user = "ovravod") {
    std::string name = remote;
    char empty[] = "";
    win::NETRESOURCEA res;
    res.dwType = win::RESOURCETYPE_DISK;
    res.lpLocalName = empty;
    res.lpRemoteName = name.data();
    res.lpProvider = empty;
    return win::WNetAddConnection2A(&res, password, user, win::CONNECT_UPDATE_PROFILE);
  }

  std::string root_;
  std::string old_path_;
};

TEST_F(WithStandIns, share_is_mounted_under_the_shares_folder_with_the_account_only_in_the_environment) {
  RecordingMount(0);
  EXPECT_EQ(Connect("\\\\hub\\ovravod"), win::NO_ERROR);
  const std::string point = root_ + "/shares/hub/ovravod";
  EXPECT_EQ(Read("record"), "args=//hub/ovravod " + point + "\nUSER=ovravod\nPASSWD=s3cret,uid=0\n");
  EXPECT_TRUE(fs::is_directory(point));
}

TEST_F(WithStandIns, a_failing_mount_is_reported_and_nothing_else_happens) {
  RecordingMount(32);
  EXPECT_EQ(Connect("\\\\hub\\ovravod"), win::ERROR_EXTENDED_ERROR);
}

TEST_F(WithStandIns, without_mount_helper_the_network_is_missing) {
  ::setenv("PATH", (root_ + "/tools").c_str(), 1);
  EXPECT_EQ(Connect("\\\\hub\\ovravod"), win::ERROR_NO_NETWORK);
}

TEST_F(WithStandIns, a_mount_that_hangs_is_given_up_after_the_time_limit) {
  Tool("mount.cifs", "sleep 30");
  const int saved = win::ShareMountTimeoutMs;
  win::ShareMountTimeoutMs = 200;
  EXPECT_EQ(Connect("\\\\hub\\ovravod"), win::ERROR_EXTENDED_ERROR);
  win::ShareMountTimeoutMs = saved;
}

TEST_F(WithStandIns, share_names_that_are_not_one_server_and_one_share_are_refused_before_mounting) {
  RecordingMount(0);
  for (const char* name : {"", "hub\\ovravod", "\\\\hub", "\\\\hub\\", "\\\\..\\ovravod", "\\\\hub\\..",
                           "\\\\hub\\a\\b", "\\\\h b\\ovravod", "\\\\hub\\o,uid=0"}) {
    EXPECT_EQ(Connect(name), win::ERROR_BAD_NET_NAME) << name;
  }
  EXPECT_FALSE(fs::exists(root_ + "/record"));
  EXPECT_EQ(Connect("//hub/ovravod"), win::NO_ERROR);
}

TEST_F(WithStandIns, a_local_drive_name_is_not_supported) {
  RecordingMount(0);
  std::string name = "\\\\hub\\ovravod";
  char local[] = "Z:";
  win::NETRESOURCEA res;
  res.dwType = win::RESOURCETYPE_DISK;
  res.lpLocalName = local;
  res.lpRemoteName = name.data();
  EXPECT_EQ(win::WNetAddConnection2A(&res, "", "u", 0), win::ERROR_BAD_DEVICE);
}

// WinExec splits like the Windows runtime and hands the words over as they
// are: no shell interprets them.
TEST_F(WithStandIns, command_line_words_reach_the_program_as_windows_splits_them) {
  Tool("echoargs", "for a in \"$@\"; do printf '[%s]' \"$a\"; done > '" + root_ + "/out.tmp'; mv '" + root_ +
                       "/out.tmp' '" + root_ + "/out'");
  struct Case {
    const char* args;
    const char* words;
  } cases[] = {
      {"-s /opt/td/MIDAS.dll", "[-s][/opt/td/MIDAS.dll]"},
      {"  a\t b  ", "[a][b]"},
      {"\"two words\" x", "[two words][x]"},
      {"a\\\\b \\\"q\\\"", "[a\\\\b][\"q\"]"},
      {"\"a\\\\\" b", "[a\\][b]"},
      {"$(touch pwned) `id` ; | &", "[$(touch][pwned)][`id`][;][|][&]"},
  };
  for (const Case& c : cases) {
    fs::remove(root_ + "/out");
    EXPECT_GT(win::WinExec(("echoargs " + std::string(c.args)).c_str(), win::SW_HIDE), 31u);
    EXPECT_EQ(WaitFor("out"), c.words) << c.args;
  }
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(WithStandIns, the_started_program_runs_on_while_winexec_has_returned) {
  // The program goes on only once the test, after WinExec returned, lets it.
  Tool("waiter", "i=0; while [ ! -e '" + root_ + "/go' ] && [ $i -lt 500 ]; do sleep 0.01; i=$((i+1)); done;"
                 " [ -e '" + root_ + "/go' ] && echo done > '" + root_ + "/out'");
  EXPECT_GT(win::WinExec("waiter", win::SW_HIDE), 31u);
  std::ofstream(root_ + "/go") << "";
  EXPECT_EQ(WaitFor("out"), "done\n");
}

TEST_F(WithStandIns, a_missing_or_empty_command_is_refused) {
  EXPECT_EQ(win::WinExec("no-such-program-here -s x", win::SW_HIDE), win::ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(win::WinExec("   ", win::SW_HIDE), win::ERROR_BAD_FORMAT);
}

}  // namespace
