// The real window under Xvfb: the probe program's form on screen looks as
// its headless snapshot, takes clicks and keys through xdotool, and holds a
// hot key so that a second copy cannot take it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "vcl/paint/golden.h"
#include "vcl/paint/png.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  pid_t pid = fork();
  if (pid == 0) {
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

int Stop(pid_t pid) {
  if (pid <= 0) return -1;
  kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(50ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// How long a step of the probe may take before a test gives up on it: the
// wait ends as soon as the step is seen, so only a broken run waits so long.
// A loaded machine can take many seconds to start a program on a new X server.
constexpr int kWaitSteps = 1200;  // of 50 ms: a minute

// Waits until the log holds the line.
bool WaitForLine(const fs::path& log, const std::string& line) {
  for (int i = 0; i < kWaitSteps; ++i) {
    std::string all = "\n" + ReadAll(log);
    if (all.find("\n" + line + "\n") != std::string::npos) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

// Waits until the log holds the text.
bool WaitForText(const fs::path& log, const std::string& text) {
  for (int i = 0; i < kWaitSteps; ++i) {
    if (ReadAll(log).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

class RealWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Xvfb picks a free display itself and writes its number to the pipe,
    // so tests running side by side never share one.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "800x600x24", "-nolisten", "tcp"});
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
  }
  static void TearDownTestSuite() { Stop(xvfb_); }

  void SetUp() override {
    if (std::system("command -v xdotool >/dev/null && command -v import >/dev/null") != 0)
      GTEST_SKIP() << "xdotool or imagemagick missing";
    dir_ = fs::temp_directory_path() / ("sdl_window_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  pid_t Probe(const std::string& log, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {TUNEDESK_SDL_PROBE, (dir_ / log).string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return Spawn(args, {"TUNEDESK_BACKEND=sdl"});
  }

  static int X(const std::string& command) { return std::system(command.c_str()); }
  // "shown" comes before the window takes input, and what is sent before
  // that is lost: F1 goes to the probe's edit until the edit has seen it.
  bool WaitUntilTakesInput(const std::string& log) {
    for (int i = 0; i < kWaitSteps / 10; ++i) {
      X("xdotool mousemove 300 300 key F1");
      for (int j = 0; j < 10; ++j) {
        if (ReadAll(dir_ / log).find("key 112\n") != std::string::npos) return true;
        std::this_thread::sleep_for(50ms);
      }
    }
    return false;
  }

  // The probe's form painted headless, its label scrolled `scrolls` times;
  // empty if the probe made no picture.
  vcl::paint::Bitmap HeadlessSnapshot(int scrolls) {
    fs::path snap = dir_ / ("headless-" + std::to_string(scrolls) + ".png");
    pid_t headless = Spawn({TUNEDESK_SDL_PROBE, (dir_ / "headless.log").string(), "--snapshot", snap.string(),
                            std::to_string(scrolls)},
                           {"TUNEDESK_BACKEND=headless"});
    int status = 0;
    waitpid(headless, &status, 0);
    return fs::exists(snap) ? vcl::paint::ReadPng(snap.string()) : vcl::paint::Bitmap();
  }

  // Waits until the screen shows the picture, for a few seconds at most.
  vcl::paint::GoldenResult ScreenBecomes(const vcl::paint::Bitmap& expected) {
    vcl::paint::GoldenResult same;
    fs::path shot = dir_ / "screen.png";
    for (int i = 0; i < 40 && !same; ++i) {
      std::this_thread::sleep_for(100ms);
      if (X("import -window root " + shot.string() + " 2>/dev/null") != 0) continue;
      same = vcl::paint::ComparePictures(vcl::paint::ReadPng(shot.string()), expected, 8, 0);
    }
    return same;
  }

  static inline pid_t xvfb_ = -1;
  static inline std::string display_;
  fs::path dir_;
};

}  // namespace

TEST_F(RealWindow, the_form_on_screen_is_its_headless_snapshot_and_takes_clicks_and_keys) {
  vcl::paint::Bitmap expected = HeadlessSnapshot(0);
  ASSERT_FALSE(expected.IsEmpty());

  pid_t probe = Probe("probe.log");
  ASSERT_TRUE(WaitForLine(dir_ / "probe.log", "shown"));
  vcl::paint::GoldenResult same = ScreenBecomes(expected);
  EXPECT_TRUE(same) << same.message;

  X("xdotool mousemove 100 100 click 1");
  EXPECT_TRUE(WaitForLine(dir_ / "probe.log", "click"));
  X("xdotool mousemove 140 162 click 1");  // into the edit: the focus stays there
  struct Key {
    const char* xdotool;
    const char* logged;
  };
  for (Key k : {Key{"F1", "key 112"}, Key{"a", "key 65"}, Key{"shift+b", "key 66"}, Key{"1", "key 49"},
                Key{"Return", "key 13"}, Key{"Escape", "key 27"}, Key{"Left", "key 37"},
                Key{"Down", "key 40"}, Key{"ctrl+c", "key 17"}}) {
    X(std::string("xdotool key ") + k.xdotool);
    EXPECT_TRUE(WaitForLine(dir_ / "probe.log", k.logged)) << k.xdotool;
  }
  X("xdotool key Num_Lock KP_End Num_Lock");  // the keypad's 1 with Num Lock on
  EXPECT_TRUE(WaitForLine(dir_ / "probe.log", "key 97"));
  EXPECT_TRUE(WaitForLine(dir_ / "probe.log", "text a"));

  EXPECT_EQ(Stop(probe), 0);
  EXPECT_TRUE(WaitForLine(dir_ / "probe.log", "closed"));
}

// Only the changed part of a frame travels to the window: a part that did
// not would stay as it was on screen.
TEST_F(RealWindow, a_label_changed_after_the_first_frame_shows_on_screen_as_its_headless_snapshot) {
  vcl::paint::Bitmap scrolled = HeadlessSnapshot(3);
  ASSERT_FALSE(scrolled.IsEmpty());
  ASSERT_FALSE(vcl::paint::ComparePictures(HeadlessSnapshot(0), scrolled, 8, 0)) << "the scrolls change nothing";

  pid_t probe = Probe("probe.log", {"--scroll", "3"});
  ASSERT_TRUE(WaitForLine(dir_ / "probe.log", "scrolled"));
  vcl::paint::GoldenResult same = ScreenBecomes(scrolled);
  EXPECT_TRUE(same) << same.message;
  EXPECT_EQ(Stop(probe), 0);
}

TEST_F(RealWindow, a_second_program_cannot_take_a_hot_key_the_first_holds) {
  pid_t first = Probe("first.log", {"--hotkey", "120"});  // F9
  ASSERT_TRUE(WaitForLine(dir_ / "first.log", "registered 1"));
  ASSERT_TRUE(WaitForLine(dir_ / "first.log", "shown"));
  pid_t second = Probe("second.log", {"--hotkey", "120"});
  EXPECT_TRUE(WaitForLine(dir_ / "second.log", "registered 0"));
  EXPECT_TRUE(WaitForLine(dir_ / "second.log", "shown"));

  // The key reaches the holder, whichever window has the pointer.
  X("xdotool mousemove 400 300 key F9");
  EXPECT_TRUE(WaitForLine(dir_ / "first.log", "hotkey 7"));
  EXPECT_EQ(ReadAll(dir_ / "second.log").find("hotkey 7"), std::string::npos);
  Stop(second);
  Stop(first);
}

TEST_F(RealWindow, a_stray_x_error_is_logged_once_and_the_program_goes_on) {
  pid_t probe = Probe("probe.log", {"--stray-x-error", (dir_ / "errors.log").string()});
  EXPECT_TRUE(WaitForLine(dir_ / "probe.log", "shown") && WaitUntilTakesInput("probe.log"));
  X("xdotool mousemove 100 100 click 1");
  EXPECT_TRUE(WaitForLine(dir_ / "probe.log", "click"));
  EXPECT_EQ(Stop(probe), 0);
  std::string errors = ReadAll(dir_ / "errors.log");
  EXPECT_NE(errors.find("BadWindow"), std::string::npos) << errors;
  EXPECT_NE(errors.find("X_SendEvent"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("X error ignored"), errors.rfind("X error ignored")) << "logged once: " << errors;
}

// A click on the form while its box is up reaches it, or, when the
// application's boxes disable the forms, is lost; either way the box's OK
// (Return) closes it and the form takes clicks again.
TEST_F(RealWindow, a_box_leaves_the_form_its_clicks_or_takes_them_as_the_application_says) {
  for (std::string mode : {"keep", "disable"}) {
    std::string log = mode + ".log";
    pid_t probe = Probe(log, {"--box", mode});
    bool up = WaitForLine(dir_ / log, "shown") && WaitUntilTakesInput(log);
    X("xdotool mousemove 100 100 click 1");
    up = up && WaitForLine(dir_ / log, "box up");
    EXPECT_TRUE(up) << mode << ":\n" << ReadAll(dir_ / log);
    if (up) {
      X("xdotool mousemove 100 100 click 1 key Return");
      EXPECT_TRUE(WaitForLine(dir_ / log, "box closed")) << mode;
      X("xdotool mousemove 100 100 click 1");
      std::string expected = mode == "keep" ? "key 112\nclick\nbox up\nclick\nbox closed\nclick\n"
                                            : "key 112\nclick\nbox up\nbox closed\nclick\n";
      EXPECT_TRUE(WaitForText(dir_ / log, expected)) << mode << ":\n" << ReadAll(dir_ / log);
    }
    EXPECT_EQ(Stop(probe), 0) << mode;
  }
}
