// The simulated card, driven through the binding as the room client drives
// it, with a clock the test turns.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "client/fmpapi.h"
#include "driver_registry.h"
#include "reeldrv_sim.h"

namespace {

uint32_t clockNow = 1000;
uint32_t TestClock() { return clockNow; }

struct Sent {
  uint8_t command;
  uint8_t stream;
  uint16_t word;
  int64_t param;
  bool operator==(const Sent&) const = default;
};

std::vector<ReelSimRecord> Records() {
  std::vector<ReelSimRecord> records(ReelSimRecords(nullptr, 0));
  records.resize(ReelSimRecords(records.data(), records.size()));
  return records;
}

std::vector<Sent> Commands() {
  std::vector<Sent> sent;
  for (const ReelSimRecord& r : Records()) {
    if (r.message == REELDRV_COMMAND) sent.push_back({r.command, r.stream, r.word, r.param});
  }
  return sent;
}

class SimCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(drivers_test::UseRegistryWithReeldrv(SIM_DRIVER_PATH));
    logPath_ = drivers_test::TemporaryFolder() + "/sim.log";
    std::remove(logPath_.c_str());
    setenv("REELDRV_SIM_LOG", logPath_.c_str(), 1);
    ReelSimSetClock(TestClock);
    ReelSimForgetDescriptions();
    ReelSimSetVolume(200);
    ASSERT_NE(OpenFMPDriver(), 0u);
    ReelSimClearRecords();
  }
  void TearDown() override {
    CloseFMPDriver();
    ReelSimSetClock(nullptr);
    unsetenv("REELDRV_SIM_LOG");
  }

  // The room client's song start, step by step.
  uint16_t StartSong(const char* path) {
    uint16_t stream = static_cast<uint16_t>(FMPOpen(1, path));
    songLength_ = static_cast<int32_t>(FMPGet(stream, 0x213));
    streamKind_ = static_cast<int32_t>(FMPGet(stream, 0x602));
    FMPPlay(stream, 0x300, 0);
    FMPSeek(stream, 0x202, 100);
    return stream;
  }

  std::string logPath_;
  int32_t songLength_ = 0;
  int32_t streamKind_ = 0;
};

TEST_F(SimCardTest, a_song_start_sends_exactly_open_length_kind_play_and_the_start_seek) {
  ReelSimDescribe("/songs/a.mpg", 3000, 3);
  uint16_t stream = StartSong("/songs/a.mpg");
  ASSERT_NE(stream, 0);
  EXPECT_EQ(songLength_, 3000);
  EXPECT_EQ(streamKind_, 3);
  uint8_t s = stream & 0xFF;
  EXPECT_EQ(Commands(), (std::vector<Sent>{{1, 0, 1, 0}, {10, s, 0x213, 0}, {10, s, 0x602, 0}, {3, s, 0x300, 0},
                                           {6, s, 0x202, 100}}));
  EXPECT_STREQ(Records()[0].file, "/songs/a.mpg");

  std::ifstream log(logPath_);
  std::stringstream lines;
  lines << log.rdbuf();
  std::string expected = "driver=open\n"
                         "cmd=1 stream=0 word=0x0001 param=0 result=" + std::to_string(stream) +
                         " file=/songs/a.mpg\n"
                         "cmd=10 stream=" + std::to_string(s) + " word=0x0213 param=0 result=3000\n"
                         "cmd=10 stream=" + std::to_string(s) + " word=0x0602 param=0 result=3\n"
                         "cmd=3 stream=" + std::to_string(s) + " word=0x0300 param=0 result=1\n"
                         "cmd=6 stream=" + std::to_string(s) + " word=0x0202 param=100 result=1\n";
  EXPECT_EQ(lines.str(), expected);
}

TEST_F(SimCardTest, the_position_runs_with_the_clock_holds_while_paused_moves_by_seek_and_is_0_at_the_end) {
  ReelSimDescribe("/songs/a.mpg", 3000, 2);
  EXPECT_EQ(FMPGet(0, 0x206), 0u);  // nothing opened yet
  uint16_t stream = StartSong("/songs/a.mpg");
  EXPECT_EQ(FMPGet(stream, 0x206), 1u);  // playing from its very start: not 0
  clockNow += 500;
  EXPECT_EQ(FMPGet(stream, 0x206), 500u);
  FMPPause(stream);
  clockNow += 700;
  EXPECT_EQ(FMPGet(stream, 0x206), 500u);
  FMPPlay(stream, 4, 0);
  clockNow += 100;
  EXPECT_EQ(FMPGet(stream, 0x206), 600u);
  FMPSeek(stream, 0x200, 2500);
  FMPPlay(stream, 2, 0x200);
  EXPECT_EQ(FMPGet(stream, 0x206), 2500u);
  clockNow += 499;
  EXPECT_EQ(FMPGet(stream, 0x206), 2999u);
  clockNow += 1;
  EXPECT_EQ(FMPGet(stream, 0x206), 0u);
  clockNow += 1000;
  EXPECT_EQ(FMPGet(stream, 0x206), 0u);

  stream = StartSong("/songs/a.mpg");
  clockNow += 10;
  EXPECT_EQ(FMPGet(stream, 0x206), 10u);
  FMPStop(stream);
  EXPECT_EQ(FMPGet(stream, 0x206), 0u);
}

TEST_F(SimCardTest, descriptions_come_from_the_sidecar_file_and_a_missing_file_never_plays) {
  std::string media = MEDIA_DIR;
  StartSong((media + "/three-tracks.mpg").c_str());
  EXPECT_EQ(songLength_, 3000);
  EXPECT_EQ(streamKind_, 3);
  EXPECT_EQ(FMPSelectStream(0, 0x24, 3), 1u);
  EXPECT_EQ(FMPSelectStream(0, 0x24, 4), 0u);

  uint16_t stream = StartSong((media + "/missing.mpg").c_str());
  EXPECT_NE(stream, 0);  // a handle still, so the room client moves on
  EXPECT_EQ(songLength_, 0);
  EXPECT_EQ(FMPGet(stream, 0x206), 0u);
}

TEST_F(SimCardTest, the_volume_level_is_read_in_both_halves_and_kept) {
  EXPECT_EQ(FMPGet(0, 0x503), 200u * 0x10001);
  FMPSet(0, 0x503, 220 * 0x10001);
  EXPECT_EQ(FMPGet(0, 0x503) >> 16, 220u);
}

TEST_F(SimCardTest, only_the_latest_records_are_kept_and_they_still_read_oldest_first) {
  // A room polls twice a second for as long as it runs.
  ReelSimDescribe("/songs/a.mpg", 10000, 2);
  StartSong("/songs/a.mpg");
  for (int poll = 0; poll < 5000; ++poll) {
    clockNow += 1;
    FMPGet(0, 0x206);
  }
  std::vector<ReelSimRecord> records = Records();
  ASSERT_EQ(records.size(), 4096u);
  EXPECT_EQ(records.back().result, 5000);  // the last poll
  EXPECT_EQ(records.front().result, 5000 - 4095);
  FMPOpen(1, "/songs/a.mpg");
  EXPECT_STREQ(Records().back().file, "/songs/a.mpg");
}

}  // namespace
