// Playback on the real card (the driver and its card process), headless
// (no picture, no sound device): the timer plays the queue to its end with
// nothing pressed, also when the card process dies or hangs.
#include <gtest/gtest.h>

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../drivers/card_process.h"
#include "client/main_form.h"
#include "playback_support.h"

namespace {

using playback_test::Card;

// Milliseconds of the machine's monotonic clock (the card plays in real
// time, while the client's timers run on the test clock).
std::int64_t RealMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

class PlaybackMpvTest : public playback_test::PlaybackFixture {
 protected:
  void SetUp() override {
    setenv("REELDRV_VIDEO", "none", 1);
    setenv("REELDRV_AUDIO", "none", 1);
    client_test::Catalogue catalogue;
    const std::string media = MEDIA_DIR;
    catalogue.songs = {
        {"50001", "左右", "测试", "流行", "国语", "ZY", media + "/tones-lr.mpg"},
        {"50002", "三轨", "测试", "流行", "国语", "SG", media + "/three-tracks.mpg"},
        {"50003", "再来", "测试", "流行", "国语", "ZL", media + "/tones-lr.mpg"},
    };
    Restart({Card::Library, MPV_DRIVER_PATH}, &catalogue);
  }

  // Lets real time pass for the card and the same time on the test clock
  // for the timer, a little at a time.
  void RunFor(std::int64_t span_ms, const std::function<bool()>& done) {
    const std::int64_t end = RealMs() + span_ms;
    while (RealMs() < end && !done()) {
      usleep(50 * 1000);
      Clock(50);
    }
  }
};

TEST_F(PlaybackMpvTest, three_queued_songs_play_one_after_another_to_the_end_with_the_channel_key_pressed_on_each) {
  TMainForm& f = Form();
  f.PlayList = {"50001 测试.左右", "50002 测试.三轨", "50003 测试.再来"};
  struct Start {
    std::int64_t at;
    std::int32_t kind;
    std::int32_t length;
  };
  std::vector<Start> starts;
  std::size_t queued = f.PlayList.size();
  std::uint32_t highest = 0;  // the highest position seen of the song playing
  std::vector<std::uint32_t> highest_per_song;
  RunFor(30000, [&] {
    if (f.PlayList.size() != queued) {
      if (!starts.empty()) highest_per_song.push_back(highest);
      highest = 0;
      queued = f.PlayList.size();
      starts.push_back({RealMs(), f.StreamKind, f.SongLength});
      // Each channel setting while the song plays; the song goes on.
      for (int press = 0; press < 3; ++press) f.controlBitBtn4Click();
    }
    if (f.StreamPosition > highest) highest = f.StreamPosition;
    return starts.size() == 3 && f.StreamPosition == 0 && highest > 0;
  });
  highest_per_song.push_back(highest);

  ASSERT_EQ(starts.size(), 3u);
  EXPECT_EQ(starts[0].kind, 1);
  EXPECT_EQ(starts[1].kind, 3);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(starts[i].length, 3000, 200);
    EXPECT_GT(highest_per_song[i], 2000u) << "the song played nearly to its end";
    if (i > 0) EXPECT_GE(starts[i].at - starts[i - 1].at, 2500) << "started only after the one before";
  }
  EXPECT_TRUE(f.PlayList.empty());
  EXPECT_EQ(f.PlayState, 2);
  EXPECT_EQ(f.StreamPosition, 0u);
}

TEST_F(PlaybackMpvTest, a_card_process_that_dies_or_hangs_during_a_song_ends_it_and_the_next_song_plays) {
  TMainForm& f = Form();
  for (int fault : {SIGKILL, SIGSTOP}) {
    SCOPED_TRACE(fault == SIGKILL ? "killed" : "hung");
    f.PlayList = {"50001 测试.左右", "50003 测试.再来"};
    RunFor(10000, [&] { return f.PlayList.size() == 1 && f.StreamPosition >= 300; });
    ASSERT_EQ(f.PlayList.size(), 1u);
    pid_t card = drivers_test::OnlyCardProcess();
    ASSERT_NE(card, -1);
    ASSERT_EQ(kill(card, fault), 0);
    const std::u16string marquee = f.MarqueeText;
    // The next song starts on a new card process and plays, while the
    // screen goes on: the message line still scrolls.
    RunFor(15000, [&] { return f.PlayList.empty() && f.StreamPosition >= 300; });
    EXPECT_TRUE(f.PlayList.empty());
    EXPECT_GE(f.StreamPosition, 300u);
    EXPECT_NE(f.MarqueeText, marquee);
    pid_t next = drivers_test::OnlyCardProcess();
    EXPECT_NE(next, -1);
    EXPECT_NE(next, card);
    RunFor(10000, [&] { return f.StreamPosition == 0; });
  }
}

}  // namespace
