// The card process: the decoder card of one room client, on libmpv. It
// answers the driver's requests on the socket it was given (card_protocol.h)
// and ends when the socket closes or the room client is gone.
//
//   reeldrv-card --parent PID     (started by the driver, card_link.cpp)
#include <dlfcn.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "card_player.h"
#include "card_protocol.h"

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

 private:
  ReelPlayer* player_ = nullptr;
  ReelPlayerRunFn run_ = nullptr;
  ReelPlayerDestroyFn destroy_ = nullptr;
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
  syscall(SYS_close_range, socket + 1, ~0U, 0);
  signal(SIGPIPE, SIG_IGN);
  UseCardDisplay();

  Player player;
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
      if (!Send(socket, request.sequence, reeldrv::card::kVersion)) break;
      continue;
    }
    if (!player.Loaded()) break;  // a driver that did not say hello
    std::optional<std::string> name;
    if (request.nameLength > 0) name.emplace(buffer.data() + sizeof request, request.nameLength);
    int64_t result = player.Run(request, name ? name->c_str() : nullptr);
    if (!Send(socket, request.sequence, result)) break;
  }
  return 0;
}
