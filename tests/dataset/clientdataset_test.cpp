// The component classes against the real tunehub over loopback, with the
// engine found through its registration as the room client finds it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "dataset/clientdataset.h"
#include "fixture.h"
#include "text/gbk.h"

namespace {

using dataset::EDatabaseError;
using dataset::TClientDataSet;
using dataset::TSocketConnection;
using text::GbkToUtf8;
using text::Utf8ToGbk;

std::string Registry() { return fixture::TempDir() + "/registry"; }

void RegisterEngine() {
  std::string out;
  ASSERT_EQ(fixture::Run({fixture::BinDir() + "/regsvr32", "-s", fixture::BinDir() + "/MIDAS.dll"},
                         out),
            0)
      << out;
}

class DataSets : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TUNEDESK_REGISTRY", Registry().c_str(), 1);
    db_ = fixture::TempDir() + "/catalogue.db";
    fixture::MakeCatalogue(db_);
    address_ = fixture::LoopbackAddress();
    conn_.ServerName = "Tunehub.DM";
    conn_.ServerGUID = "{6EE68EED-0503-48A7-8626-C11D1330E902}";
    conn_.Host = address_;
    conn_.ConnectTimeoutMs = 1000;
    conn_.ReplyTimeoutMs = 1500;
    Bind(songs_, "songDataSetProvider");
    Bind(singers_, "singerDataSetProvider");
    Bind(play_, "songDataSetProvider");
    play_.PacketRecords = 1;
    Bind(temp_, "tempDataSetProvider");
  }
  void Bind(TClientDataSet& ds, const char* provider) {
    ds.ProviderName = provider;
    ds.RemoteServer = &conn_;
  }
  void Start(const std::vector<std::string>& extra = {}) {
    server_ = std::make_unique<fixture::Tunehub>(db_, address_, extra);
  }
  // Close, set the command text (UTF-8 here, GBK on the wire), open, first.
  void Query(TClientDataSet& ds, const std::string& utf8) {
    ds.Close();
    ds.CommandText = Utf8ToGbk(utf8);
    ds.Open();
    ds.First();
  }
  std::string Column(TClientDataSet& ds, const char* name) {
    return GbkToUtf8(ds.FieldByName(name)->AsString());
  }
  std::vector<std::string> All(TClientDataSet& ds, const char* name) {
    std::vector<std::string> values;
    for (ds.First(); !ds.Eof(); ds.Next()) {
      values.push_back(Column(ds, name));
      if (ds.RecNo() == ds.RecordCount()) break;
    }
    return values;
  }

  std::string db_, address_;
  TSocketConnection conn_;
  TClientDataSet songs_, singers_, play_, temp_;
  std::unique_ptr<fixture::Tunehub> server_;
};

TEST_F(DataSets, the_first_open_fails_until_the_engine_is_registered) {
  Start();
  try {
    Query(songs_, "select SINGID from vodinfo where SINGID=12345 ");
    FAIL() << "opened without an engine";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("MIDAS.dll"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(songs_.Active());
  RegisterEngine();
  Query(songs_, "select SINGID from vodinfo where SINGID=12345 ");
  EXPECT_EQ(songs_.RecordCount(), 1);
}

TEST_F(DataSets, regsvr32_says_what_went_wrong_and_unregisters_the_engine) {
  const std::string regsvr32 = fixture::BinDir() + "/regsvr32";
  const std::string engine = fixture::BinDir() + "/MIDAS.dll";
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  const Case cases[] = {
      {{}, 1},
      {{"-x", engine}, 1},
      {{"-s", fixture::TempDir() + "/missing.dll"}, 3},
      {{"-s", "libm.so.6"}, 4},  // loads, but registers nothing
      {{"-s", engine}, 0},
      {{"-s", "-u", engine}, 0},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {regsvr32};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string out;
    EXPECT_EQ(fixture::Run(argv, out), c.code) << out;
  }
  // Unregistered again: the first open of this process fails.
  Start();
  EXPECT_THROW(Query(songs_, "select SINGID from vodinfo where SINGID=12345 "), EDatabaseError);
}

TEST_F(DataSets, every_statement_shape_of_the_room_client_is_answered) {
  RegisterEngine();
  Start();
  struct Shape {
    TClientDataSet* ds;
    std::string sql;
    std::size_t gbk_bytes;  // 0: not checked
    const char* column;
    std::vector<std::string> values;
  };
  const Shape shapes[] = {
      {&singers_, "select * from singer where SEX=\"男\"", 35, "SINGNAME",
       {"王伟", "李强", "张磊", "刘军", "陈勇", "杨杰", "黄涛", "赵斌", "SEX"}},
      {&singers_, "select * from singer where SEX=\"组合\"", 37, "SINGNAME", {"小\"虎\"队", "小"}},
      {&songs_, "select SINGID,SINGNAME,SINGER from vodinfo where SINGER=\"小\"\"虎\"\"队\"", 0,
       "SINGNAME", {"恋曲", "青苹果乐园"}},
      {&songs_, "select SINGID,SINGNAME,SINGER from vodinfo where SINGER=\"小\"", 0, "SINGNAME",
       {"小小"}},
      {&songs_, "select SINGID,SINGNAME,SINGER from vodinfo where SINGER=\"SEX\"", 0, "SINGID",
       {"30004"}},
      {&songs_, "select SINGID,SINGNAME,SINGER from vodinfo where TYPE='民歌'", 0, "SINGNAME",
       {"Rock 'n' Roll"}},
      {&songs_, "select SINGID,SINGNAME,SINGER from vodinfo where SONGLANGUAGE='闽南'", 0,
       "SINGID", {"12346"}},
      {&songs_, "select SINGID,SINGNAME,SINGER from vodinfo where SINGID=12347", 0, "SINGER",
       {"张磊"}},
      {&songs_, "select SINGID,SINGNAME,SINGER from vodinfo where FIRSTWORD like \"AB%\"", 0,
       "SINGID", {"12345", "12346", "12347"}},
      {&songs_, "select SINGID,SINGNAME,SINGER from vodinfo where FIRSTWORD like \"Q%\"", 0,
       "SINGNAME", {"青苹果乐园"}},
      {&play_, "select PATH1 from vodinfo where SINGID=12345 ", 0, "PATH1", {"/songs/12345.mpg"}},
      {&play_, "select PATH1 from vodinfo where SINGID=12347 ", 0, "PATH1", {""}},
      {&songs_, "select SINGID,SINGNAME,SINGER from vodinfo where SINGER=\"无人\"", 0, "SINGID", {}},
  };
  for (const auto& s : shapes) {
    if (s.gbk_bytes) {
      EXPECT_EQ(Utf8ToGbk(s.sql).size(), s.gbk_bytes) << s.sql;
    }
    Query(*s.ds, s.sql);
    EXPECT_EQ(All(*s.ds, s.column), s.values) << s.sql;
  }
  // Rows come back with the columns asked for, in that order.
  Query(songs_, "select SINGID,SINGNAME,SINGER from vodinfo where SINGID=12345");
  EXPECT_EQ(songs_.FieldNames(), (std::vector<std::string>{"SINGID", "SINGNAME", "SINGER"}));
}

TEST_F(DataSets, the_seventeen_songs_of_a_singer_page_through_the_cursor) {
  RegisterEngine();
  Start();
  Query(songs_, "select SINGID,SINGNAME,SINGER from vodinfo where SINGER=\"王伟\"");
  ASSERT_EQ(songs_.RecordCount(), 17);
  auto page = [&] {
    std::string codes;
    for (int n = 0; n < 7 && !songs_.Eof(); ++n) {
      codes += Column(songs_, "SINGID").substr(3) + " ";
      songs_.Next();
    }
    return codes;
  };
  EXPECT_EQ(page(), "01 02 03 04 05 06 07 ");
  EXPECT_EQ(page(), "08 09 10 11 12 13 14 ");
  EXPECT_EQ(page(), "15 16 17 ");
  EXPECT_TRUE(songs_.Eof());
  songs_.MoveBy(-14);
  EXPECT_EQ(page(), "03 04 05 06 07 08 09 ");
}

TEST_F(DataSets, one_row_a_request_fetches_the_rest_on_demand) {
  RegisterEngine();
  Start();
  play_.Close();
  play_.CommandText = Utf8ToGbk("select SINGID from vodinfo where SINGER=\"王伟\"");
  play_.Open();
  EXPECT_EQ(play_.RecordCount(), 1);
  EXPECT_EQ(Column(play_, "SINGID"), "20001");
  play_.MoveBy(3);
  EXPECT_EQ(Column(play_, "SINGID"), "20004");
  EXPECT_EQ(play_.RecordCount(), 4);
  play_.MoveBy(100);
  EXPECT_TRUE(play_.Eof());
  EXPECT_EQ(play_.RecordCount(), 17);
  EXPECT_EQ(Column(play_, "SINGID"), "20017");
  play_.Close();
  // A result closed before its end leaves the connection usable.
  Query(play_, "select PATH1 from vodinfo where SINGID=20002 ");
  EXPECT_EQ(Column(play_, "PATH1"), "/songs/20002.mpg");
}

TEST_F(DataSets, default_opens_carry_the_columns_and_no_rows) {
  RegisterEngine();
  Start();
  for (auto* ds : {&songs_, &singers_, &play_, &temp_}) {
    ds->Open();
    EXPECT_EQ(ds->RecordCount(), 0);
    EXPECT_TRUE(ds->Eof());
  }
  EXPECT_EQ(songs_.FieldNames().size(), 7u);
  EXPECT_EQ(singers_.FieldByName("Path")->AsString(), "");
  EXPECT_EQ(temp_.FieldNames(), (std::vector<std::string>{"ClientName"}));
}

TEST_F(DataSets, three_service_calls_give_three_rows_with_the_room_name) {
  RegisterEngine();
  Start();
  temp_.Open();
  for (int i = 0; i < 3; ++i) {
    temp_.Insert();
    temp_.FieldByName("ClientName")->SetAsString(Utf8ToGbk("包厢8"));
    temp_.Post();
    EXPECT_EQ(temp_.ApplyUpdates(-1), 0);
  }
  EXPECT_EQ(temp_.ChangeCount(), 0);
  EXPECT_EQ(fixture::ServiceCallNames(db_),
            (std::vector<std::string>{"包厢8", "包厢8", "包厢8"}));
}

TEST_F(DataSets, a_service_call_that_cannot_be_sent_goes_with_the_next_one) {
  RegisterEngine();
  Start();
  temp_.Open();
  server_->Kill(9);
  auto press = [&] {
    temp_.Insert();
    temp_.FieldByName("ClientName")->SetAsString("Room2");
    temp_.Post();
    return temp_.ApplyUpdates(-1);
  };
  EXPECT_THROW(press(), EDatabaseError);
  EXPECT_EQ(temp_.ChangeCount(), 1);
  Start();
  EXPECT_EQ(press(), 0);
  EXPECT_EQ(temp_.ChangeCount(), 0);
  EXPECT_EQ(fixture::ServiceCallNames(db_), (std::vector<std::string>{"Room2", "Room2"}));
}

TEST_F(DataSets, refused_statements_raise_the_servers_message_and_change_nothing) {
  RegisterEngine();
  Start();
  const char* refused[] = {
      "delete from vodinfo",
      "update singer set SEX=\"女\"",
      "drop table singer",
      "attach database \"/tmp/x.db\" as x",
      "pragma writable_schema=1",
      "select * from singer; delete from singer",
      "select * from nowhere",
  };
  for (const char* sql : refused) {
    songs_.Close();
    songs_.CommandText = sql;
    EXPECT_THROW(songs_.Open(), EDatabaseError) << sql;
    EXPECT_FALSE(songs_.Active());
    EXPECT_TRUE(songs_.Eof());
  }
  // The connection stays usable, and the catalogue is as it was.
  Query(songs_, "select SINGID from vodinfo where SINGID=12345");
  EXPECT_EQ(songs_.RecordCount(), 1);
  EXPECT_EQ(fixture::CountRows(db_, "vodinfo"), 25);
  EXPECT_EQ(fixture::CountRows(db_, "singer"), 24);
}

// A join makes an answer of many rows from the small catalogue: the server
// sends it in parts while it reads it.
const char kManyRows[] =
    "select a.SINGID as A, b.SINGID as B, a.SINGNAME from vodinfo a, vodinfo b, vodinfo c "
    "where c.SINGID between 20001 and 20015";

TEST_F(DataSets, an_answer_in_parts_is_whole_and_an_error_after_parts_leaves_nothing) {
  RegisterEngine();
  Start({"--max-rows", "12000"});
  // 25 x 25 x 15 rows: in parts the first time, from the answer cache in
  // one packet the second; both the same rows.
  auto rows = [&] {
    std::vector<std::string> all;
    for (songs_.First(); !songs_.Eof(); songs_.Next()) {
      all.push_back(Column(songs_, "A") + "|" + Column(songs_, "B") + "|" + Column(songs_, "SINGNAME"));
      if (songs_.RecNo() == songs_.RecordCount()) break;
    }
    return all;
  };
  Query(songs_, kManyRows);
  ASSERT_EQ(songs_.RecordCount(), 25 * 25 * 15);
  const auto first = rows();
  Query(songs_, kManyRows);
  EXPECT_EQ(rows(), first);
  // Past the server's row limit after some parts were sent: an error, no
  // rows, and the connection goes on.
  songs_.Close();
  songs_.CommandText = "select a.SINGID as A, b.SINGID as B, a.SINGNAME from vodinfo a, vodinfo b, vodinfo c";
  EXPECT_THROW(songs_.Open(), EDatabaseError);
  EXPECT_FALSE(songs_.Active());
  Query(songs_, "select SINGID from vodinfo where SINGID=12345");
  EXPECT_EQ(songs_.RecordCount(), 1);
  EXPECT_EQ(Column(songs_, "SINGID"), "12345");
}

TEST_F(DataSets, closed_datasets_and_missing_columns_raise_the_layers_error) {
  RegisterEngine();
  Start();
  EXPECT_TRUE(songs_.Eof());
  EXPECT_THROW(songs_.Next(), EDatabaseError);
  EXPECT_THROW(songs_.MoveBy(-12), EDatabaseError);
  EXPECT_THROW(songs_.FieldByName("SINGID"), EDatabaseError);
  EXPECT_THROW(temp_.Insert(), EDatabaseError);
  Query(songs_, "select SINGID,SINGNAME from vodinfo where SINGID=12345");
  try {
    songs_.FieldByName("SINGER");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("SINGER"), std::string::npos);
  }
  EXPECT_THROW(songs_.FieldByName("SINGID")->SetAsString("1"), EDatabaseError);
}

TEST_F(DataSets, a_field_is_found_by_its_name_in_any_letter_case_and_the_first_of_a_kind_wins) {
  RegisterEngine();
  Start();
  Query(songs_, "select SINGNAME as Title, SINGID as TITLE, SINGER from vodinfo where SINGID=12345");
  const std::string first = Column(songs_, "Title");
  EXPECT_NE(first, "12345");
  for (const char* name : {"TITLE", "title", "Title"}) EXPECT_EQ(Column(songs_, name), first) << name;
  EXPECT_EQ(Column(songs_, "singer"), Column(songs_, "SINGER"));
}

TEST_F(DataSets, a_server_that_is_down_fails_the_open_and_a_later_open_connects) {
  RegisterEngine();
  try {
    Query(singers_, "select * from singer where SEX=\"女\"");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find(address_ + ":211"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(conn_.Connected());
  Start();
  Query(singers_, "select * from singer where SEX=\"女\"");
  EXPECT_EQ(singers_.RecordCount(), 13);
  EXPECT_TRUE(conn_.Connected());
  // A restarted server: the kept connection is stale, the next open works.
  server_->Kill(SIGTERM);
  Start();
  Query(singers_, "select * from singer where SEX=\"男\"");
  EXPECT_EQ(singers_.RecordCount(), 9);
}

TEST_F(DataSets, a_server_killed_during_a_request_ends_in_an_error_not_a_hang) {
  RegisterEngine();
  Start({"--query-ms", "60000", "--max-rows", "10000000"});
  conn_.ReplyTimeoutMs = 30000;
  conn_.SetConnected(true);
  std::thread killer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    server_->Kill(9);
  });
  const auto start = std::chrono::steady_clock::now();
  songs_.CommandText = "select count(*) from vodinfo a, vodinfo b, vodinfo c, vodinfo d, vodinfo e, "
                      "vodinfo f";
  EXPECT_THROW(songs_.Open(), EDatabaseError);
  killer.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_FALSE(conn_.Connected());
}

TEST_F(DataSets, a_server_that_never_answers_times_out) {
  RegisterEngine();
  // Accepts connections and reads nothing.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(211);
  inet_pton(AF_INET, address_.c_str(), &addr.sin_addr);
  const int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(fd, 4), 0);
  conn_.ReplyTimeoutMs = 300;
  const auto start = std::chrono::steady_clock::now();
  try {
    conn_.SetConnected(true);
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("did not answer"), std::string::npos) << e.what();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_FALSE(conn_.Connected());
  ::close(fd);
}

TEST_F(DataSets, an_unknown_class_id_is_refused_with_a_clear_message) {
  RegisterEngine();
  Start();
  conn_.ServerGUID = "{00000000-0000-0000-0000-000000000000}";
  try {
    conn_.SetConnected(true);
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("{00000000-0000-0000-0000-000000000000}"),
              std::string::npos)
        << e.what();
  }
  EXPECT_FALSE(conn_.Connected());
}

}  // namespace
