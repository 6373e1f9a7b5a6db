// The code and pinyin entry pads, headless, with a real catalogue server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/dm.h"
#include "client/main_form.h"
#include "playback_support.h"
#include "vcl/paint/color.h"
#include "vcl/testing.h"

namespace {

using vcl::test::Click;

class PadsTest : public playback_test::PlaybackFixture {
 protected:
  vcl::TImage* Key(int n) {
    TMainForm& f = Form();
    vcl::TImage* keys[10] = {f.numImage10, f.numImage1, f.numImage2, f.numImage3, f.numImage4,
                             f.numImage5,  f.numImage6, f.numImage7, f.numImage8, f.numImage9};
    return keys[n];
  }
  // Presses the pad's keys on screen, one after the other, and answers the
  // edit's text after each.
  std::vector<std::string> Press(const std::vector<int>& keys, vcl::TEdit* edit) {
    std::vector<std::string> texts;
    for (int k : keys) {
      Click(Key(k));
      texts.push_back(edit->Text());
    }
    return texts;
  }
  void OpenLetterPad() {
    Click(Form().selectBitBtn4);
    Click(Form().PYselBitBtn);
  }
  void OpenNumberPad() {
    Click(Form().selectBitBtn4);
    Click(Form().BMselBitBtn);
  }
  std::string Statement() { return DM->songClientDataSet->CommandText; }
};

TEST_F(PadsTest, letter_keys_tap_through_their_letters_and_key_0_starts_a_new_letter) {
  struct Row {
    std::vector<int> keys;
    std::vector<std::string> texts;
  };
  const Row rows[] = {
      {{1, 1, 1, 1}, {"A", "B", "C", "A"}},
      {{9, 9, 9}, {"Y", "Z", "Y"}},
      {{1, 2}, {"A", "D"}},
      {{9, 1}, {"Y", "A"}},
      {{1, 9}, {"A", "Y"}},
      {{1, 0, 2}, {"A", "A", "AD"}},
      {{0, 1, 1}, {"", "A", "AA"}},
      {{1, 0, 1, 1, 0, 2}, {"A", "A", "AA", "AB", "AB", "ABD"}},
      {{1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9},
       {"A", "A", "AD", "AD", "ADG", "ADG", "ADGJ", "ADGJ", "ADGJM", "ADGJM", "ADGJMP", "ADGJMP", "ADGJMPS",
        "ADGJMPS", "ADGJMPSV", "ADGJMPSV", "ADGJMPSVY"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.texts.back());
    // Opening the pad empties the letters; the flag outlives the pad, so
    // each row starts it afresh.
    OpenLetterPad();
    Form().NextLetterPending = 0;
    EXPECT_EQ(Press(row.keys, Form().PYselEdit), row.texts);
  }
  EXPECT_EQ(Form().BMnumEdit->Text(), "") << "letters never reach the code edit";
}

TEST_F(PadsTest, the_letter_back_key_removes_the_last_letter_and_clears_the_flag) {
  TMainForm& f = Form();
  OpenLetterPad();
  Press({1, 0, 2}, f.PYselEdit);  // AD... then back to one letter
  Click(f.delpyImage);
  EXPECT_EQ(f.PYselEdit->Text(), "A");
  Press({0}, f.PYselEdit);
  Click(f.delpyImage);
  EXPECT_EQ(f.NextLetterPending, 0);
  EXPECT_EQ(f.PYselEdit->Text(), "");
  Click(f.delpyImage);
  EXPECT_EQ(f.PYselEdit->Text(), "") << "back on an empty edit";
  Press({1, 0, 1, 1}, f.PYselEdit);  // AB
  Click(f.delpyImage);
  EXPECT_EQ(Press({1}, f.PYselEdit).back(), "B") << "the new last letter changes, none is added";
}

TEST_F(PadsTest, the_letter_pad_opened_after_the_number_pad_has_its_back_key) {
  TMainForm& f = Form();
  OpenNumberPad();
  Press({1, 2}, f.BMnumEdit);
  Click(f.PYselBitBtn);
  Press({1, 0, 2}, f.PYselEdit);
  Click(f.delpyImage);
  EXPECT_EQ(f.PYselEdit->Text(), "A");
}

TEST_F(PadsTest, the_number_pad_opened_after_the_letter_pad_has_no_letter_back_key) {
  TMainForm& f = Form();
  OpenLetterPad();
  const vcl::TPoint letter_back = vcl::test::CentreOf(f.delpyImage);
  Press({0}, f.PYselEdit);  // the next letter is a new one
  Click(f.BMselBitBtn);
  vcl::test::ClickAt(&f, letter_back.x, letter_back.y);
  Click(f.PYselBitBtn);
  EXPECT_EQ(Press({1, 1}, f.PYselEdit), (std::vector<std::string>{"A", "AA"})) << "the flag is still set";
}

TEST_F(PadsTest, the_pinyin_search_shows_the_hits_and_closes_the_pad_and_the_flag_survives_it) {
  TMainForm& f = Form();
  OpenLetterPad();
  Press({1, 0, 1, 1, 0}, f.PYselEdit);  // AB, then key 0
  Click(f.delnumImage);                 // 确定
  EXPECT_EQ(Statement(), "select SINGID,SINGNAME,SINGER from vodinfo where FIRSTWORD like \"AB%\"");
  EXPECT_FALSE(f.BMnumPanel->Visible);
  EXPECT_EQ(f.PYselEdit->Text(), "");
  EXPECT_TRUE(f.songlistLabel1->Visible);
  EXPECT_EQ(client_test::LineCaptions(f),
            (std::vector<std::string>{playback_test::kSong, playback_test::kOther, playback_test::kNoPath,
                                      playback_test::kEmptyPath, "", "", ""}));
  EXPECT_EQ(f.NextLetterPending, 1);

  Click(f.PYselBitBtn);
  EXPECT_EQ(Press({1, 1}, f.PYselEdit), (std::vector<std::string>{"A", "AA"}));
}

TEST_F(PadsTest, confirm_without_letters_sends_nothing_and_letters_without_songs_vanish_with_the_pad_open) {
  TMainForm& f = Form();
  OpenLetterPad();
  DM->songClientDataSet->CommandText = "unchanged";
  Click(f.delnumImage);
  EXPECT_EQ(Statement(), "unchanged");

  Press({9, 9}, f.PYselEdit);  // Z: no title starts with it
  Click(f.delnumImage);
  EXPECT_EQ(Statement(), "select SINGID,SINGNAME,SINGER from vodinfo where FIRSTWORD like \"Z%\"");
  EXPECT_EQ(f.PYselEdit->Text(), "");
  EXPECT_TRUE(f.BMnumPanel->Visible);
  EXPECT_FALSE(f.songlistLabel1->Visible);
  EXPECT_EQ(Boxes(), 0u);
}

TEST_F(PadsTest, the_fifth_digit_searches_the_code_unquoted_and_one_hit_shows_at_once) {
  TMainForm& f = Form();
  OpenNumberPad();
  DM->songClientDataSet->CommandText = "unchanged";
  EXPECT_EQ(Press({1, 2, 3, 4}, f.BMnumEdit).back(), "1234");
  EXPECT_EQ(Statement(), "unchanged");
  const std::uint32_t before = vcl::test::Now();
  Press({5}, f.BMnumEdit);
  EXPECT_EQ(Statement(), "select SINGID,SINGNAME,SINGER from vodinfo where SINGID=12345");
  EXPECT_EQ(vcl::test::Now(), before) << "no wait after fewer than seven lines";
  EXPECT_FALSE(f.BMnumPanel->Visible);
  EXPECT_TRUE(f.songlistLabel1->Visible);
  EXPECT_EQ(f.songlistLabel1->Caption().substr(0, 6), "12345 ");
  EXPECT_EQ(f.BMnumEdit->Text(), "12345") << "kept on the hidden panel";

  Click(f.PYselBitBtn);
  EXPECT_EQ(f.BMnumEdit->Text(), "") << "opening a pad empties it";
}

TEST_F(PadsTest, a_code_without_songs_stays_for_a_second_and_digits_during_that_second_search_nothing) {
  TMainForm& f = Form();
  OpenNumberPad();
  std::vector<std::string> seen;
  std::string statement_during;
  vcl::test::Schedule(400, [&] {
    seen.push_back(f.BMnumEdit->Text());
    DM->songClientDataSet->CommandText = "unchanged";
    Click(Key(7));  // a sixth digit during the pause
    seen.push_back(f.BMnumEdit->Text());
    statement_during = Statement();
  });
  const std::uint32_t before = vcl::test::Now();
  Press({9, 9, 9, 9, 9}, f.BMnumEdit);
  EXPECT_GE(vcl::test::Now() - before, 1000u);
  EXPECT_EQ(seen, (std::vector<std::string>{"99999", "999997"}));
  EXPECT_EQ(statement_during, "unchanged");
  EXPECT_EQ(f.BMnumEdit->Text(), "") << "emptied when the pause ends";
  EXPECT_TRUE(f.BMnumPanel->Visible);
  EXPECT_FALSE(f.songlistLabel1->Visible);
  EXPECT_EQ(Boxes(), 0u);
}

TEST_F(PadsTest, back_from_six_digits_to_five_searches_again) {
  TMainForm& f = Form();
  OpenNumberPad();
  f.BMnumEdit->Text = "123457";  // what a sixth digit in a pause leaves
  DM->songClientDataSet->CommandText = "unchanged";
  Click(f.delnumImage);
  EXPECT_EQ(Statement(), "select SINGID,SINGNAME,SINGER from vodinfo where SINGID=12345");
  EXPECT_EQ(f.songlistLabel1->Caption().substr(0, 6), "12345 ");
}

TEST_F(PadsTest, seven_hits_fill_the_lines_and_the_code_goes_after_a_second_with_ticks_and_keys_handled) {
  TMainForm& f = Form();
  OpenNumberPad();
  Tick();
  ASSERT_EQ(f.infoLabel->Caption(), "迎使用澄舟KTV视频点播系统  欢");
  bool ran = false;
  std::string line_during;
  vcl::test::Schedule(700, [&] {
    ran = true;
    line_during = f.infoLabel->Caption();
    Hot(1006);  // volume up, handled inside the pause
  });
  ClearSent();
  Press({7, 7, 7, 7, 7}, f.BMnumEdit);
  EXPECT_EQ(f.songlistLabel7->Caption().substr(0, 6), "77777 ");
  EXPECT_TRUE(f.songlistLabel7->Visible);
  EXPECT_EQ(f.BMnumEdit->Text(), "");
  ASSERT_TRUE(ran) << "the pause lasted past the scheduled moment";
  EXPECT_EQ(line_during, "歌曲列表已空，请添加歌曲！ ") << "the timer ticked during the pause";
  bool volume = false;
  for (const auto& c : Sent()) volume |= c.command == 9 && c.word == 0x503;
  EXPECT_TRUE(volume) << "the hot key ran during the pause";
}

TEST_F(PadsTest, the_one_second_pause_ends_on_time_across_the_wrap_of_the_tick_count) {
  OpenNumberPad();
  vcl::test::Headless().SetTestClock(0xFFFFFE00u);
  const std::uint32_t before = vcl::test::Now();
  Press({9, 9, 9, 9, 9}, Form().BMnumEdit);
  const std::uint32_t waited = vcl::test::Now() - before;
  EXPECT_GE(waited, 1000u);
  EXPECT_LT(waited, 1100u);
  EXPECT_EQ(Form().BMnumEdit->Text(), "");
}

TEST_F(PadsTest, the_digits_of_the_code_keep_clear_of_the_code_box_s_frame) {
  OpenNumberPad();
  Press({8, 8, 8, 8}, Form().BMnumEdit);
  const vcl::paint::Bitmap& frame = vcl::test::Snapshot(&Form());
  const vcl::TEdit* box = Form().BMnumEdit;
  const vcl::TPoint at = box->FormOrigin();
  auto lit = [&](int x, int y, int above) {
    vcl::paint::Pixel p = frame.At(at.x + x, at.y + y);
    return vcl::paint::PixelR(p) > above || vcl::paint::PixelG(p) > above || vcl::paint::PixelB(p) > above;
  };
  // The frame's thickness, at the right end of the box where no digit is.
  const int clear = box->Width - 6;
  int top = 0, bottom = 0;
  while (top < box->Height && lit(clear, top, 8)) ++top;
  while (bottom < box->Height && lit(clear, box->Height - 1 - bottom, 8)) ++bottom;
  // The rows inside the frame that hold any of the digits' white.
  int first = -1, last = -1;
  for (int y = top; y < box->Height - bottom; ++y)
    for (int x = top; x < box->Width - top; ++x)
      if (lit(x, y, 60)) {
        if (first < 0) first = y;
        last = y;
      }
  ASSERT_GE(first, 0) << "no digits";
  // Two rows of the black ground at least between the frame and the digits.
  EXPECT_GE(first - top, 2) << "frame " << top << ", digits from row " << first;
  EXPECT_GE(box->Height - bottom - 1 - last, 2) << "frame " << bottom << ", digits to row " << last;
}

TEST_F(PadsTest, the_one_second_pause_sleeps_between_messages_instead_of_polling_the_queue) {
  OpenNumberPad();
  const int polls_before = vcl::test::Headless().BusyWaitSteps();
  const std::uint32_t before = vcl::test::Now();
  Press({9, 9, 9, 9, 9}, Form().BMnumEdit);
  EXPECT_GE(vcl::test::Now() - before, 1000u);
  // Polling finds the queue empty about once a millisecond; a pause that
  // sleeps wakes for the timer's two ticks and the end of the second.
  EXPECT_LE(vcl::test::Headless().BusyWaitSteps() - polls_before, 5);
}

}  // namespace
