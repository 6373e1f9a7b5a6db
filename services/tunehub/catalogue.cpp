#include "catalogue.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "dialect.h"
#include "shared_map.h"

namespace tunehub {

const char* const kCatalogueSchema = R"sql(
create table if not exists vodinfo (
  SINGID integer not null,
  SINGNAME text not null,
  SINGER text not null,
  TYPE text not null,
  SONGLANGUAGE text not null,
  FIRSTWORD text collate nocase not null,
  PATH1 text
);
create unique index if not exists vodinfo_singid on vodinfo(SINGID);
create index if not exists vodinfo_singer on vodinfo(SINGER, SINGID, SINGNAME);
create index if not exists vodinfo_type_songs on vodinfo(TYPE, SINGID, SINGNAME, SINGER);
create index if not exists vodinfo_language_songs on vodinfo(SONGLANGUAGE, SINGID, SINGNAME, SINGER);
create index if not exists vodinfo_firstword on vodinfo(FIRSTWORD, SINGID, SINGNAME, SINGER);
create table if not exists singer (
  SINGNAME text not null,
  SEX text not null,
  Path text
);
create index if not exists singer_sex on singer(SEX);
)sql";

const char* const kServiceCallSchema = R"sql(
create table if not exists servicecall (
  ClientName text,
  CallTime text not null
);
)sql";

namespace {

// How long a connection waits for another's lock before it gives up.
constexpr int kBusyMs = 2000;

bool IsCatalogueTable(const char* name) {
  return name && (strcasecmp(name, "vodinfo") == 0 || strcasecmp(name, "singer") == 0);
}

// Each of these costs at most a pass over its arguments, so no call can run
// long over texts of the bounded length. Functions whose cost grows with the
// product of their inputs' sizes (two-argument trim, replace, instr,
// printf...) are not among them; LIKE is, with its pattern kept short.
bool IsAllowedFunction(const char* name) {
  static const char* const kAllowed[] = {"like", "lower", "upper", "length", "substr",
                                         "count", "min", "max", "coalesce", "ifnull", "abs"};
  if (!name) return false;
  for (const char* f : kAllowed)
    if (strcasecmp(name, f) == 0) return true;
  return false;
}

// An allow-list: reading the two catalogue tables and a few plain functions
// in a SELECT. Everything else (writes, schema changes, ATTACH, PRAGMA and
// table-valued pragmas, transactions, other tables) is denied.
int Authorize(void*, int action, const char* a, const char* b, const char*, const char*) {
  switch (action) {
    case SQLITE_SELECT: return SQLITE_OK;
    case SQLITE_READ: return IsCatalogueTable(a) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_FUNCTION: return IsAllowedFunction(b) ? SQLITE_OK : SQLITE_DENY;
    default: return SQLITE_DENY;
  }
}

void Harden(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  sqlite3_busy_timeout(db, kBusyMs);
}

Database OpenDb(const std::string& path, int flags, std::string& error,
                const char* vfs = nullptr) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, vfs);
  Database db(raw);
  if (rc != SQLITE_OK) {
    error = "cannot open the database " + path + ": " +
            (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    return nullptr;
  }
  return db;
}

}  // namespace

std::unique_ptr<CatalogueReader> CatalogueReader::Open(const std::string& path,
                                                       const Limits& limits, std::string& error) {
  // Taken before the open and looked at again after it: a file put in its
  // place meanwhile is taken for another than the one read, never the
  // other way round.
  struct stat before {};
  const bool known = ::stat(path.c_str(), &before) == 0;
  const char* const shared = SharedMapVfs();
  Database db = OpenDb(path, SQLITE_OPEN_READONLY, error, shared);
  if (!db) return nullptr;
  Harden(db.get());
  // A text or row longer than this is refused, read or built.
  sqlite3_limit(db.get(), SQLITE_LIMIT_LENGTH, limits.value_bytes);
  // Checked before the authorizer is set, which would refuse our own probe.
  for (const char* probe : {"select SINGID,SINGNAME,SINGER,TYPE,SONGLANGUAGE,FIRSTWORD,PATH1 "
                            "from vodinfo limit 0",
                            "select SINGNAME,SEX,Path from singer limit 0"}) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db.get(), probe, -1, &s, nullptr) != SQLITE_OK) {
      error = "the database " + path + " is not a catalogue: " + sqlite3_errmsg(db.get());
      return nullptr;
    }
    sqlite3_finalize(s);
  }
  // The pages of the file come from the one mapping all readers share
  // (shared_map.h), never from a mapping of the connection's own. Without
  // that layer they are read into the connection's page cache.
  sqlite3_exec(db.get(), shared ? "pragma mmap_size=1099511627776" : "pragma mmap_size=0", nullptr,
               nullptr, nullptr);
  // Sorts and temporary tables spill to files beyond this much memory.
  const std::string caches = "pragma cache_size=-" + std::to_string(limits.page_cache_kib) +
                             "; pragma temp.cache_size=-1024";
  sqlite3_exec(db.get(), caches.c_str(), nullptr, nullptr, nullptr);
  sqlite3_limit(db.get(), SQLITE_LIMIT_SQL_LENGTH, limits.statement_bytes);
  sqlite3_limit(db.get(), SQLITE_LIMIT_EXPR_DEPTH, limits.expression_depth);
  sqlite3_limit(db.get(), SQLITE_LIMIT_COMPOUND_SELECT, 4);
  sqlite3_limit(db.get(), SQLITE_LIMIT_ATTACHED, 0);
  sqlite3_limit(db.get(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, limits.like_pattern_bytes);
  sqlite3_limit(db.get(), SQLITE_LIMIT_FUNCTION_ARG, 8);
  bool utf8 = false;
  {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db.get(), "pragma encoding", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      utf8 = name && std::string_view(name) == "UTF-8";
    }
    sqlite3_finalize(s);
  }
  sqlite3_set_authorizer(db.get(), Authorize, nullptr);
  auto reader = std::unique_ptr<CatalogueReader>(new CatalogueReader(std::move(db), limits));
  reader->utf8_file_ = utf8;
  // Once the file it was opened as has gone, its number may name another.
  struct stat after {};
  if (known && (::stat(path.c_str(), &after) != 0 || after.st_dev != before.st_dev ||
                after.st_ino != before.st_ino)) {
    error = "the catalogue file " + path + " was replaced while it was opened";
    return nullptr;
  }
  if (known) {
    reader->dev_ = before.st_dev;
    reader->ino_ = before.st_ino;
  }
  // The run limit is checked between the engine's steps; each step is cheap
  // over texts of the bounded length, so checking often keeps it exact.
  sqlite3_progress_handler(reader->db_.get(), 64, Progress, reader.get());
  return reader;
}

namespace {

std::chrono::nanoseconds ThreadCpuTime() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

}  // namespace

int CatalogueReader::Progress(void* self) {
  auto* r = static_cast<CatalogueReader*>(self);
  if (r->interrupted_) return 1;
  const auto now = std::chrono::steady_clock::now();
  if (now <= r->deadline_) return 0;
  // The bound is on the statement's own work. A statement that waited for
  // a processor (a busy evening, every core taken) has its time still to
  // come: the clock is read against its processor time only here, past
  // the deadline, because reading it costs a call into the kernel.
  const auto used = ThreadCpuTime() - r->cpu_at_start_;
  const auto bound = std::chrono::milliseconds(r->limits_.run_ms);
  if (used >= bound) return 1;
  r->deadline_ = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(bound - used);
  return 0;
}

bool CatalogueReader::ReadsFileAt(const std::string& path) const {
  struct stat now {};
  return ino_ != 0 && ::stat(path.c_str(), &now) == 0 && now.st_dev == dev_ && now.st_ino == ino_;
}

void CatalogueReader::Interrupt() {
  interrupted_ = true;
  sqlite3_interrupt(db_.get());
}

Statement CatalogueReader::Prepare(const std::string& sql, unsigned flags, std::string& error) {
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v3(db_.get(), sql.data(), static_cast<int>(sql.size()), flags,
                                    &raw, &tail);
  Statement stmt(raw);
  if (rc != SQLITE_OK) {
    error = sqlite3_errmsg(db_.get());
    if (rc == SQLITE_AUTH) error = "statement not allowed: only a select of the catalogue is";
    return nullptr;
  }
  if (!stmt) {
    error = "empty statement";
    return nullptr;
  }
  const std::size_t used = static_cast<std::size_t>(tail - sql.data());
  if (!OnlyBlanksAndComments(std::string_view(sql).substr(used))) {
    error = "statement not allowed: one statement a request";
    return nullptr;
  }
  if (!sqlite3_stmt_readonly(stmt.get()) || sqlite3_stmt_isexplain(stmt.get())) {
    error = "statement not allowed: only a select of the catalogue is";
    return nullptr;
  }
  return stmt;
}

sqlite3_stmt* CatalogueReader::Kept(const Shape& shape, std::string& error, bool& failed) {
  // A room sends each of its few shapes again and again; more than this
  // many are statements typed by hand, each prepared as it comes.
  constexpr std::size_t kMostKept = 8;
  auto it = std::find_if(kept_.begin(), kept_.end(),
                         [&](const KeptStatement& k) { return k.shape == shape.text; });
  if (it == kept_.end()) {
    // A shape is kept from its second time: one sent once (typed by hand,
    // or a hostile room's stream of new ones) is prepared as its text, as
    // always, and pushes none of the room's own shapes out.
    const std::size_t hash = std::hash<std::string>{}(shape.text);
    const auto seen = std::find(sighted_.begin(), sighted_.end(), hash);
    if (seen == sighted_.end()) {
      sighted_[sighted_next_++ % sighted_.size()] = hash;
      return nullptr;
    }
    *seen = 0;
    std::string ignored;
    Statement stmt = Prepare(shape.text, SQLITE_PREPARE_PERSISTENT, ignored);
    if (!stmt ||
        sqlite3_bind_parameter_count(stmt.get()) != static_cast<int>(shape.values.size()))
      return nullptr;
    if (kept_.size() == kMostKept) kept_.erase(kept_.begin());
    kept_.push_back({shape.text, std::move(stmt)});
    it = kept_.end() - 1;
  } else if (it != kept_.end() - 1) {
    std::rotate(it, it + 1, kept_.end());
    it = kept_.end() - 1;
  }
  sqlite3_stmt* const stmt = it->statement.get();
  for (std::size_t k = 0; k < shape.values.size(); ++k) {
    const ShapeValue& v = shape.values[k];
    const int at = static_cast<int>(k + 1);
    const int rc = v.integer ? sqlite3_bind_int64(stmt, at, v.number)
                             : sqlite3_bind_text(stmt, at, v.text.data(),
                                                 static_cast<int>(v.text.size()), SQLITE_STATIC);
    if (rc != SQLITE_OK) {
      sqlite3_clear_bindings(stmt);
      error = sqlite3_errstr(rc);
      failed = true;
      return nullptr;
    }
  }
  return stmt;
}

bool CatalogueReader::Run(const std::string& sql, RowSink& sink, std::string& error) {
  if (sql.size() > static_cast<std::size_t>(limits_.statement_bytes)) {
    error = "statement too long (more than " + std::to_string(limits_.statement_bytes) + " bytes)";
    return false;
  }
  auto translated = TranslateDialect(sql, error);
  if (!translated) return false;
  // The rooms send one select of one table. Subqueries and common table
  // expressions are refused: the engine copies a subquery's expressions
  // into every place that uses it, so a short statement of nested ones
  // costs the preparation time and memory without bound.
  if (CountKeyword(*translated, "select") > 1 || CountKeyword(*translated, "with") > 0) {
    error = "statement not allowed: one select, without subqueries";
    return false;
  }
  deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits_.run_ms);
  cpu_at_start_ = ThreadCpuTime();
  // The values are bound where they stand: the shape outlives the run.
  const std::optional<Shape> shape = ShapeOf(*translated);
  // A kept statement is reset, its values let go, however the run ends:
  // a statement left mid-run would hold its read of the file open.
  struct Release {
    sqlite3_stmt* kept = nullptr;
    ~Release() {
      if (!kept) return;
      sqlite3_reset(kept);
      sqlite3_clear_bindings(kept);
    }
  } release;
  Statement own;
  sqlite3_stmt* stmt = nullptr;
  if (shape) {
    bool failed = false;
    release.kept = stmt = Kept(*shape, error, failed);
    if (failed) return false;
  }
  if (!stmt) {
    own = Prepare(*translated, 0, error);
    if (!own) return false;
    stmt = own.get();
  }
  const int ncols = sqlite3_column_count(stmt);
  std::vector<std::string> names;
  for (int i = 0; i < ncols; ++i) names.emplace_back(sqlite3_column_name(stmt, i));
  if (!sink.Columns(names, error)) return false;
  std::vector<std::optional<std::string_view>> row(static_cast<std::size_t>(ncols));
  constexpr std::size_t kNumberBytes = 24;  // a 64-bit integer in decimal, with its sign
  std::vector<char> numbers(static_cast<std::size_t>(ncols) * kNumberBytes);
  std::size_t rows = 0, bytes = 0;
  for (;;) {
    const int step = sqlite3_step(stmt);
    if (step == SQLITE_DONE) break;
    if (step != SQLITE_ROW) {
      if (step == SQLITE_INTERRUPT && interrupted_)
        error = "query stopped: the server is stopping";
      else if (step == SQLITE_INTERRUPT)
        error = "query stopped: it ran longer than " + std::to_string(limits_.run_ms) + " ms";
      else
        error = sqlite3_errmsg(db_.get());
      return false;
    }
    if (++rows > limits_.max_rows) {
      error = "result too large (more than " + std::to_string(limits_.max_rows) + " rows)";
      return false;
    }
    for (int i = 0; i < ncols; ++i) {
      // One call into the engine a value: the value's type, number and
      // bytes are then read off it directly.
      sqlite3_value* const value = sqlite3_column_value(stmt, i);
      const int type = sqlite3_value_type(value);
      if (type == SQLITE_NULL) {
        row[i].reset();
        bytes += 1;
        continue;
      }
      if (type == SQLITE_INTEGER) {
        // Song codes are integers: written here as the engine would write
        // them, without it making a text copy of each.
        char* const at = numbers.data() + i * kNumberBytes;
        const auto done = std::to_chars(at, at + kNumberBytes, sqlite3_value_int64(value));
        row[i] = std::string_view(at, static_cast<std::size_t>(done.ptr - at));
        bytes += 5 + row[i]->size();
        continue;
      }
      // A text of a UTF-8 file is taken as it is stored, without the
      // terminator the engine would otherwise add; anything else (a real
      // number, a file in UTF-16) is made UTF-8 text by the engine.
      const void* const raw_text = type == SQLITE_TEXT && utf8_file_
                                       ? sqlite3_value_blob(value)
                                       : sqlite3_value_text(value);
      const auto* text = static_cast<const char*>(raw_text);
      const int len = sqlite3_value_bytes(value);
      row[i] = std::string_view(text ? text : "", static_cast<std::size_t>(len));
      bytes += 5 + static_cast<std::size_t>(len);
    }
    if (bytes > limits_.max_bytes) {
      error = "result too large (more than " + std::to_string(limits_.max_bytes) + " bytes)";
      return false;
    }
    if (!sink.Row(row, error)) return false;
  }
  return true;
}

std::optional<Result> CatalogueReader::Run(const std::string& sql, std::string& error) {
  struct Collect : RowSink {
    Result result;
    bool Columns(const std::vector<std::string>& names, std::string&) override {
      result.columns = names;
      return true;
    }
    bool Row(const std::vector<std::optional<std::string_view>>& values, std::string&) override {
      auto& row = result.rows.emplace_back();
      for (const auto& v : values) row.push_back(v ? std::optional(std::string(*v)) : std::nullopt);
      return true;
    }
  } collect;
  if (!Run(sql, collect, error)) return std::nullopt;
  return std::move(collect.result);
}

namespace {

// A pragma's number, or nothing when it cannot be read.
std::optional<long long> PragmaNumber(sqlite3* db, const char* pragma) {
  sqlite3_stmt* raw = nullptr;
  std::optional<long long> value;
  if (sqlite3_prepare_v2(db, pragma, -1, &raw, nullptr) == SQLITE_OK && sqlite3_step(raw) == SQLITE_ROW)
    value = sqlite3_column_int64(raw, 0);
  sqlite3_finalize(raw);
  return value;
}

// The bytes of the log up to where its checkpoints start it again; 0 when
// they cannot be told.
off_t LogRoom(sqlite3* db) {
  const off_t page = PragmaNumber(db, "pragma page_size").value_or(0);
  const off_t frames = PragmaNumber(db, "pragma wal_autocheckpoint").value_or(0);
  if (page <= 0 || frames <= 0) return 0;
  // The log's header, then each frame's header and page; a commit past the
  // checkpoint's mark adds the few pages of one call.
  constexpr off_t kLogHeader = 32, kFrameHeader = 24, kPagesOfOneCall = 16;
  return kLogHeader + (frames + kPagesOfOneCall) * (kFrameHeader + page);
}

// A commit that writes past the end of the log also has the file system
// record the log's new size: a second write to the disk, and about half of
// a service call's time. So the log is given room in zeros up to where its
// next checkpoint starts it again from the beginning, and the calls between
// overwrite. Only past the log's end is written, under the write lock: no
// other connection writes the log meanwhile, and every frame lies before
// that end. SQLite reads a frame of zeros as the end of the log. The room
// is only a saving: if it cannot be made, the calls extend the log as ever.
void MakeLogRoom(sqlite3* db) {
  const char* const log = sqlite3_filename_wal(sqlite3_db_filename(db, "main"));
  const off_t room = LogRoom(db);
  if (!log || room <= 0) return;
  if (sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr) != SQLITE_OK) return;
  const int fd = ::open(log, O_WRONLY | O_CLOEXEC);
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size < room) {
    static const char kZeros[64 * 1024] = {};
    off_t at = st.st_size;
    while (at < room) {
      const ssize_t n = ::pwrite(fd, kZeros, std::min<off_t>(sizeof kZeros, room - at), at);
      if (n <= 0) break;
      at += n;
    }
    ::fdatasync(fd);
  }
  if (fd >= 0) ::close(fd);
  sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
}

}  // namespace

namespace {

// The writer's connection to the file at the path; `at` is the file as the
// path named it before the open.
Database OpenWriter(const std::string& path, struct stat& at, std::string& error) {
  if (::stat(path.c_str(), &at) != 0) {
    error = "cannot read the catalogue file " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  Database db = OpenDb(path, SQLITE_OPEN_READWRITE, error);
  if (!db) return nullptr;
  Harden(db.get());
  // Write-ahead logging lets the readers go on while a call is recorded; a
  // full sync on every commit makes an acknowledged call survive a crash.
  char* msg = nullptr;
  std::string setup = std::string("pragma journal_mode=wal; pragma synchronous=full;") +
                      kServiceCallSchema;
  if (sqlite3_exec(db.get(), setup.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
    error = "cannot prepare the service-call table in " + path + ": " + (msg ? msg : "?");
    sqlite3_free(msg);
    return nullptr;
  }
  MakeLogRoom(db.get());
  return db;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::unique_ptr<ServiceCallWriter> ServiceCallWriter::Open(const std::string& path,
                                                           std::string& error, OwnWrites* watch) {
  struct stat at {};
  Database db = OpenWriter(path, at, error);
  if (!db) return nullptr;
  auto writer =
      std::unique_ptr<ServiceCallWriter>(new ServiceCallWriter(path, std::move(db), watch));
  writer->dev_ = at.st_dev;
  writer->ino_ = at.st_ino;
  writer->log_room_ = LogRoom(writer->db_.get());
  return writer;
}

bool ServiceCallWriter::WritesFileAt() const {
  struct stat now {};
  return db_ && ::stat(path_.c_str(), &now) == 0 && now.st_dev == dev_ && now.st_ino == ino_;
}

std::unique_ptr<CatalogueReader> ServiceCallWriter::OpenReader(const Limits& limits,
                                                               std::string& error) {
  // A file put at the path between the look and the open is read through
  // the log of the file before while it is opened; such a reader is let go.
  for (int tries = 0; tries < 3; ++tries) {
    if (std::shared_lock moving(moving_); !WritesFileAt()) {
      moving.unlock();
      std::lock_guard guard(lock_);
      std::string ignored;  // the reader's open says what is wrong with the file
      FollowLocked(ignored);
    }
    std::shared_lock moving(moving_);
    auto reader = CatalogueReader::Open(path_, limits, error);
    // Without a file of its own the writer has taken its log from the path.
    if (!reader || !db_ || reader->Reads(dev_, ino_)) return reader;
  }
  error = "the catalogue file " + path_ + " was replaced while it was opened";
  return nullptr;
}

bool ServiceCallWriter::FollowLocked(std::string& error) {
  if (WritesFileAt()) return true;
  std::unique_lock moving(moving_);
  if (db_) {
    // The file went from the path, and the log beside the path is still
    // its own: whoever opens the file now at the path would read this
    // file's pages out of it, and fold them into that file. The log is
    // folded into its own file (which keeps every call it took, wherever
    // it was moved), and once the writer has let go, the log and its index
    // are taken from the path if they are still this file's; the file's
    // readers keep theirs open and go on reading it.
    sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    const std::string log = path_ + "-wal", index = path_ + "-shm";
    struct stat log_was {}, index_was {};
    const bool had_log = ::stat(log.c_str(), &log_was) == 0;
    const bool had_index = ::stat(index.c_str(), &index_was) == 0;
    db_.reset();
    struct stat now {};
    if (had_log && ::stat(log.c_str(), &now) == 0 && SameFile(now, log_was)) ::unlink(log.c_str());
    if (had_index && ::stat(index.c_str(), &now) == 0 && SameFile(now, index_was))
      ::unlink(index.c_str());
    if (watch_) watch_->LogMoved();
  }
  // Only a catalogue takes the service-call table, as at the server's start.
  struct stat at {};
  if (!CatalogueReader::Open(path_, Limits{}, error)) return false;
  db_ = OpenWriter(path_, at, error);
  if (!db_) return false;
  dev_ = at.st_dev;
  ino_ = at.st_ino;
  log_room_ = LogRoom(db_.get());
  restart_at_ = 0;
  return true;
}

void FairLock::lock() {
  std::unique_lock guard(lock_);
  const std::uint64_t ticket = next_++;
  turn_.wait(guard, [&] { return serving_ == ticket; });
}

void FairLock::unlock() {
  {
    std::lock_guard guard(lock_);
    ++serving_;
  }
  turn_.notify_all();
}

namespace {

// The room name of a record, or nothing and a message when the record is not
// one service call.
std::optional<std::optional<std::string>> RoomOf(const ServiceRecord& fields, std::string& error) {
  std::optional<std::optional<std::string>> client;
  for (const auto& [name, value] : fields) {
    if (strcasecmp(name.c_str(), "ClientName") != 0) {
      error = "unknown field " + name;
      return std::nullopt;
    }
    client = value;
  }
  if (!client) error = "a service call needs ClientName";
  return client;
}

}  // namespace

bool ServiceCallWriter::Insert(const ServiceRecord& fields, std::string& error) {
  error = InsertAll({fields}).front();
  return error.empty();
}

std::vector<std::string> ServiceCallWriter::InsertAll(const std::vector<ServiceRecord>& records) {
  std::vector<std::string> errors(records.size());
  std::vector<std::pair<std::size_t, std::optional<std::string>>> rooms;
  for (std::size_t i = 0; i < records.size(); ++i)
    if (auto room = RoomOf(records[i], errors[i])) rooms.emplace_back(i, std::move(*room));
  if (rooms.empty()) return errors;

  std::lock_guard guard(lock_);
  if (std::string error; !FollowLocked(error)) {
    for (const auto& [i, room] : rooms) errors[i] = error;
    return errors;
  }
  sqlite3* db = db_.get();
  if (sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr) != SQLITE_OK) {
    for (const auto& [i, room] : rooms) errors[i] = sqlite3_errmsg(db);
    return errors;
  }
  const std::optional<long long> others = watch_ ? OthersCommits() : std::nullopt;
  if (watch_) watch_->Before();
  bool done = false;
  // However the write ends, the watcher learns of it; the commits of
  // others are counted once it has looked at the files, so that none
  // landing in between is taken for ours.
  struct Tell {
    ServiceCallWriter& w;
    std::optional<long long> others;
    bool& done;
    ~Tell() {
      // A count that cannot be read counts as a change.
      if (w.watch_) w.watch_->After([&] { return done && others && w.OthersCommits() == others; });
    }
  } tell{*this, others, done};
  auto fail_all = [&](const std::string& message) {
    for (const auto& [i, room] : rooms) errors[i] = message;
    sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
    return errors;
  };
  sqlite3_stmt* raw = nullptr;
  sqlite3_prepare_v2(db,
                     "insert into servicecall(ClientName, CallTime) "
                     "values(?1, strftime('%Y-%m-%d %H:%M:%f', 'now'))",
                     -1, &raw, nullptr);
  Statement stmt(raw);
  if (!stmt) return fail_all(sqlite3_errmsg(db));
  for (const auto& [i, room] : rooms) {
    sqlite3_reset(stmt.get());
    if (room)
      sqlite3_bind_text(stmt.get(), 1, room->data(), static_cast<int>(room->size()),
                        SQLITE_TRANSIENT);
    else
      sqlite3_bind_null(stmt.get(), 1);
    if (sqlite3_step(stmt.get()) != SQLITE_DONE) return fail_all(sqlite3_errmsg(db));
  }
  stmt.reset();
  if (sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) != SQLITE_OK)
    return fail_all(sqlite3_errmsg(db));
  done = true;
  // A file put in the path's place while the calls were written does not
  // hold them.
  if (!WritesFileAt())
    for (const auto& [i, room] : rooms)
      errors[i] = "the catalogue file " + path_ + " was replaced while the call was written";
  // Looked at once in a while, and before the room is answered: a look at
  // the log just synced costs a call tens of microseconds here, and any
  // work between the answer and the wait for the room's next request
  // delays that request. A look every few dozen calls is soon enough for a
  // bound of thousands of pages.
  constexpr unsigned kCallsBetweenLooks = 64;
  struct stat log {};
  if (log_room_ > 0 && ++calls_unlooked_ % kCallsBetweenLooks == 0 &&
      ::stat(log_path_.c_str(), &log) == 0 &&
      log.st_size > std::max(restart_at_, kLogRoomsAtMost * log_room_)) {
    log_size_ = log.st_size;
    fold_due_ = true;
  }
  return errors;
}

void ServiceCallWriter::BoundLog() {
  // A checkpoint starts the log again from its beginning only at a moment
  // when no read is under way; reads that overlap without a pause keep it
  // from ever doing so, and the calls then grow the log without end. Past a
  // few times its room the log is folded and started again however long
  // the reads under way take to end, up to a bound; the calls meanwhile
  // wait their turn. Reads are not held up: once every page is in the file
  // the reads that begin take nothing from the log.
  constexpr int kWaitMs = 10000;
  if (!fold_due_.exchange(false)) return;
  std::lock_guard guard(lock_);
  if (!db_) return;
  sqlite3_busy_timeout(db_.get(), kWaitMs);
  const bool folded = sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE,
                                                nullptr, nullptr) == SQLITE_OK;
  sqlite3_busy_timeout(db_.get(), kBusyMs);
  if (folded) MakeLogRoom(db_.get());
  // A read that outlasted the wait (another program's, say): tried again
  // once the log has grown by another room, not at every call.
  restart_at_ = folded ? 0 : log_size_ + log_room_;
}

bool ServiceCallWriter::FoldLog() {
  std::lock_guard guard(lock_);
  return db_ && sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                   nullptr) == SQLITE_OK;
}

std::optional<long long> ServiceCallWriter::OthersCommits() {
  return PragmaNumber(db_.get(), "pragma data_version");
}

bool CreateCatalogue(sqlite3* db, std::string& error) {
  char* msg = nullptr;
  if (sqlite3_exec(db, kCatalogueSchema, nullptr, nullptr, &msg) != SQLITE_OK) {
    error = msg ? msg : "cannot create the catalogue";
    sqlite3_free(msg);
    return false;
  }
  return true;
}

}  // namespace tunehub
