// The running tunehub program against what an operator does to its
// catalogue file: another file put in its place, a file that is no
// catalogue, the file taken away. Rooms get answers of the file at the path
// or an error, and a service call is acknowledged only once it is in that
// file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "dataset/wire.h"
#include "fixture.h"
#include "text/gbk.h"

namespace {

namespace wire = dataset::wire;

const char kClassId[] = "{6EE68EED-0503-48A7-8626-C11D1330E902}";
const char kWomen[] = "select * from singer where SEX=\"女\"";

class CatalogueFile : public fixture::ServedCatalogue {
 protected:
  // A room's connection that has said hello.
  std::unique_ptr<wire::Channel> Room() {
    std::string error;
    auto c = wire::Channel::Connect(address_, 211, 1000, error);
    EXPECT_TRUE(c) << error;
    if (!c) return c;
    c->Send(wire::EncodeHello({"Tunehub.DM", kClassId}), 1000);
    wire::Frame f;
    EXPECT_EQ(c->Receive(f, 3000), wire::Channel::Status::Ok);
    EXPECT_EQ(f.type, wire::Type::HelloOk);
    return c;
  }
  // "rows N", or the error the room was given.
  static std::string Ask(wire::Channel& c, const std::string& sql) {
    c.Send(wire::EncodeOpen({"singerDataSetProvider", text::Utf8ToGbk(sql), -1}), 1000);
    wire::Frame f;
    if (c.Receive(f, 10000) != wire::Channel::Status::Ok) return "no answer";
    if (f.type == wire::Type::Error) return "error: " + text::GbkToUtf8(*wire::DecodeError(f.payload));
    const auto packet = wire::DecodeData(f.payload);
    return packet ? "rows " + std::to_string(packet->rows.size()) : "a bad answer";
  }
  // "applied", or the error the room was given.
  static std::string Call(wire::Channel& c, const std::string& room) {
    c.Send(wire::EncodeApply({"tempDataSetProvider", {{{{"ClientName", room}}}}}), 1000);
    wire::Frame f;
    if (c.Receive(f, 10000) != wire::Channel::Status::Ok) return "no answer";
    const auto applied = wire::DecodeApplied(f.payload);
    if (f.type != wire::Type::Applied || !applied) return "a bad answer";
    if (!applied->refused) return "applied";
    return "error: " + (applied->messages.empty() ? std::string("?")
                                                  : text::GbkToUtf8(applied->messages.front()));
  }
  // A catalogue with one woman more than the first, in a file of its own.
  std::string NextCatalogue(const std::string& name) {
    const std::string path = fixture::TempDir() + "/" + name;
    fixture::MakeCatalogue(path);
    fixture::AddSingerFromOutside(path);
    return path;
  }
};

void Exec(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* msg = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
  sqlite3_free(msg);
  sqlite3_close(db);
}

// The operator moves the served file aside and puts another in its place,
// of another page size and in the engine's plain journal mode, while the
// first file's log still holds a room's call.
TEST_F(CatalogueFile, a_file_put_in_place_is_read_and_written_as_itself) {
  fixture::Tunehub server(db_, address_);
  auto early = Room();
  ASSERT_EQ(Ask(*early, kWomen), "rows 13");
  ASSERT_EQ(Call(*early, "Room1"), "applied");

  const std::string next = fixture::TempDir() + "/next.db";
  Exec(next, "pragma page_size=1024");
  fixture::MakeCatalogue(next);
  fixture::AddSingerFromOutside(next);
  // Rows the first file lacks: the pages of the two files differ.
  Exec(next, "insert into singer select SINGNAME||'2', SEX, Path from singer");
  const std::string aside = fixture::TempDir() + "/last-week.db";
  ASSERT_EQ(std::rename(db_.c_str(), aside.c_str()), 0);
  ASSERT_EQ(std::rename(next.c_str(), db_.c_str()), 0);

  auto later = Room();
  EXPECT_EQ(Ask(*later, kWomen), "rows 28");
  // The room that began on the first file reads it on; the other reads the
  // new one, not an answer kept from the first.
  const std::string names = "select SINGNAME from singer where SEX=\"女\"";
  EXPECT_EQ(Ask(*early, names), "rows 13");
  EXPECT_EQ(Ask(*later, names), "rows 28");
  EXPECT_EQ(Call(*later, "Room2"), "applied");
  EXPECT_EQ(Call(*early, "Room3"), "applied");
  EXPECT_EQ(fixture::ServiceCallNames(db_), (std::vector<std::string>{"Room2", "Room3"}));
  // The moved file keeps the call it took, without the log it had.
  EXPECT_EQ(fixture::ServiceCallNames(aside), std::vector<std::string>{"Room1"});
  // The operator then changes the new file: a kept answer of it goes.
  fixture::AddSingerFromOutside(db_);
  EXPECT_EQ(Ask(*later, names), "rows 29");
  EXPECT_EQ(fixture::CountRows(db_, "singer"), 51);
  EXPECT_TRUE(server.Alive());
}

// While the file at the path is no catalogue or is missing, a room's
// statement and service call are answered with an error; once a catalogue
// is back, both are served from it.
TEST_F(CatalogueFile, while_no_catalogue_is_at_the_path_rooms_get_errors_and_then_are_served_again) {
  fixture::Tunehub server(db_, address_);
  struct Case {
    const char* what;
    std::function<void()> put;  // what is at the path then
  };
  auto replace_with = [&](const std::function<void(const std::string&)>& make) {
    const std::string bad = fixture::TempDir() + "/bad.db";
    std::filesystem::remove(bad);
    make(bad);
    ASSERT_EQ(std::rename(bad.c_str(), db_.c_str()), 0);
  };
  const Case cases[] = {
      {"the file deleted", [&] { std::filesystem::remove(db_); }},
      {"a text file", [&] {
         replace_with([](const std::string& p) {
           std::ofstream(p) << "SINGID,SINGNAME,SINGER\n10001,\"song\",\"singer\"\n";
         });
       }},
      {"an empty file", [&] {
         replace_with([](const std::string& p) { std::ofstream{p}; });
       }},
      {"a database without the song table", [&] {
         replace_with([](const std::string& p) {
           Exec(p, "create table singer(SINGNAME, SEX, Path); insert into singer values('a','女',null)");
         });
       }},
  };
  int round = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    k.put();
    auto room = Room();
    const std::string asked = Ask(*room, kWomen);
    EXPECT_EQ(asked.rfind("error: ", 0), 0u) << asked;
    const std::string called = Call(*room, "Room" + std::to_string(round));
    EXPECT_EQ(called.rfind("error: ", 0), 0u) << called;
    ASSERT_TRUE(server.Alive());

    const std::string good = NextCatalogue("good" + std::to_string(round) + ".db");
    ASSERT_EQ(std::rename(good.c_str(), db_.c_str()), 0);
    auto back = Room();
    EXPECT_EQ(Ask(*back, kWomen), "rows 14");
    EXPECT_EQ(Call(*back, "Back" + std::to_string(round)), "applied");
    EXPECT_EQ(fixture::ServiceCallNames(db_), std::vector<std::string>{"Back" + std::to_string(round)});
    ++round;
  }
}

}  // namespace
