#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include "demo.h"
#include "fixture.h"

namespace {

std::string One(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0))
    out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  sqlite3_finalize(s);
  return out;
}

TEST(DemoCatalogue, covers_every_kind_type_and_language_with_the_demo_photos_and_videos) {
  const std::string dir = fixture::TempDir();
  std::ofstream(dir + "/singers.txt") << "Photo\\demo\\m01.jpg\t林志远\t男\n"
                                         "Photo\\demo\\f01.jpg\t王雨菲\t女\n"
                                         "Photo\\demo\\g01.jpg\t星光组合\t组合\n"
                                         "a line that is not one\n";
  std::ofstream(dir + "/a.mpg") << "x";
  std::ofstream(dir + "/b.mpg") << "x";
  tunehub::DemoOptions options;
  options.path = dir + "/demo.db";
  options.videos = {dir + "/a.mpg", dir + "/b.mpg"};
  options.photo_list = dir + "/singers.txt";
  std::string error;
  ASSERT_TRUE(tunehub::BuildDemoCatalogue(options, error)) << error;

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(options.path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  const std::pair<const char*, const char*> checks[] = {
      {"select count(*) from vodinfo", "3000"},
      {"select count(distinct TYPE) from vodinfo", "8"},
      {"select count(distinct SONGLANGUAGE) from vodinfo", "5"},
      {"select min(c) >= 20 from (select count(*) c from singer group by SEX)", "1"},
      {"select count(distinct SEX) from singer", "3"},
      {"select Path from singer where SINGNAME='林志远'", "Photo\\demo\\m01.jpg"},
      {"select count(*) from singer where SINGNAME='小\"虎\"队'", "1"},
      {"select count(*) > 0 from vodinfo where SINGER='小\"虎\"队'", "1"},
      {"select count(*) from singer where Path is null", "1"},
      {"select count(*) from singer where Path like '%g01.jpg'", "21"},  // the only group photo
      {"select count(*) from vodinfo where length(SINGID) <> 5", "0"},
      {"select count(*) from vodinfo where FIRSTWORD glob '*[^A-Z]*' or FIRSTWORD = ''", "0"},
      {"select count(distinct PATH1) from vodinfo", "2"},
      {"select count(*) from vodinfo where SINGER not in (select SINGNAME from singer)", "0"},
      {"select count(*) from singer where SINGNAME not in (select SINGER from vodinfo)", "0"},
  };
  for (const auto& [sql, want] : checks) EXPECT_EQ(One(db, sql), want) << sql;
  sqlite3_close(db);
}

// A venue's import starts from an empty file whose browsing statements are
// each answered from one index alone.
TEST(EmptyCatalogue, has_no_rows_and_answers_every_browsing_statement_from_an_index) {
  const std::string path = fixture::TempDir() + "/venue.db";
  std::ofstream(path) << "not a database";
  std::string error;
  ASSERT_TRUE(tunehub::MakeEmptyCatalogue(path, error)) << error;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  EXPECT_EQ(One(db, "select count(*) from vodinfo"), "0");
  EXPECT_EQ(One(db, "select count(*) from singer"), "0");
  const char* const statements[] = {
      "select SINGID,SINGNAME,SINGER from vodinfo where TYPE='流行'",
      "select SINGID,SINGNAME,SINGER from vodinfo where SONGLANGUAGE='粤语'",
      "select SINGID,SINGNAME,SINGER from vodinfo where SINGER='林志远'",
      "select SINGID,SINGNAME,SINGER from vodinfo where FIRSTWORD like 'X%'",
  };
  for (const char* sql : statements) {
    // The plan's lines; column 3 is the text of each.
    std::string plan;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, (std::string("explain query plan ") + sql).c_str(), -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) plan += reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
    sqlite3_finalize(s);
    EXPECT_NE(plan.find("COVERING INDEX"), std::string::npos) << sql << ": " << plan;
  }
  sqlite3_close(db);
}

}  // namespace
