// Figures of the remote-dataset layer and tunehub, each against its target,
// measured the way rooms use the server:
//   1. every statement shape the room client sends, on catalogues of 10,000
//      and 90,000 songs, as a text new to the server and as a text it has
//      seen, against the same work in-process on SQLite and on PostgreSQL
//      through libpq (client_encoding GBK, the same covering indexes);
//   2. the largest browsing answer at 90,000 songs, new, against SQLite;
//   3. the growth of a pinyin prefix search from 10,000 to 1 M songs;
//   4. 200 rooms for 10 s, each pausing 50 to 150 ms between requests, more
//      than half of them new texts, against one room sending the same mix
//      back to back.
//
//   dataset_bench --bin DIR --work DIR [--pg CONNINFO] [--pin CPU] [--no-growth] [--rooms-only] [--shapes-only] [--quick]
//
// --pin runs the benchmark, tunehub and PostgreSQL's server process on one
// CPU: loopback figures on a virtual machine swing with the waking of idle
// CPUs, and pinned figures show the work without that. The program folder
// DIR holds tunehub, regsvr32 and MIDAS.dll; the work folder receives the
// catalogues and the registry. Figures go to stdout.
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "dataset_bench.h"
#include "dataset_bench_rooms.h"
#include "demo.h"

namespace {

using bench::Clock;
using bench::Request;
using bench::Shape;
using bench::Via;

std::string g_bin, g_work, g_pg, g_pin_label;
int g_pin = -1;
bool g_quick = false;
std::atomic<unsigned long> g_variants{1};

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

// Mean ms of one request over at least `n` requests made by `make`, sent by
// `send`: more of them, `n` at a time, until they have taken 50 ms, so that
// a statement of tens of microseconds is timed over a thousand or more
// sendings and one pause of the machine does not decide its figure.
// `before`, untimed, comes before each sending.
template <typename Make, typename Send, typename Before>
double MeanMs(int n, Make&& make, Send&& send, double& rows, Before&& before) {
  constexpr double kLeastMs = 50;
  long total = 0, sent = 0;
  double ms = 0;
  std::vector<Request> requests;
  do {
    requests.clear();
    for (int i = 0; i < n; ++i) requests.push_back(make(static_cast<int>(sent) + i));
    for (const auto& r : requests) {
      before(r);
      const auto start = Clock::now();
      total += send(r);
      ms += bench::Ms(Clock::now() - start);
    }
    sent += n;
  } while (ms < kLeastMs && !g_quick);
  rows = static_cast<double>(total) / static_cast<double>(sent);
  return ms / static_cast<double>(sent);
}

template <typename Make, typename Send>
double MeanMs(int n, Make&& make, Send&& send, double& rows) {
  return MeanMs(n, make, send, rows, [](const Request&) {});
}

void Target(const std::string& label, double value, const char* unit, const char* target, int digits = 2) {
  std::printf("  %s = %.*f%s (target %s)\n", (label + g_pin_label).c_str(), digits, value, unit, target);
}

// A ratio's target with the least that ratio can be here: when even that
// misses the target, the line says so, and the table with it. A floor above
// the figure itself was measured in a slower moment and says nothing.
void Target(const std::string& label, double value, double floor, double limit) {
  std::printf("  %s = %.2f x (target <= %.1f)", (label + g_pin_label).c_str(), value, limit);
  if (std::round(floor * 100) / 100 > limit && floor <= value)
    std::printf(" out of reach here: at least %.2f x", floor);
  std::printf("\n");
}

// A share's target (at least `limit`) with the most it can be here, an
// estimate from work measured beside it: below the target, the target is
// out of reach whatever the figure.
void TargetAtLeast(const std::string& label, double value, double ceiling, double limit) {
  std::printf("  %s = %.2f (target >= %.1f)", (label + g_pin_label).c_str(), value, limit);
  if (std::round(ceiling * 100) / 100 < limit)
    std::printf(" out of reach here: at most %.2f", ceiling);
  std::printf("\n");
}

// The largest answer a browsing button brings: the songs of one language.
const char kLargest[] = "select SINGID,SINGNAME,SINGER from vodinfo where SONGLANGUAGE='国语'";

// A server that has run for a while has its answer cache full, and a new
// answer takes memory that an old one gave back. New texts of the largest
// answer are sent, untimed, until a batch of them makes tunehub fault in
// fewer pages than it has requests, so that a new text's figure is the
// statement's work and not the server taking its memory for the first time.
struct Filled {
  int texts = 0;
  long pages = 0;
};
Filled FillAnswerCache(const bench::Hub& hub, bench::Room& room) {
  constexpr int kBatch = 20;
  const long first = hub.MinorFaults();
  Filled filled;
  for (bool growing = true; growing && filled.texts < 100 * kBatch; filled.texts += kBatch) {
    const long before = hub.MinorFaults();
    for (int i = 0; i < kBatch; ++i) room.Send({Via::kSongs, bench::NewText(kLargest, g_variants++)});
    growing = hub.MinorFaults() - before >= kBatch;
  }
  filled.pages = hub.MinorFaults() - first;
  return filled;
}

// 1 and 2: each shape on one catalogue.
void Shapes(int songs) {
  const std::string db_path = MakeCatalogue(songs);
  sqlite3* db = nullptr;
  sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  const auto shapes = bench::RoomShapes(db);
  sqlite3_close(db);
  bench::Hub hub(g_bin, db_path);
  bench::Room room(hub.address());
  bench::LocalSqlite local(db_path);
  bench::CatalogueChange change(db_path);
  bench::Floor floor(g_work);
  std::unique_ptr<bench::Postgres> pg;
  if (!g_pg.empty()) {
    pg = std::make_unique<bench::Postgres>(g_pg, db_path, g_pin);
    if (!pg->ok()) {
      std::printf("  PostgreSQL: not run: %s\n", pg->message().c_str());
      pg.reset();
    }
  } else {
    std::printf("  PostgreSQL: not run (no --pg server given)\n");
  }
  const int n = g_quick ? 8 : 40;
  // Each side warmed first with the first shape's new texts, untimed, so
  // the first figure does not carry a server's or a connection's start.
  {
    const Shape& s = shapes.front();
    auto fresh = [&](int i) {
      return Request{s.via, bench::NewText(s.texts[i % s.texts.size()], g_variants++)};
    };
    double ignored = 0;
    MeanMs(n, fresh, [&](const Request& r) { return room.Send(r); }, ignored);
    MeanMs(n, fresh, [&](const Request& r) { return local.Send(r); }, ignored);
    if (pg) MeanMs(n, fresh, [&](const Request& r) { return pg->Send(r); }, ignored);
  }
  const Filled filled = FillAnswerCache(hub, room);
  std::printf("Each statement shape the room client sends, %d songs%s (ms a request)\n", songs,
              g_pin_label.c_str());
  std::printf("  %-20s %8s  %9s %9s  %9s  %9s %9s  %9s\n", "shape", "rows", "hub new", "hub seen",
              "SQLite", "PG text", "PG prep.", "bare trip");
  std::printf("  (hub new: a text new to tunehub, all of its work; where a shape has no value\n"
              "   left, its texts again, each after another program's commit to the catalogue\n"
              "   (untimed; SQLite and PG text likewise); hub seen: a text sent before,\n"
              "   answered from tunehub's answer cache where it keeps one; SQLite: the same texts\n"
              "   in-process, all of the work; PG text: each text parsed, planned and run;\n"
              "   PG prep.: the text prepared on its first sending and run again, PostgreSQL's\n"
              "   own way with a repeated text, as it keeps no answers; bare trip: 40 bytes to an\n"
              "   echo over loopback and back, no server work, timed right before the shape.\n"
              "   A ratio's floor is SQLite's own work, or for a service call a durable 4 KiB\n"
              "   write, and one bare trip: no server behind a socket does less)\n");
  std::printf("  (tunehub's answer cache filled first, untimed: %d new texts of the largest answer,"
              " %ld pages taken)\n", filled.texts, filled.pages);
  for (const Shape& s : shapes) {
    const int count = static_cast<int>(s.texts.size());
    // Each side is sent the same texts new to tunehub: a value not sent
    // before where the shape has one left, as a room's next request is.
    // Where it has none left (three singer kinds, a few dozen singers), a
    // room's text is new to the server only after a change of the
    // catalogue: its texts again, each after another program's commit.
    const std::size_t values = s.texts.size() + s.fresh.size();
    auto fresh = [&](int i) {
      const auto k = static_cast<std::size_t>(i);
      if (k >= values && s.via != Via::kCall) return Request{s.via, s.texts[k % s.texts.size()], true};
      return Request{s.via, bench::FreshText(s, k, g_variants++)};
    };
    auto change_first = [&](const Request& r) {
      if (r.after_change) change.Make();
    };
    // The seen texts: the first few, each sent once right before they are
    // timed (the answer cache is full, and new answers push out the oldest).
    const int seen_count = std::min(n, count);
    auto seen = [&](int i) { return Request{s.via, s.texts[i % seen_count]}; };
    auto to_hub = [&](const Request& r) { return room.Send(r); };
    double rows = 0, ignored = 0;
    auto none = [&](int) { return Request{}; };
    const double trip = MeanMs(n, none, [&](const Request&) { return floor.RoundTrip(); }, ignored);
    const double durable =
        s.via == Via::kCall ? MeanMs(n, none, [&](const Request&) { return floor.DurableWrite(); }, ignored) : 0;
    const double hub_new = MeanMs(n, fresh, to_hub, rows, change_first);
    for (int i = 0; i < seen_count; ++i) room.Send(seen(i));
    const double hub_seen = MeanMs(n, seen, to_hub, ignored);
    // The baselines are sent the same texts at the same moments: a text
    // sent again after a change of the catalogue comes to in-process SQLite
    // after the same commit to the file, and to PostgreSQL after a commit
    // of another session of its own.
    const double sqlite = MeanMs(n, fresh, [&](const Request& r) { return local.Send(r); }, ignored, change_first);
    double pg_text = 0, pg_prepared = 0;
    if (pg) {
      auto pg_change_first = [&](const Request& r) {
        if (r.after_change) pg->Change();
      };
      pg_text = MeanMs(n, fresh, [&](const Request& r) { return pg->Send(r); }, ignored, pg_change_first);
      for (int i = 0; i < seen_count; ++i) pg->SendPrepared(seen(i));
      pg_prepared = MeanMs(n, seen, [&](const Request& r) { return pg->SendPrepared(r); }, ignored);
    }
    std::printf("  %-20s %8.0f  %9.3f %9.3f  %9.3f  %9.3f %9.3f  %9.3f\n", s.name.c_str(), rows, hub_new,
                hub_seen, sqlite, pg_text, pg_prepared, trip);
    if (s.via == Via::kCall) std::printf("  %-20s a durable 4 KiB write over a block: %.3f ms\n", "", durable);
    const std::string at = std::to_string(songs) + " songs, " + s.name;
    Target(at + ", new text: tunehub / in-process SQLite", hub_new / sqlite, (sqlite + trip) / sqlite, 2.0);
    if (pg) {
      // A service call's floor on any store is the durable write itself.
      const double work = s.via == Via::kCall ? durable : sqlite;
      Target(at + ", new text: tunehub / PostgreSQL", hub_new / pg_text, (work + trip) / pg_text, 0.7);
      if (s.via != Via::kCall)
        Target(at + ", seen text: tunehub / PostgreSQL prepared", hub_seen / pg_prepared, trip / pg_prepared, 0.5);
    }
  }
  if (songs >= 90000) {
    Request largest{Via::kSongs, kLargest};
    auto fresh = [&](int) { return Request{largest.via, bench::NewText(largest.utf8, g_variants++)}; };
    double rows = 0;
    const double hub = MeanMs(n / 2, fresh, [&](const Request& r) { return room.Send(r); }, rows);
    const double sqlite = MeanMs(n / 2, fresh, [&](const Request& r) { return local.Send(r); }, rows);
    std::printf("  largest browsing answer (%0.f rows): tunehub %.3f ms, SQLite %.3f ms\n", rows, hub, sqlite);
    Target("largest browsing answer at " + std::to_string(songs) + " songs, new: tunehub / in-process SQLite",
           hub / sqlite, " x", "<= 2.0");
  }
}

// 3: a prefix search on growing catalogues, new texts.
void Growth() {
  std::printf("Pinyin prefix search, new texts, one letter and four letters (ms a search)\n");
  const char* four[] = {"XYSH", "LYMG", "AXDY", "HYSL", "QYLS", "MXYY", "SHYX", "YLXS", "FYXQ", "DXSY"};
  const char* one[] = {"X", "L", "A", "H", "Q", "M", "S", "Y", "F", "D"};
  double first = 0;
  for (int songs : {10000, 90000, 1000000}) {
    const std::string db = MakeCatalogue(songs);
    bench::Hub hub(g_bin, db);
    bench::Room room(hub.address());
    auto search = [&](const char* const* prefixes, int rounds, double& rows) {
      return MeanMs(rounds * 10, [&](int i) {
        return Request{Via::kSongs, bench::NewText(std::string("select SINGID,SINGNAME,SINGER from vodinfo"
                                                               " where FIRSTWORD like \"") + prefixes[i % 10] + "%\"",
                                                   g_variants++)};
      }, [&](const Request& r) { return room.Send(r); }, rows);
    };
    double rows4 = 0, rows1 = 0;
    search(four, 1, rows4);  // the file read in
    const double ms4 = search(four, g_quick ? 3 : 20, rows4);
    const double ms1 = search(one, songs >= 1000000 ? 1 : (g_quick ? 1 : 3), rows1);
    if (songs == 10000) first = ms4;
    std::printf("  %8d songs  %8.3f ms  (%.1f rows)  one letter %8.3f ms  (%.0f rows)\n", songs, ms4, rows4, ms1, rows1);
    if (songs == 1000000) Target("1 M songs / 10 k songs, four-letter prefix", ms4 / first, " x", "<= 3.0");
  }
}

// Processor time of this process so far, all its threads, in ms.
double OwnCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_usec) / 1000; };
  return ms(u.ru_utime) + ms(u.ru_stime);
}

// The processors this process may run on (one when pinned).
double UsableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// 4: many rooms at once against one room back to back.
void Rooms(int songs) {
  const std::string db_path = MakeCatalogue(songs);
  sqlite3* db = nullptr;
  sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  const bench::RequestMix mix(bench::RoomShapes(db), 0.6);
  sqlite3_close(db);
  bench::Hub hub(g_bin, db_path);
  {
    bench::Room warm(hub.address());
    mix.Warm(warm);
  }
  const double seconds = g_quick ? 3 : 10;
  const auto one = bench::RunOneRoomBackToBack(hub.address(), mix, g_quick ? 2 : 5, g_variants);
  double cpu_before = 0, rooms_cpu_before = 0;
  const auto runs = bench::RunManyRooms(hub.address(), mix, 200, seconds, g_variants, [&] {
    cpu_before = hub.CpuMs();
    rooms_cpu_before = OwnCpuMs();
  });
  const double cpu_ms = hub.CpuMs() - cpu_before;
  const double rooms_cpu_ms = OwnCpuMs() - rooms_cpu_before;
  const auto& first = runs.first_second;
  const auto& many = runs.steady;
  const long served = static_cast<long>(many.latencies.size());
  std::printf("200 rooms on %d songs%s, pauses of 50-150 ms, shapes mixed as rooms send them\n", songs,
              g_pin_label.c_str());
  std::printf("  one room back to back: %zu requests (%.0f%% new), p50 %.3f ms, p99 %.3f ms, %ld failed\n",
              one.latencies.size(), 100.0 * one.new_requests / std::max<size_t>(1, one.latencies.size()),
              one.P(0.5), one.P(0.99), one.failures);
  std::printf("  the first second after all 200 connect at once: %zu served, p50 %.3f ms, p99 %.3f ms,"
              " %ld failed\n",
              first.latencies.size(), first.P(0.5), first.P(0.99), first.failures);
  std::printf("  then all 200 for %.0f s: %ld served of %ld that instant answers allow (%.0f%% new, %ld service"
              " calls), p50 %.3f ms, p99 %.3f ms, %ld failed\n",
              seconds, served, many.possible, 100.0 * many.new_requests / std::max(1L, served), many.calls,
              many.P(0.5), many.P(0.99), many.failures);
  std::printf("  tunehub's CPU time in those %.0f s: %.0f ms, %.3f ms a served request\n", seconds, cpu_ms,
              cpu_ms / static_cast<double>(std::max(1L, served)));
  // The most the processors here could serve of what was asked, were the
  // server to do no work beyond the engine's for a new text and none for a
  // repeated one: the rooms' own processor time a request (here they share
  // the machine with the server), and for the new share of the requests the
  // same shapes' work in-process on SQLite.
  const double rooms_ms = rooms_cpu_ms / static_cast<double>(std::max(1L, served + many.failures));
  const double new_share = static_cast<double>(many.new_requests) / static_cast<double>(std::max(1L, served));
  double sqlite_ms = 0;
  {
    bench::LocalSqlite local(db_path);
    std::mt19937 rng(3);
    auto next_new = [&](int) {
      bool is_new = false;
      for (;;)
        if (auto r = mix.Next(rng, g_variants, is_new); is_new) return r;
    };
    double ignored = 0;
    sqlite_ms = MeanMs(500, next_new, [&](const Request& r) { return local.Send(r); }, ignored);
  }
  const double asked_a_second = static_cast<double>(many.possible) / seconds;
  const double work_ms = rooms_ms + new_share * sqlite_ms;
  const double ceiling = std::min(1.0, UsableCpus() * 1000 / (work_ms * asked_a_second));
  std::printf("  with no server work beyond the engine's for the new texts: the rooms %.3f ms of processor\n"
              "  a request, SQLite %.3f ms a new text; %.0f asked a second on %.0f processors: at most %.0f%%"
              " served\n", rooms_ms, sqlite_ms, asked_a_second, UsableCpus(), 100 * ceiling);
  const std::string at = "200 rooms, " + std::to_string(songs) + " songs";
  // Asked more than the processors can do, the rooms' requests queue
  // without end, and no p99 holds.
  std::printf("  %s = %.2f x (target <= 3.0)%s\n", (at + ": p99 / one room's back-to-back p99" + g_pin_label).c_str(),
              many.P(0.99) / one.P(0.99),
              ceiling < 1 ? " out of reach here: more work asked than the processors can do" : "");
  Target(at + ": failed requests", static_cast<double>(many.failures + one.failures + first.failures), "",
         "<= 0", 0);
  Target(at + ": the first second after all connect at once, p99 / one room's back-to-back p99",
         first.P(0.99) / one.P(0.99), " x", "-");
  TargetAtLeast(at + ": served / possible with instant answers",
                static_cast<double>(served) / static_cast<double>(std::max(1L, many.possible)), ceiling, 0.9);
}

}  // namespace

int main(int argc, char** argv) {
  bool growth = true, shapes = true, rooms = true;
  const char* usage =
      "usage: dataset_bench --bin DIR --work DIR [--pg CONNINFO] [--pin CPU] [--no-growth] [--rooms-only] [--shapes-only] [--quick]\n";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--bin" && i + 1 < argc) g_bin = argv[++i];
    else if (a == "--work" && i + 1 < argc) g_work = argv[++i];
    else if (a == "--pg" && i + 1 < argc) g_pg = argv[++i];
    else if (a == "--pin" && i + 1 < argc) g_pin = std::atoi(argv[++i]);
    else if (a == "--no-growth") growth = false;
    else if (a == "--rooms-only") shapes = growth = false;
    else if (a == "--shapes-only") rooms = growth = false;
    else if (a == "--quick") g_quick = true;
    else {
      std::fputs(usage, stderr);
      return 2;
    }
  }
  if (g_bin.empty() || g_work.empty()) {
    std::fputs(usage, stderr);
    return 2;
  }
  if (g_pin >= 0) {
    // This process, its threads and the tunehub it starts, on one CPU.
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(g_pin, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) {
      std::fprintf(stderr, "cannot pin to CPU %d\n", g_pin);
      return 1;
    }
    g_pin_label = " (pinned)";
  }
  signal(SIGPIPE, SIG_IGN);
  std::filesystem::create_directories(g_work + "/registry");
  setenv("TUNEDESK_REGISTRY", (g_work + "/registry").c_str(), 1);
  if (std::system(("'" + g_bin + "/regsvr32' -s '" + g_bin + "/MIDAS.dll'").c_str()) != 0) {
    std::fprintf(stderr, "cannot register the dataset engine\n");
    return 1;
  }
  if (shapes)
    for (int songs : {10000, 90000}) Shapes(songs);
  if (growth) Growth();
  if (rooms)
    for (int songs : {10000, 90000}) Rooms(songs);
  return 0;
}
