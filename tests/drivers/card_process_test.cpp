// The card process behind the real driver: what the room client sees when
// it dies or hangs, one card process for each open driver, and the video on
// the display named for the card.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "card_process.h"
#include "card_session.h"
#include "client/fmpapi.h"
#include "driver_registry.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using drivers_test::PollPosition;
using drivers_test::StartSong;

const std::string kSong = std::string(MEDIA_DIR) + "/tones-lr.mpg";

class CardProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(drivers_test::UseRegistryWithReeldrv(MPV_DRIVER_PATH));
    setenv("REELDRV_VIDEO", "none", 1);
    setenv("REELDRV_AUDIO", "none", 1);
    unsetenv("REELDRV_DISPLAY");
  }
  void TearDown() override { CloseFMPDriver(); }

  // A song that plays on the card, and the card process that plays it.
  pid_t PlaySong() {
    uint16_t stream = StartSong(kSong).stream;
    EXPECT_GE(PollPosition(stream, [](uint32_t p) { return p >= 200; }, 5s), 200u);
    return drivers_test::OnlyCardProcess();
  }

  // The next song starts on a card process that works, and plays.
  void NextSongPlays(pid_t before) {
    drivers_test::StartedSong next = StartSong(kSong);
    EXPECT_NEAR(next.length, 3000, 40);
    EXPECT_GE(PollPosition(next.stream, [](uint32_t p) { return p >= 300; }, 5s), 300u);
    pid_t after = drivers_test::OnlyCardProcess();
    EXPECT_NE(after, -1);
    EXPECT_NE(after, before);
  }
};

TEST_F(CardProcessTest, the_card_process_starts_with_the_driver_and_ends_when_it_is_closed) {
  ASSERT_NE(OpenFMPDriver(), 0u);
  EXPECT_NE(drivers_test::OnlyCardProcess(), -1);
  CloseFMPDriver();
  EXPECT_TRUE(drivers_test::CardProcesses().empty());
}

TEST_F(CardProcessTest, a_card_process_killed_during_a_song_ends_that_song_and_the_next_song_plays) {
  ASSERT_NE(OpenFMPDriver(), 0u);
  pid_t card = PlaySong();
  ASSERT_NE(card, -1);
  ASSERT_EQ(kill(card, SIGKILL), 0);
  // The song is over as soon as the driver sees the card process gone.
  EXPECT_EQ(PollPosition(0, [](uint32_t p) { return p == 0; }, 5s), 0u);
  NextSongPlays(card);
}

TEST_F(CardProcessTest, a_hung_card_process_is_given_up_within_the_bounded_wait_and_replaced) {
  ASSERT_NE(OpenFMPDriver(), 0u);
  pid_t card = PlaySong();
  ASSERT_NE(card, -1);
  ASSERT_EQ(kill(card, SIGSTOP), 0);
  // Each poll is answered within the bounded wait (a second), and soon the
  // song counts as over; a hang would be for ever.
  auto longest = Clock::duration::zero();
  uint32_t position = 1;
  for (auto until = Clock::now() + 10s; position != 0 && Clock::now() < until;) {
    auto asked = Clock::now();
    position = FMPGet(0, 0x206);
    longest = std::max(longest, Clock::now() - asked);
  }
  EXPECT_EQ(position, 0u);
  EXPECT_LT(longest, 5s);
  // The room client's commands go on being answered at once meanwhile.
  EXPECT_EQ(FMPGet(0, 0x503), 200u * 0x10001);
  NextSongPlays(card);
}

TEST_F(CardProcessTest, each_open_driver_has_a_card_process_of_its_own) {
  // As a second room client on the same machine has.
  win::HDRVR first = win::OpenDriver(L"reeldrv", L"Drivers32", 0);
  win::HDRVR second = win::OpenDriver(L"reeldrv", L"Drivers32", 0);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_EQ(drivers_test::CardProcesses().size(), 2u);
  auto send = [](win::HDRVR card, uint8_t command, uint8_t stream, uint16_t word, intptr_t param) {
    return static_cast<uint32_t>(win::SendDriverMessage(card, REELDRV_COMMAND, command | stream << 8 | word << 16,
                                                        param));
  };
  for (win::HDRVR card : {first, second}) {
    uint8_t stream = send(card, REELDRV_CMD_OPEN, 0, 1, reinterpret_cast<intptr_t>(kSong.c_str())) & 0xFF;
    send(card, REELDRV_CMD_PLAY, stream, 0x300, 0);
  }
  send(first, REELDRV_CMD_SET, 0, 0x503, 100 * 0x10001);
  send(first, REELDRV_CMD_STOP, 0, 0, 0);
  EXPECT_EQ(send(first, REELDRV_CMD_GET, 0, 0x206, 0), 0u);
  EXPECT_NE(send(second, REELDRV_CMD_GET, 0, 0x206, 0), 0u);
  EXPECT_EQ(send(second, REELDRV_CMD_GET, 0, 0x503, 0), 200u * 0x10001);
  win::CloseDriver(first, 0, 0);
  win::CloseDriver(second, 0, 0);
  EXPECT_TRUE(drivers_test::CardProcesses().empty());
}

TEST_F(CardProcessTest, the_video_goes_to_the_display_named_for_the_card_and_not_to_the_room_clients) {
  drivers_test::VirtualDisplay room, tv;
  if (room.Name().empty() || tv.Name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb)";
  setenv("DISPLAY", room.Name().c_str(), 1);
  setenv("REELDRV_DISPLAY", tv.Name().c_str(), 1);
  setenv("REELDRV_VIDEO", "window", 1);
  ASSERT_NE(OpenFMPDriver(), 0u);
  uint16_t stream = StartSong(kSong).stream;
  // Paused, the song keeps its picture up however slowly the video starts.
  FMPPause(stream);
  auto until = Clock::now() + 30s;
  while (drivers_test::MappedWindows(tv.Name()) < 1 && Clock::now() < until) std::this_thread::sleep_for(20ms);
  EXPECT_GE(drivers_test::MappedWindows(tv.Name()), 1);
  EXPECT_EQ(drivers_test::MappedWindows(room.Name()), 0);
  EXPECT_NE(FMPGet(stream, 0x206), 0u);
  CloseFMPDriver();
  unsetenv("DISPLAY");
}

}  // namespace
