#include "faulty_link.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "dataset/wire.h"

namespace faults {

namespace {

sockaddr_in Address(const std::string& host) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(211);
  ::inet_pton(AF_INET, host.c_str(), &sa.sin_addr);
  return sa;
}

void SendAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += std::size_t(n);
  }
}

std::string Frame(dataset::wire::Type type, const std::string& payload, std::uint32_t claimed_length) {
  std::string f;
  for (int shift = 24; shift >= 0; shift -= 8) f += char((claimed_length >> shift) & 0xFF);
  f += char(dataset::wire::kVersion);
  f += char(type);
  return f + payload;
}

// What a spoiled answer looks like on the wire, in place of the real one.
std::string SpoiledAnswer(Spoil spoil) {
  using dataset::wire::Type;
  switch (spoil) {
    case Spoil::Garbage: return "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
    case Spoil::OversizedFrame:
      // Announces one byte more than any frame may have; the rest never comes.
      return Frame(Type::Data, std::string(64, '\0'), dataset::wire::kMaxFrame + 1);
    case Spoil::WrongAnswer: return dataset::wire::EncodeHelloOk("Tunehub.DM");
    case Spoil::LyingPacket: {
      // One column, then a row count of a million rows that are not there.
      const std::string payload = std::string("\x00\x01\x00\x00\x00\x08", 6) + "SINGNAME" +
                                  std::string("\x00\x0f\x42\x40", 4);
      return Frame(Type::Data, payload, std::uint32_t(payload.size() + 2));
    }
    default: return {};
  }
}

struct Pair {
  int room = -1;
  int server = -1;
  bool spoiled = false;
};

}  // namespace

FaultyLink::FaultyLink(const std::string& listen_address, const std::string& upstream_address)
    : upstream_(upstream_address) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa = Address(listen_address);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(listener_, 16) != 0) {
    ::close(listener_);
    throw std::runtime_error("faulty link: cannot listen on " + listen_address + ":211");
  }
  thread_ = std::thread([this] { Run(); });
}

FaultyLink::~FaultyLink() {
  stop_ = true;
  thread_.join();
  ::close(listener_);
}

void FaultyLink::Run() {
  std::vector<Pair> pairs;
  auto close_pair = [](Pair& p) {
    ::close(p.room);
    ::close(p.server);
    p.room = p.server = -1;
  };
  char buf[65536];
  while (!stop_) {
    std::vector<pollfd> fds{{listener_, POLLIN, 0}};
    for (const Pair& p : pairs) {
      fds.push_back({p.room, POLLIN, 0});
      fds.push_back({p.server, POLLIN, 0});
    }
    if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
    // Only the pairs that were polled; a new one joins after them.
    const std::size_t polled = pairs.size();
    for (std::size_t i = 0; i < polled; ++i) {
      Pair& p = pairs[i];
      const short from_room = fds[1 + 2 * i].revents, from_server = fds[2 + 2 * i].revents;
      if (from_room & (POLLIN | POLLHUP | POLLERR)) {
        const ssize_t n = ::recv(p.room, buf, sizeof buf, 0);
        if (n <= 0) {
          close_pair(p);
          continue;
        }
        SendAll(p.server, std::string(buf, std::size_t(n)));
      }
      if (from_server & (POLLIN | POLLHUP | POLLERR)) {
        const ssize_t n = ::recv(p.server, buf, sizeof buf, 0);
        if (n <= 0) {
          close_pair(p);
          continue;
        }
        const Spoil spoil = spoil_;
        if (spoil == Spoil::None) {
          SendAll(p.room, std::string(buf, std::size_t(n)));
        } else if (spoil == Spoil::CutShort) {
          SendAll(p.room, std::string(buf, std::size_t(n) / 2));
          close_pair(p);
          continue;
        } else if (!p.spoiled) {
          SendAll(p.room, SpoiledAnswer(spoil));
          p.spoiled = true;
        }
      }
    }
    if (fds[0].revents & POLLIN) {
      const int room = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in up = Address(upstream_);
      if (room >= 0 && ::connect(server, reinterpret_cast<sockaddr*>(&up), sizeof up) == 0) {
        pairs.push_back({room, server});
      } else {
        if (room >= 0) ::close(room);
        ::close(server);
      }
    }
    std::erase_if(pairs, [](const Pair& p) { return p.room < 0; });
  }
  for (Pair& p : pairs) close_pair(p);
}

}  // namespace faults
