#include "card_link.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "song_path.h"

extern char** environ;

namespace reeldrv {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A new card process first loads its decoder; on a busy machine that can
// take a few seconds.
constexpr auto kStartWait = 10s;
// The card waits up to 5 s for a file to load (mpv_card.cpp).
constexpr auto kOpenWait = 7s;
// A get is answered from what the card process already knows; a card
// process that takes longer than this to answer one is hung, and ended.
constexpr auto kGetWait = 1s;
// The other commands reach the player itself, which can be slow to take
// them on a busy machine (while it opens its video window, say).
constexpr auto kCommandWait = 5s;
// How long a closing driver lets the card process finish its file.
constexpr auto kCloseGrace = 3s;

std::string ProgramBesideThisLibrary() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ProgramBesideThisLibrary), &info) == 0 || info.dli_fname == nullptr) return "";
  std::string library = info.dli_fname;
  size_t slash = library.rfind('/');
  std::string folder = slash == std::string::npos ? "." : library.substr(0, slash);
  return folder + "/reeldrv-card";
}

int Remaining(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// True once the process has ended within the wait.
bool WaitForExit(pid_t pid, std::chrono::milliseconds wait) {
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) return waitpid(pid, nullptr, WNOHANG) == pid;
  auto deadline = Clock::now() + wait;
  pollfd ended{pidfd, POLLIN, 0};
  while (poll(&ended, 1, Remaining(deadline)) < 0 && errno == EINTR) {
  }
  close(pidfd);
  return waitpid(pid, nullptr, WNOHANG) == pid;
}

}  // namespace

std::unique_ptr<CardLink> CardLink::Open() {
  std::string program = ProgramBesideThisLibrary();
  if (program.empty() || access(program.c_str(), X_OK) != 0) return nullptr;
  std::unique_ptr<CardLink> link(new CardLink(program));
  // Started now, so that the decoder loads while the room client starts;
  // the first command waits for its hello.
  if (!link->Start()) return nullptr;
  return link;
}

CardLink::~CardLink() { End(kCloseGrace); }

bool CardLink::Start() {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return false;
  // The card's end goes to a number above the one it is given, so that the
  // copy onto that number is a real one and loses close-on-exec.
  int cardEnd = fcntl(pair[1], F_DUPFD_CLOEXEC, card::kSharedFd + 1);
  close(pair[1]);
  // A fresh page for each card process: what a dead one wrote is not read.
  int page = memfd_create("reeldrv-card", MFD_CLOEXEC);
  int cardPage = page >= 0 ? fcntl(page, F_DUPFD_CLOEXEC, card::kSharedFd + 1) : -1;
  if (page >= 0) close(page);
  void* mapped = MAP_FAILED;
  if (cardPage >= 0 && ftruncate(cardPage, card::kSharedSize) == 0) {
    mapped = mmap(nullptr, card::kSharedSize, PROT_READ, MAP_SHARED, cardPage, 0);
  }
  if (cardEnd < 0 || mapped == MAP_FAILED) {
    close(pair[0]);
    if (cardEnd >= 0) close(cardEnd);
    if (cardPage >= 0) close(cardPage);
    if (mapped != MAP_FAILED) munmap(mapped, card::kSharedSize);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, cardEnd, card::kSocketFd);
  posix_spawn_file_actions_adddup2(&actions, cardPage, card::kSharedFd);
  std::string parent = std::to_string(getpid());
  char* argv[] = {program_.data(), const_cast<char*>("--parent"), parent.data(), nullptr};
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(cardEnd);
  close(cardPage);
  if (spawned != 0) {
    close(pair[0]);
    munmap(mapped, card::kSharedSize);
    return false;
  }
  socket_ = pair[0];
  shared_ = static_cast<card::Shared*>(mapped);
  pid_ = pid;
  greeted_ = false;
  return true;
}

void CardLink::End(std::chrono::milliseconds grace) {
  if (socket_ >= 0) close(socket_);
  socket_ = -1;
  if (shared_ != nullptr) munmap(shared_, card::kSharedSize);
  shared_ = nullptr;
  if (pid_ > 0) {
    // Its socket closed, a card process that still works ends by itself.
    if (grace.count() == 0 || !WaitForExit(pid_, grace)) {
      kill(pid_, SIGKILL);
      // A process stuck in the kernel (a share that went away) ends only
      // when the kernel lets it; it is not waited for here.
      WaitForExit(pid_, 100ms);
    }
  }
  pid_ = -1;
  greeted_ = false;
}

bool CardLink::Ready() {
  if (broken_) return false;
  // No answer is ever pending between commands: a socket with something to
  // read, or hung up, belongs to a card process that has died.
  if (socket_ >= 0) {
    pollfd gone{socket_, POLLIN | POLLRDHUP, 0};
    if (poll(&gone, 1, 0) > 0) End(0ms);
  }
  if (pid_ < 0 && !Start()) {
    broken_ = true;
    return false;
  }
  if (greeted_) return true;
  std::optional<int64_t> version = Ask(card::kHello, 0, 0, 0, "", kStartWait);
  if (version != card::kVersion) {
    // A card that cannot start (no decoder, another version) would fail
    // again at every command.
    End(0ms);
    broken_ = true;
    return false;
  }
  greeted_ = true;
  return true;
}

std::optional<int64_t> CardLink::Ask(uint8_t command, uint8_t stream, uint16_t word, int64_t param,
                                     const std::string& name, std::chrono::milliseconds wait) {
  if (socket_ < 0) return std::nullopt;
  card::Request request{card::kVersion, ++sequence_, command, stream, word,
                        static_cast<uint32_t>(name.size()), param};
  iovec parts[2] = {{&request, sizeof request}, {const_cast<char*>(name.data()), name.size()}};
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = name.empty() ? 1 : 2;
  if (sendmsg(socket_, &message, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof request + name.size())) {
    End(0ms);
    return std::nullopt;
  }
  auto deadline = Clock::now() + wait;
  for (;;) {
    pollfd ready{socket_, POLLIN, 0};
    int polled = poll(&ready, 1, Remaining(deadline));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;
    card::Answer answer{};
    ssize_t got = recv(socket_, &answer, sizeof answer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got != static_cast<ssize_t>(sizeof answer) || answer.version != card::kVersion) break;
    if (answer.sequence == request.sequence) return answer.result;
  }
  // No answer in time, or the card process is gone: it is ended, and the
  // next command starts a new one.
  End(0ms);
  return std::nullopt;
}

intptr_t CardLink::Run(const Command& command) {
  if (command.command == REELDRV_CMD_OPEN) {
    // The handle is counted here, so that it keeps counting up over a
    // restart of the card process, and an open that the card cannot answer
    // still gets one (whose position reads 0).
    lastHandle_ = NextStreamHandle(lastHandle_);
    std::optional<std::string> path;
    if (command.param != 0) path = SongPathToNative(reinterpret_cast<const char*>(command.param));
    std::string name = path.value_or("");
    if (name.size() > card::kMaxName) name.clear();
    if (Ready()) Ask(command.command, command.stream, command.word, lastHandle_, name, kOpenWait);
    return lastHandle_;
  }
  if (!Ready()) return 0;
  if (command.command == REELDRV_CMD_GET && command.word == REELDRV_VALUE_POSITION && shared_ != nullptr) {
    uint64_t written = shared_->writtenMs.load(std::memory_order_acquire);
    if (card::MonotonicMs() - written <= card::kSharedFreshMs) return shared_->position.load(std::memory_order_relaxed);
  }
  auto wait = command.command == REELDRV_CMD_GET ? kGetWait : kCommandWait;
  return Ask(command.command, command.stream, command.word, command.param, "", wait).value_or(0);
}

}  // namespace reeldrv
