// tunehub against statements built to make the engine work long inside one
// call, and against a stop signal while such work and slow rooms are under
// way. The server runs with a short run limit so that the run stays quick.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "hostile_room.h"
#include "text/gbk.h"

namespace {

namespace wire = dataset::wire;
using hostile::MsSince;
using Clock = std::chrono::steady_clock;

constexpr int kRunMs = 200;
// The issue of time: the run limit and half a second. Machines running many
// tests at once add their own delays, so the check allows some more and the
// figures are printed.
constexpr double kEndsWithinMs = kRunMs + 500 + 800;

// A text of 64 × 4^levels copies of `c`, built inside the statement by
// nested selects: a short statement that asks for a long text.
std::string Grown(int levels, char c) {
  std::string s = "select '" + std::string(64, c) + "' as v";
  for (int i = 0; i < levels; ++i) s = "select v||v||v||v as v from (" + s + ")";
  return s;
}

struct Statement {
  const char* what;
  std::string sql;
};

std::vector<Statement> Statements() {
  // Long texts within one statement: a literal, and the columns of a join.
  const std::string long_b = "a.PATH1||'" + std::string(1000, 'b') + "'";
  const std::string key_a = "'" + std::string(1000, 'a') + "b'";
  const std::string join = " from vodinfo a, vodinfo b, vodinfo c";
  const std::string big_b = "(select substr(v,1,1000000) as x from (" + Grown(7, 'b') + "))";
  const std::string big_key = "(select substr(v,1,65535)||'b' as y from (" + Grown(5, 'a') + "))";
  return {
      {"two-argument trim of a megabyte by 64 KiB", "select length(trim(x, y)) from " + big_b + ", " + big_key},
      {"two-argument trim of long texts", "select length(trim(" + long_b + ", " + key_a + "))" + join},
      {"replace over long texts", "select length(replace(" + long_b + ", " + key_a + ", " + long_b + "))" + join},
      {"instr over long texts", "select instr(" + long_b + ", " + key_a + ")" + join},
      {"a text built past what a catalogue needs", "select length(v) from (" + Grown(8, 'a') + ")"},
      {"a padded printf", "select length(printf('%.*c', 100000000, 'x'))"},
      {"zeroblob", "select length(zeroblob(100000000))"},
      {"group_concat of a join", "select length(group_concat(a.PATH1)) from vodinfo a, vodinfo b, vodinfo c"},
      {"like with many wildcards over long texts",
       "select count(*) from vodinfo a, vodinfo b, vodinfo c where a.SINGNAME||'" + std::string(3000, 'a') +
           "' like '%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%b'"},
      {"a long pattern", "select count(*) from vodinfo where SINGNAME like '" + std::string(3000, '%') + "'"},
      {"a join that runs long",
       "select count(*) from vodinfo a, vodinfo b, vodinfo c, vodinfo d, vodinfo e, vodinfo f"},
      {"a sort of long rows of a join",
       "select a.SINGNAME||b.SINGNAME||c.SINGNAME||'" + std::string(3000, 'a') +
           "' from vodinfo a, vodinfo b, vodinfo c order by 1"},
      {"distinct long texts of a join",
       "select count(distinct a.PATH1||b.PATH1||c.PATH1||d.PATH1||'" + std::string(3000, 'a') +
           "') from vodinfo a, vodinfo b, vodinfo c, vodinfo d"},
      {"case changes of long texts of a join",
       "select count(length(upper(a.PATH1||'" + std::string(3000, 'a') + "')||lower(b.PATH1))) from vodinfo a, "
       "vodinfo b, vodinfo c, vodinfo d"},
      {"long texts of many columns of a join",
       "select a.PATH1||a.PATH1||a.PATH1||a.PATH1||a.PATH1||a.PATH1||a.PATH1||a.PATH1||'" + std::string(3000, 'a') +
           "', * from vodinfo a, vodinfo b, vodinfo c"},
      {"subqueries whose copies multiply", "select length(v) from (" + Grown(14, 'a') + ")"},
      {"common table expressions whose copies multiply",
       "with a as (select 'x' as v), b as (select a1.v||a2.v||a3.v as v from a a1, a a2, a a3), "
       "c as (select b1.v||b2.v||b3.v as v from b b1, b b2, b b3), d as (select c1.v||c2.v||c3.v as v from c c1, c c2, "
       "c c3), e as (select d1.v||d2.v||d3.v as v from d d1, d d2, d d3), f as (select e1.v||e2.v||e3.v as v from e "
       "e1, e e2, e e3), g as (select f1.v||f2.v||f3.v as v from f f1, f f2, f f3) select length(v) from g"},
  };
}

std::string OpenFrame(const std::string& sql, int packet = -1) {
  return wire::EncodeOpen({"songDataSetProvider", text::Utf8ToGbk(sql), packet});
}

class HostileStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    database_ = fixture::TempDir() + "/catalogue.db";
    fixture::MakeCatalogue(database_);
    before_ = hostile::CatalogueRows(database_);
  }
  std::string database_, before_;
};

TEST_F(HostileStatements, each_ends_within_the_run_limit_and_a_bystander_is_served_meanwhile) {
  const std::string server = "127.0.0.160";
  fixture::Tunehub hub(database_, server, {"--query-ms", std::to_string(kRunMs)});
  auto room = hostile::RoomFrom("127.0.0.170", server);
  ASSERT_TRUE(room);
  double slowest = 0;
  for (const auto& s : Statements()) {
    SCOPED_TRACE(s.what);
    ASSERT_LT(s.sql.size(), 4096u);
    const auto start = Clock::now();
    auto answer = hostile::Ask(*room, OpenFrame(s.sql), 10000);
    const double ms = MsSince(start);
    ASSERT_TRUE(answer) << "no answer within 10 s";
    EXPECT_TRUE(answer->type == wire::Type::Data || answer->type == wire::Type::Error);
    EXPECT_LT(ms, kEndsWithinMs);
    slowest = std::max(slowest, ms);
    std::printf("[figure] %-45s answered in %6.1f ms (%s)\n", s.what, ms,
                answer->type == wire::Type::Error
                    ? text::GbkToUtf8(wire::DecodeError(answer->payload).value_or("")).c_str()
                    : "rows");
  }
  std::printf("[figure] slowest statement: %.1f ms (run limit %d ms)\n", slowest, kRunMs);

  // All of them at once, again and again, from four connections of one
  // address, while a room of another address asks its ordinary question.
  hostile::Bystander bystander("127.0.0.180", server);
  ASSERT_TRUE(bystander.connected());
  std::atomic<bool> stop{false};
  std::atomic<int> sent{0};
  std::vector<std::thread> attackers;
  for (int i = 0; i < 4; ++i)
    attackers.emplace_back([&] {
      auto hostile_room = hostile::RoomFrom("127.0.0.170", server);
      if (!hostile_room) return;
      while (!stop)
        for (const auto& s : Statements()) {
          if (stop || !hostile::Ask(*hostile_room, OpenFrame(s.sql), 10000)) break;
          ++sent;
        }
    });
  bystander.WaitForMore(40);
  auto newcomer = hostile::RoomFrom("127.0.0.190", server);
  ASSERT_TRUE(newcomer);
  EXPECT_GT(hostile::RoundTrip(*newcomer), 0);
  stop = true;
  for (auto& t : attackers) t.join();
  EXPECT_GT(sent.load(), 0);
  EXPECT_EQ(bystander.failed(), 0);
  EXPECT_LT(bystander.worst_ms(), 1000.0);
  std::printf("[figure] under attack: bystander worst round trip %.1f ms over %d queries; "
              "%d hostile statements; peak RSS %.1f MiB\n",
              bystander.worst_ms(), bystander.answered(), sent.load(), hostile::PeakRssMiB(hub.pid()));
  EXPECT_TRUE(hub.Alive());
  EXPECT_EQ(hostile::CatalogueRows(database_), before_);
}

TEST_F(HostileStatements, a_stop_signal_ends_the_server_at_once_whatever_runs_and_keeps_every_call) {
  const std::string server = "127.0.0.161";
  // A run limit of a minute: only the stop can end these statements soon.
  fixture::Tunehub hub(database_, server, {"--query-ms", "60000"});
  auto caller = hostile::RoomFrom("127.0.0.171", server);
  ASSERT_TRUE(caller);
  for (int i = 0; i < 3; ++i) {
    auto applied = hostile::Ask(
        *caller, wire::EncodeApply({"tempDataSetProvider", {{{{"ClientName", "Room " + std::to_string(i)}}}}}), 5000);
    ASSERT_TRUE(applied && applied->type == wire::Type::Applied);
  }
  // Long statements running, a room that asked for a large answer and reads
  // nothing, rooms that sit idle, and one that has not said hello.
  std::vector<std::unique_ptr<wire::Channel>> rooms;
  for (const char* sql : {"select count(*) from vodinfo a, vodinfo b, vodinfo c, vodinfo d, vodinfo e, vodinfo f",
                          "select count(*) from vodinfo a, vodinfo b, vodinfo c, vodinfo d, vodinfo e, singer f"}) {
    rooms.push_back(hostile::RoomFrom("127.0.0.171", server));
    ASSERT_TRUE(rooms.back());
    ASSERT_EQ(rooms.back()->Send(OpenFrame(sql), 1000), wire::Channel::Status::Ok);
  }
  rooms.push_back(hostile::RoomFrom("127.0.0.172", server));
  ASSERT_TRUE(rooms.back());
  ASSERT_EQ(rooms.back()->Send(OpenFrame("select a.*, b.*, c.* from vodinfo a, vodinfo b, vodinfo c"), 1000),
            wire::Channel::Status::Ok);
  rooms.push_back(hostile::RoomFrom("127.0.0.173", server));
  const int silent = fixture::RawConnect(server, 211, "127.0.0.174");
  // The long statements are running once the server has answered a later
  // request of a connection that has none running.
  ASSERT_GT(hostile::RoundTrip(*rooms.back()), 0);

  const auto start = Clock::now();
  ::kill(hub.pid(), SIGTERM);
  while (hub.Alive() && MsSince(start) < 10000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const double ms = MsSince(start);
  std::printf("[figure] ended %.1f ms after SIGTERM\n", ms);
  EXPECT_FALSE(hub.Alive());
  EXPECT_LT(ms, 2000.0);
  hub.Kill(SIGKILL);
  ::close(silent);
  EXPECT_EQ(fixture::ServiceCallNames(database_), (std::vector<std::string>{"Room 0", "Room 1", "Room 2"}));
  EXPECT_EQ(hostile::CatalogueRows(database_), before_);
}

TEST_F(HostileStatements, service_calls_while_reads_never_pause_keep_the_log_bounded) {
  // The log starts again from its beginning only at a moment no read is
  // under way. Two rooms of other addresses keep one always under way, each
  // statement ending at the run limit, while a room sends call after call.
  const std::string server = "127.0.0.158";
  fixture::Tunehub hub(database_, server, {"--query-ms", std::to_string(kRunMs)});
  std::atomic<bool> stop{false};
  std::atomic<int> long_runs{0};
  std::vector<std::thread> readers;
  // However the test ends, the readers stop first.
  struct JoinAll {
    std::atomic<bool>& stop;
    std::vector<std::thread>& threads;
    ~JoinAll() {
      stop = true;
      for (auto& t : threads)
        if (t.joinable()) t.join();
    }
  } join_all{stop, readers};
  for (const char* from : {"127.0.0.178", "127.0.0.179"})
    readers.emplace_back([&, from] {
      auto room = hostile::RoomFrom(from, server);
      if (!room) return;
      const std::string open =
          OpenFrame("select count(*) from vodinfo a, vodinfo b, vodinfo c, vodinfo d, vodinfo e, vodinfo f");
      while (!stop && hostile::Ask(*room, open, 10000)) ++long_runs;
    });
  auto caller = hostile::RoomFrom("127.0.0.181", server);
  ASSERT_TRUE(caller);
  const std::string log = database_ + "-wal";
  auto log_bytes = [&] {
    struct stat st {};
    return ::stat(log.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1LL;
  };
  // Each call adds at least one page of 4 KiB to the log: unbounded, these
  // calls would take it past 80 MB.
  constexpr int kCalls = 20000;
  constexpr long long kBound = 32LL << 20;
  long long largest = 0;
  int applied = 0;
  for (int i = 0; i < kCalls && largest <= kBound; ++i) {
    auto answer = hostile::Ask(
        *caller, wire::EncodeApply({"tempDataSetProvider", {{{{"ClientName", "Room " + std::to_string(i)}}}}}),
        30000);
    ASSERT_TRUE(answer && answer->type == wire::Type::Applied) << "call " << i;
    ASSERT_EQ(wire::DecodeApplied(answer->payload)->refused, 0u) << "call " << i;
    ++applied;
    if (i % 100 == 0) largest = std::max(largest, log_bytes());
  }
  largest = std::max(largest, log_bytes());
  std::printf("[figure] %d calls, %d long statements meanwhile, the log at most %.1f MB\n", applied,
              long_runs.load(), largest / 1e6);
  EXPECT_GT(long_runs.load(), 1);
  EXPECT_LE(largest, kBound);
  EXPECT_EQ(applied, kCalls);
  EXPECT_TRUE(hub.Alive());
}

}  // namespace
