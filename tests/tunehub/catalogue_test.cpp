// The catalogue reader in-process: what it refuses, what it stops, and that
// each statement the room clients send is answered from an index.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "catalogue.h"
#include "shared_map.h"
#include "fixture.h"

namespace {

class Catalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = fixture::TempDir() + "/catalogue.db";
    fixture::MakeCatalogue(db_);
    std::string error;
    // The writer adds the service-call table, as the server does at start.
    writer_ = tunehub::ServiceCallWriter::Open(db_, error);
    ASSERT_TRUE(writer_) << error;
  }
  std::unique_ptr<tunehub::CatalogueReader> Reader(tunehub::Limits limits = {}) {
    std::string error;
    auto r = tunehub::CatalogueReader::Open(db_, limits, error);
    EXPECT_TRUE(r) << error;
    return r;
  }
  std::string db_;
  std::unique_ptr<tunehub::ServiceCallWriter> writer_;
};

TEST_F(Catalogue, statements_that_are_not_one_select_of_the_catalogue_are_refused) {
  const char* refused[] = {
      "delete from vodinfo",
      "update singer set SEX='女'",
      "insert into singer values('x','男','y')",
      "drop table vodinfo",
      "create table t(x)",
      "attach database '/tmp/x.db' as x",
      "pragma table_info(vodinfo)",
      "select * from pragma_table_info('vodinfo')",
      "select * from sqlite_master",
      "select * from servicecall",
      "select load_extension('x')",
      "begin",
      "vacuum",
      "select * from singer; delete from singer",
      "select * from singer where SEX='男'; delete from singer",
      "explain select * from singer where SEX='男'",
      "select * from servicecall where ClientName='Room1'",
      "select 1; select 2",
      "explain select * from singer",
      "with t(x) as (select 1 union all select x+1 from t) select x from t",
      "with t as (select * from singer) select * from t",
      "select * from (select * from singer)",
      "select * from singer where SINGNAME in (select SINGER from vodinfo)",
      "select * from singer union select * from singer",
      "",
      "  ",
  };
  auto reader = Reader();
  for (const char* sql : refused) {
    std::string error;
    EXPECT_FALSE(reader->Run(sql, error)) << sql;
    EXPECT_FALSE(error.empty()) << sql;
  }
  EXPECT_EQ(fixture::CountRows(db_, "vodinfo"), 25);
  EXPECT_EQ(fixture::CountRows(db_, "singer"), 24);
}

TEST_F(Catalogue, a_singer_named_like_a_column_is_compared_as_text) {
  auto reader = Reader();
  std::string error;
  auto r = reader->Run("select * from singer where SINGNAME=\"SEX\"", error);
  ASSERT_TRUE(r) << error;
  ASSERT_EQ(r->rows.size(), 1u);
  EXPECT_EQ(*r->rows[0][0], "SEX");
  r = reader->Run("select SINGID,SINGNAME,SINGER from vodinfo where SINGER=\"小\"\"虎\"\"队\"", error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->rows.size(), 2u);
}

TEST_F(Catalogue, statements_of_one_shape_each_answer_for_their_own_values) {
  auto reader = Reader();
  const struct {
    const char* sql;
    std::size_t rows;
    const char* first;  // the first row's first value
  } cases[] = {
      {"select SINGID,SINGNAME,SINGER from vodinfo where SINGID=12345", 1, "12345"},
      {"select SINGID,SINGNAME,SINGER from vodinfo where SINGID=12348", 1, "12348"},
      {"select SINGID,SINGNAME,SINGER from vodinfo where SINGID='12346'", 1, "12346"},
      {"select SINGID,SINGNAME,SINGER from vodinfo where SINGID=1", 0, nullptr},
      {"select SINGID,SINGNAME,SINGER from vodinfo where SINGER=\"王伟\"", 17, "20001"},
      {"select SINGID,SINGNAME,SINGER from vodinfo where SINGER=\"小\"\"虎\"\"队\"", 2, nullptr},
      {"select SINGID,SINGNAME,SINGER from vodinfo where SINGER=\"小\"", 1, nullptr},
      {"select * from singer where SEX=\"组合\"", 2, nullptr},
      {"select * from singer where SEX='女'", 13, nullptr},
  };
  // Three times over: a shape is kept from its second time.
  for (int round = 0; round < 3; ++round)
    for (const auto& c : cases) {
      std::string error;
      const auto r = reader->Run(c.sql, error);
      ASSERT_TRUE(r) << c.sql << ": " << error;
      EXPECT_EQ(r->rows.size(), c.rows) << c.sql;
      if (c.first && !r->rows.empty()) {
        EXPECT_EQ(*r->rows[0][0], c.first) << c.sql;
      }
    }
  // A kept statement ends its read of the file with each run, stopped or
  // not: the next one sees a change made from outside.
  tunehub::Limits limits;
  limits.max_rows = 5;
  auto small = Reader(limits);
  std::string error;
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(small->Run("select * from singer where SEX='组合'", error)) << error;
  ASSERT_FALSE(small->Run("select * from singer where SEX='女'", error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
  fixture::AddSingerFromOutside(db_);
  auto r = reader->Run("select * from singer where SEX='女'", error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->rows.size(), 14u);
  r = small->Run("select count(*) from singer where SEX='女'", error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(*r->rows[0][0], "14");
}

TEST_F(Catalogue, a_runaway_query_is_stopped_with_an_error) {
  tunehub::Limits limits;
  limits.run_ms = 200;
  limits.max_rows = 100000000;
  limits.max_bytes = 1u << 30;
  auto reader = Reader(limits);
  std::string error;
  EXPECT_FALSE(reader->Run("select count(*) from vodinfo a, vodinfo b, vodinfo c, vodinfo d, "
                           "vodinfo e, vodinfo f",
                           error));
  EXPECT_NE(error.find("ran longer"), std::string::npos) << error;
}

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

TEST_F(Catalogue, a_statement_waiting_for_a_processor_is_not_stopped_for_the_wait) {
  const std::string sql =
      "select count(*) from vodinfo a, vodinfo b, vodinfo c, vodinfo d, vodinfo e";
  std::string error;
  // Its own work, timed alone and without a bound.
  tunehub::Limits unbounded;
  unbounded.run_ms = 600000;
  auto alone = Reader(unbounded);
  const double before = ThreadCpuMs();
  ASSERT_TRUE(alone->Run(sql, error)) << error;
  const double own = ThreadCpuMs() - before;

  // Bounded at twice that, it shares one processor with two busy threads
  // (as on a venue's busiest evening), so it takes about three times as
  // long. The margin is for its own work run beside them, which a loaded
  // machine makes slower too.
  tunehub::Limits limits;
  limits.run_ms = std::max(20, static_cast<int>(own * 2));
  auto reader = Reader(limits);
  cpu_set_t was, one;
  ASSERT_EQ(sched_getaffinity(0, sizeof was, &was), 0);
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  std::atomic<int> busy{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> others;
  for (int i = 0; i < 2; ++i)
    others.emplace_back([&] {
      sched_setaffinity(0, sizeof one, &one);
      ++busy;
      while (!stop) {
      }
    });
  while (busy < 2) sched_yield();
  const auto start = std::chrono::steady_clock::now();
  const bool ran = reader->Run(sql, error).has_value();
  const double wall =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  stop = true;
  for (auto& t : others) t.join();
  sched_setaffinity(0, sizeof was, &was);
  EXPECT_TRUE(ran) << error;
  std::printf("[figure] own work %.0f ms, bound %d ms, taken %.0f ms beside two busy threads\n", own,
              limits.run_ms, wall);
}

TEST_F(Catalogue, results_and_statements_over_their_bounds_are_refused) {
  tunehub::Limits limits;
  limits.max_rows = 10;
  auto reader = Reader(limits);
  std::string error;
  EXPECT_FALSE(reader->Run("select * from vodinfo", error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
  EXPECT_FALSE(reader->Run("select * from singer where SINGNAME=\"" + std::string(5000, 'x') + "\"",
                           error));
  EXPECT_NE(error.find("too long"), std::string::npos) << error;
}

TEST_F(Catalogue, every_statement_shape_of_the_room_client_uses_an_index) {
  // The song lines of a singer, a type, a language or a prefix come from
  // the index alone: a look-up in the table for each of thousands of rows
  // would cost more than the search.
  const struct {
    const char* sql;
    bool covering;
  } statements[] = {
      {"select * from singer where SEX='男'", false},
      {"select SINGID,SINGNAME,SINGER from vodinfo where SINGER='王伟'", true},
      {"select SINGID,SINGNAME,SINGER from vodinfo where TYPE='流行'", true},
      {"select SINGID,SINGNAME,SINGER from vodinfo where SONGLANGUAGE='国语'", true},
      {"select SINGID,SINGNAME,SINGER from vodinfo where SINGID=12345 ", false},
      {"select PATH1 from vodinfo where SINGID=12345 ", false},
      {"select SINGID,SINGNAME,SINGER from vodinfo where FIRSTWORD like 'AB%'", true},
  };
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(db_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  for (const auto& [sql, covering] : statements) {
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, (std::string("explain query plan ") + sql).c_str(), -1, &s,
                                 nullptr),
              SQLITE_OK)
        << sql;
    std::string plan;
    while (sqlite3_step(s) == SQLITE_ROW)
      plan += reinterpret_cast<const char*>(sqlite3_column_text(s, 3)) + std::string("; ");
    sqlite3_finalize(s);
    // A search through an index, never a scan of the table or of a whole index.
    EXPECT_EQ(plan.rfind("SEARCH ", 0), 0u) << sql << " -> " << plan;
    EXPECT_NE(plan.find("INDEX "), std::string::npos) << sql << " -> " << plan;
    EXPECT_EQ(plan.find("SCAN"), std::string::npos) << sql << " -> " << plan;
    if (covering) {
      EXPECT_NE(plan.find("COVERING INDEX"), std::string::npos) << sql << " -> " << plan;
    }
  }
  sqlite3_close(db);
}

TEST_F(Catalogue, a_prefix_like_matches_the_capitals_from_the_start_only) {
  auto reader = Reader();
  std::string error;
  auto r = reader->Run("select SINGID from vodinfo where FIRSTWORD like \"AB%\"", error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->rows.size(), 3u);  // AB, ABC, ABD; not QPGLY or XYZ
}

TEST_F(Catalogue, values_read_alike_from_a_utf8_and_a_utf16_file) {
  const std::string wide = fixture::TempDir() + "/wide.db";
  fixture::MakeCatalogue(wide, "UTF-16le");
  std::string error;
  auto utf16 = tunehub::CatalogueReader::Open(wide, {}, error);
  ASSERT_TRUE(utf16) << error;
  auto utf8 = Reader();
  for (const char* sql : {"select * from singer", "select SINGID,SINGNAME,SINGER,PATH1 from vodinfo",
                          "select SINGID/2.0,upper(FIRSTWORD) from vodinfo"}) {
    auto a = utf8->Run(sql, error);
    ASSERT_TRUE(a) << sql << ": " << error;
    auto b = utf16->Run(sql, error);
    ASSERT_TRUE(b) << sql << ": " << error;
    EXPECT_EQ(a->rows, b->rows) << sql;
  }
  auto r = utf16->Run("select SINGNAME,SINGID/2.0 from vodinfo where SINGID=12345", error);
  ASSERT_TRUE(r) << error;
  ASSERT_EQ(r->rows.size(), 1u);
  EXPECT_EQ(*r->rows[0][0], "爱你");
  EXPECT_EQ(*r->rows[0][1], "6172.5");
}

// Songs enough that a page of them spans many of the file's pages.
void AddSongs(const std::string& db, int first, int count) {
  sqlite3* c = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &c), SQLITE_OK);
  const std::string sql =
      "with recursive n(i) as (select 0 union all select i+1 from n where i<" +
      std::to_string(count - 1) + ") insert into vodinfo select " + std::to_string(first) +
      "+i,'歌名'||i,'歌手'||(i%50),'流行','国语','GM'||i,'/songs/'||i||'.mpg' from n;"
      "pragma wal_checkpoint(truncate);";
  char* msg = nullptr;
  EXPECT_EQ(sqlite3_exec(c, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
  sqlite3_free(msg);
  sqlite3_close(c);
}

std::string Count(tunehub::CatalogueReader& reader) {
  std::string error;
  auto r = reader.Run("select count(*),max(SINGNAME) from vodinfo where SONGLANGUAGE='国语'", error);
  return r ? *r->rows.at(0).at(0) + " " + *r->rows.at(0).at(1) : "error: " + error;
}

TEST_F(Catalogue, readers_see_the_file_as_it_is_written_and_replaced) {
  AddSongs(db_, 100000, 3000);
  const int before = tunehub::SharedMapsInUse();
  auto a = Reader(), b = Reader();
  EXPECT_EQ(Count(*a), "3020 青苹果乐园");
  EXPECT_EQ(tunehub::SharedMapsInUse(), before + 1);
  // A few pages more (as calls are logged all evening) keep the one mapping.
  AddSongs(db_, 150000, 200);
  auto d = Reader();
  EXPECT_EQ(Count(*d), "3220 青苹果乐园");
  EXPECT_EQ(tunehub::SharedMapsInUse(), before + 1);
  d.reset();
  // An importer adds songs while the rooms read: the file grows past what
  // the readers have seen of it.
  AddSongs(db_, 200000, 6000);
  EXPECT_EQ(Count(*a), "9220 青苹果乐园");
  EXPECT_EQ(Count(*b), "9220 青苹果乐园");
  // A new catalogue put in the old one's place: the old file's readers go on
  // reading it, new ones read the new file.
  const std::string next = fixture::TempDir() + "/next.db";
  fixture::MakeCatalogue(next);
  ASSERT_EQ(std::rename(next.c_str(), db_.c_str()), 0);
  auto c = Reader();
  EXPECT_EQ(Count(*c), "20 青苹果乐园");
  EXPECT_EQ(Count(*a), "9220 青苹果乐园");
  a.reset();
  b.reset();
  c.reset();
  EXPECT_EQ(tunehub::SharedMapsInUse(), before);
}

TEST_F(Catalogue, a_file_cut_short_under_its_readers_gives_errors_not_a_crash) {
  AddSongs(db_, 100000, 3000);
  auto reader = Reader();
  EXPECT_EQ(Count(*reader), "3020 青苹果乐园");
  // A call is logged, then the file is copied over in place and the copy
  // is cut off half-way: the log still names pages the file no longer has.
  std::string error;
  ASSERT_TRUE(writer_->Insert({{"ClientName", std::string("Room1")}}, error)) << error;
  std::ifstream in(db_, std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(::truncate(db_.c_str(), static_cast<off_t>(whole.size() / 2)), 0);
  const std::string seen = Count(*reader);
  EXPECT_EQ(seen.rfind("error: ", 0), 0u) << seen;
  // The copy finishes: the same reader reads the whole file again.
  std::ofstream(db_, std::ios::binary | std::ios::in).write(whole.data(), static_cast<std::streamsize>(whole.size()));
  EXPECT_EQ(Count(*reader), "3020 青苹果乐园");
}

// The rooms who called, as another program on the machine reads them.
std::string CallsSeenFromOutside(const std::string& db) {
  const std::string out = fixture::TempDir() + "/calls.txt";
  const pid_t child = fork();
  if (child == 0) {
    if (!freopen(out.c_str(), "w", stdout)) _exit(126);
    execlp("sqlite3", "sqlite3", db.c_str(), "select group_concat(ClientName) from servicecall",
           nullptr);
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return "sqlite3 failed";
  std::ifstream in(out);
  std::string line;
  std::getline(in, line);
  return line;
}

TEST_F(Catalogue, the_staffs_program_sees_every_call_while_rooms_read) {
  std::string error;
  ASSERT_TRUE(writer_->Insert({{"ClientName", std::string("Room1")}}, error)) << error;
  auto reader = Reader();
  EXPECT_EQ(Count(*reader), "20 青苹果乐园");
  // The staff's program reads the calls and closes. Had the server let go
  // of its hold on the file, the program would take itself for the file's
  // last user, fold the calls' log into the file and delete the log, and
  // the server's next calls would go to the deleted log, unseen.
  EXPECT_EQ(CallsSeenFromOutside(db_), "Room1");
  ASSERT_TRUE(writer_->Insert({{"ClientName", std::string("Room2")}}, error)) << error;
  EXPECT_EQ(CallsSeenFromOutside(db_), "Room1,Room2");
}

TEST_F(Catalogue, service_calls_overwrite_room_made_in_the_log_and_all_are_read_back) {
  // A call that extends the log costs the disk a second write: the log has
  // its room before the first call, and a day's calls fit in it.
  const std::string log = db_ + "-wal";
  struct stat before {};
  ASSERT_EQ(::stat(log.c_str(), &before), 0);
  EXPECT_GT(before.st_size, 1 << 20);
  std::string error, expected;
  for (int i = 0; i < 300; ++i) {
    const std::string room = "Room" + std::to_string(i);
    ASSERT_TRUE(writer_->Insert({{"ClientName", room}}, error)) << error;
    expected += (i ? "," : "") + room;
  }
  struct stat after {};
  ASSERT_EQ(::stat(log.c_str(), &after), 0);
  EXPECT_EQ(after.st_size, before.st_size);
  // Read from the log by another program, and then from the file alone.
  EXPECT_EQ(CallsSeenFromOutside(db_), expected);
  ASSERT_TRUE(writer_->FoldLog());
  writer_.reset();
  EXPECT_FALSE(std::ifstream(log).good() && std::ifstream(log, std::ios::ate).tellg() > 0);
  EXPECT_EQ(CallsSeenFromOutside(db_), expected);
}

TEST_F(Catalogue, service_calls_take_only_the_room_name) {
  std::string error;
  EXPECT_TRUE(writer_->Insert({{"ClientName", std::string("Room1'); drop table singer; --")}}, error));
  EXPECT_TRUE(writer_->Insert({{"clientname", std::string("")}}, error));
  EXPECT_FALSE(writer_->Insert({{"CallTime", std::string("x")}}, error));
  EXPECT_NE(error.find("CallTime"), std::string::npos);
  EXPECT_EQ(fixture::ServiceCallNames(db_),
            (std::vector<std::string>{"Room1'); drop table singer; --", ""}));
  EXPECT_EQ(fixture::CountRows(db_, "singer"), 24);
}

}  // namespace
