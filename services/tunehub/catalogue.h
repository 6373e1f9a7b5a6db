// The catalogue database behind the providers: a read-only, locked-down
// SQLite connection for the clients' statements, and the writer that
// records service calls. The database is UTF-8; callers convert at the edge.
#pragma once

#include <sys/types.h>

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tunehub {

// Schema of the catalogue and its indexes: each statement the room clients
// send (equality on SEX, SINGER, TYPE, SONGLANGUAGE and SINGID, and a prefix
// LIKE on FIRSTWORD) is answered from one of them. FIRSTWORD compares
// without letter case so that LIKE can use its index; the pinyin and singer
// searches find the song-line columns in their index itself, and so do the
// song pages of a type or a language: the answer comes from the index
// alone, in code order, without a look-up in the table for each row.
extern const char* const kCatalogueSchema;
// The table behind tempDataSetProvider.
extern const char* const kServiceCallSchema;
constexpr const char* kServiceCallTable = "servicecall";

struct Limits {
  int statement_bytes = 4096;
  int expression_depth = 64;
  int run_ms = 2000;  // a statement's own processor time at most
  std::size_t max_rows = 200000;
  std::size_t max_bytes = 12u << 20;
  // The longest text a statement may read or build: far more than any
  // title, name or path of a catalogue row, and small enough that no single
  // step of the engine over such texts takes long.
  int value_bytes = 16 << 10;
  // A prefix of the pinyin pad's eight letters and its "%", with room.
  int like_pattern_bytes = 64;
  // The pages of the file one connection keeps; every connection's together
  // must fit in the engine's memory with room to spare.
  int page_cache_kib = 256;
};

struct Result {
  std::vector<std::string> columns;
  std::vector<std::vector<std::optional<std::string>>> rows;
};

// Receives a result as it is read: the column names, then each row's values
// (nullopt for NULL), valid only during the call. A sink that cannot take
// more answers false with a message, and the statement stops there.
class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual bool Columns(const std::vector<std::string>& names, std::string& error) = 0;
  virtual bool Row(const std::vector<std::optional<std::string_view>>& values,
                   std::string& error) = 0;
};

struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, SqliteCloser>;
struct StmtCloser {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StmtCloser>;

struct Shape;  // dialect.h

// One client's view of the catalogue. Only a single SELECT that reads the
// catalogue tables is run; anything else is refused with a message.
class CatalogueReader {
 public:
  // nullptr and a message when the file cannot be opened as a catalogue.
  static std::unique_ptr<CatalogueReader> Open(const std::string& path, const Limits& limits,
                                               std::string& error);
  // The statement is in the clients' dialect, UTF-8. False and a message
  // when it is refused or fails; the sink may have seen rows by then.
  bool Run(const std::string& sql, RowSink& sink, std::string& error);
  std::optional<Result> Run(const std::string& sql, std::string& error);
  // From any thread: the statement running now, and every later one, stop
  // with an error at the engine's next step.
  void Interrupt();
  bool Interrupted() const { return interrupted_; }
  // Moves the running statement's run limit on by `waited`: the time the
  // sink spent sending rows to a room is not the engine's.
  void Extend(std::chrono::steady_clock::duration waited) { deadline_ += waited; }
  // Whether the file at the path is still the one this reader opened, and
  // not another put in its place.
  bool ReadsFileAt(const std::string& path) const;
  bool Reads(dev_t dev, ino_t ino) const { return ino_ != 0 && dev == dev_ && ino == ino_; }

 private:
  CatalogueReader(Database db, const Limits& limits) : db_(std::move(db)), limits_(limits) {}
  static int Progress(void* self);
  // The statement prepared and checked (one select of the catalogue, and
  // nothing after it); null and a message when it is refused.
  Statement Prepare(const std::string& sql, unsigned flags, std::string& error);
  // The statement kept for a shape, its values bound; prepared and kept
  // first when it comes the second time. Null when it is not kept (the
  // text itself is then prepared, and a failure gives the text's own
  // message), or with `failed` when a value cannot be bound.
  sqlite3_stmt* Kept(const Shape& shape, std::string& error, bool& failed);
  Database db_;
  // Statements kept by shape, the most recently used last; finalized
  // before the connection closes.
  struct KeptStatement {
    std::string shape;
    Statement statement;
  };
  std::vector<KeptStatement> kept_;
  // Shapes seen once and not kept, by their text's hash.
  std::array<std::size_t, 16> sighted_{};
  std::size_t sighted_next_ = 0;
  Limits limits_;
  std::chrono::steady_clock::time_point deadline_;
  std::chrono::nanoseconds cpu_at_start_{0};  // the running thread's, at the statement's start
  std::atomic<bool> interrupted_{false};
  bool utf8_file_ = false;  // texts are stored as UTF-8
  dev_t dev_ = 0;
  ino_t ino_ = 0;
};

// Takes turns in the order of arrival, so one room that applies record
// after record cannot keep the others' calls waiting.
class FairLock {
 public:
  void lock();
  void unlock();

 private:
  std::mutex lock_;
  std::condition_variable turn_;
  std::uint64_t next_ = 0;
  std::uint64_t serving_ = 0;
};

// Told of the service-call writer's own commits, which change only the
// service calls and nothing the rooms' statements read.
class OwnWrites {
 public:
  virtual ~OwnWrites() = default;
  // The write lock is held: no other connection commits until After.
  virtual void Before() = 0;
  // The write is over. `alone` says whether no other connection has
  // committed since Before; asked after the files are looked at, so that a
  // commit landing between the two is not taken for ours.
  virtual void After(const std::function<bool()>& alone) = 0;
  // The writer let go of a file put away from the path: the log and its
  // index at the path are no longer that file's, and are made anew.
  virtual void LogMoved() {}
};

using ServiceRecord = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Service calls, inserted with bound parameters only and committed durably
// before they are acknowledged. Shared by every connection.
class ServiceCallWriter {
 public:
  static std::unique_ptr<ServiceCallWriter> Open(const std::string& path, std::string& error,
                                                  OwnWrites* watch = nullptr);
  // One record: field names and values (UTF-8); false and a message when the
  // record lacks ClientName, names another field or the insert fails.
  bool Insert(const ServiceRecord& fields, std::string& error);
  // Several records in one transaction, so that one durable commit covers
  // them all: an error message for each record, empty for those inserted.
  // When the commit fails, every record has its message.
  std::vector<std::string> InsertAll(const std::vector<ServiceRecord>& records);
  // Copies every commit in the log into the catalogue file and empties the
  // log, so that the file holds every call on its own. False when another
  // connection still reads or writes and the log stays as it is.
  bool FoldLog();
  // Keeps the log within a few times the room its checkpoints use; called
  // after a call has been answered, since it may wait for reads to end.
  void BoundLog();
  // A reader of the file now at the path. The writer moves to that file
  // first when another was put there: until then the log beside the path
  // is the writer's file's, and the engine would read the new file through
  // it. Nullptr and a message when the file is no catalogue.
  std::unique_ptr<CatalogueReader> OpenReader(const Limits& limits, std::string& error);

 private:
  ServiceCallWriter(std::string path, Database db, OwnWrites* watch)
      : path_(std::move(path)), db_(std::move(db)), watch_(watch) {}
  // Counts commits by other connections (SQLite's data version); it starts
  // a read transaction when there is none.
  std::optional<long long> OthersCommits();
  // Moves the writer to the file now at the path, the lock held; false and
  // a message when there is no catalogue to write to.
  bool FollowLocked(std::string& error);
  // Whether the file at the path is the one the connection writes.
  bool WritesFileAt() const;
  const std::string path_;
  FairLock lock_;
  // Held shared while a reader opens the file, and alone while the writer
  // moves.
  std::shared_mutex moving_;
  Database db_;  // null while the path names no catalogue
  OwnWrites* const watch_;
  // The file the connection writes, as it was at the path before the open.
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  // The bytes of the log up to where its checkpoints start it again, and
  // its size past which the next try to start it again is made (0: a few
  // times that room); the size seen when a try is due.
  static constexpr off_t kLogRoomsAtMost = 4;
  const std::string log_path_ = path_ + "-wal";
  off_t log_room_ = 0;
  off_t restart_at_ = 0;
  off_t log_size_ = 0;
  unsigned calls_unlooked_ = 0;
  std::atomic<bool> fold_due_{false};
};

// Creates the catalogue tables in a new or empty database (for the demo
// catalogue, tests and benchmarks).
bool CreateCatalogue(sqlite3* db, std::string& error);

}  // namespace tunehub
