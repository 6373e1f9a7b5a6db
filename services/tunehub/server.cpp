#include "server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <ctime>
#include <map>

#include "dataset/wire.h"
#include "text/gbk.h"

namespace tunehub {

namespace wire = dataset::wire;

namespace {

struct ProviderInfo {
  const char* name;
  std::vector<std::string> default_columns;
  bool takes_updates;
};

// An open without command text answers with the provider's columns and no
// rows, so the three opens at a room client's start cost nothing.
const ProviderInfo kProviders[] = {
    {"songDataSetProvider",
     {"SINGID", "SINGNAME", "SINGER", "TYPE", "SONGLANGUAGE", "FIRSTWORD", "PATH1"}, false},
    {"singerDataSetProvider", {"SINGNAME", "SEX", "Path"}, false},
    {"tempDataSetProvider", {"ClientName"}, true},
};

const ProviderInfo* FindProvider(const std::string& name) {
  for (const auto& p : kProviders)
    if (strcasecmp(p.name, name.c_str()) == 0) return &p;
  return nullptr;
}

// Results fetched a packet at a time are held whole; a connection keeps a few.
constexpr std::size_t kMaxCursors = 4;

std::string OneLine(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return s;
}

}  // namespace

struct Server::Connection {
  int fd = -1;
  std::string peer;
  std::thread thread;
  std::atomic<bool> done{false};
  std::unique_ptr<CatalogueReader> reader;
  // Rows still to be sent for each open result that the client fetches in
  // packets, by cursor number.
  std::map<std::uint32_t, std::pair<wire::Packet, std::size_t>> cursors;
  std::uint32_t next_cursor = 1;
};

bool RequestLog::Open(const std::string& path, std::string& error) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) error = "cannot open the request log " + path + ": " + std::strerror(errno);
  return fd_ >= 0;
}

RequestLog::~RequestLog() {
  if (fd_ >= 0) ::close(fd_);
}

void RequestLog::Write(const std::string& client, const std::string& provider,
                       const std::string& what, const std::string& outcome) {
  if (fd_ < 0) return;
  timeval tv{};
  gettimeofday(&tv, nullptr);
  tm utc{};
  gmtime_r(&tv.tv_sec, &utc);
  char stamp[48];
  const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(stamp + n, sizeof stamp - n, ".%03ldZ", static_cast<long>(tv.tv_usec / 1000));
  const std::string line = std::string(stamp) + "\t" + client + "\t" + provider + "\t" +
                           OneLine(what) + "\t" + OneLine(outcome) + "\n";
  // A short write is not retried: the log must never hold up a room.
  [[maybe_unused]] const ssize_t written = ::write(fd_, line.data(), line.size());
}

Server::Server(const ServerOptions& options)
    : options_(options), cache_(options.database, 32u << 20) {}

std::unique_ptr<Server> Server::Start(const ServerOptions& options, std::string& error) {
  std::unique_ptr<Server> s(new Server(options));
  // A reader proves the file is a catalogue before the writer adds the
  // service-call table and any client is accepted.
  if (!CatalogueReader::Open(options.database, options.limits, error)) return nullptr;
  s->writer_ = ServiceCallWriter::Open(options.database, error);
  if (!s->writer_) return nullptr;
  if (!options.log_path.empty() && !s->log_.Open(options.log_path, error)) return nullptr;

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
  s->acceptor_ = std::thread([raw = s.get()] { raw->AcceptLoop(); });
  return s;
}

Server::~Server() {
  Stop();
  if (listen_fd_ >= 0) ::close(listen_fd_);
}

void Server::Stop() {
  if (stopping_.exchange(true)) return;
  if (acceptor_.joinable()) acceptor_.join();
  {
    std::lock_guard guard(connections_lock_);
    for (auto& c : connections_) ::shutdown(c->fd, SHUT_RDWR);
  }
  Reap(true);
}

void Server::Reap(bool all) {
  std::list<std::unique_ptr<Connection>> finished;
  {
    std::lock_guard guard(connections_lock_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      if (all || (*it)->done) {
        finished.push_back(std::move(*it));
        it = connections_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& c : finished) {
    if (c->thread.joinable()) c->thread.join();
    ::close(c->fd);
  }
}

void Server::AcceptLoop() {
  while (!stopping_) {
    pollfd pfd{listen_fd_, POLLIN, 0};
    if (::poll(&pfd, 1, 100) <= 0) {
      Reap(false);
      continue;
    }
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    const int fd = ::accept4(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
    if (fd < 0) continue;
    Reap(false);
    char ip[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof ip);
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    c->peer = std::string(ip) + ":" + std::to_string(ntohs(peer.sin_port));
    std::lock_guard guard(connections_lock_);
    if (static_cast<int>(connections_.size()) >= options_.max_connections) {
      // Refused politely so the room sees a reason, then dropped.
      wire::Channel(dup(fd)).Send(wire::EncodeError("Tunehub: too many connections"), 100);
      ::close(fd);
      log_.Write(c->peer, "-", "connect", "error: too many connections");
      continue;
    }
    Connection* raw = c.get();
    connections_.push_back(std::move(c));
    raw->thread = std::thread([this, raw] {
      Serve(*raw);
      raw->done = true;
    });
  }
}

void Server::Serve(Connection& c) {
  wire::Channel channel(dup(c.fd), wire::kMaxRequestFrame);
  auto reply = [&](const std::string& frame) {
    return channel.Send(frame, 10000) == wire::Channel::Status::Ok;
  };
  // The hello comes first and soon; a connection that sends nothing does not
  // hold its place for long.
  wire::Frame frame;
  if (channel.Receive(frame, options_.hello_timeout_ms) != wire::Channel::Status::Ok) return;
  const auto hello = frame.type == wire::Type::Hello ? wire::DecodeHello(frame.payload)
                                                     : std::nullopt;
  if (!hello) {
    reply(wire::EncodeError("Tunehub: the connection must begin with a hello"));
    return;
  }
  const bool known = strcasecmp(hello->class_id.c_str(), kModuleClassId) == 0 ||
                     (hello->class_id.empty() &&
                      strcasecmp(hello->server_name.c_str(), kModuleName) == 0);
  if (!known) {
    const std::string who = hello->class_id.empty() ? hello->server_name : hello->class_id;
    log_.Write(c.peer, "-", "hello", "error: unknown class " + text::GbkToUtf8(who));
    reply(wire::EncodeError("Tunehub: no remote data module with class id " + who));
    return;
  }
  std::string error;
  c.reader = CatalogueReader::Open(options_.database, options_.limits, error);
  if (!c.reader) {
    reply(wire::EncodeError("Tunehub: " + text::Utf8ToGbk(error)));
    return;
  }
  if (!reply(wire::EncodeHelloOk(kModuleName))) return;

  // Sends up to `count` rows of a result, keeping the rest under a cursor.
  auto send_rows = [&](wire::Packet all, std::size_t from, std::int32_t count,
                       std::uint32_t id) {
    wire::Packet packet;
    packet.columns = all.columns;
    const std::size_t left = all.rows.size() - from;
    const std::size_t n = count < 0 ? left : std::min<std::size_t>(left, std::size_t(count));
    for (std::size_t i = 0; i < n; ++i) packet.rows.push_back(std::move(all.rows[from + i]));
    if (from + n < all.rows.size()) {
      if (id == 0) {
        if (c.cursors.size() >= kMaxCursors) c.cursors.erase(c.cursors.begin());
        id = c.next_cursor++;
      }
      packet.cursor = id;
      c.cursors[id] = {std::move(all), from + n};
    } else if (id != 0) {
      c.cursors.erase(id);
    }
    return reply(wire::EncodeData(packet));
  };

  for (;;) {
    if (channel.Receive(frame, -1) != wire::Channel::Status::Ok) return;
    switch (frame.type) {
      case wire::Type::Open: {
        auto open = wire::DecodeOpen(frame.payload);
        if (!open) return;
        const ProviderInfo* provider = FindProvider(open->provider);
        const std::string statement = text::GbkToUtf8(open->command);
        if (!provider) {
          log_.Write(c.peer, open->provider, statement, "error: unknown provider");
          if (!reply(wire::EncodeError("Tunehub: no provider named " + open->provider))) return;
          break;
        }
        // Whole answers to a statement are kept for the next room that sends it.
        const bool whole = open->packet_records < 0;
        const std::string stamp = whole ? cache_.Stamp() : std::string();
        if (whole && !open->command.empty()) {
          if (auto hit = cache_.Find(open->command, stamp)) {
            log_.Write(c.peer, provider->name, statement, "rows " + std::to_string(hit->rows));
            if (!reply(hit->frame)) return;
            break;
          }
        }
        if (open->command.empty()) {
          log_.Write(c.peer, provider->name, "(default)", "rows 0");
          if (!send_rows(wire::Packet{provider->default_columns, {}, 0}, 0, -1, 0)) return;
          break;
        }
        // The answer is written in GBK as SQLite produces it.
        struct Encode : RowSink {
          std::optional<wire::DataEncoder> encoder;
          wire::Packet packet;  // when the rows go out a packet at a time
          bool keep_rows = false;
          std::size_t rows = 0;
          void Columns(const std::vector<std::string>& names) override {
            for (const auto& n : names) packet.columns.push_back(text::Utf8ToGbk(n));
            if (!keep_rows) encoder.emplace(packet.columns);
          }
          void Row(const std::vector<std::optional<std::string_view>>& values) override {
            if (keep_rows) {
              auto& row = packet.rows.emplace_back();
              for (const auto& v : values)
                row.push_back(v ? wire::Value(text::Utf8ToGbk(*v)) : std::nullopt);
              return;
            }
            for (const auto& v : values) {
              if (!v) {
                encoder->AddNull();
                continue;
              }
              const std::string gbk = text::Utf8ToGbk(*v);
              encoder->Add(gbk.data(), gbk.size());
            }
            ++rows;
          }
        } sink;
        sink.keep_rows = !whole;
        if (!c.reader->Run(statement, sink, error)) {
          log_.Write(c.peer, provider->name, statement, "error: " + error);
          if (!reply(wire::EncodeError("Tunehub: " + text::Utf8ToGbk(error)))) return;
          break;
        }
        if (!whole) {
          log_.Write(c.peer, provider->name, statement,
                     "rows " + std::to_string(sink.packet.rows.size()));
          if (!send_rows(std::move(sink.packet), 0, open->packet_records, 0)) return;
          break;
        }
        auto answer = std::make_shared<CachedAnswer>();
        answer->rows = sink.rows;
        answer->frame = sink.encoder->Finish(0);
        log_.Write(c.peer, provider->name, statement, "rows " + std::to_string(answer->rows));
        if (!reply(answer->frame)) return;
        cache_.Put(open->command, stamp, std::move(answer));
        break;
      }
      case wire::Type::Fetch: {
        auto fetch = wire::DecodeFetch(frame.payload);
        if (!fetch) return;
        auto it = c.cursors.find(fetch->cursor);
        if (it == c.cursors.end()) {
          if (!reply(wire::EncodeError("Tunehub: the result is no longer open"))) return;
          break;
        }
        auto [all, from] = std::move(it->second);
        if (!send_rows(std::move(all), from, fetch->count, fetch->cursor)) return;
        break;
      }
      case wire::Type::CloseCursor: {
        auto id = wire::DecodeCloseCursor(frame.payload);
        if (!id) return;
        c.cursors.erase(*id);
        break;
      }
      case wire::Type::Apply: {
        auto apply = wire::DecodeApply(frame.payload);
        if (!apply) return;
        const ProviderInfo* provider = FindProvider(apply->provider);
        wire::Applied applied;
        for (const auto& record : apply->records) {
          std::vector<std::pair<std::string, std::optional<std::string>>> fields;
          std::string what = "insert";
          for (const auto& [name, value] : record.fields) {
            fields.emplace_back(text::GbkToUtf8(name),
                                value ? std::optional(text::GbkToUtf8(*value)) : std::nullopt);
            what += " " + fields.back().first + "=" + fields.back().second.value_or("NULL");
          }
          bool ok = false;
          if (!provider || !provider->takes_updates)
            error = "the provider " + apply->provider + " takes no updates";
          else
            ok = writer_->Insert(fields, error);
          log_.Write(c.peer, apply->provider, what, ok ? "applied" : "error: " + error);
          if (!ok) {
            ++applied.refused;
            applied.messages.push_back(text::Utf8ToGbk(error));
          }
        }
        if (!reply(wire::EncodeApplied(applied))) return;
        break;
      }
      default:
        // A frame only the server sends, or a second hello: the client is
        // confused, and the connection ends.
        return;
    }
  }
}

}  // namespace tunehub
