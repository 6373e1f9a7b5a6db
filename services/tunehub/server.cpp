#include "server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "connection.h"
#include "places.h"

namespace tunehub {

namespace {

// The engine's own memory, all connections together: with the results, the
// answer cache and the threads this keeps the server well under 512 MiB.
constexpr sqlite3_int64 kEngineHeapBytes = 192 << 20;
// Descriptors kept for the log, the writer and the listening socket.
constexpr rlim_t kReservedDescriptors = 64;

// A room's address, and the address with its port as the log names it.
std::pair<std::string, std::string> PeerName(const sockaddr_in& peer) {
  char ip[INET_ADDRSTRLEN] = "?";
  inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof ip);
  return {ip, std::string(ip) + ":" + std::to_string(ntohs(peer.sin_port))};
}

}  // namespace

namespace {

// A third of the engine's memory for the pages the connections keep of the
// catalogue file, shared out among the places.
ServerOptions WithPageCaches(ServerOptions options) {
  const sqlite3_int64 share = kEngineHeapBytes / 3 / std::max(1, options.max_connections) / 1024;
  options.limits.page_cache_kib = static_cast<int>(std::clamp<sqlite3_int64>(share, 16, 1024));
  return options;
}

}  // namespace

Server::Server(const ServerOptions& options)
    : options_(WithPageCaches(options)),
      cache_(options.database, 32u << 20),
      readers_(options.database, options_.limits,
               [this](std::string& error) { return writer_->OpenReader(options_.limits, error); }),
      held_(kServerHeldBytes) {}

std::unique_ptr<Server> Server::Start(const ServerOptions& options, std::string& error) {
  std::unique_ptr<Server> s(new Server(options));
  // A reader proves the file is a catalogue before the writer adds the
  // service-call table and any client is accepted.
  if (!CatalogueReader::Open(options.database, options.limits, error)) return nullptr;
  s->writer_ = ServiceCallWriter::Open(options.database, error, &s->cache_);
  if (!s->writer_) return nullptr;
  if (!options.log_path.empty() && !s->log_.Open(options.log_path, error)) return nullptr;
  sqlite3_hard_heap_limit64(kEngineHeapBytes);

  // Every place needs its descriptors; with fewer, rooms would be accepted
  // and then fail.
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  const rlim_t need = rlim_t(options.max_connections) * kDescriptorsPerConnection +
                      kReservedDescriptors;
  if (files.rlim_cur < need) {
    rlimit raised = files;
    raised.rlim_cur = std::min(need, files.rlim_max);
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) files = raised;
  }
  if (files.rlim_cur < need) {
    const rlim_t fit = files.rlim_cur > kReservedDescriptors + kDescriptorsPerConnection
                           ? (files.rlim_cur - kReservedDescriptors) / kDescriptorsPerConnection
                           : 1;
    std::fprintf(stderr,
                 "tunehub: the open-file limit of %llu descriptors is too low for %d "
                 "connections; serving %llu\n",
                 static_cast<unsigned long long>(files.rlim_cur), options.max_connections,
                 static_cast<unsigned long long>(fit));
    s->options_.max_connections = static_cast<int>(fit);
  }

  const std::string where = options.address + ":" + std::to_string(options.port);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(options.port));
  if (options.port < 0 || options.port > 65535 ||
      inet_pton(AF_INET, options.address.c_str(), &addr.sin_addr) != 1) {
    error = "invalid address " + where;
    return nullptr;
  }
  s->listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  setsockopt(s->listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (::bind(s->listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(s->listen_fd_, 512) != 0) {
    error = "cannot listen on " + where + ": " + std::strerror(errno);
    return nullptr;
  }
  socklen_t len = sizeof addr;
  getsockname(s->listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  s->port_ = ntohs(addr.sin_port);
  s->spare_fd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  s->readers_.Fill(static_cast<std::size_t>(s->options_.max_connections));
  s->acceptor_ = std::thread([raw = s.get()] { raw->AcceptLoop(); });
  return s;
}

Server::~Server() {
  Stop();
  if (listen_fd_ >= 0) ::close(listen_fd_);
  if (spare_fd_ >= 0) ::close(spare_fd_);
}

bool Server::Stop(std::chrono::milliseconds grace) {
  stopping_ = true;
  readers_.Stop();
  if (acceptor_.joinable()) acceptor_.join();
  std::unique_lock guard(connections_lock_);
  for (auto& c : connections_) Close(*c);
  const bool ended = connection_ended_.wait_for(guard, grace, [&] {
    return std::all_of(connections_.begin(), connections_.end(),
                       [](const auto& c) { return c->done.load(); });
  });
  guard.unlock();
  if (!ended) return false;
  Reap();
  // With every room gone, the log is folded into the catalogue file: a copy
  // of the stopped server's file, or a catalogue put in its place, is whole
  // without a log beside it.
  if (writer_) writer_->FoldLog();
  return true;
}

void Server::Close(Connection& c) {
  c.closing = true;
  ::shutdown(c.fd, SHUT_RDWR);
  std::lock_guard guard(c.reader_lock);
  if (c.reader) c.reader->Interrupt();
}

void Server::Reap() {
  std::list<std::unique_ptr<Connection>> finished;
  {
    std::lock_guard guard(connections_lock_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      if ((*it)->done) {
        finished.push_back(std::move(*it));
        it = connections_.erase(it);
      } else {
        ++it;
      }
    }
    std::erase_if(addresses_, [](const auto& a) { return a.second.expired(); });
  }
  for (auto& c : finished) {
    if (c->thread.joinable()) c->thread.join();
    ::close(c->fd);
  }
}

void Server::AcceptLoop() {
  while (!stopping_) {
    try {
      AcceptOne();
    } catch (...) {
      // No memory for the bookkeeping of a room: it waits in the queue, and
      // the acceptor waits a little before it tries again.
      ::poll(nullptr, 0, 50);
    }
  }
}

void Server::AcceptOne() {
  pollfd pfd{listen_fd_, POLLIN, 0};
  if (::poll(&pfd, 1, 100) <= 0) {
    Reap();
    return;
  }
  sockaddr_in peer{};
  socklen_t len = sizeof peer;
  int fd = ::accept4(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
  if (fd < 0 && (errno == EMFILE || errno == ENFILE) && spare_fd_ >= 0) {
    // Out of descriptors: the spare one lets the room hear why it is
    // turned away, instead of waiting in the queue for nothing.
    ::close(spare_fd_);
    len = sizeof peer;
    fd = ::accept4(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
    if (fd >= 0) Refuse(fd, PeerName(peer).second);
    spare_fd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    Reap();
    return;
  }
  if (fd < 0) {
    // Whatever failed (memory, descriptors, the network), trying again at
    // once would only spin: wait a little and let finished rooms go.
    if (errno != EINTR && errno != ECONNABORTED && errno != EAGAIN) ::poll(nullptr, 0, 50);
    Reap();
    return;
  }
  Reap();
  const auto [ip, name] = PeerName(peer);
  try {
    Accept(fd, ip, name);
  } catch (const std::exception&) {
    // No memory or no thread for the room.
    Refuse(fd, name);
  }
}

void Server::Refuse(int fd, const std::string& peer) {
  // Told why, at once and without waiting on the room, then dropped.
  const std::string answer = Reply("too many connections");
  [[maybe_unused]] const ssize_t sent =
      ::send(fd, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  ::shutdown(fd, SHUT_WR);
  ::close(fd);
  log_.Write(peer, "-", "connect", "error: too many connections");
}

void Server::Accept(int fd, const std::string& ip, const std::string& peer) {
  std::lock_guard guard(connections_lock_);
  std::vector<PlaceHolder> holders;
  std::vector<Connection*> who;
  for (auto& c : connections_)
    if (!c->done && !c->closing) {
      holders.push_back(c->Holder());
      who.push_back(c.get());
    }
  const Admission admission =
      Admit(holders, ip, static_cast<std::size_t>(std::max(1, options_.max_connections)));
  if (!admission.admit) {
    Refuse(fd, peer);
    return;
  }
  if (admission.evict) {
    Connection& gone = *who[*admission.evict];
    Close(gone);
    log_.Write(gone.peer, "-", "connect", "closed: its place went to " + peer);
  }
  std::shared_ptr<Address> address = addresses_[ip].lock();
  if (!address) {
    address = std::make_shared<Address>(&held_);
    addresses_[ip] = address;
  }
  auto c = std::make_unique<Connection>(fd, ip, peer, address);
  Connection* raw = c.get();
  connections_.push_back(std::move(c));
  try {
    raw->thread = std::thread([this, raw] {
      Serve(*raw);
      {
        std::lock_guard guard(connections_lock_);
        raw->done = true;
      }
      connection_ended_.notify_all();
    });
  } catch (const std::exception&) {
    connections_.pop_back();
    throw;
  }
}

}  // namespace tunehub
