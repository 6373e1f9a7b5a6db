#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "dataset_bench.h"

namespace bench {
namespace {

constexpr int kMessage = 40;  // about a one-row request's size
constexpr int kBlock = 4096;

bool Exactly(int fd, char* at, int n, bool sending) {
  for (int done = 0; done < n;) {
    const ssize_t got = sending ? send(fd, at + done, n - done, MSG_NOSIGNAL) : recv(fd, at + done, n - done, 0);
    if (got <= 0) return false;
    done += static_cast<int>(got);
  }
  return true;
}

void NoDelay(int fd) {
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

}  // namespace

Floor::Floor(const std::string& folder) : path_(folder + "/floor-block") {
  // The echo listens on a port the system picks, so nothing else collides.
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof at;
  if (listener_ >= 0 && bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
      listen(listener_, 1) == 0 && getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size) == 0) {
    client_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client_ >= 0 && connect(client_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) {
      NoDelay(client_);
      const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      // The echo is a process of its own, as a server is: switching to
      // another process costs more than switching threads.
      if (fd >= 0 && (echo_ = fork()) == 0) {
        close(client_);
        close(listener_);
        NoDelay(fd);
        char message[kMessage];
        while (Exactly(fd, message, kMessage, false) && Exactly(fd, message, kMessage, true)) {
        }
        _exit(0);
      }
      if (fd >= 0) close(fd);
    }
    if (echo_ <= 0 && client_ >= 0) {
      close(client_);
      client_ = -1;
    }
  }
  // The block written over is in the file, and on the disk, before it is timed.
  file_ = open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  char block[kBlock] = {};
  if (file_ >= 0 && (pwrite(file_, block, kBlock, 0) != kBlock || fsync(file_) != 0)) {
    close(file_);
    file_ = -1;
  }
  if (client_ < 0 || file_ < 0) std::fprintf(stderr, "the floor measurements cannot be set up\n");
}

Floor::~Floor() {
  if (client_ >= 0) {
    shutdown(client_, SHUT_RDWR);
    close(client_);
  }
  if (echo_ > 0) waitpid(echo_, nullptr, 0);
  if (listener_ >= 0) close(listener_);
  if (file_ >= 0) close(file_);
  unlink(path_.c_str());
}

int Floor::RoundTrip() {
  char message[kMessage] = {};
  return client_ >= 0 && Exactly(client_, message, kMessage, true) &&
                 Exactly(client_, message, kMessage, false)
             ? 1
             : 0;
}

int Floor::DurableWrite() {
  char block[kBlock] = {1};
  return file_ >= 0 && pwrite(file_, block, kBlock, 0) == kBlock && fdatasync(file_) == 0 ? 1 : 0;
}

}  // namespace bench
