#include "fixture_hub.h"

#include <sqlite3.h>

#include <stdexcept>

#include "catalogue.h"
#include "server.h"

namespace client_test {

struct Hub::Impl {
  std::unique_ptr<tunehub::Server> server;
};

Hub::Hub(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Hub::~Hub() {
  if (impl_->server) impl_->server->Stop();
}

std::unique_ptr<Hub> Hub::Start(const std::string& database, const std::string& address) {
  tunehub::ServerOptions options;
  options.database = database;
  options.address = address;
  options.port = 211;
  std::string error;
  auto impl = std::make_unique<Impl>();
  impl->server = tunehub::Server::Start(options, error);
  if (!impl->server) return nullptr;
  return std::unique_ptr<Hub>(new Hub(std::move(impl)));
}

namespace {

void Insert(sqlite3* db, const char* sql, const std::vector<HubRow>& rows) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db));
  for (const HubRow& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (row[i])
        sqlite3_bind_text(st, int(i + 1), row[i]->c_str(), int(row[i]->size()), SQLITE_TRANSIENT);
      else
        sqlite3_bind_null(st, int(i + 1));
    }
    if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}

}  // namespace

void CreateCatalogueFile(const std::string& path, const std::vector<HubRow>& songs,
                         const std::vector<HubRow>& singers) {
  std::remove(path.c_str());
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot create " + path);
  std::string error;
  if (!tunehub::CreateCatalogue(db, error)) throw std::runtime_error(error);
  sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
  Insert(db,
         "insert into vodinfo(SINGID,SINGNAME,SINGER,TYPE,SONGLANGUAGE,FIRSTWORD,PATH1) values(?,?,?,?,?,?,?)",
         songs);
  Insert(db, "insert into singer(SINGNAME,SEX,Path) values(?,?,?)", singers);
  sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

std::vector<std::string> StoredServiceCalls(const std::string& path) {
  std::vector<std::string> calls;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "select ClientName from servicecall order by rowid", -1, &st, nullptr) ==
        SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        calls.emplace_back(v ? v : "");
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return calls;
}

}  // namespace client_test
