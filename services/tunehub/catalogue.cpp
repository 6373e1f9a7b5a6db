#include "catalogue.h"

#include <strings.h>

#include <cstring>

#include "dialect.h"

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
create index if not exists vodinfo_type on vodinfo(TYPE);
create index if not exists vodinfo_language on vodinfo(SONGLANGUAGE);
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

bool IsCatalogueTable(const char* name) {
  return name && (strcasecmp(name, "vodinfo") == 0 || strcasecmp(name, "singer") == 0);
}

bool IsAllowedFunction(const char* name) {
  static const char* const kAllowed[] = {"like", "lower", "upper", "length", "substr", "trim",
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
  sqlite3_busy_timeout(db, 2000);
}

Database OpenDb(const std::string& path, int flags, std::string& error) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  Database db(raw);
  if (rc != SQLITE_OK) {
    error = "cannot open the database " + path + ": " +
            (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    return nullptr;
  }
  return db;
}

struct StmtCloser {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StmtCloser>;

}  // namespace

std::unique_ptr<CatalogueReader> CatalogueReader::Open(const std::string& path,
                                                       const Limits& limits, std::string& error) {
  Database db = OpenDb(path, SQLITE_OPEN_READONLY, error);
  if (!db) return nullptr;
  Harden(db.get());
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
  // Reading the file through memory saves a system call a page; a search in
  // a big catalogue touches pages all over it.
  sqlite3_exec(db.get(), "pragma mmap_size=268435456", nullptr, nullptr, nullptr);
  sqlite3_limit(db.get(), SQLITE_LIMIT_SQL_LENGTH, limits.statement_bytes);
  sqlite3_limit(db.get(), SQLITE_LIMIT_EXPR_DEPTH, limits.expression_depth);
  sqlite3_limit(db.get(), SQLITE_LIMIT_COMPOUND_SELECT, 4);
  sqlite3_limit(db.get(), SQLITE_LIMIT_ATTACHED, 0);
  sqlite3_limit(db.get(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 200);
  sqlite3_limit(db.get(), SQLITE_LIMIT_FUNCTION_ARG, 8);
  sqlite3_limit(db.get(), SQLITE_LIMIT_LENGTH, 1 << 20);
  sqlite3_set_authorizer(db.get(), Authorize, nullptr);
  auto reader = std::unique_ptr<CatalogueReader>(new CatalogueReader(std::move(db), limits));
  sqlite3_progress_handler(reader->db_.get(), 1000, Progress, reader.get());
  return reader;
}

int CatalogueReader::Progress(void* self) {
  auto* r = static_cast<CatalogueReader*>(self);
  return std::chrono::steady_clock::now() > r->deadline_ ? 1 : 0;
}

bool CatalogueReader::Run(const std::string& sql, RowSink& sink, std::string& error) {
  if (sql.size() > static_cast<std::size_t>(limits_.statement_bytes)) {
    error = "statement too long (more than " + std::to_string(limits_.statement_bytes) + " bytes)";
    return false;
  }
  auto translated = TranslateDialect(sql, error);
  if (!translated) return false;
  deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits_.run_ms);
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(db_.get(), translated->data(),
                                    static_cast<int>(translated->size()), &raw, &tail);
  Statement stmt(raw);
  if (rc != SQLITE_OK) {
    error = sqlite3_errmsg(db_.get());
    if (rc == SQLITE_AUTH) error = "statement not allowed: only a select of the catalogue is";
    return false;
  }
  if (!stmt) {
    error = "empty statement";
    return false;
  }
  const std::size_t used = static_cast<std::size_t>(tail - translated->data());
  if (!OnlyBlanksAndComments(std::string_view(*translated).substr(used))) {
    error = "statement not allowed: one statement a request";
    return false;
  }
  if (!sqlite3_stmt_readonly(stmt.get()) || sqlite3_stmt_isexplain(stmt.get())) {
    error = "statement not allowed: only a select of the catalogue is";
    return false;
  }
  const int ncols = sqlite3_column_count(stmt.get());
  std::vector<std::string> names;
  for (int i = 0; i < ncols; ++i) names.emplace_back(sqlite3_column_name(stmt.get(), i));
  sink.Columns(names);
  std::vector<std::optional<std::string_view>> row(static_cast<std::size_t>(ncols));
  std::size_t rows = 0, bytes = 0;
  for (;;) {
    const int step = sqlite3_step(stmt.get());
    if (step == SQLITE_DONE) break;
    if (step != SQLITE_ROW) {
      error = step == SQLITE_INTERRUPT ? "query stopped: it ran longer than " +
                                             std::to_string(limits_.run_ms) + " ms"
                                       : std::string(sqlite3_errmsg(db_.get()));
      return false;
    }
    if (++rows > limits_.max_rows) {
      error = "result too large (more than " + std::to_string(limits_.max_rows) + " rows)";
      return false;
    }
    for (int i = 0; i < ncols; ++i) {
      if (sqlite3_column_type(stmt.get(), i) == SQLITE_NULL) {
        row[i].reset();
        bytes += 1;
        continue;
      }
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), i));
      const int len = sqlite3_column_bytes(stmt.get(), i);
      row[i] = std::string_view(text ? text : "", static_cast<std::size_t>(len));
      bytes += 5 + static_cast<std::size_t>(len);
    }
    if (bytes > limits_.max_bytes) {
      error = "result too large (more than " + std::to_string(limits_.max_bytes) + " bytes)";
      return false;
    }
    sink.Row(row);
  }
  return true;
}

std::optional<Result> CatalogueReader::Run(const std::string& sql, std::string& error) {
  struct Collect : RowSink {
    Result result;
    void Columns(const std::vector<std::string>& names) override { result.columns = names; }
    void Row(const std::vector<std::optional<std::string_view>>& values) override {
      auto& row = result.rows.emplace_back();
      for (const auto& v : values) row.push_back(v ? std::optional(std::string(*v)) : std::nullopt);
    }
  } collect;
  if (!Run(sql, collect, error)) return std::nullopt;
  return std::move(collect.result);
}

std::unique_ptr<ServiceCallWriter> ServiceCallWriter::Open(const std::string& path,
                                                           std::string& error) {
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
  return std::unique_ptr<ServiceCallWriter>(new ServiceCallWriter(std::move(db)));
}

bool ServiceCallWriter::Insert(
    const std::vector<std::pair<std::string, std::optional<std::string>>>& fields,
    std::string& error) {
  std::optional<std::string> client;
  for (const auto& [name, value] : fields) {
    if (strcasecmp(name.c_str(), "ClientName") != 0) {
      error = "unknown field " + name;
      return false;
    }
    client = value;
  }
  std::lock_guard guard(lock_);
  sqlite3_stmt* raw = nullptr;
  sqlite3_prepare_v2(db_.get(),
                     "insert into servicecall(ClientName, CallTime) "
                     "values(?1, strftime('%Y-%m-%d %H:%M:%f', 'now'))",
                     -1, &raw, nullptr);
  Statement stmt(raw);
  if (!stmt) {
    error = sqlite3_errmsg(db_.get());
    return false;
  }
  if (client)
    sqlite3_bind_text(stmt.get(), 1, client->data(), static_cast<int>(client->size()),
                      SQLITE_TRANSIENT);
  else
    sqlite3_bind_null(stmt.get(), 1);
  if (sqlite3_step(stmt.get()) != SQLITE_DONE) {
    error = sqlite3_errmsg(db_.get());
    return false;
  }
  return true;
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
