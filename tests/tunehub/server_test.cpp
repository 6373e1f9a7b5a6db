// The tunehub program over loopback: its options and start-up errors, the
// protocol's bad frames, a flood of connections, the request log, and the
// durability of service calls. Frames are written by hand here.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dataset/wire.h"
#include "fixture.h"
#include "text/gbk.h"

namespace {

namespace wire = dataset::wire;

const char kClassId[] = "{6EE68EED-0503-48A7-8626-C11D1330E902}";

class Tunehub : public fixture::ServedCatalogue {
 protected:
  // A connection that has said hello.
  std::unique_ptr<wire::Channel> Client(const char* class_id = kClassId) {
    std::string error;
    auto c = wire::Channel::Connect(address_, 211, 1000, error);
    EXPECT_TRUE(c) << error;
    if (!c) return c;
    EXPECT_EQ(c->Send(wire::EncodeHello({"Tunehub.DM", class_id}), 1000), wire::Channel::Status::Ok);
    return c;
  }
  static wire::Frame Answer(wire::Channel& c) {
    wire::Frame f;
    EXPECT_EQ(c.Receive(f, 3000), wire::Channel::Status::Ok);
    return f;
  }
  // Opens a statement on a connection that has had its hello answered.
  static std::optional<wire::Packet> Open(wire::Channel& c, const std::string& sql, int packet = -1) {
    c.Send(wire::EncodeOpen({"songDataSetProvider", text::Utf8ToGbk(sql), packet}), 1000);
    const wire::Frame f = Answer(c);
    if (f.type != wire::Type::Data) return std::nullopt;
    return wire::DecodeData(f.payload);
  }
};

TEST_F(Tunehub, options_and_start_up_errors_are_reported_clearly) {
  const std::string bin = fixture::BinDir() + "/tunehub";
  const std::string text_file = fixture::TempDir() + "/not-a-database";
  std::ofstream(text_file) << "hello, this is not SQLite at all, just some text to read\n";
  const std::string busy = fixture::LoopbackAddress();
  fixture::Tunehub holder(db_, busy);
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;
  };
  const Case cases[] = {
      {{"--help"}, 0, "Usage: tunehub"},
      {{"--database", db_, "--bogus"}, 2, "unknown option --bogus"},
      {{"--database", db_, "--port", "70000"}, 2, "port number"},
      {{"--port", "211"}, 2, "no database given"},
      {{"--database", "/nonexistent/catalogue.db"}, 2, "cannot read the database"},
      {{"--database", text_file}, 2, "not a catalogue"},
      {{"--database", db_, "--address", busy}, 2, "Address already in use"},
      {{"--database", db_, "--address", "not-an-address"}, 2, "invalid address"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {bin};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string out;
    EXPECT_EQ(fixture::Run(argv, out), c.code) << c.args.back();
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
  }
}

TEST_F(Tunehub, bad_frames_close_only_their_own_connection) {
  fixture::Tunehub server(db_, address_);
  auto good = Client();
  ASSERT_TRUE(good);
  EXPECT_EQ(Answer(*good).type, wire::Type::HelloOk);
  const std::string bad[] = {
      std::string("\x7f\xff\xff\xff", 4),                        // oversized
      std::string("\x00\x20\x00\x00\x01\x03", 6),                // larger than a request may be
      std::string("\x00\x00\x00\x02\x09\x01", 6),                // wrong version
      std::string("\x00\x00\x00\x02\x01\x77", 6),                // unknown type
      std::string("\x00\x00\x00\x06\x01\x01\x00\x00\x00\x09", 10),  // hello with a forged length
      wire::EncodeOpen({"songDataSetProvider", "select 1", -1}),  // no hello first
  };
  for (const auto& frame : bad) {
    const int fd = fixture::RawConnect(address_);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL), ssize_t(frame.size()));
    // The server closes the connection, perhaps after an error frame.
    timeval tv{3, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char buf[256];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) {
    }
    EXPECT_EQ(n, 0) << testing::PrintToString(frame);
    ::close(fd);
  }
  // A half-sent frame that stalls holds up nobody else either.
  const int stalled = fixture::RawConnect(address_);
  ::send(stalled, "\x00\x00\x01\x00\x01", 5, MSG_NOSIGNAL);
  auto rows = Open(*good, "select SINGID from vodinfo where SINGID=12345");
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->rows.size(), 1u);
  ::close(stalled);
}

TEST_F(Tunehub, a_flood_of_connections_is_bounded_and_the_rooms_already_in_are_served) {
  fixture::Tunehub server(db_, address_, {"--max-connections", "8"});
  std::vector<std::unique_ptr<wire::Channel>> rooms;
  for (int i = 0; i < 8; ++i) {
    rooms.push_back(Client());
    ASSERT_EQ(Answer(*rooms.back()).type, wire::Type::HelloOk);
  }
  for (int i = 0; i < 20; ++i) {
    std::string error;
    auto extra = wire::Channel::Connect(address_, 211, 1000, error);
    ASSERT_TRUE(extra) << error;
    wire::Frame f;
    ASSERT_EQ(extra->Receive(f, 3000), wire::Channel::Status::Ok);
    EXPECT_EQ(f.type, wire::Type::Error);
    EXPECT_NE(wire::DecodeError(f.payload)->find("too many connections"), std::string::npos);
  }
  for (auto& room : rooms) EXPECT_TRUE(Open(*room, "select * from singer where SEX=\"男\""));
  rooms.pop_back();
  // A freed place is taken by the next room once the server has seen it go.
  bool served = false;
  for (int attempt = 0; attempt < 50 && !served; ++attempt) {
    auto next = Client();
    served = next && Answer(*next).type == wire::Type::HelloOk;
    if (!served) usleep(100000);
  }
  EXPECT_TRUE(served);
}

TEST_F(Tunehub, a_repeated_statement_sees_a_change_to_the_catalogue) {
  fixture::Tunehub server(db_, address_);
  auto c = Client();
  Answer(*c);
  const std::string sql = "select * from singer where SEX=\"女\"";
  ASSERT_EQ(Open(*c, sql)->rows.size(), 13u);
  ASSERT_EQ(Open(*c, sql)->rows.size(), 13u);
  fixture::AddSingerFromOutside(db_);
  EXPECT_EQ(Open(*c, sql)->rows.size(), 14u);
}

// The server keeps catalogue readers open between rooms; a room that comes
// after the operator put a new catalogue file in place must read the new one.
TEST_F(Tunehub, a_room_after_the_catalogue_file_was_replaced_reads_the_new_file) {
  fixture::Tunehub server(db_, address_);
  const std::string sql = "select * from singer where SEX=\"女\"";
  {
    auto c = Client();
    Answer(*c);
    ASSERT_EQ(Open(*c, sql)->rows.size(), 13u);
  }
  const std::string next = fixture::TempDir() + "/next.db";
  fixture::MakeCatalogue(next);
  fixture::AddSingerFromOutside(next);
  ASSERT_EQ(std::rename(next.c_str(), db_.c_str()), 0);
  // The first room's reader goes back when its connection ends, which the
  // server sees a moment after the close: several rooms in turn, so that
  // kept readers are met either way.
  for (int room = 0; room < 4; ++room) {
    auto c = Client();
    Answer(*c);
    EXPECT_EQ(Open(*c, sql)->rows.size(), 14u) << "room " << room;
  }
}

TEST_F(Tunehub, an_unknown_class_id_is_answered_with_an_error) {
  fixture::Tunehub server(db_, address_);
  auto c = Client("{11111111-2222-3333-4444-555555555555}");
  const wire::Frame f = Answer(*c);
  ASSERT_EQ(f.type, wire::Type::Error);
  EXPECT_NE(wire::DecodeError(f.payload)->find("{11111111-2222-3333-4444-555555555555}"),
            std::string::npos);
}

TEST_F(Tunehub, packets_of_one_row_are_fetched_one_at_a_time) {
  fixture::Tunehub server(db_, address_);
  auto c = Client();
  Answer(*c);
  auto first = Open(*c, "select SINGID from vodinfo where FIRSTWORD like \"AB%\"", 1);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->rows.size(), 1u);
  ASSERT_NE(first->cursor, 0u);
  std::uint32_t cursor = first->cursor;
  int rows = 1;
  while (cursor) {
    c->Send(wire::EncodeFetch({cursor, 1}), 1000);
    auto more = wire::DecodeData(Answer(*c).payload);
    ASSERT_TRUE(more);
    rows += static_cast<int>(more->rows.size());
    cursor = more->cursor;
  }
  EXPECT_EQ(rows, 3);
  c->Send(wire::EncodeFetch({first->cursor, 1}), 1000);
  EXPECT_EQ(Answer(*c).type, wire::Type::Error);  // that result is finished

  // A whole answer kept for the same text is no answer to a packet of one
  // row; a kept answer of one row is.
  const std::string sql = "select SINGID from vodinfo where FIRSTWORD like \"AB%\"";
  ASSERT_EQ(Open(*c, sql)->rows.size(), 3u);
  auto again = Open(*c, sql, 1);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->rows.size(), 1u);
  EXPECT_NE(again->cursor, 0u);
  for (int i = 0; i < 2; ++i) {
    auto path = Open(*c, "select PATH1 from vodinfo where SINGID=12345", 1);
    ASSERT_TRUE(path);
    ASSERT_EQ(path->rows.size(), 1u);
    EXPECT_EQ(path->rows[0][0], "/songs/12345.mpg");
    EXPECT_EQ(path->cursor, 0u);
  }
}

TEST_F(Tunehub, a_large_whole_answer_goes_out_in_parts_while_it_is_read) {
  fixture::Tunehub server(db_, address_);
  auto c = Client();
  Answer(*c);
  const std::string sql = "select a.SINGID, b.PATH1 from vodinfo a, vodinfo b, vodinfo c";
  // Parts, then the closing packet; their rows together are the answer,
  // which the answer cache then gives in one packet.
  auto rows_in = [&](std::vector<wire::Type>& types) {
    c->Send(wire::EncodeOpen({"songDataSetProvider", sql, -1}), 1000);
    std::size_t rows = 0;
    wire::Frame f;
    do {
      f = Answer(*c);
      types.push_back(f.type);
      auto packet = wire::DecodeData(f.payload);
      if (!packet) break;
      EXPECT_EQ(packet->cursor, 0u);
      rows += packet->rows.size();
    } while (f.type == wire::Type::DataPart);
    return rows;
  };
  std::vector<wire::Type> first, second;
  EXPECT_EQ(rows_in(first), 25u * 25u * 25u);
  ASSERT_GT(first.size(), 2u);
  EXPECT_EQ(first.front(), wire::Type::DataPart);
  EXPECT_EQ(first.back(), wire::Type::Data);
  EXPECT_EQ(rows_in(second), 25u * 25u * 25u);
  EXPECT_EQ(second, std::vector<wire::Type>{wire::Type::Data});
}

TEST_F(Tunehub, the_request_log_has_a_line_for_each_request) {
  std::string log;
  {
    fixture::Tunehub server(db_, address_);
    log = server.log();
    auto c = Client();
    Answer(*c);
    Open(*c, "select * from singer where SEX=\"女\"");
    Open(*c, "delete from singer");
    c->Send(wire::EncodeApply({"tempDataSetProvider", {{{{"ClientName", std::string("Room1")}}}}}),
            1000);
    Answer(*c);
  }
  std::stringstream text;
  text << std::ifstream(log).rdbuf();
  const std::string lines = text.str();
  EXPECT_NE(lines.find("\tsongDataSetProvider\tselect * from singer where SEX=\"女\"\trows 13"),
            std::string::npos)
      << lines;
  EXPECT_NE(lines.find("\tdelete from singer\terror: statement not allowed"), std::string::npos);
  EXPECT_NE(lines.find("\ttempDataSetProvider\tinsert ClientName=Room1\tapplied"),
            std::string::npos);
  EXPECT_NE(lines.find("127."), std::string::npos);  // the client's address
}

TEST_F(Tunehub, every_field_a_room_sends_is_written_to_the_log_escaped) {
  // Each tries to end its line and forge one of its own.
  const std::string forged = "\n2026-01-01T00:00:00.000Z\t10.0.0.9:1\ttempDataSetProvider\tinsert ClientName=Room9\tapplied";
  std::string log;
  {
    fixture::Tunehub server(db_, address_);
    log = server.log();
    auto c = Client();
    Answer(*c);
    c->Send(wire::EncodeOpen({"songDataSetProvider" + forged, "select 1", -1}), 1000);
    Answer(*c);
    c->Send(wire::EncodeOpen({"songDataSetProvider", "select 1" + forged, -1}), 1000);
    Answer(*c);
    c->Send(wire::EncodeApply({"tempDataSetProvider" + forged, {{{{"ClientName", std::string("Room1")}}}}}), 1000);
    Answer(*c);
    c->Send(wire::EncodeApply({"tempDataSetProvider", {{{{"ClientName" + forged, std::string("Room1")}}}}}), 1000);
    Answer(*c);
    c->Send(wire::EncodeApply({"tempDataSetProvider", {{{{"ClientName", "Room1" + forged}}}}}), 1000);
    Answer(*c);
    auto other = Client(("{x}" + forged).c_str());
    Answer(*other);
  }
  std::ifstream in(log);
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 4) << line;
    EXPECT_NE(line.rfind("2026-01-01T", 0), 0u) << "a forged line: " << line;
    EXPECT_EQ(line.substr(line.find('\t') + 1, 4), "127.") << line;
  }
  EXPECT_EQ(lines, 6);
}

TEST_F(Tunehub, a_service_call_needs_a_room_name_of_bounded_length_and_an_apply_few_records) {
  fixture::Tunehub server(db_, address_);
  auto c = Client();
  Answer(*c);
  // The longest name a room client reads from its settings: 2047 bytes.
  std::string longest;
  while (longest.size() + 2 <= 2047) longest += text::Utf8ToGbk("房");
  longest += "1";
  ASSERT_EQ(longest.size(), 2047u);
  struct Case {
    const char* what;
    std::vector<wire::Record> records;
    std::uint32_t refused;
  } cases[] = {
      {"a record without fields", {wire::Record{}}, 1},
      {"a record without ClientName", {{{{"CallTime", std::string("x")}}}}, 1},
      {"the longest room name", {{{{"ClientName", longest}}}}, 0},
      {"a room name one byte longer", {{{{"ClientName", longest + "2"}}}}, 1},
      {"a NULL room name", {{{{"ClientName", std::nullopt}}}}, 0},
      {"64 calls at once", std::vector<wire::Record>(64, {{{"ClientName", std::string("Room64")}}}), 0},
      {"65 calls at once", std::vector<wire::Record>(65, {{{"ClientName", std::string("Room65")}}}), 65 - 64},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    c->Send(wire::EncodeApply({"tempDataSetProvider", k.records}), 1000);
    const wire::Frame f = Answer(*c);
    ASSERT_EQ(f.type, wire::Type::Applied);
    EXPECT_EQ(wire::DecodeApplied(f.payload)->refused, k.refused);
  }
  std::vector<std::string> expected = {text::GbkToUtf8(longest), "<null>"};
  expected.insert(expected.end(), 64, "Room64");
  expected.insert(expected.end(), 64, "Room65");
  EXPECT_EQ(fixture::ServiceCallNames(db_), expected);
}

TEST_F(Tunehub, an_acknowledged_service_call_survives_a_kill_of_the_server) {
  fixture::Tunehub server(db_, address_);
  auto c = Client();
  Answer(*c);
  c->Send(wire::EncodeApply({"tempDataSetProvider",
                             {{{{"ClientName", std::string("Room7")}}},
                              {{{"Bogus", std::string("x")}}}}}),
          1000);
  const wire::Frame f = Answer(*c);
  ASSERT_EQ(f.type, wire::Type::Applied);
  EXPECT_EQ(wire::DecodeApplied(f.payload)->refused, 1u);
  // The song provider takes no updates.
  c->Send(wire::EncodeApply({"songDataSetProvider", {{{{"SINGID", std::string("1")}}}}}), 1000);
  EXPECT_EQ(wire::DecodeApplied(Answer(*c).payload)->refused, 1u);
  server.Kill(9);
  EXPECT_EQ(fixture::ServiceCallNames(db_), std::vector<std::string>{"Room7"});
  EXPECT_EQ(fixture::CountRows(db_, "vodinfo"), 25);
}

TEST_F(Tunehub, a_stopped_server_leaves_every_call_in_the_catalogue_file_itself) {
  fixture::Tunehub server(db_, address_);
  auto c = Client();
  Answer(*c);
  c->Send(wire::EncodeApply({"tempDataSetProvider", {{{{"ClientName", std::string("Room7")}}}}}), 1000);
  ASSERT_EQ(Answer(*c).type, wire::Type::Applied);
  c.reset();
  server.Kill(SIGTERM);
  // The file alone, as an operator copies it after stopping the server, or
  // puts another catalogue in its place: no log beside it holds a call.
  const std::string copy = fixture::TempDir() + "/copied.db";
  std::filesystem::copy_file(db_, copy);
  EXPECT_EQ(fixture::ServiceCallNames(copy), std::vector<std::string>{"Room7"});
  std::error_code absent;
  const auto log = std::filesystem::file_size(db_ + "-wal", absent);
  EXPECT_TRUE(absent || log == 0) << log << " bytes of log left beside the catalogue";
}

}  // namespace
