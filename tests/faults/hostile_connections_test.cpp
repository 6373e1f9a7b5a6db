// tunehub against one hostile address that tries to take its memory, its
// connection places, its descriptors or its service-call writer, with the
// default settings unless a case needs others. Meanwhile a room that was
// connected before keeps asking, a room of a third address must get in, the
// server must not end or grow past 512 MiB, and the catalogue must stay as
// it was.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "hostile_room.h"
#include "text/gbk.h"

namespace {

namespace wire = dataset::wire;
using Clock = std::chrono::steady_clock;
using hostile::MsSince;

const char kHostile[] = "127.0.0.175";
const char kBystander[] = "127.0.0.185";
const char kNewcomer[] = "127.0.0.195";
const char kClassId[] = "{6EE68EED-0503-48A7-8626-C11D1330E902}";

// What an attack leaves running until it is told to stop.
struct Attack {
  std::atomic<bool> stop{false};
  std::atomic<int> progress{0};  // requests or connections made so far
  std::vector<std::thread> threads;
  std::vector<int> fds;
  std::string notes;
  ~Attack() {
    stop = true;
    for (auto& t : threads) t.join();
    for (int fd : fds) ::close(fd);
  }
};

struct Case {
  const char* what;
  std::vector<std::string> options;
  fixture::ProcessLimits limits;
  // Starts the attack on `server` and returns once it is in full swing.
  std::function<void(const std::string& server, Attack& attack)> start;
  // The server is given too little memory: requests may be answered with
  // errors, but it must go on answering and never end.
  bool memory_runs_out = false;
};

std::string ServiceCall(const std::vector<wire::Record>& records) {
  return wire::EncodeApply({"tempDataSetProvider", records});
}

wire::Record Call(const std::string& room) { return {{{"ClientName", room}}}; }

// Rooms of the hostile address that keep opening results of 62 NULL
// columns by 200,000 rows and fetch one row of each, so the server keeps
// the rest for them.
void HoldNullResults(const std::string& server, Attack& attack) {
  std::string nulls;
  for (int i = 0; i < 62; ++i) nulls += i ? ",NULL" : "NULL";
  const std::string sql = "select " + nulls + " from vodinfo a, vodinfo b, vodinfo c, vodinfo d limit 200000";
  for (int i = 0; i < 8; ++i)
    attack.threads.emplace_back([&attack, server, sql] {
      auto room = hostile::RoomFrom(kHostile, server);
      while (room && !attack.stop) {
        auto answer = hostile::Ask(*room, wire::EncodeOpen({"songDataSetProvider", sql, 1}), 10000);
        if (!answer) break;
        ++attack.progress;
      }
    });
  while (attack.progress < 16) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Connections of the hostile address that say hello and then nothing, more
// than the server has places.
void FillPlaces(const std::string& server, Attack& attack) {
  const std::string hello = wire::EncodeHello({"Tunehub.DM", kClassId});
  for (int i = 0; i < 300; ++i) {
    const int fd = fixture::RawConnect(server, 211, kHostile);
    if (fd < 0) continue;
    ::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL);
    attack.fds.push_back(fd);
  }
}

// 300 connections of the hostile address, each closed and made again
// before it has finished its hello.
void ReconnectBeforeHello(const std::string& server, Attack& attack) {
  const std::string hello = wire::EncodeHello({"Tunehub.DM", kClassId});
  for (int t = 0; t < 4; ++t)
    attack.threads.emplace_back([&attack, server, hello] {
      std::vector<int> ring(75, -1);
      for (std::size_t i = 0; !attack.stop; i = (i + 1) % ring.size()) {
        if (ring[i] >= 0) ::close(ring[i]);
        ring[i] = fixture::RawConnect(server, 211, kHostile);
        if (ring[i] >= 0) ::send(ring[i], hello.data(), 3, MSG_NOSIGNAL);
        ++attack.progress;
      }
      for (int fd : ring)
        if (fd >= 0) ::close(fd);
    });
  while (attack.progress < 600) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// More connections with a hello than the server's descriptors allow: each
// must be let in or told "too many connections", none left without answer.
void BeyondTheDescriptors(const std::string& server, Attack& attack) {
  const std::string hello = wire::EncodeHello({"Tunehub.DM", kClassId});
  std::vector<std::unique_ptr<wire::Channel>> rooms;
  for (int i = 0; i < 60; ++i) {
    const int fd = fixture::RawConnect(server, 211, kHostile);
    if (fd < 0) continue;
    rooms.push_back(std::make_unique<wire::Channel>(fd));
    rooms.back()->Send(hello, 1000);
  }
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  int in = 0, refused = 0, silent = 0;
  for (auto& room : rooms) {
    wire::Frame answer;
    const int left = static_cast<int>(std::max<double>(0, -MsSince(deadline)));
    if (room->Receive(answer, left) != wire::Channel::Status::Ok) {
      ++silent;
    } else if (answer.type == wire::Type::HelloOk) {
      ++in;
      attack.fds.push_back(dup(room->fd()));
    } else if (wire::DecodeError(answer.payload).value_or("").find("too many connections") !=
               std::string::npos) {
      ++refused;
    }
  }
  EXPECT_EQ(silent, 0) << "rooms beyond the places get an answer";
  EXPECT_GT(refused, 0);
  attack.notes = std::to_string(in) + " in, " + std::to_string(refused) + " told too many, " +
                 std::to_string(silent) + " without answer";
}

// Service calls by the thousand: frames of 20,000 records without fields,
// and records with a room name of 200 KB.
void FloodServiceCalls(const std::string& server, Attack& attack) {
  const std::vector<wire::Record> empty(20000);
  const std::vector<wire::Record> huge = {Call(std::string(200000, 'R'))};
  for (const auto* records : {&empty, &huge})
    attack.threads.emplace_back([&attack, server, frame = ServiceCall(*records)] {
      auto room = hostile::RoomFrom(kHostile, server);
      while (room && !attack.stop && hostile::Ask(*room, frame, 30000)) ++attack.progress;
    });
  // Both kinds have been answered at least once.
  while (attack.progress < 4) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// The address space the server may take while it holds results: far more
// than it needs, and far less than an unbounded server would use. The
// sanitizers reserve address space of their own, so they run without it.
#if defined(__SANITIZE_ADDRESS__)
constexpr unsigned long kAddressSpace = 0;
constexpr unsigned long kTightAddressSpace = 0;
#else
constexpr unsigned long kAddressSpace = 4ul << 30;
constexpr unsigned long kTightAddressSpace = 320ul << 20;
#endif

TEST(HostileAddress, each_attack_leaves_the_other_rooms_served) {
  const Case cases[] = {
      {"results held for packet fetches", {}, {0, kAddressSpace}, HoldNullResults},
      {"results held with memory running out", {}, {0, kTightAddressSpace}, HoldNullResults, true},
      {"idle connections in every place", {}, {}, FillPlaces},
      {"connections made again before their hello", {}, {}, ReconnectBeforeHello},
      {"more rooms than the open-file limit allows", {}, {256, 0}, BeyondTheDescriptors},
      {"service calls by the thousand", {}, {}, FloodServiceCalls},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string database = fixture::TempDir() + "/catalogue" + std::to_string(n) + ".db";
    fixture::MakeCatalogue(database);
    const std::string before = hostile::CatalogueRows(database);
    const std::string server = "127.0.0." + std::to_string(162 + n++);
    fixture::Tunehub hub(database, server, c.options, 211, c.limits);
    hostile::Bystander bystander(kBystander, server);
    ASSERT_TRUE(bystander.connected());
    double cpu_ms = 0, wall_ms = 0, call_worst = 0;
    bool newcomer_in = false;
    std::string notes;
    {
      Attack attack;
      c.start(server, attack);
      const double cpu_start = hostile::CpuMs(hub.pid());
      const auto wall_start = Clock::now();
      bystander.WaitForMore(20);
      std::string refusal;
      auto newcomer = hostile::RoomFrom(kNewcomer, server, &refusal);
      newcomer_in = newcomer && hostile::RoundTrip(*newcomer) > 0;
      int calls = 0;
      for (int i = 0; newcomer && i < 5; ++i) {
        const auto start = Clock::now();
        auto applied = hostile::Ask(*newcomer, ServiceCall({Call("Room 195")}), 10000);
        call_worst = std::max(call_worst, MsSince(start));
        calls += applied && applied->type == wire::Type::Applied &&
                 wire::DecodeApplied(applied->payload)->refused == 0;
      }
      // More rooms of other addresses get in too, each keeping its place.
      std::vector<std::unique_ptr<wire::Channel>> more;
      int more_in = 0;
      for (int k = 0; k < 4; ++k) {
        more.push_back(hostile::RoomFrom("127.0.0." + std::to_string(196 + k), server, &refusal));
        more_in += more.back() && hostile::RoundTrip(*more.back()) > 0;
      }
      for (auto& room : more) more_in += room && hostile::RoundTrip(*room) > 0;
      if (!c.memory_runs_out) {
        EXPECT_TRUE(newcomer_in) << refusal;
        EXPECT_EQ(calls, 5);
        EXPECT_EQ(more_in, 8) << refusal;
      }
      bystander.WaitForMore(5);
      cpu_ms = hostile::CpuMs(hub.pid()) - cpu_start;
      wall_ms = MsSince(wall_start);
      notes = attack.notes;
    }
    const double rss = hostile::PeakRssMiB(hub.pid());
    std::printf("[figure] %s: bystander worst %.1f ms over %d queries (%d failed); newcomer %s; "
                "its service call worst %.1f ms; server CPU %.0f ms in %.0f ms; peak RSS %.1f MiB%s%s\n",
                c.what, bystander.worst_ms(), bystander.answered(), bystander.failed(),
                newcomer_in ? "in" : "locked out", call_worst, cpu_ms, wall_ms, rss,
                notes.empty() ? "" : "; ", notes.c_str());
    EXPECT_GT(bystander.answered(), 0);
    if (!c.memory_runs_out) {
      EXPECT_EQ(bystander.failed(), 0);
      EXPECT_LT(bystander.worst_ms(), 1000.0);
      EXPECT_LT(call_worst, 1000.0);
    }
    EXPECT_LT(rss, 512.0);
    // Turning rooms away costs little: the server never spins.
    if (c.limits.open_files) EXPECT_LT(cpu_ms, wall_ms / 2);
    EXPECT_TRUE(hub.Alive()) << "the server ended";
    if (c.limits.open_files)
      EXPECT_NE(hub.Output().find("open-file limit"), std::string::npos) << hub.Output();
    hub.Kill(SIGTERM);
    EXPECT_EQ(hostile::CatalogueRows(database), before);
    if (!c.memory_runs_out)
      EXPECT_EQ(fixture::ServiceCallNames(database), std::vector<std::string>(5, "Room 195"));
  }
}

}  // namespace
