// The card process: the decoder card of one room client, on libmpv. It
// answers the driver's requests on the socket it was given (card_protocol.h)
// and ends when the socket closes or the room client is gone.
//
//   reeldrv-card --parent PID     (started by the driver, card_link.cpp)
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

#include "card_protocol.h"
#include "mpv_card.h"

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

  std::unique_ptr<reeldrv::MpvCard> card = reeldrv::MpvCard::Create();
  if (!card) return 1;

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
      if (!Send(socket, request.sequence, reeldrv::card::kVersion)) break;
      continue;
    }
    std::optional<std::string> name;
    if (request.nameLength > 0) name.emplace(buffer.data() + sizeof request, request.nameLength);
    reeldrv::Command command{request.command, request.stream, request.word, static_cast<intptr_t>(request.param)};
    if (!Send(socket, request.sequence, card->Run(command, name))) break;
  }
  return 0;
}
