#include <sched.h>

#include <cstdio>
#include <map>

#ifdef TUNEDESK_HAVE_LIBPQ
#include <libpq-fe.h>
#endif

#include "dataset_bench.h"
#include "dialect.h"
#include "text/gbk.h"

namespace bench {
namespace {

const char kCallSql[] =
    "insert into servicecall(ClientName, CallTime) values(?1, strftime('%Y-%m-%d %H:%M:%f', 'now'))";

}  // namespace

// In-process SQLite on the same file, set up as tunehub sets it up: each
// statement translated from the client's dialect, prepared, stepped to the
// end, every value read and made GBK as the server does for the wire.
LocalSqlite::LocalSqlite(const std::string& database) {
  sqlite3_open_v2(database.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_exec(db_, "pragma journal_mode=wal; pragma synchronous=full;", nullptr, nullptr, nullptr);
}

LocalSqlite::~LocalSqlite() { sqlite3_close(db_); }

CatalogueChange::CatalogueChange(const std::string& database) {
  sqlite3* raw = nullptr;
  sqlite3_open_v2(database.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  db_.reset(raw);
  sqlite3_busy_timeout(raw, 2000);
  // Untimed and not kept: no need to wait for the disk. An update that
  // leaves a row as it was writes nothing, so each change adds a row to a
  // table of its own, which no room reads.
  sqlite3_exec(raw, "pragma synchronous=off; create table if not exists benchchange(n)", nullptr, nullptr,
               nullptr);
}

void CatalogueChange::Make() {
  if (sqlite3_exec(db_.get(), "insert into benchchange values(1)", nullptr, nullptr, nullptr) != SQLITE_OK)
    std::fprintf(stderr, "the catalogue could not be changed: %s\n", sqlite3_errmsg(db_.get()));
}

int LocalSqlite::Send(const Request& r) {
  sqlite3_stmt* s = nullptr;
  if (r.via == Via::kCall) {
    sqlite3_prepare_v2(db_, kCallSql, -1, &s, nullptr);
    const std::string name = text::Utf8ToGbk(r.utf8);
    sqlite3_bind_text(s, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(s);
    sqlite3_finalize(s);
    return rc == SQLITE_DONE ? 1 : 0;
  }
  std::string error;
  const auto sql = tunehub::TranslateDialect(r.utf8, error);
  if (!sql || sqlite3_prepare_v2(db_, sql->c_str(), -1, &s, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "SQLite cannot run %s\n", r.utf8.c_str());
    return 0;
  }
  int rows = 0;
  std::size_t bytes = 0;
  const int n = sqlite3_column_count(s);
  while (sqlite3_step(s) == SQLITE_ROW) {
    for (int i = 0; i < n; ++i)
      if (const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i)))
        bytes += text::Utf8ToGbk(t).size();
    ++rows;
  }
  sqlite3_finalize(s);
  volatile std::size_t sink = bytes;
  (void)sink;
  return rows;
}

#ifdef TUNEDESK_HAVE_LIBPQ

struct Postgres::Impl {
  PGconn* pg = nullptr;
  PGconn* other = nullptr;  // another program's session, for Change()
  std::map<std::string, std::string> prepared;  // text -> statement name

  bool Exec(const std::string& sql, std::string& message) {
    PGresult* r = PQexec(pg, sql.c_str());
    const auto st = PQresultStatus(r);
    const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (!ok) message = PQerrorMessage(pg);
    PQclear(r);
    return ok;
  }

  // Every value of the answer read; they arrive in GBK already.
  static int Read(PGresult* r) {
    int rows = 0;
    std::size_t bytes = 0;
    if (PQresultStatus(r) == PGRES_TUPLES_OK) {
      rows = PQntuples(r);
      for (int row = 0; row < rows; ++row)
        for (int c = 0; c < PQnfields(r); ++c) bytes += static_cast<size_t>(PQgetlength(r, row, c));
    } else if (PQresultStatus(r) == PGRES_COMMAND_OK) {
      rows = 1;
    } else {
      std::fprintf(stderr, "PostgreSQL: %s", PQresultErrorMessage(r));
    }
    PQclear(r);
    volatile std::size_t sink = bytes;
    (void)sink;
    return rows;
  }
};

Postgres::Postgres(const std::string& conninfo, const std::string& database, int pin_cpu)
    : impl_(new Impl) {
  impl_->pg = PQconnectdb(conninfo.c_str());
  if (PQstatus(impl_->pg) != CONNECTION_OK) {
    message_ = std::string("cannot connect: ") + PQerrorMessage(impl_->pg);
    return;
  }
  if (pin_cpu >= 0) {
    // The server's process for this connection on the same CPU as the client.
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(pin_cpu, &set);
    sched_setaffinity(PQbackendPID(impl_->pg), sizeof set, &set);
  }
  // The rows go in as UTF-8; the answers come out in GBK, converted by the
  // server as tunehub converts.
  if (!impl_->Exec("set client_encoding to 'UTF8';"
                   "drop table if exists vodinfo; drop table if exists singer;"
                   "drop table if exists servicecall;"
                   "create table vodinfo(SINGID integer not null, SINGNAME text not null,"
                   " SINGER text not null, TYPE text not null, SONGLANGUAGE text not null,"
                   " FIRSTWORD text not null, PATH1 text);"
                   "create table singer(SINGNAME text not null, SEX text not null, Path text);"
                   "create table servicecall(ClientName text, CallTime text not null);",
                   message_))
    return;
  sqlite3* db = nullptr;
  sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (const char* table : {"vodinfo", "singer"}) {
    PQclear(PQexec(impl_->pg, (std::string("copy ") + table + " from stdin").c_str()));
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, (std::string("select * from ") + table).c_str(), -1, &s, nullptr);
    std::string buf;
    while (sqlite3_step(s) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(s); ++i) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        buf += i ? "\t" : "";
        if (!t) {
          buf += "\\N";
          continue;
        }
        for (const char* c = t; *c; ++c) {
          if (*c == '\\' || *c == '\t' || *c == '\n') buf += '\\';
          buf += *c;
        }
      }
      buf += "\n";
    }
    sqlite3_finalize(s);
    PQputCopyData(impl_->pg, buf.data(), static_cast<int>(buf.size()));
    PQputCopyEnd(impl_->pg, nullptr);
    PQclear(PQgetResult(impl_->pg));
  }
  sqlite3_close(db);
  // The indexes of the catalogue's schema, the covering ones covering here
  // too; vacuum sets the visibility map so that index-only scans happen.
  ok_ = impl_->Exec("create unique index on vodinfo(SINGID);"
                    "create index on vodinfo(SINGER, SINGID, SINGNAME);"
                    "create index on vodinfo(TYPE, SINGID, SINGNAME, SINGER);"
                    "create index on vodinfo(SONGLANGUAGE, SINGID, SINGNAME, SINGER);"
                    "create index on vodinfo(FIRSTWORD text_pattern_ops, SINGID, SINGNAME, SINGER);"
                    "create index on singer(SEX);",
                    message_) &&
        impl_->Exec("vacuum analyze", message_) && impl_->Exec("set client_encoding to 'GBK'", message_);
  if (!ok_) return;
  impl_->other = PQconnectdb(conninfo.c_str());
  ok_ = PQstatus(impl_->other) == CONNECTION_OK;
  if (!ok_) {
    message_ = std::string("cannot connect a second session: ") + PQerrorMessage(impl_->other);
    return;
  }
  // Untimed and not kept, as CatalogueChange's.
  PQclear(PQexec(impl_->other, "set synchronous_commit to off; drop table if exists benchchange;"
                               " create table benchchange(n integer)"));
}

Postgres::~Postgres() {
  PQfinish(impl_->other);
  PQfinish(impl_->pg);
}

void Postgres::Change() {
  PGresult* r = PQexec(impl_->other, "insert into benchchange values(1)");
  if (PQresultStatus(r) != PGRES_COMMAND_OK)
    std::fprintf(stderr, "PostgreSQL could not be changed: %s", PQresultErrorMessage(r));
  PQclear(r);
}

int Postgres::Send(const Request& r) {
  if (r.via == Via::kCall) {
    const std::string name = text::Utf8ToGbk(r.utf8);
    const char* values[] = {name.c_str()};
    return Impl::Read(PQexecParams(impl_->pg,
                                   "insert into servicecall(ClientName, CallTime) values($1,"
                                   " to_char(clock_timestamp(), 'YYYY-MM-DD HH24:MI:SS.MS'))",
                                   1, nullptr, values, nullptr, nullptr, 0));
  }
  std::string error;
  const auto sql = tunehub::TranslateDialect(r.utf8, error);
  return Impl::Read(PQexec(impl_->pg, text::Utf8ToGbk(*sql).c_str()));
}

int Postgres::SendPrepared(const Request& r) {
  if (r.via == Via::kCall) return Send(r);
  auto it = impl_->prepared.find(r.utf8);
  if (it == impl_->prepared.end()) {
    std::string error;
    const auto sql = tunehub::TranslateDialect(r.utf8, error);
    const std::string name = "s" + std::to_string(impl_->prepared.size());
    PQclear(PQprepare(impl_->pg, name.c_str(), text::Utf8ToGbk(*sql).c_str(), 0, nullptr));
    it = impl_->prepared.emplace(r.utf8, name).first;
  }
  return Impl::Read(PQexecPrepared(impl_->pg, it->second.c_str(), 0, nullptr, nullptr, nullptr, 0));
}

#else

struct Postgres::Impl {};
Postgres::Postgres(const std::string&, const std::string&, int) : message_("built without libpq") {}
Postgres::~Postgres() = default;
int Postgres::Send(const Request&) { return 0; }
int Postgres::SendPrepared(const Request&) { return 0; }
void Postgres::Change() {}

#endif

}  // namespace bench
