// A room client (headless) against catalogue servers that misbehave: answers
// that are silent, garbage, too large, of the wrong kind, lying or cut
// short; a server killed with SIGKILL and started again; and tunehub under a
// thousand connections that are opened and dropped.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

#include <memory>
#include <string>
#include <vector>

#include "client/dm.h"
#include "client_fixture.h"
#include "dataset/wire.h"
#include "faulty_link.h"
#include "fixture.h"
#include "vcl/windows.h"

using client_test::ClientFixture;
using client_test::PhotoNames;
using faults::Spoil;

namespace {

const std::string kServerFailed = "连接VOD数据服务器失败!请查看网络是否畅通或服务器IP设置是否正确";
const char kClassId[] = "{6EE68EED-0503-48A7-8626-C11D1330E902}";

// A page repeats its last singer in the slots past the end of the result.
const std::vector<std::string> kMen = {"男甲", "男乙", "男乙", "男乙", "男乙", "男乙"};
const std::vector<std::string> kWomen(6, "女甲");

client_test::Catalogue TwoKinds() {
  return {.songs = {}, .singers = {{"男甲", "男"}, {"男乙", "男"}, {"女甲", "女"}}};
}

std::string Settings(const std::string& server_ip, const std::string& room) {
  return "[TunedeskSet]\r\nServerIP=" + server_ip + "\r\nServerName=hub\r\nRoomName=" + room + "\r\n";
}

std::size_t Boxes() { return vcl::test::ModalBoxes().size(); }

bool AllErrorBoxes() {
  for (const auto& box : vcl::test::ModalBoxes())
    if (box.icon != vcl::UINT(vcl::MB_ICONERROR)) return false;
  return true;
}

class ServerFaults : public ::testing::Test {
 protected:
  void SetUp() override { vcl::test::OnModalBox([](vcl::ModalBox& box) { box.Press(); }); }
  // The room's singer pages: male, then female.
  void Men() {
    vcl::test::Click(form->selectBitBtn1);
    vcl::test::Click(form->singerBitBtn1);
  }
  void Women() {
    vcl::test::Click(form->selectBitBtn1);
    vcl::test::Click(form->singerBitBtn2);
  }
  ClientFixture client;
  TMainForm* form = nullptr;
};

TEST_F(ServerFaults, every_spoiled_answer_shows_one_error_and_the_next_query_is_answered) {
  client.UseCatalogue(TwoKinds());
  client.StartServer();
  faults::FaultyLink link("127.0.0.150", client.ServerAddress());
  client.WriteSettings(Settings("127.0.0.150", "Room 150"));
  form = client.Start(false);
  DM->SocketConnection->ReplyTimeoutMs = 300;
  form->Show();
  ASSERT_EQ(Boxes(), 0u);
  Men();
  ASSERT_EQ(PhotoNames(*form), kMen);

  struct Case {
    const char* what;
    Spoil spoil;
    const char* says;
  } cases[] = {
      {"silence", Spoil::Silence, "did not answer within 300 ms"},
      {"garbage", Spoil::Garbage, "Malformed answer"},
      {"a frame over the size limit", Spoil::OversizedFrame, "Malformed answer"},
      {"an answer of the wrong kind", Spoil::WrongAnswer, "Unexpected answer"},
      {"a data packet whose row count lies", Spoil::LyingPacket, "Malformed data packet"},
      {"an answer cut short", Spoil::CutShort, "was lost"},
  };
  std::size_t boxes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    link.Set(c.spoil);
    Women();
    ASSERT_EQ(Boxes(), ++boxes) << "exactly one error for the spoiled answer";
    EXPECT_NE(vcl::test::ModalBoxes().back().text.find(c.says), std::string::npos)
        << vcl::test::ModalBoxes().back().text;
    EXPECT_EQ(PhotoNames(*form), kMen) << "the page keeps what it showed";
    link.Set(Spoil::None);
    Women();
    EXPECT_EQ(PhotoNames(*form), kWomen);
    EXPECT_EQ(Boxes(), boxes) << "the next query is answered";
    Men();
    ASSERT_EQ(PhotoNames(*form), kMen);
  }
  EXPECT_TRUE(AllErrorBoxes());
  EXPECT_TRUE(form->Visible);
}

TEST_F(ServerFaults, garbage_in_answer_to_the_hello_gives_the_connection_message_and_a_later_query_works) {
  client.UseCatalogue(TwoKinds());
  client.StartServer();
  faults::FaultyLink link("127.0.0.153", client.ServerAddress());
  link.Set(Spoil::Garbage);
  client.WriteSettings(Settings("127.0.0.153", "Room 153"));
  form = client.Start();
  ASSERT_EQ(Boxes(), 2u);
  EXPECT_EQ(vcl::test::ModalBoxes()[0].text, kServerFailed);
  EXPECT_EQ(vcl::test::ModalBoxes()[1].icon, vcl::UINT(vcl::MB_ICONERROR));
  link.Set(Spoil::None);
  Men();
  EXPECT_EQ(PhotoNames(*form), kMen);
  EXPECT_EQ(Boxes(), 2u);
}

TEST_F(ServerFaults, a_server_killed_and_restarted_costs_one_error_and_no_acknowledged_service_call) {
  client.UseCatalogue(TwoKinds());
  const std::string database = client.Folder() + "../catalogue.db";
  const std::string address = "127.0.0.151";
  auto hub = std::make_unique<fixture::Tunehub>(database, address);
  client.WriteSettings(Settings(address, "Room 151"));
  form = client.Start();
  ASSERT_EQ(Boxes(), 0u);
  for (int i = 0; i < 3; ++i) vcl::test::Click(form->selectBitBtn5);
  ASSERT_EQ(client.ServiceCalls().size(), 3u);
  Men();

  hub->Kill(SIGKILL);
  Women();
  EXPECT_EQ(Boxes(), 1u) << "the first query after the kill";
  EXPECT_EQ(PhotoNames(*form), kMen);
  vcl::test::Click(form->selectBitBtn5);  // not acknowledged: it stays pending
  EXPECT_EQ(Boxes(), 2u);

  hub = std::make_unique<fixture::Tunehub>(database, address);
  Women();
  EXPECT_EQ(PhotoNames(*form), kWomen);
  vcl::test::Click(form->selectBitBtn5);  // sends the pending call with its own
  EXPECT_EQ(Boxes(), 2u) << "nothing more after the restart";
  EXPECT_TRUE(AllErrorBoxes());
  EXPECT_EQ(client.ServiceCalls(), std::vector<std::string>(5, "Room 151"));
}

TEST_F(ServerFaults, a_room_that_finds_the_server_full_shows_why_and_gets_in_once_a_place_is_free) {
  client.UseCatalogue(TwoKinds());
  const std::string address = "127.0.0.156";
  fixture::Tunehub hub(client.Folder() + "../catalogue.db", address, {"--max-connections", "1"});
  int holder = -1;
  for (int attempt = 0; attempt < 50 && holder < 0; ++attempt) {
    holder = fixture::RawConnect(address);  // says nothing, so it goes after a few seconds
    char byte;
    ::usleep(100000);
    if (holder >= 0 && ::recv(holder, &byte, 1, MSG_DONTWAIT | MSG_PEEK) >= 0) {
      ::close(holder);
      holder = -1;
    }
  }
  ASSERT_GE(holder, 0);
  client.WriteSettings(Settings(address, "Room 156"));
  form = client.Start();
  ASSERT_EQ(Boxes(), 2u);
  EXPECT_EQ(vcl::test::ModalBoxes()[0].text, kServerFailed);
  EXPECT_NE(vcl::test::ModalBoxes()[1].text.find("too many connections"), std::string::npos)
      << vcl::test::ModalBoxes()[1].text;
  bool in = false;
  for (int attempt = 0; attempt < 40 && !in; ++attempt) {
    ::usleep(250000);
    Men();
    in = PhotoNames(*form) == kMen;
  }
  EXPECT_TRUE(in);
  const auto& boxes = vcl::test::ModalBoxes();
  for (std::size_t i = 1; i < boxes.size(); ++i) EXPECT_EQ(boxes[i].icon, vcl::UINT(vcl::MB_ICONERROR));
  ::close(holder);
}

// A room connected to tunehub, having said hello.
std::unique_ptr<dataset::wire::Channel> Room(const std::string& address) {
  std::string error;
  auto room = dataset::wire::Channel::Connect(address, 211, 1000, error);
  if (!room) return nullptr;
  dataset::wire::Frame answer;
  if (room->Send(dataset::wire::EncodeHello({"Tunehub.DM", kClassId}), 1000) != dataset::wire::Channel::Status::Ok ||
      room->Receive(answer, 3000) != dataset::wire::Channel::Status::Ok || answer.type != dataset::wire::Type::HelloOk)
    return nullptr;
  return room;
}

bool Served(dataset::wire::Channel& room) {
  using dataset::wire::Channel;
  if (room.Send(dataset::wire::EncodeOpen({"singerDataSetProvider", "select * from singer where SEX='女'", -1}),
                1000) != Channel::Status::Ok)
    return false;
  dataset::wire::Frame answer;
  if (room.Receive(answer, 3000) != Channel::Status::Ok || answer.type != dataset::wire::Type::Data) return false;
  const auto packet = dataset::wire::DecodeData(answer.payload);
  return packet && packet->rows.size() == 13;
}

TEST(TunehubUnderLoad, a_thousand_connections_opened_and_dropped_leave_every_place_for_the_rooms) {
  const std::string database = fixture::TempDir() + "/catalogue.db";
  fixture::MakeCatalogue(database);
  const std::string address = "127.0.0.152";
  const int places = 8;
  fixture::Tunehub hub(database, address, {"--max-connections", std::to_string(places)});
  auto first = Room(address);
  ASSERT_TRUE(first);

  const std::string hello = dataset::wire::EncodeHello({"Tunehub.DM", kClassId});
  for (int i = 0; i < 1000; ++i) {
    const int fd = fixture::RawConnect(address);
    ASSERT_GE(fd, 0) << "connection " << i;
    switch (i % 4) {
      case 0: break;                                                  // closed at once
      case 1: ::send(fd, hello.data(), 3, MSG_NOSIGNAL); break;       // half a header
      case 2: ::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL); break;  // hello, never read
      case 3: {                                                       // reset, not closed
        const linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        break;
      }
    }
    ::close(fd);
  }
  EXPECT_TRUE(Served(*first)) << "the room that was in all along";

  // Every other place comes free once the server has seen the dropped
  // connections go.
  std::vector<std::unique_ptr<dataset::wire::Channel>> rooms;
  for (int attempt = 0; attempt < 100 && int(rooms.size()) < places - 1; ++attempt) {
    if (auto room = Room(address)) {
      rooms.push_back(std::move(room));
    } else {
      ::usleep(100000);
    }
  }
  ASSERT_EQ(int(rooms.size()), places - 1);
  for (auto& room : rooms) EXPECT_TRUE(Served(*room));
  EXPECT_TRUE(hub.Running());
}

TEST(TunehubUnderLoad, connections_that_fill_every_place_and_never_say_hello_are_dropped_for_the_rooms) {
  const std::string database = fixture::TempDir() + "/catalogue.db";
  fixture::MakeCatalogue(database);
  const std::string address = "127.0.0.154";
  const int places = 4;
  fixture::Tunehub hub(database, address, {"--max-connections", std::to_string(places)});
  // Silent connections in every place; one that the server turned away
  // (while it had not yet seen an earlier connection go) is made again.
  std::vector<int> silent;
  for (int round = 0; round < 20 && int(silent.size()) < places; ++round) {
    while (int(silent.size()) < places) silent.push_back(fixture::RawConnect(address));
    ::usleep(100000);
    std::erase_if(silent, [](int fd) {
      char byte;
      const bool refused = ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK) >= 0;
      if (refused) ::close(fd);
      return refused;
    });
  }
  ASSERT_EQ(int(silent.size()), places);
  EXPECT_FALSE(Room(address)) << "every place is taken";
  // The server gives a connection a few seconds to say hello.
  std::unique_ptr<dataset::wire::Channel> room;
  for (int attempt = 0; attempt < 100 && !room; ++attempt) {
    room = Room(address);
    if (!room) ::usleep(100000);
  }
  ASSERT_TRUE(room);
  EXPECT_TRUE(Served(*room));
  for (int fd : silent) ::close(fd);
}

}  // namespace
