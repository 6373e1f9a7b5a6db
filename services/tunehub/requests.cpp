// The requests of one room's connection: the hello, opens and fetches of
// results, and applied service calls.
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "connection.h"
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

// Results fetched a packet at a time are held until fetched; a connection
// keeps a few.
constexpr std::size_t kMaxCursors = 4;
constexpr int kSendMs = 10000;

// Statements of one address that run at once: a room runs one at a time, so
// this only holds back an address that runs many, leaving cores to the rest.
// Counted once: the count is read from a file of the system each time it is
// asked for, three calls into the kernel a statement.
int RunsPerAddress() {
  static const int most = static_cast<int>(std::max(2u, std::thread::hardware_concurrency() / 2));
  return most;
}

// A turn to run a statement among the address's connections; none when the
// connection is being closed while it waits.
class RunTurn {
 public:
  template <typename Closing>
  RunTurn(std::mutex& lock, std::condition_variable& turn, int& running, Closing closing)
      : lock_(lock), turn_(turn), running_(running) {
    std::unique_lock guard(lock_);
    const int most = RunsPerAddress();
    while (running_ >= most) {
      if (closing()) return;
      turn_.wait_for(guard, std::chrono::milliseconds(50));
    }
    ++running_;
    held_ = true;
  }
  ~RunTurn() {
    if (!held_) return;
    {
      std::lock_guard guard(lock_);
      --running_;
    }
    turn_.notify_one();
  }
  explicit operator bool() const { return held_; }

 private:
  std::mutex& lock_;
  std::condition_variable& turn_;
  int& running_;
  bool held_ = false;
};

}  // namespace

std::string Reply(const std::string& message) { return wire::EncodeError("Tunehub: " + message); }

void Server::Serve(Connection& c) {
  try {
    wire::Channel channel(dup(c.fd), wire::kMaxRequestFrame);
    auto reply = [&](const std::string& frame) {
      return channel.Send(frame, kSendMs) == wire::Channel::Status::Ok;
    };
    // The hello comes first and soon; a connection that sends nothing does
    // not hold its place for long.
    wire::Frame frame;
    if (channel.Receive(frame, options_.hello_timeout_ms) != wire::Channel::Status::Ok) return;
    const auto hello =
        frame.type == wire::Type::Hello ? wire::DecodeHello(frame.payload) : std::nullopt;
    if (!hello) {
      reply(Reply("the connection must begin with a hello"));
      return;
    }
    const bool known = strcasecmp(hello->class_id.c_str(), kModuleClassId) == 0 ||
                       (hello->class_id.empty() &&
                        strcasecmp(hello->server_name.c_str(), kModuleName) == 0);
    if (!known) {
      const std::string who = hello->class_id.empty() ? hello->server_name : hello->class_id;
      log_.Write(c.peer, "-", "hello", "error: unknown class " + text::GbkToUtf8(who));
      reply(Reply("no remote data module with class id " + who));
      return;
    }
    if (!reply(wire::EncodeHelloOk(kModuleName))) return;
    c.Enter(PlaceState::Idle);
    Requests(c, channel);
  } catch (...) {
    // Out of memory outside a request: this room's connection ends, and
    // the server goes on serving the others.
  }
  c.cursors.clear();
  std::lock_guard guard(c.reader_lock);
  readers_.Give(std::move(c.reader));
}

void Server::Requests(Connection& c, wire::Channel& channel) {
  for (;;) {
    wire::Frame frame;
    if (channel.Receive(frame, -1) != wire::Channel::Status::Ok) return;
    c.Enter(PlaceState::Busy);
    bool go_on = false;
    try {
      switch (frame.type) {
        case wire::Type::Open: go_on = Open(c, channel, frame.payload); break;
        case wire::Type::Fetch: {
          auto fetch = wire::DecodeFetch(frame.payload);
          if (!fetch) return;
          auto it = c.cursors.find(fetch->cursor);
          if (it == c.cursors.end()) {
            go_on = channel.Send(Reply("the result is no longer open"), kSendMs) ==
                    wire::Channel::Status::Ok;
            break;
          }
          go_on = it->second->SendNext(channel, fetch->count, fetch->cursor, kSendMs);
          if (it->second->Finished()) c.cursors.erase(it);
          break;
        }
        case wire::Type::CloseCursor: {
          auto id = wire::DecodeCloseCursor(frame.payload);
          if (!id) return;
          c.cursors.erase(*id);
          go_on = true;
          break;
        }
        case wire::Type::Apply: go_on = Apply(c, channel, frame.payload); break;
        default:
          // A frame only the server sends, or a second hello: the client is
          // confused, and the connection ends.
          return;
      }
    } catch (const std::bad_alloc&) {
      // The request could not have the memory it needed: it is answered with
      // an error, and the room may go on.
      go_on = channel.Send(Reply("out of memory"), kSendMs) == wire::Channel::Status::Ok;
    }
    if (!go_on) return;
    c.Enter(PlaceState::Idle);
  }
}

bool Server::Open(Connection& c, wire::Channel& channel, const std::string& payload) {
  auto reply = [&](std::string_view frame) {
    return channel.Send(frame, kSendMs) == wire::Channel::Status::Ok;
  };
  auto open = wire::DecodeOpen(payload);
  if (!open) return false;
  const ProviderInfo* provider = FindProvider(open->provider);
  const std::string statement = text::GbkToUtf8(open->command);
  if (!provider) {
    log_.Write(c.peer, open->provider, statement, "error: unknown provider");
    return reply(Reply("no provider named " + open->provider));
  }
  // Whole answers to a statement are kept for the next room that sends it.
  // An answer that fits in the first packet asked for is the same frame as
  // the whole answer (no rows left, no cursor), so it is kept and given too:
  // the path asked for at every song start comes a row a packet.
  const bool whole = open->packet_records < 0;
  const auto fits = [&](std::size_t rows) {
    return whole || rows <= static_cast<std::size_t>(open->packet_records);
  };
  const FileStamp stamp = cache_.Take();
  // A room that began on a file since put away from the path reads that
  // file: its answers are not those of the file at the path.
  const bool current = !c.reader || c.reader->Reads(stamp.db.dev, stamp.db.ino);
  if (!open->command.empty() && current) {
    if (auto hit = cache_.Find(open->command, stamp); hit && fits(hit->rows)) {
      // While it is being sent the answer counts for this room, even if the
      // cache lets it go meanwhile.
      if (!c.budget.Take(hit->frame.size())) {
        log_.Write(c.peer, provider->name, statement, "error: too much held");
        return reply(Reply("too many results held; try again"));
      }
      log_.Write(c.peer, provider->name, statement, "rows " + std::to_string(hit->rows));
      const bool ok = reply(hit->frame);
      c.budget.Give(hit->frame.size());
      return ok;
    }
  }
  if (open->command.empty()) {
    log_.Write(c.peer, provider->name, "(default)", "rows 0");
    return reply(wire::EncodeData(wire::Packet{provider->default_columns, {}, 0}));
  }

  auto result = std::make_unique<HeldResult>(c.budget, options_.limits.max_bytes + (64u << 10));
  // Rows go straight into the result's buffer; when this room holds too
  // much, the results it has left unfetched longest go first.
  //
  // A whole answer goes out in parts while it is read, so the room decodes
  // the first rows while the server reads the rest; it is kept whole for
  // the answer cache all the same. A part is sent each time this much is
  // waiting: large enough that its frame costs nothing beside its rows.
  constexpr std::size_t kPartBytes = 64u << 10;
  struct Hold : RowSink {
    HeldResult& result;
    Connection& c;
    std::size_t cap;
    wire::Channel* stream;  // where a whole answer's parts go, else null
    bool lost = false;      // the room's connection failed while a part was sent
    Hold(HeldResult& r, Connection& conn, std::size_t max, wire::Channel* to)
        : result(r), c(conn), cap(max), stream(to) {}
    bool Short(std::string& error) {
      if (result.OverCap()) {
        error = "result too large (more than " + std::to_string(cap) + " bytes)";
        return false;
      }
      if (!c.cursors.empty()) {
        c.cursors.erase(c.cursors.begin());
        return true;
      }
      error = "too many results held; try again";
      return false;
    }
    bool Columns(const std::vector<std::string>& names, std::string& error) override {
      while (!result.Columns(names))
        if (!Short(error)) return false;
      return true;
    }
    bool Row(const std::vector<std::optional<std::string_view>>& values,
             std::string& error) override {
      while (!result.AddRow(values))
        if (!Short(error)) return false;
      if (!stream || result.unsent() < kPartBytes) return true;
      const auto start = std::chrono::steady_clock::now();
      if (!result.SendNext(*stream, -1, 0, kSendMs, wire::Type::DataPart)) {
        lost = true;
        error = "the room's connection failed";
        return false;
      }
      c.reader->Extend(std::chrono::steady_clock::now() - start);
      return true;
    }
  } sink(*result, c, options_.limits.max_bytes, whole ? &channel : nullptr);
  std::string error;
  // A connection takes a catalogue reader at its first statement: rooms
  // that only wait hold none.
  if (!c.reader) {
    auto reader = readers_.Take(error);
    if (!reader) {
      log_.Write(c.peer, provider->name, statement, "error: " + error);
      return reply(Reply(text::Utf8ToGbk(error)));
    }
    std::lock_guard guard(c.reader_lock);
    c.reader = std::move(reader);
    if (c.closing) c.reader->Interrupt();
  }
  bool ran = false;
  {
    RunTurn turn(c.address->lock, c.address->turn, c.address->running,
                 [&] { return c.closing || stopping_; });
    if (!turn) return false;
    ran = c.reader->Run(statement, sink, error);
  }
  if (!ran) {
    log_.Write(c.peer, provider->name, statement, "error: " + error);
    // After parts of the answer an error ends it: the room drops the rows.
    return !sink.lost && reply(Reply(text::Utf8ToGbk(error)));
  }
  log_.Write(c.peer, provider->name, statement, "rows " + std::to_string(result->rows()));
  if (fits(result->rows())) {
    // The rest of an answer sent in parts ends it; the kept answer is the
    // whole in one frame.
    const bool parts = result->sent_any();
    if (parts && !result->SendNext(channel, -1, 0, kSendMs)) return false;
    auto answer = std::make_shared<CachedAnswer>();
    answer->rows = result->rows();
    answer->frame = result->TakeFrame();
    if (!parts && !reply(answer->frame)) return false;
    if (c.reader->Reads(stamp.db.dev, stamp.db.ino))
      cache_.Put(open->command, stamp, std::move(answer));
    return true;
  }
  std::uint32_t id = 0;
  if (result->rows() > static_cast<std::size_t>(open->packet_records)) {
    if (c.cursors.size() >= kMaxCursors) c.cursors.erase(c.cursors.begin());
    id = c.next_cursor++;
  }
  if (!result->SendNext(channel, open->packet_records, id, kSendMs)) return false;
  if (!result->Finished()) c.cursors[id] = std::move(result);
  return true;
}

bool Server::Apply(Connection& c, wire::Channel& channel, const std::string& payload) {
  auto apply = wire::DecodeApply(payload);
  if (!apply) return false;
  const ProviderInfo* provider = FindProvider(apply->provider);
  const std::size_t taken = std::min(apply->records.size(), kMaxApplyRecords);
  std::vector<ServiceRecord> records;
  std::vector<std::string> whats, errors(taken);
  std::vector<std::size_t> sent;  // which of the records go to the writer
  for (std::size_t i = 0; i < taken; ++i) {
    ServiceRecord fields;
    std::string what = "insert";
    for (const auto& [name, value] : apply->records[i].fields) {
      if (value && value->size() > kMaxRoomNameBytes)
        errors[i] = "a value of " + std::to_string(value->size()) + " bytes (at most " +
                    std::to_string(kMaxRoomNameBytes) + ")";
      fields.emplace_back(text::GbkToUtf8(name),
                          value ? std::optional(text::GbkToUtf8(*value)) : std::nullopt);
      what += " " + fields.back().first + "=" + fields.back().second.value_or("NULL");
    }
    whats.push_back(std::move(what));
    if (!provider || !provider->takes_updates)
      errors[i] = "the provider " + text::GbkToUtf8(apply->provider) + " takes no updates";
    if (errors[i].empty()) {
      records.push_back(std::move(fields));
      sent.push_back(i);
    }
  }
  const std::vector<std::string> written = writer_->InsertAll(records);
  for (std::size_t k = 0; k < sent.size(); ++k) errors[sent[k]] = written[k];

  wire::Applied applied;
  for (std::size_t i = 0; i < taken; ++i) {
    log_.Write(c.peer, apply->provider, whats[i], errors[i].empty() ? "applied" : "error: " + errors[i]);
    if (errors[i].empty()) continue;
    ++applied.refused;
    applied.messages.push_back(text::Utf8ToGbk(errors[i]));
  }
  if (apply->records.size() > taken) {
    const std::string error = "more than " + std::to_string(kMaxApplyRecords) +
                              " records in one apply; " +
                              std::to_string(apply->records.size() - taken) + " refused";
    log_.Write(c.peer, apply->provider, "insert", "error: " + error);
    applied.refused += static_cast<std::uint32_t>(apply->records.size() - taken);
    applied.messages.push_back(text::Utf8ToGbk(error));
  }
  const bool answered =
      channel.Send(wire::EncodeApplied(applied), kSendMs) == wire::Channel::Status::Ok;
  writer_->BoundLog();
  return answered;
}

}  // namespace tunehub
