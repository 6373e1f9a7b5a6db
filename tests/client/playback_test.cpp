// Playback and the half-second timer, headless, on the simulated card with
// the test clock and a real catalogue server.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/dm.h"
#include "client/main_form.h"
#include "playback_support.h"
#include "text/gbk.h"
#include "vcl/testing.h"

namespace {

using playback_test::Cmd;
using playback_test::kEmptyPath;
using playback_test::kNoPath;
using playback_test::kOther;
using playback_test::kSong;

class PlaybackTest : public playback_test::PlaybackFixture {};

TEST_F(PlaybackTest, the_play_state_follows_its_table_of_events) {
  struct Row {
    const char* what;
    std::uint8_t from;
    bool playing;        // a song plays on the card before the event
    int queued;          // entries queued before the event
    std::function<void(TMainForm&)> event;
    std::uint8_t to;
  };
  auto play = [](TMainForm& f) { f.controlBitBtn1Click(); };
  auto pause = [](TMainForm& f) { f.controlBitBtn2Click(); };
  auto next = [](TMainForm& f) { f.controlBitBtn3Click(); };
  auto tick = [this](TMainForm&) { Tick(); };
  const Row rows[] = {
      {"play, not started, a song starts", 4, false, 1, play, 0},
      {"play, list empty, a song starts", 2, false, 1, play, 0},
      {"play while paused resumes", 1, true, 0, play, 0},
      {"play while started changes nothing", 0, true, 1, play, 0},
      {"play while the next song is due changes nothing", 3, true, 1, play, 3},
      {"pause with a stream", 0, true, 0, pause, 1},
      {"pause with a stream, from due", 3, true, 0, pause, 1},
      {"next with songs queued", 2, true, 1, next, 0},
      {"next with songs queued, from paused", 1, true, 1, next, 0},
      {"tick at 0 when due, one more queued", 3, false, 2, tick, 3},
      {"tick at 0 when due, the last one queued", 3, false, 1, tick, 2},
      {"tick at 0 when started, songs queued", 0, false, 1, tick, 3},
      {"tick at 0 when paused, nothing queued", 1, false, 0, tick, 2},
      {"tick at 0 when not started, songs queued", 4, false, 1, tick, 3},
      {"tick at 0 when the list was empty, nothing queued", 2, false, 0, tick, 2},
      {"tick while a song plays", 1, true, 1, tick, 1},
      {"tick while a song plays, due", 3, true, 0, tick, 3},
      {"fast forward", 1, true, 0, [](TMainForm& f) { f.controlBitBtn7Click(); }, 1},
      {"rewind", 3, true, 0, [](TMainForm& f) { f.controlBitBtn8Click(); }, 3},
      {"channel", 2, true, 0, [](TMainForm& f) { f.controlBitBtn4Click(); }, 2},
      {"volume up", 4, true, 0, [](TMainForm& f) { f.controlBitBtn5Click(); }, 4},
      {"volume down", 0, true, 0, [](TMainForm& f) { f.controlBitBtn6Click(); }, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Restart();
    TMainForm& f = Form();
    if (row.playing) {
      f.PlayList = {kSong};
      f.StartFirstSong();
    }
    f.PlayList.assign(row.queued, kOther);
    f.PlayState = row.from;
    row.event(f);
    EXPECT_EQ(f.PlayState, row.to);
  }
}

TEST_F(PlaybackTest, a_song_start_asks_for_the_path_by_the_code_with_its_blank_and_starts_the_stream) {
  TMainForm& f = Form();
  f.PlayList = {kSong, kOther};
  f.controlBitBtn1Click();

  EXPECT_EQ(DM->playClientDataSet->CommandText, "select PATH1 from vodinfo where SINGID=12345 ");
  const std::vector<Cmd> start = {
      {1, 0x0001, 0}, {10, 0x213, 0}, {10, 0x602, 0}, {3, 0x300, 0}, {6, 0x202, 100}};
  EXPECT_EQ(Sent(), start);
  EXPECT_EQ(OpenedFile(), "/media/12345.mpg");
  EXPECT_EQ(f.PlayList, std::vector<std::string>{kOther});
  EXPECT_EQ(f.StreamHandle, LastOpenHandle() & 0xFFFF);
  EXPECT_EQ(f.SongLength, 100000);
  EXPECT_EQ(f.StreamPosition, 0u);
  EXPECT_EQ(f.PlayState, 0);
  EXPECT_EQ(f.MarqueeText, u"       正在播放：" + text::GbkToUtf16(kSong));
}

TEST_F(PlaybackTest, an_entry_without_a_path_stays_at_the_head_and_the_line_says_so) {
  struct Row {
    std::string entry;
    bool queried;  // whether a statement goes to the server
  };
  const Row rows[] = {
      {kNoPath, true},
      {kEmptyPath, true},
      {"99999 歌手.不在目录里", true},
      {"1234x 歌手.不是编码", false},
      {"12345;drop 歌手.不是编码", false},
      {" 歌手.没有编码", false},
      {"12345", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.entry);
    Restart();
    TMainForm& f = Form();
    f.PlayList = {row.entry, kOther};
    DM->playClientDataSet->CommandText = "";
    f.controlBitBtn3Click();
    EXPECT_EQ(DM->playClientDataSet->CommandText.empty(), !row.queried);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(f.PlayList.front(), row.entry);
    EXPECT_EQ(f.PlayList.size(), 2u);
    EXPECT_EQ(f.MarqueeText, u"找不到歌曲歌曲！");
    EXPECT_EQ(f.PlayState, 0);  // the next key sets it even so
  }
}

TEST_F(PlaybackTest, an_empty_list_makes_next_do_nothing_and_play_only_refresh_the_view) {
  TMainForm& f = Form();
  f.selectBitBtn6Click();  // the selected-songs view, empty
  f.songlistLabel2Click();
  ASSERT_EQ(f.SelectedLine, 2);
  f.controlBitBtn3Click();
  EXPECT_EQ(f.SelectedLine, 2);
  EXPECT_EQ(f.PlayState, 4);
  for (std::uint8_t state : {4, 2}) {
    f.PlayState = state;
    f.songlistLabel2Click();
    f.controlBitBtn1Click();
    EXPECT_EQ(f.SelectedLine, 0) << "the view was rebuilt";
    EXPECT_EQ(f.PlayState, state);
  }
  EXPECT_TRUE(Sent().empty());
}

TEST_F(PlaybackTest, a_start_refreshes_the_selected_songs_view_when_it_is_on_screen) {
  TMainForm& f = Form();
  f.PlayList = {kSong, kOther};
  f.selectBitBtn6Click();
  ASSERT_EQ(f.songlistLabel1->Caption(), kSong);
  f.controlBitBtn3Click();
  EXPECT_EQ(f.songlistLabel1->Caption(), kOther);
  EXPECT_EQ(f.songlistLabel2->Caption(), "");
}

TEST_F(PlaybackTest, seeks_move_by_five_percent_of_the_length_within_the_song) {
  struct Row {
    const char* what;
    std::int32_t length;
    std::uint32_t position;
    bool forward;
    std::vector<Cmd> sent;
  };
  const Row rows[] = {
      {"forward to 990", 1000, 940, true, {{6, 0x200, 990}, {3, 2, 0x200}}},
      {"forward past the end", 1000, 960, true, {}},
      {"forward to exactly the end", 1000, 950, true, {}},
      {"forward with length 0", 0, 0, true, {}},
      {"forward with length 0 at a position", 0, 500, true, {}},
      {"forward truncates", 1001, 0, true, {{6, 0x200, 50}, {3, 2, 0x200}}},
      {"back to 50", 1000, 100, false, {{6, 0x200, 50}, {3, 2, 0x200}}},
      {"back before the start", 1000, 30, false, {}},
      {"back to exactly the start", 1000, 50, false, {}},
      {"back truncates toward zero", 1001, 100, false, {{6, 0x200, 49}, {3, 2, 0x200}}},
  };
  TMainForm& f = Form();
  f.StreamHandle = 0x0103;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    f.SongLength = row.length;
    f.StreamPosition = row.position;
    ClearSent();
    row.forward ? f.controlBitBtn7Click() : f.controlBitBtn8Click();
    EXPECT_EQ(Sent(), row.sent);
    for (const Cmd& c : Sent()) EXPECT_EQ(c.stream, 0x03) << "the low byte of the handle";
  }
}

TEST_F(PlaybackTest, right_after_a_start_fast_forward_seeks_to_five_percent_and_rewind_sends_nothing) {
  TMainForm& f = Form();
  f.PlayList = {kSong};
  f.controlBitBtn1Click();
  ClearSent();
  f.controlBitBtn8Click();
  EXPECT_TRUE(Sent().empty());
  f.controlBitBtn7Click();
  EXPECT_EQ(Sent(), (std::vector<Cmd>{{6, 0x200, 5000}, {3, 2, 0x200}}));
}

TEST_F(PlaybackTest, play_on_screen_leaves_a_playing_song_alone_and_resumes_a_paused_one_with_word_4) {
  TMainForm& f = Form();
  f.PlayList = {kSong, kOther};
  vcl::test::Click(f.controlBitBtn1);
  ASSERT_EQ(f.PlayState, 0);
  const std::u16string line = f.MarqueeText;
  ClearSent();
  vcl::test::Click(f.controlBitBtn1);
  EXPECT_TRUE(Sent().empty()) << "no song started over the one that plays";
  EXPECT_EQ(f.PlayList, std::vector<std::string>{kOther});
  EXPECT_EQ(f.MarqueeText, line);

  vcl::test::Click(f.controlBitBtn2);
  vcl::test::Click(f.controlBitBtn1);
  EXPECT_EQ(Sent(), (std::vector<Cmd>{{4, 0, 0}, {3, 4, 0}}));
  EXPECT_EQ(f.PlayState, 0);
  EXPECT_EQ(f.PlayList, std::vector<std::string>{kOther});
}

TEST_F(PlaybackTest, fast_forward_right_after_the_next_song_starts_seeks_from_its_start) {
  TMainForm& f = Form();
  f.PlayList = {kSong, kOther};
  vcl::test::Click(f.controlBitBtn1);
  Clock(60000);  // the first song plays on; the ticks read its position
  ASSERT_GE(f.StreamPosition, 59000u);
  vcl::test::Click(f.controlBitBtn3);
  ClearSent();
  vcl::test::Click(f.controlBitBtn7);
  EXPECT_EQ(Sent(), (std::vector<Cmd>{{6, 0x200, 5000}, {3, 2, 0x200}}));
}

TEST_F(PlaybackTest, the_path_query_fetches_one_row) {
  TMainForm& f = Form();
  f.PlayList = {"77777 歌星.同号1"};  // eight songs share this code
  vcl::test::Click(f.controlBitBtn1);
  EXPECT_EQ(OpenedFile(), "/media/77777.mpg");
  EXPECT_EQ(DM->playClientDataSet->RecordCount(), 1);
}

TEST_F(PlaybackTest, volume_steps_by_20_and_stops_short_of_255_and_0) {
  struct Row {
    std::uint32_t level;
    bool up;
    std::vector<Cmd> sent;
  };
  const Row rows[] = {
      {234, true, {{10, 0x503, 0}, {9, 0x503, 254 * 0x10001}}},
      {235, true, {{10, 0x503, 0}}},
      {21, false, {{10, 0x503, 0}, {9, 0x503, 1 * 0x10001}}},
      {20, false, {{10, 0x503, 0}}},
      {100, true, {{10, 0x503, 0}, {9, 0x503, 120 * 0x10001}}},
  };
  TMainForm& f = Form();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.level);
    SetCardVolume(row.level);
    ClearSent();
    row.up ? f.controlBitBtn5Click() : f.controlBitBtn6Click();
    EXPECT_EQ(Sent(), row.sent);
  }
}

TEST_F(PlaybackTest, the_channel_key_cycles_three_settings_and_each_song_start_begins_the_cycle_again) {
  const std::vector<Cmd> streams = {{8, 0x24, 2}, {8, 0x24, 3}, {8, 0x24, 1}, {8, 0x24, 2}};
  const std::vector<Cmd> mixes = {{9, 0x511, 0x64},     {9, 0x512, 0x64},     {9, 0x511, 0x640000},
                                  {9, 0x512, 0x640000}, {9, 0x511, 0x64},     {9, 0x512, 0x640000},
                                  {9, 0x511, 0x64},     {9, 0x512, 0x64}};
  struct Row {
    std::int32_t kind;
    const std::vector<Cmd>* sent;
  };
  for (const Row& row : {Row{3, &streams}, Row{2, &mixes}}) {
    SCOPED_TRACE(row.kind);
    Restart();
    TMainForm& f = Form();
    DescribeSong("/media/12345.mpg", 100000, row.kind);
    f.PlayList = {kSong, kSong};
    f.controlBitBtn1Click();
    ASSERT_EQ(f.StreamKind, row.kind);
    f.controlBitBtn4Click();
    ClearSent();
    f.controlBitBtn3Click();  // a new song: the cycle starts again
    ClearSent();
    for (int press = 0; press < 4; ++press) f.controlBitBtn4Click();
    EXPECT_EQ(Sent(), *row.sent);
  }
}

TEST_F(PlaybackTest, pause_before_any_song_sends_nothing) {
  TMainForm& f = Form();
  f.controlBitBtn2Click();
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(f.PlayState, 4);
}

TEST_F(PlaybackTest, a_song_queued_while_idle_starts_on_the_second_tick_and_the_line_shows_the_empty_list) {
  TMainForm& f = Form();
  Tick();
  ASSERT_EQ(f.PlayState, 2);
  f.PlayList = {kSong};
  ClearSent();
  Tick();
  EXPECT_EQ(f.PlayState, 3);
  EXPECT_EQ(Sent(), (std::vector<Cmd>{{10, 0x206, 0}}));
  ClearSent();
  Tick();
  EXPECT_EQ(Sent(), (std::vector<Cmd>{{10, 0x206, 0}, {5, 0, 0}, {1, 1, 0}, {10, 0x213, 0},
                                      {10, 0x602, 0}, {3, 0x300, 0}, {6, 0x202, 100}}));
  EXPECT_TRUE(f.PlayList.empty());
  EXPECT_EQ(f.PlayState, 2);
  EXPECT_EQ(f.MarqueeText, u" 歌曲列表已空，请添加歌曲！");
  // The song plays on; no further start while it does.
  ClearSent();
  Tick();
  EXPECT_EQ(Sent(), (std::vector<Cmd>{{10, 0x206, 0}}));
}

TEST_F(PlaybackTest, the_welcome_text_shows_for_one_tick_then_the_empty_list_text_stands_still) {
  TMainForm& f = Form();
  EXPECT_EQ(f.infoLabel->Caption(), "") << "nothing until the first tick";
  Tick();
  EXPECT_EQ(f.infoLabel->Caption(), "迎使用澄舟KTV视频点播系统  欢");
  for (int i = 0; i < 3; ++i) {
    Tick();
    EXPECT_EQ(f.infoLabel->Caption(), "歌曲列表已空，请添加歌曲！ ");
  }
}

TEST_F(PlaybackTest, the_message_line_scrolls_one_character_a_tick_while_a_song_plays) {
  TMainForm& f = Form();
  f.PlayList = {kSong};
  f.controlBitBtn1Click();
  Tick();
  const std::u16string shown = u"      正在播放：" + text::GbkToUtf16(kSong) + u" ";
  EXPECT_EQ(f.infoLabel->Caption(), text::Utf16ToGbk(shown));
  Tick();
  EXPECT_EQ(f.infoLabel->Caption(), text::Utf16ToGbk(shown.substr(1) + shown.front()));
}

TEST_F(PlaybackTest, without_a_driver_each_entry_starts_and_goes_one_tick_after_the_other) {
  RestartWithoutDriver();
  TMainForm& f = Form();
  f.PlayList = {kSong, kOther, kSong};
  Tick();  // state 3
  for (std::size_t left : {2u, 1u, 0u}) {
    Tick();
    EXPECT_EQ(f.PlayList.size(), left);
  }
  EXPECT_EQ(f.PlayState, 2);
  EXPECT_EQ(f.MarqueeText, u" 歌曲列表已空，请添加歌曲！");
}

TEST_F(PlaybackTest, a_failed_path_query_shows_one_error_box_at_a_time_and_is_tried_again_after_it) {
  TMainForm& f = Form();
  f.PlayList = {kSong};
  Tick();
  ASSERT_EQ(f.PlayState, 3);
  StopServer();
  int opened = 0;
  OnBox([&](vcl::ModalBox& box) {
    // While the first box is up the timer goes on ticking; none of those
    // ticks may open a second box.
    if (++opened == 1) Clock(3000);
    box.Press();
  });
  Tick();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(Boxes(), 1u);
  EXPECT_EQ(f.PlayList, std::vector<std::string>{kSong});
  EXPECT_EQ(f.PlayState, 3);
  Tick();
  EXPECT_EQ(opened, 2) << "the first tick after the box tries again";
}

}  // namespace
