// tunehub against rooms, of several addresses, that ask for large answers
// and then read nothing: the server gives up on each within its send bound,
// and what they held (results counted against the server's budget, a
// catalogue reader in the middle of a statement) goes back to the others.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "hostile_room.h"

namespace {

namespace wire = dataset::wire;
using Clock = std::chrono::steady_clock;

const char kServer[] = "127.0.0.157";

// Rows of the four-way join of the songs, about 300 bytes each. 27,500 of
// them are a little under the largest answer the server keeps for the next
// room (8 MiB), and sixteen such answers held at once fill the budget of
// results the whole server holds.
std::string Join(int rows) {
  return wire::EncodeOpen({"songDataSetProvider",
                           "select a.*, b.*, c.*, d.* from vodinfo a, vodinfo b, vodinfo c, "
                           "vodinfo d limit " + std::to_string(rows),
                           -1});
}

std::string ErrorOf(const std::optional<wire::Frame>& answer) {
  if (!answer) return "no answer";
  if (answer->type != wire::Type::Error) return "";
  return wire::DecodeError(answer->payload).value_or("?");
}

TEST(StalledRooms, rooms_that_stop_reading_are_let_go_and_what_they_held_comes_back) {
  const std::string database = fixture::TempDir() + "/catalogue.db";
  fixture::MakeCatalogue(database);
  fixture::Tunehub hub(database, kServer);
  const std::string big = Join(27500);
  {
    // Read whole once, so the server keeps it for the rooms after.
    auto reader = hostile::RoomFrom("127.0.1.20", kServer);
    ASSERT_TRUE(reader);
    auto answer = hostile::Ask(*reader, big, 10000);
    ASSERT_TRUE(answer && answer->type == wire::Type::Data) << ErrorOf(answer);
  }
  // Four rooms from each of four addresses ask for the kept answer, and
  // read nothing.
  std::vector<std::unique_ptr<wire::Channel>> stalled;
  for (int i = 0; i < 16; ++i) {
    stalled.push_back(hostile::RoomFrom("127.0.1." + std::to_string(1 + i / 4), kServer));
    ASSERT_TRUE(stalled.back());
    ASSERT_EQ(stalled.back()->Send(big, 1000), wire::Channel::Status::Ok);
  }
  // Each is logged once its share of the budget is taken.
  ASSERT_EQ(hostile::WaitForLogLines(hub.log(), "limit 27500\trows", 17, 60000), 17);

  // Another room finds the budget taken, until the server lets the stalled
  // rooms go; a server that waits on them for ever never serves it. Their
  // release leaves no trace a room could wait on, so the room asks again
  // until it is served. The pause between asks only spares the server a
  // stream of refusals: however long the release takes, the loop waits for
  // it (up to a minute).
  auto newcomer = hostile::RoomFrom("127.0.1.30", kServer);
  ASSERT_TRUE(newcomer);
  EXPECT_NE(ErrorOf(hostile::Ask(*newcomer, big, 10000)).find("too many results held"),
            std::string::npos);
  const auto start = Clock::now();
  std::string last;
  for (;;) {
    last = ErrorOf(hostile::Ask(*newcomer, big, 10000));
    if (last.empty() || hostile::MsSince(start) > 60000) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(last, "") << "still refused a minute on";
  std::printf("[figure] the large answer served again %.0f ms after the budget was full\n",
              hostile::MsSince(start));

  // A room that stops reading an answer the server sends in parts while it
  // reads it: the statement stops, and when the room reads at last it
  // finds the parts sent so far and its connection ended.
  auto streaming = hostile::RoomFrom("127.0.1.5", kServer);
  ASSERT_TRUE(streaming);
  ASSERT_EQ(streaming->Send(Join(30000), 1000), wire::Channel::Status::Ok);
  EXPECT_EQ(hostile::WaitForLogLines(hub.log(), "limit 30000\terror: the room's connection failed",
                                     1, 60000),
            1);
  wire::Frame part;
  wire::Channel::Status status;
  while ((status = streaming->Receive(part, 10000)) == wire::Channel::Status::Ok)
    ASSERT_EQ(part.type, wire::Type::DataPart);
  EXPECT_EQ(status, wire::Channel::Status::Closed);
  EXPECT_TRUE(hub.Alive());
}

}  // namespace
