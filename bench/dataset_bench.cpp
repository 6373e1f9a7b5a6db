// Figures of the remote-dataset layer and tunehub, each against its target:
//   1. a room client's song query (open, all rows, close) through the layer
//      and tunehub over loopback, against the same statement in-process on
//      SQLite (at most 2x);
//   2. the same queries on PostgreSQL through libpq over loopback, when a
//      server is given (tunehub at most 0.5x PostgreSQL's time);
//   3. a pinyin prefix search on 10 k, 100 k and 1 M songs (1 M at most 3x
//      the 10 k time);
//   4. 200 rooms querying at once for 10 s, each room about every 100 ms
//      (no failed request, p99 at most 10x the single-room p50 of the same
//      run).
// tunehub keeps the answers to repeated statements; the first sending of a
// statement is measured on its own as well.
//
//   dataset_bench --bin DIR --work DIR [--pg CONNINFO] [--quick]
//
// The program folder DIR holds tunehub, regsvr32 and MIDAS.dll; the work
// folder receives the catalogues and the registry. Figures go to stdout.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifdef TUNEDESK_HAVE_LIBPQ
#include <libpq-fe.h>
#endif

#include "dataset/clientdataset.h"
#include "demo.h"
#include "dialect.h"
#include "text/gbk.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string g_bin, g_work;

// The room client's song queries, in its dialect, on the demo catalogue.
const std::vector<std::string>& SongQueries() {
  static const std::vector<std::string> q = {
      "select SINGID,SINGNAME,SINGER from vodinfo where TYPE='流行'",
      "select SINGID,SINGNAME,SINGER from vodinfo where SONGLANGUAGE='粤语'",
      "select SINGID,SINGNAME,SINGER from vodinfo where SINGER=\"林志远\"",
      "select SINGID,SINGNAME,SINGER from vodinfo where FIRSTWORD like \"X%\"",
      "select SINGID,SINGNAME,SINGER from vodinfo where SINGID=12345",
      "select * from singer where SEX=\"女\"",
  };
  return q;
}

struct Hub {
  pid_t pid = -1;
  Hub(const std::string& db, const std::string& address) {
    std::fflush(nullptr);
    pid = fork();
    if (pid == 0) {
      std::freopen("/dev/null", "w", stdout);
      execl((g_bin + "/tunehub").c_str(), "tunehub", "--database", db.c_str(), "--address",
            address.c_str(), "--port", "211", "--max-connections", "400", (char*)nullptr);
      _exit(127);
    }
    // Ready once a connection is accepted.
    for (int i = 0; i < 300; ++i) {
      try {
        dataset::TSocketConnection probe;
        probe.Host = address;
        probe.ServerGUID = "{6EE68EED-0503-48A7-8626-C11D1330E902}";
        probe.SetConnected(true);
        return;
      } catch (const dataset::EDatabaseError&) {
        usleep(20000);
      }
    }
    std::fprintf(stderr, "tunehub did not start on %s\n", address.c_str());
    std::exit(1);
  }
  ~Hub() {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
};

struct Room {
  dataset::TSocketConnection conn;
  dataset::TClientDataSet ds;
  explicit Room(const std::string& address) {
    conn.Host = address;
    conn.ServerName = "Tunehub.DM";
    conn.ServerGUID = "{6EE68EED-0503-48A7-8626-C11D1330E902}";
    ds.ProviderName = "songDataSetProvider";
    ds.RemoteServer = &conn;
  }
  // Open, read every row as the song lines do, close; the number of rows.
  int Query(const std::string& gbk) {
    ds.Close();
    ds.CommandText = gbk;
    ds.Open();
    int rows = 0;
    std::size_t bytes = 0;
    const auto names = ds.FieldNames();
    for (ds.First(); !ds.Eof(); ds.Next()) {
      for (const auto& n : names) bytes += ds.FieldByName(n)->AsString().size();
      ++rows;
    }
    ds.Close();
    // Keeps the reads from being optimised away.
    volatile std::size_t sink = bytes;
    (void)sink;
    return rows;
  }
};

// The same statement in-process: prepared, stepped to the end, every column
// read as text, and converted to GBK as the server does for the wire.
int LocalQuery(sqlite3* db, const std::string& utf8_sql) {
  std::string error;
  const auto sql = tunehub::TranslateDialect(utf8_sql, error);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, sql->c_str(), -1, &s, nullptr);
  int rows = 0;
  const int n = sqlite3_column_count(s);
  while (sqlite3_step(s) == SQLITE_ROW) {
    for (int i = 0; i < n; ++i) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
      if (t) text::Utf8ToGbk(t);
    }
    ++rows;
  }
  sqlite3_finalize(s);
  return rows;
}

template <typename F>
double TimeEach(int repeats, F&& run) {
  const auto start = Clock::now();
  for (int r = 0; r < repeats; ++r)
    for (const auto& q : SongQueries()) run(q);
  return Ms(Clock::now() - start) / (repeats * double(SongQueries().size()));
}

void Verdict(const char* what, double ratio, double target, bool lower_is_better = true) {
  const bool ok = lower_is_better ? ratio <= target : ratio >= target;
  std::printf("  %-52s %7.2fx  (target <= %.1fx)  %s\n", what, ratio, target, ok ? "met" : "MISSED");
}

std::string MakeCatalogue(int songs) {
  const std::string path = g_work + "/catalogue-" + std::to_string(songs) + ".db";
  if (!std::filesystem::exists(path)) {
    tunehub::DemoOptions o;
    o.path = path;
    o.songs = songs;
    std::string error;
    if (!tunehub::BuildDemoCatalogue(o, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(1);
    }
  }
  return path;
}

#ifdef TUNEDESK_HAVE_LIBPQ
double PostgresTime(const std::string& conninfo, const std::string& db_path, int repeats) {
  PGconn* pg = PQconnectdb(conninfo.c_str());
  if (PQstatus(pg) != CONNECTION_OK) {
    std::printf("  PostgreSQL: cannot connect: %s", PQerrorMessage(pg));
    PQfinish(pg);
    return -1;
  }
  PQclear(PQexec(pg, "set client_encoding to 'UTF8'"));
  PQclear(PQexec(pg,
                 "drop table if exists vodinfo; drop table if exists singer;"
                 "create table vodinfo(SINGID integer, SINGNAME text, SINGER text, TYPE text,"
                 " SONGLANGUAGE text, FIRSTWORD text, PATH1 text);"
                 "create table singer(SINGNAME text, SEX text, Path text);"));
  // The same rows, copied from the SQLite catalogue.
  sqlite3* db = nullptr;
  sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (const char* table : {"vodinfo", "singer"}) {
    PQclear(PQexec(pg, (std::string("copy ") + table + " from stdin").c_str()));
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
    PQputCopyData(pg, buf.data(), static_cast<int>(buf.size()));
    PQputCopyEnd(pg, nullptr);
    PQclear(PQgetResult(pg));
  }
  sqlite3_close(db);
  PQclear(PQexec(pg,
                 "create index on vodinfo(SINGID); create index on vodinfo(SINGER);"
                 "create index on vodinfo(TYPE); create index on vodinfo(SONGLANGUAGE);"
                 "create index on vodinfo(FIRSTWORD text_pattern_ops); create index on singer(SEX);"
                 "analyze"));
  // Unquoted names fold to lower case in PostgreSQL, as the tables were made.
  const double ms = TimeEach(repeats, [&](const std::string& q) {
    std::string error;
    const auto sql = tunehub::TranslateDialect(q, error);
    PGresult* r = PQexec(pg, sql->c_str());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) std::printf("  PostgreSQL: %s", PQerrorMessage(pg));
    for (int row = 0; row < PQntuples(r); ++row)
      for (int c = 0; c < PQnfields(r); ++c) text::Utf8ToGbk(PQgetvalue(r, row, c));
    PQclear(r);
  });
  PQfinish(pg);
  return ms;
}
#endif

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()))];
}

}  // namespace

int main(int argc, char** argv) {
  std::string pg;
  bool quick = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--bin" && i + 1 < argc) g_bin = argv[++i];
    else if (a == "--work" && i + 1 < argc) g_work = argv[++i];
    else if (a == "--pg" && i + 1 < argc) pg = argv[++i];
    else if (a == "--quick") quick = true;
    else {
      std::fprintf(stderr, "usage: dataset_bench --bin DIR --work DIR [--pg CONNINFO] [--quick]\n");
      return 2;
    }
  }
  if (g_bin.empty() || g_work.empty()) {
    std::fprintf(stderr, "usage: dataset_bench --bin DIR --work DIR [--pg CONNINFO] [--quick]\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  std::filesystem::create_directories(g_work + "/registry");
  setenv("TUNEDESK_REGISTRY", (g_work + "/registry").c_str(), 1);
  if (std::system(("'" + g_bin + "/regsvr32' -s '" + g_bin + "/MIDAS.dll'").c_str()) != 0) {
    std::fprintf(stderr, "cannot register the dataset engine\n");
    return 1;
  }
  const int repeats = quick ? 20 : 200;

  // 1 and 2: one room's song queries on the demo catalogue.
  const std::string demo = MakeCatalogue(3000);
  double remote = 0, local = 0;
  {
    Hub hub(demo, "127.0.0.61");
    Room room("127.0.0.61");
    std::vector<std::string> gbk;
    for (const auto& q : SongQueries()) gbk.push_back(text::Utf8ToGbk(q));
    for (const auto& q : gbk) room.Query(q);  // warm up
    const auto start = Clock::now();
    for (int r = 0; r < repeats; ++r)
      for (const auto& q : gbk) room.Query(q);
    remote = Ms(Clock::now() - start) / (repeats * double(gbk.size()));
    sqlite3* db = nullptr;
    sqlite3_open_v2(demo.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    TimeEach(2, [&](const std::string& q) { LocalQuery(db, q); });
    local = TimeEach(repeats, [&](const std::string& q) { LocalQuery(db, q); });
    sqlite3_close(db);
  }
  // The same statements, each made new to the server's answer cache by a
  // different number of trailing blanks, which SQLite passes over.
  double remote_cold = 0, local_cold = 0;
  {
    Hub hub(demo, "127.0.0.64");
    Room room("127.0.0.64");
    for (const auto& q : SongQueries()) room.Query(text::Utf8ToGbk(q));
    auto start = Clock::now();
    for (int r = 1; r <= repeats; ++r)
      for (const auto& q : SongQueries()) room.Query(text::Utf8ToGbk(q + std::string(r, ' ')));
    remote_cold = Ms(Clock::now() - start) / (repeats * double(SongQueries().size()));
    sqlite3* db = nullptr;
    sqlite3_open_v2(demo.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    local_cold = TimeEach(repeats, [&](const std::string& q) { LocalQuery(db, q); });
    sqlite3_close(db);
  }
  std::printf("Song queries of one room (3000 songs, %zu statements, mean of %d rounds)\n",
              SongQueries().size(), repeats);
  std::printf("  through the layer and tunehub over loopback   %8.3f ms  (answers kept)\n", remote);
  std::printf("  in-process on SQLite                          %8.3f ms\n", local);
  Verdict("tunehub round trip / in-process SQLite", remote / local, 2.0);
  std::printf("  the same, each sending new to tunehub's answer cache\n");
  std::printf("  through the layer and tunehub over loopback   %8.3f ms\n", remote_cold);
  std::printf("  in-process on SQLite                          %8.3f ms\n", local_cold);
  Verdict("new statement round trip / in-process SQLite", remote_cold / local_cold, 2.0);
  if (pg.empty()) {
    std::printf("  PostgreSQL: not run (no --pg server given)\n");
  } else {
#ifdef TUNEDESK_HAVE_LIBPQ
    const double pg_ms = PostgresTime(pg, demo, repeats);
    if (pg_ms > 0) {
      std::printf("  PostgreSQL through libpq over loopback        %8.3f ms\n", pg_ms);
      Verdict("tunehub round trip / PostgreSQL", remote / pg_ms, 0.5);
      Verdict("new statement round trip / PostgreSQL", remote_cold / pg_ms, 0.5);
    }
#else
    std::printf("  PostgreSQL: not run (built without libpq)\n");
#endif
  }

  // 3: a pinyin search of four letters, on growing catalogues.
  std::printf("Pinyin prefix search, four letters (mean over 10 prefixes)\n");
  const char* prefixes[] = {"XYSH", "LYMG", "AXDY", "HYSL", "QYLS", "MXYY", "SHYX", "YLXS", "FYXQ", "DXSY"};
  double first = 0;
  for (int songs : {10000, 100000, 1000000}) {
    const std::string db = MakeCatalogue(songs);
    Hub hub(db, "127.0.0.62");
    Room room("127.0.0.62");
    int rows = 0;
    const int rounds = quick ? 5 : 50;
    for (const char* p : prefixes)  // warm up
      room.Query(std::string("select SINGID,SINGNAME,SINGER from vodinfo where FIRSTWORD like \"") +
                 p + "%\"");
    // Every search is new to the answer cache (trailing blanks), so each
    // one runs on SQLite.
    const auto start = Clock::now();
    for (int r = 1; r <= rounds; ++r)
      for (const char* p : prefixes)
        rows += room.Query(
            std::string("select SINGID,SINGNAME,SINGER from vodinfo where FIRSTWORD like \"") + p +
            "%\"" + std::string(r, ' '));
    const double ms = Ms(Clock::now() - start) / (rounds * 10.0);
    if (songs == 10000) first = ms;
    std::printf("  %8d songs  %8.3f ms  (%.1f rows a search)\n", songs, ms, rows / (rounds * 10.0));
    if (songs == 1000000) Verdict("1 M songs / 10 k songs", ms / first, 3.0);
  }

  // 4: many rooms at once.
  {
    Hub hub(demo, "127.0.0.63");
    std::vector<std::string> gbk;
    for (const auto& q : SongQueries()) gbk.push_back(text::Utf8ToGbk(q));
    auto run = [&](int rooms, double seconds, std::vector<double>& latencies, int& failures) {
      std::vector<std::vector<double>> per(rooms);
      std::atomic<int> failed{0};
      std::vector<std::thread> threads;
      const auto until = Clock::now() + std::chrono::duration<double>(seconds);
      for (int i = 0; i < rooms; ++i)
        threads.emplace_back([&, i] {
          Room room("127.0.0.63");
          std::mt19937 rng(i);
          try {
            room.conn.SetConnected(true);
          } catch (const dataset::EDatabaseError& e) {
            if (failed++ == 0) std::printf("  first failure: %s\n", e.what());
          }
          // Each room asks about every 100 ms, far more often than a guest
          // presses keys, starting at a random moment of the first pause.
          std::uniform_int_distribution<int> pause(50, 150);
          std::this_thread::sleep_for(std::chrono::milliseconds(pause(rng)));
          while (Clock::now() < until) {
            const auto t0 = Clock::now();
            try {
              room.Query(gbk[rng() % gbk.size()]);
              per[i].push_back(Ms(Clock::now() - t0));
            } catch (const dataset::EDatabaseError& e) {
              if (failed++ == 0) std::printf("  first failure: %s\n", e.what());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(rng)));
          }
        });
      for (auto& t : threads) t.join();
      for (auto& v : per) latencies.insert(latencies.end(), v.begin(), v.end());
      failures = failed;
    };
    std::vector<double> single, many;
    int single_failed = 0, many_failed = 0;
    // The single room also fills tunehub's answer cache before the crowd.
    run(1, quick ? 3 : 6, single, single_failed);
    run(200, quick ? 2 : 10, many, many_failed);
    const double p50 = Percentile(single, 0.5), p99 = Percentile(many, 0.99);
    std::printf("200 rooms querying at once for %d s, each about every 100 ms\n", quick ? 2 : 10);
    std::printf("  single room: %zu requests, p50 %.3f ms\n", single.size(), p50);
    std::printf("  200 rooms:   %zu requests, %d failed, p50 %.3f ms, p99 %.3f ms\n", many.size(),
                many_failed, Percentile(many, 0.5), p99);
    std::printf("  %-52s %7d    (target 0)        %s\n", "failed requests", many_failed + single_failed,
                many_failed + single_failed == 0 ? "met" : "MISSED");
    Verdict("200-room p99 / single-room p50", p99 / p50, 10.0);
  }
  return 0;
}
