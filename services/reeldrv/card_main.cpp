// The card process: the decoder card of one room client, on libmpv. It
// answers the driver's requests on the socket it was given (card_protocol.h)
// and ends when the socket closes or the room client is gone.
//
//   reeldrv-card --parent PID     (started by the driver, card_link.cpp)
#include <dlfcn.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "card_player.h"
#include "card_protocol.h"
#include "win/reeldrv_api.h"

namespace {

using reeldrv::card::Answer;
using reeldrv::card::Request;

// The card's video goes to the display named for it, by default the one
// the room client runs on.
void UseCardDisplay() {
  const char* display = std::getenv("REELDRV_DISPLAY");
  if (display == nullptr || *display == 0) return;
  setenv("DISPLAY", display, 1);
  unsetenv("WAYLAND_DISPLAY");
}

// The player library beside this program (card_player.h).
class Player {
 public:
  bool Load() {
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return false;
    std::string folder(self, static_cast<size_t>(length));
    folder.erase(folder.rfind('/') + 1);
    void* library = dlopen((folder + "reeldrv-player.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    auto create = reinterpret_cast<ReelPlayerCreateFn>(dlsym(library, "ReelPlayerCreate"));
    run_ = reinterpret_cast<ReelPlayerRunFn>(dlsym(library, "ReelPlayerRun"));
    destroy_ = reinterpret_cast<ReelPlayerDestroyFn>(dlsym(library, "ReelPlayerDestroy"));
    if (create == nullptr || run_ == nullptr || destroy_ == nullptr) return false;
    player_ = create();
    return player_ != nullptr;
  }
  ~Player() {
    // Ending the player completes what it writes (a WAV file of a test).
    if (player_ != nullptr) destroy_(player_);
  }
  bool Loaded() const { return player_ != nullptr; }
  int64_t Run(const Request& request, const char* name) {
    return run_(player_, request.command, request.stream, request.word, request.param, name);
  }
  uint32_t Position() {
    return static_cast<uint32_t>(run_(player_, REELDRV_CMD_GET, 0, REELDRV_VALUE_POSITION, 0, nullptr));
  }

 private:
  ReelPlayer* player_ = nullptr;
  ReelPlayerRunFn run_ = nullptr;
  ReelPlayerDestroyFn destroy_ = nullptr;
};

// Writes the position into the page shared with the driver: after every
// command, and from a thread of its own while the song plays. One writer at
// a time, so that a position read before a command is never written after
// the one read after it.
class Publisher {
 public:
  explicit Publisher(Player& player) : player_(player) {
    void* mapped = mmap(nullptr, reeldrv::card::kSharedSize, PROT_READ | PROT_WRITE, MAP_SHARED,
                        reeldrv::card::kSharedFd, 0);
    if (mapped != MAP_FAILED) shared_ = static_cast<reeldrv::card::Shared*>(mapped);
  }
  ~Publisher() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  void Start() {
    if (shared_ != nullptr && !thread_.joinable()) thread_ = std::thread([this] { Loop(); });
  }
  void Publish() {
    if (shared_ == nullptr) return;
    std::lock_guard<std::mutex> guard(lock_);
    Write();
  }

 private:
  void Write() {
    last_ = player_.Position();
    shared_->position.store(last_, std::memory_order_relaxed);
    shared_->writtenMs.store(reeldrv::card::MonotonicMs(), std::memory_order_release);
  }
  void Loop() {
    std::unique_lock<std::mutex> guard(lock_);
    while (!quit_) {
      Write();
      // Stopped, the position changes only by a command: the page needs
      // only to stay fresh.
      auto every = std::chrono::milliseconds(last_ != 0 ? reeldrv::card::kSharedEveryMs
                                                        : reeldrv::card::kSharedFreshMs / 4);
      wake_.wait_for(guard, every, [this] { return quit_; });
    }
  }

  Player& player_;
  reeldrv::card::Shared* shared_ = nullptr;
  std::mutex lock_;
  std::condition_variable wake_;
  bool quit_ = false;
  uint32_t last_ = 0;
  std::thread thread_;
};

bool Send(int socket, uint32_t sequence, int64_t result) {
  Answer answer{reeldrv::card::kVersion, sequence, result};
  return send(socket, &answer, sizeof answer, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof answer);
}

}  // namespace

int main(int argc, char** argv) {
  const int socket = reeldrv::card::kSocketFd;
  if (argc != 3 || std::strcmp(argv[1], "--parent") != 0) return 2;
  pid_t parent = static_cast<pid_t>(std::strtol(argv[2], nullptr, 10));
  // Ends with the room client, even while the decoder is stuck.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) return 0;
  // Nothing else the room client had open is the card's to hold.
  syscall(SYS_close_range, reeldrv::card::kSharedFd + 1, ~0U, 0);
  signal(SIGPIPE, SIG_IGN);
  UseCardDisplay();

  Player player;
  Publisher publisher(player);
  std::vector<char> buffer(reeldrv::card::kMaxRequest);
  for (;;) {
    ssize_t got = recv(socket, buffer.data(), buffer.size(), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < static_cast<ssize_t>(sizeof(Request))) break;  // closed, or not ours
    Request request;
    std::memcpy(&request, buffer.data(), sizeof request);
    if (request.version != reeldrv::card::kVersion ||
        request.nameLength != static_cast<size_t>(got) - sizeof request) {
      Send(socket, request.sequence, 0);
      continue;
    }
    if (request.command == reeldrv::card::kHello) {
      // The decoder loads now that the room client is up and asks for it.
      if (!player.Loaded() && !player.Load()) return 1;
      publisher.Start();
      if (!Send(socket, request.sequence, reeldrv::card::kVersion)) break;
      continue;
    }
    if (!player.Loaded()) break;  // a driver that did not say hello
    std::optional<std::string> name;
    if (request.nameLength > 0) name.emplace(buffer.data() + sizeof request, request.nameLength);
    int64_t result = player.Run(request, name ? name->c_str() : nullptr);
    publisher.Publish();
    if (!Send(socket, request.sequence, result)) break;
  }
  return 0;
}
