// The real card (the driver and its card process), headless: no picture
// (vo=null) and either no sound (ao=null, timed) or the sound written to a
// WAV file (untimed) to check what is heard.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <thread>

#include "card_session.h"
#include "client/fmpapi.h"
#include "command.h"
#include "driver_registry.h"
#include "text/gbk.h"
#include "wav_reader.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using drivers_test::PollPosition;

const std::string kMedia = MEDIA_DIR;

class MpvCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(drivers_test::UseRegistryWithReeldrv(MPV_DRIVER_PATH));
    setenv("REELDRV_VIDEO", "none", 1);
  }
  void TearDown() override { CloseFMPDriver(); }

  void OpenCard(const std::string& audio) {
    setenv("REELDRV_AUDIO", audio.c_str(), 1);
    ASSERT_NE(OpenFMPDriver(), 0u);
  }

  // The room client's song start.
  uint16_t StartSong(const std::string& path, const std::function<void(uint16_t)>& beforePlay = {}) {
    drivers_test::StartedSong song = drivers_test::StartSong(path, beforePlay);
    length_ = song.length;
    kind_ = song.kind;
    return song.stream;
  }

  // Plays the song through into a WAV file and reads what was heard. The
  // WAV is written as fast as the sound is decoded, and what the player
  // decoded ahead before the settings were made can reach it before they
  // apply: so the settings are made while the new stream is paused, a seek
  // to the start follows, and only the last three seconds of the WAV, the
  // whole song played after that seek, are listened to (Heard).
  drivers_test::Wav Hear(const std::string& song, const std::function<void(uint16_t)>& settings) {
    std::string wav = drivers_test::TemporaryFolder() + "/heard.wav";
    std::remove(wav.c_str());
    OpenCard("wav:" + wav);
    uint16_t stream = StartSong(song, [&](uint16_t stream) {
      settings(stream);
      FMPSeek(stream, 0x200, 0);
    });
    PollPosition(stream, [](uint32_t p) { return p == 0; }, 10s);
    CloseFMPDriver();  // the WAV file is complete once the player is gone
    return drivers_test::ReadWav(wav);
  }

  // The level of a tone in the middle of the song as played last.
  static double Heard(const drivers_test::Wav& wav, int channel, double hertz) {
    double end = drivers_test::Seconds(wav);
    return drivers_test::ToneLevel(wav, channel, hertz, end - 2.0, end - 0.5);
  }

  int32_t length_ = 0;
  int32_t kind_ = 0;
};

TEST_F(MpvCardTest, the_position_rises_holds_while_paused_follows_a_seek_and_is_0_after_the_end_and_stop) {
  OpenCard("none");
  EXPECT_EQ(FMPGet(0, 0x206), 0u);  // nothing opened yet
  uint16_t stream = StartSong(kMedia + "/tones-lr.mpg");
  EXPECT_NE(stream, 0);
  EXPECT_NEAR(length_, 3000, 40);  // within a frame at 25 frames a second
  EXPECT_EQ(kind_, 1);
  EXPECT_NE(FMPGet(stream, 0x206), 0u);

  uint32_t early = PollPosition(stream, [](uint32_t p) { return p >= 300; }, 2s);
  uint32_t later = PollPosition(stream, [&](uint32_t p) { return p >= early + 200; }, 2s);
  EXPECT_GT(later, early);

  FMPPause(stream);
  uint32_t paused = FMPGet(stream, 0x206);
  std::this_thread::sleep_for(300ms);
  EXPECT_NE(paused, 0u);
  EXPECT_EQ(FMPGet(stream, 0x206), paused);

  FMPSeek(stream, 0x200, 2000);
  FMPPlay(stream, 2, 0x200);
  uint32_t sought = PollPosition(stream, [](uint32_t p) { return p >= 2000; }, 2s);
  EXPECT_GE(sought, 2000u);
  EXPECT_LT(sought, 2600u);

  EXPECT_EQ(PollPosition(stream, [](uint32_t p) { return p == 0; }, 3s), 0u);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(FMPGet(stream, 0x206), 0u);

  stream = StartSong(kMedia + "/tones-lr.mpg");
  EXPECT_NE(PollPosition(stream, [](uint32_t p) { return p >= 100; }, 2s), 0u);
  FMPStop(stream);
  EXPECT_EQ(FMPGet(stream, 0x206), 0u);
}

TEST_F(MpvCardTest, a_song_whose_first_frames_come_late_counts_from_its_start_until_it_plays) {
  // The song lies on a share that answers late: its file is a pipe that
  // gives the song only when the test lets it.
  std::string late = drivers_test::TemporaryFolder() + "/late.mpg";
  unlink(late.c_str());
  ASSERT_EQ(mkfifo(late.c_str(), 0600), 0);
  std::ifstream song(kMedia + "/tones-lr.mpg", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(song)), std::istreambuf_iterator<char>());
  signal(SIGPIPE, SIG_IGN);
  std::promise<void> go;
  std::thread share([&late, &bytes, answer = go.get_future()] {
    int fd = open(late.c_str(), O_WRONLY);  // until the card opens it
    answer.wait();
    for (size_t at = 0; fd >= 0 && at < bytes.size();) {
      ssize_t wrote = write(fd, bytes.data() + at, bytes.size() - at);
      if (wrote <= 0) break;
      at += static_cast<size_t>(wrote);
    }
    if (fd >= 0) close(fd);
  });

  OpenCard("none");
  uint16_t stream = StartSong(late);
  // Opened and started, not yet decoding: not over.
  for (int poll = 0; poll < 3; ++poll) EXPECT_NE(FMPGet(stream, 0x206), 0u);
  go.set_value();
  EXPECT_GE(PollPosition(stream, [](uint32_t p) { return p >= 500; }, 10s), 500u);
  EXPECT_EQ(PollPosition(stream, [](uint32_t p) { return p == 0; }, 10s), 0u);
  // Should the card never have opened the pipe, this lets the writer go.
  int reader = open(late.c_str(), O_RDONLY | O_NONBLOCK);
  if (reader >= 0) close(reader);
  share.join();
}

TEST_F(MpvCardTest, an_open_while_a_song_plays_replaces_it) {
  OpenCard("none");
  uint16_t first = StartSong(kMedia + "/tones-lr.mpg");
  FMPSeek(first, 0x200, 2500);
  FMPPlay(first, 2, 0x200);
  PollPosition(first, [](uint32_t p) { return p >= 2500; }, 2s);
  uint16_t second = StartSong(kMedia + "/three-tracks.mpg");
  EXPECT_NE(second, first);
  EXPECT_EQ(kind_, 3);
  EXPECT_LT(FMPGet(second, 0x206), 1000u);
}

TEST_F(MpvCardTest, a_missing_or_damaged_file_still_gets_a_handle_and_soon_reads_position_0) {
  OpenCard("none");
  for (std::string name : {"missing.mpg", "damaged.mpg"}) {
    SCOPED_TRACE(name);
    auto started = Clock::now();
    uint16_t stream = StartSong(kMedia + "/" + name);
    EXPECT_NE(stream, 0);
    EXPECT_EQ(PollPosition(stream, [](uint32_t p) { return p == 0; }, 3s), 0u);
    EXPECT_LT(Clock::now() - started, 6s);
  }
  // The player is still good for the next song.
  StartSong(kMedia + "/tones-lr.mpg");
  EXPECT_GT(length_, 2900);
}

TEST_F(MpvCardTest, a_chinese_name_on_the_song_share_opens_through_the_mount_point) {
  std::string shares = drivers_test::TemporaryFolder() + "/shares";
  std::string folder = shares + "/vodserver/ovravod/歌曲";
  ASSERT_EQ(std::system(("mkdir -p '" + folder + "' && cp '" + kMedia + "/tones-lr.mpg' '" + folder + "/表.mpg'").c_str()), 0);
  setenv("TUNEDESK_SHARES", shares.c_str(), 1);
  OpenCard("none");
  StartSong(text::Utf8ToGbk("\\\\vodserver\\ovravod\\歌曲\\表.mpg"));
  unsetenv("TUNEDESK_SHARES");
  EXPECT_NEAR(length_, 3000, 40);
}

TEST_F(MpvCardTest, the_chosen_audio_track_is_heard_and_the_choice_ends_with_the_file) {
  std::string song = kMedia + "/three-tracks.mpg";
  drivers_test::Wav chosen = Hear(song, [](uint16_t stream) { EXPECT_EQ(FMPSelectStream(stream, 0x24, 2), 1u); });
  EXPECT_EQ(kind_, 3);
  ASSERT_GT(drivers_test::Seconds(chosen), 2.5);
  double heard = Heard(chosen, 0, 600);
  EXPECT_GT(heard, 0.01);
  EXPECT_LT(Heard(chosen, 0, 300), heard / 20);

  // A track the file lacks is refused instead of silencing the song.
  std::string wav = drivers_test::TemporaryFolder() + "/next.wav";
  std::remove(wav.c_str());
  OpenCard("wav:" + wav);
  StartSong(song, [](uint16_t stream) {
    FMPSelectStream(stream, 0x24, 3);
    FMPSeek(stream, 0x200, 0);
  });
  PollPosition(0, [](uint32_t p) { return p == 0; }, 10s);
  StartSong(song, [](uint16_t stream) {
    EXPECT_EQ(FMPSelectStream(stream, 0x24, 4), 0u);
    FMPSeek(stream, 0x200, 0);
  });
  PollPosition(0, [](uint32_t p) { return p == 0; }, 10s);
  CloseFMPDriver();
  drivers_test::Wav next = drivers_test::ReadWav(wav);
  ASSERT_GT(drivers_test::Seconds(next), 2.5);
  heard = Heard(next, 0, 300);
  EXPECT_GT(heard, 0.01);
  EXPECT_LT(Heard(next, 0, 1200), heard / 20);
}

TEST_F(MpvCardTest, the_channel_settings_route_the_left_or_the_right_input_or_stereo) {
  struct Case {
    const char* what;
    uint32_t left, right;  // sources of the left and right outputs
    double left440, right440;  // expected presence of each input's tone
  } cases[] = {
      {"left input on both", 0x64, 0x64, 1, 1},
      {"right input on both", 0x640000, 0x640000, 0, 0},
      {"stereo", 0x64, 0x640000, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    drivers_test::Wav heard = Hear(kMedia + "/tones-lr.mpg", [&](uint16_t stream) {
      FMPSet(stream, 0x511, c.left);
      FMPSet(stream, 0x512, c.right);
    });
    ASSERT_EQ(heard.channels, 2);
    for (int channel : {0, 1}) {
      bool wants440 = (channel == 0 ? c.left440 : c.right440) > 0;
      double tone440 = Heard(heard, channel, 440);
      double tone1000 = Heard(heard, channel, 1000);
      SCOPED_TRACE(channel);
      double wanted = wants440 ? tone440 : tone1000;
      EXPECT_GT(wanted, 0.01);
      EXPECT_LT(wants440 ? tone1000 : tone440, wanted / 20);
    }
  }
}

TEST_F(MpvCardTest, the_volume_level_is_kept_and_each_step_is_heard_louder_or_quieter) {
  auto loudness = [&](uint32_t level) {
    drivers_test::Wav heard = Hear(kMedia + "/tones-lr.mpg", [&](uint16_t stream) {
      EXPECT_EQ(FMPSet(stream, 0x503, level * 0x10001), 1u);
      EXPECT_EQ(FMPGet(stream, 0x503), level * 0x10001);
    });
    return Heard(heard, 0, 440);
  };
  double quiet = loudness(180), middle = loudness(200), loud = loudness(220);
  // 20 levels are about 3 dB: about 1.4 times the amplitude.
  EXPECT_GT(middle / quiet, 1.25);
  EXPECT_GT(loud / middle, 1.25);
  EXPECT_NEAR(loud / middle, middle / quiet, 0.1);
}

TEST(MpvVolume, levels_map_to_even_decibel_steps_on_mpvs_cubic_curve) {
  EXPECT_EQ(reeldrv::LevelToMpvVolume(0), 0.0);
  EXPECT_NEAR(reeldrv::LevelToMpvVolume(255), 100.0, 1e-9);
  // 60 * log10(v / 100) is the gain in dB; it must fall by 40/255 dB a level.
  for (uint32_t level : {1u, 20u, 128u, 234u}) {
    double decibels = 60 * std::log10(reeldrv::LevelToMpvVolume(level) / 100);
    EXPECT_NEAR(decibels, -40.0 * (255 - level) / 255, 1e-9) << level;
  }
}

}  // namespace
