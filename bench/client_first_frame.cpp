// Starts the room client and measures two things: the time from starting
// the program to its first frame on screen, and its resident memory once it
// has settled after start-up.
//
//   client_first_frame --window [options] -- PROGRAM [ARGS...]
//       PROGRAM opens a real window on the X display in DISPLAY (a virtual
//       X server with nothing else on it); the first frame is the first
//       moment a mapped top-level window shows more than one colour.
//   client_first_frame --signal [options] -- PROGRAM [ARGS...]
//       PROGRAM writes one byte to the descriptor named in
//       TUNEDESK_BENCH_FRAME_FD when its backend presents the first frame.
//
// Options: --timeout-ms N (how long to wait for the first frame, default
// 15000), --settle-ms N (how long after the first frame the memory is read,
// default 2000), --then CMD and --then-ms N (after that, runs the shell
// command CMD, for example clicks that play a song, and reads the memory
// again N ms after it ended, default 5000).
//
// Prints key=value lines on stdout: first_frame_ms (or "none" with a
// reason), vmrss_kib and vmhwm_kib, card_vmrss_kib (the card processes the
// program started, together), and after CMD then_vmrss_kib and
// then_card_vmrss_kib. Exit status 0 when the program ran, even if no frame
// was seen; 1 when it could not be started at all.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A window can vanish between listing and reading it; such errors only mean
// "not this time".
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// True when some mapped top-level window of the display holds a picture:
// more than one colour. A freshly mapped window is one colour (its
// background) until the program presents a frame into it.
bool SomeWindowShowsAFrame(Display* display) {
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return false;
  bool found = false;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
    if (attributes.map_state != IsViewable || attributes.width < 16 || attributes.height < 16) continue;
    XImage* image = XGetImage(display, children[i], 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) continue;
    const unsigned long first = XGetPixel(image, 0, 0);
    // A sparse grid is enough to tell a picture from a plain background.
    for (int y = 0; y < image->height && !found; y += 7) {
      for (int x = 0; x < image->width; x += 7) {
        if (XGetPixel(image, x, y) != first) {
          found = true;
          break;
        }
      }
    }
    XDestroyImage(image);
  }
  if (children) XFree(children);
  return found;
}

// One value of /proc/PID/status in KiB, or -1.
long StatusKib(pid_t pid, const char* field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.compare(0, prefix.size(), prefix) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  }
  return -1;
}

// The resident memory of the card processes that pid started, together.
long CardKib(pid_t pid) {
  long total = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    int ppid = 0;
    char state = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) != 2 || ppid != pid) continue;
    if (line.substr(open + 1, close - open - 1) != "reeldrv-card") continue;
    const long kib = StatusKib(std::stoi(name), "VmRSS");
    if (kib > 0) total += kib;
  }
  return total;
}

bool Exited(pid_t pid, int* status) { return waitpid(pid, status, WNOHANG) == pid; }

void Stop(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 50; ++i) {
    int status = 0;
    if (Exited(pid, &status)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

int Usage() {
  std::fprintf(stderr,
               "usage: client_first_frame --window|--signal [--timeout-ms N] [--settle-ms N] -- PROGRAM [ARGS...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  enum class Mode { kNone, kWindow, kSignal } mode = Mode::kNone;
  long timeout_ms = 15000, settle_ms = 2000, then_ms = 5000;
  std::string then;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--window") {
      mode = Mode::kWindow;
    } else if (arg == "--signal") {
      mode = Mode::kSignal;
    } else if (arg == "--timeout-ms" && i + 1 < argc) {
      timeout_ms = std::strtol(argv[++i], nullptr, 10);
    } else if (arg == "--settle-ms" && i + 1 < argc) {
      settle_ms = std::strtol(argv[++i], nullptr, 10);
    } else if (arg == "--then" && i + 1 < argc) {
      then = argv[++i];
    } else if (arg == "--then-ms" && i + 1 < argc) {
      then_ms = std::strtol(argv[++i], nullptr, 10);
    } else if (arg == "--") {
      ++i;
      break;
    } else {
      return Usage();
    }
  }
  if (mode == Mode::kNone || i >= argc) return Usage();

  Display* display = nullptr;
  if (mode == Mode::kWindow) {
    display = XOpenDisplay(nullptr);
    if (display == nullptr) {
      std::printf("first_frame_ms=none cannot open the X display\n");
      return 1;
    }
    XSetErrorHandler(IgnoreXError);
  }
  int frame_pipe[2] = {-1, -1};
  if (mode == Mode::kSignal) {
    if (pipe2(frame_pipe, O_CLOEXEC) != 0) return 1;
    // The child keeps only the write end, under a number it is told.
    fcntl(frame_pipe[1], F_SETFD, 0);
    setenv("TUNEDESK_BENCH_FRAME_FD", std::to_string(frame_pipe[1]).c_str(), 1);
  }

  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    execv(argv[i], argv + i);
    _exit(127);
  }
  if (frame_pipe[1] >= 0) close(frame_pipe[1]);

  double first_frame_ms = -1;
  std::string reason;
  int status = 0;
  bool exited = false;
  while (first_frame_ms < 0) {
    if (Exited(pid, &status)) {
      exited = true;
      reason = "the program ended before its first frame";
      break;
    }
    if (MillisecondsSince(start) > double(timeout_ms)) {
      reason = mode == Mode::kWindow ? "no window showed a frame (the program may run without a display)"
                                     : "the program signalled no frame";
      break;
    }
    if (mode == Mode::kWindow) {
      if (SomeWindowShowsAFrame(display)) first_frame_ms = MillisecondsSince(start);
      else std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } else {
      pollfd ready{frame_pipe[0], POLLIN, 0};
      if (poll(&ready, 1, 10) > 0) {
        char byte;
        if (read(frame_pipe[0], &byte, 1) == 1) {
          first_frame_ms = MillisecondsSince(start);
        } else {
          // The write end closed without a byte: wait for the exit above.
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      }
    }
  }

  if (first_frame_ms >= 0) {
    std::printf("first_frame_ms=%.1f\n", first_frame_ms);
  } else {
    std::printf("first_frame_ms=none %s\n", reason.c_str());
  }
  if (!exited) {
    // Start-up is over once the first frame is up and the program has had
    // a moment to finish what it does right after it.
    const auto settle = std::chrono::milliseconds(first_frame_ms >= 0 ? settle_ms : 0);
    const Clock::time_point settled = Clock::now() + settle;
    while (Clock::now() < settled && !(exited = Exited(pid, &status)))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (exited) {
    std::printf("vmrss_kib=none\nexit_status=%d\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  } else {
    std::printf("vmrss_kib=%ld\nvmhwm_kib=%ld\ncard_vmrss_kib=%ld\n", StatusKib(pid, "VmRSS"), StatusKib(pid, "VmHWM"),
                CardKib(pid));
    if (!then.empty() && first_frame_ms >= 0) {
      std::fflush(stdout);
      if (std::system(then.c_str()) != 0) std::printf("then_failed=1\n");
      const Clock::time_point read_at = Clock::now() + std::chrono::milliseconds(then_ms);
      while (Clock::now() < read_at && !(exited = Exited(pid, &status)))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (!exited)
        std::printf("then_vmrss_kib=%ld\nthen_card_vmrss_kib=%ld\n", StatusKib(pid, "VmRSS"), CardKib(pid));
    }
    if (!exited) Stop(pid);
  }
  if (display) XCloseDisplay(display);
  return 0;
}
