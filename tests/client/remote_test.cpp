// Remote-key dispatch and the focus feedback of the menu buttons, headless:
// each hot key arrives through the queue as WM_HOTKEY, as a real one does.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/dm.h"
#include "client/main_form.h"
#include "playback_support.h"
#include "vcl/testing.h"

namespace {

using client_test::LineCaptions;
using playback_test::Cmd;
using playback_test::kOther;
using playback_test::kSong;
using vcl::test::Click;

class RemoteTest : public playback_test::PlaybackFixture {
 protected:
  // Everything a key could change on screen and in the play state.
  std::string Screen() {
    TMainForm& f = Form();
    std::string s;
    std::function<void(const vcl::TWinControl*)> walk = [&](const vcl::TWinControl* parent) {
      for (const vcl::TControl* c : parent->Children()) {
        s += c->Visible ? '1' : '0';
        s += c->Caption();
        if (c->IsWindowed()) walk(static_cast<const vcl::TWinControl*>(c));
      }
    };
    walk(&f);
    for (const std::string& entry : f.PlayList) s += "|" + entry;
    s += "|" + f.PYselEdit->Text() + "|" + f.BMnumEdit->Text();
    s += "|" + std::to_string(f.PlayState) + std::to_string(f.NextLetterPending) +
         std::to_string(f.SelectedLine) + std::to_string(f.ChannelState);
    s += f.ActiveControl() ? std::string(f.ActiveControl()->Name()) : "-";
    return s;
  }
  vcl::TWinControl* Focused() { return Form().ActiveControl; }
};

TEST_F(RemoteTest, ids_without_a_function_change_nothing) {
  TMainForm& f = Form();
  for (int id : {0, 999, 1008, 1009, 1032, 2000}) {
    SCOPED_TRACE(id);
    const std::string before = Screen();
    Hot(id);
    EXPECT_EQ(Screen(), before);
    EXPECT_TRUE(Sent().empty());
  }
  Click(f.selectBitBtn2);
  const std::string before = Screen();
  Hot(1008);
  EXPECT_EQ(Screen(), before);
}

TEST_F(RemoteTest, the_transport_keys_run_the_control_bar) {
  TMainForm& f = Form();
  f.PlayList = {kSong, kOther};
  Hot(1000);  // play
  EXPECT_EQ(f.PlayList, std::vector<std::string>{kOther});
  Clock(250);
  ClearSent();
  struct Row {
    int id;
    Cmd first;  // the first command the key sends
  };
  const Row rows[] = {
      {1001, {4, 0, 0}},                 // pause
      {1003, {6, 0x200, 5000}},          // fast forward from 0
      {1005, {9, 0x511, 0x64}},          // channel
      {1006, {10, 0x503, 0}},            // volume up
      {1007, {10, 0x503, 0}},            // volume down
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    ClearSent();
    Hot(row.id);
    ASSERT_FALSE(Sent().empty());
    EXPECT_EQ(Sent().front(), row.first);
  }
  f.StreamPosition = 50000;
  ClearSent();
  Hot(1004);  // rewind
  EXPECT_EQ(Sent().front(), (Cmd{6, 0x200, 45000}));
  Hot(1002);  // next song
  EXPECT_TRUE(f.PlayList.empty());
  EXPECT_EQ(f.PlayState, 0);
}

TEST_F(RemoteTest, number_keys_pick_a_photo_before_a_song_line_before_the_keypad) {
  TMainForm& f = Form();
  const std::string idle = Screen();
  Hot(1013);
  EXPECT_EQ(Screen(), idle) << "Num3 with no photos, lines or keypad";

  Click(f.selectBitBtn1);
  Click(f.singerBitBtn1);  // two photos
  ASSERT_TRUE(f.photoImage1->Visible);
  const std::string photos = Screen();
  for (int id : {1017, 1018, 1019, 1010}) Hot(id);
  EXPECT_EQ(Screen(), photos) << "Num7, Num8, Num9 and Num0 never pick a photo";
  Hot(1011);  // the first photo: the songs of 歌手
  EXPECT_FALSE(f.photoImage1->Visible);
  ASSERT_TRUE(f.songlistLabel1->Visible);
  EXPECT_EQ(f.songlistLabel1->Caption(), kSong);

  Hot(1012);  // Num2 queues line 2
  Hot(1018);
  Hot(1019);
  EXPECT_EQ(f.PlayList, std::vector<std::string>{kOther});
  Hot(1017);  // Num7 on an empty line adds nothing but takes the line
  EXPECT_EQ(f.PlayList.size(), 1u);

  Click(f.selectBitBtn4);
  Click(f.BMselBitBtn);
  ASSERT_FALSE(f.songlistLabel1->Visible);
  for (int id : {1019, 1017, 1018, 1010}) Hot(id);
  EXPECT_EQ(f.BMnumEdit->Text(), "9780");

  Click(f.PYselBitBtn);
  Hot(1010);
  EXPECT_EQ(f.NextLetterPending, 1) << "Num0 on the letter pad";
}

TEST_F(RemoteTest, affirm_searches_typed_letters_or_presses_enter_on_the_focused_button) {
  TMainForm& f = Form();
  Click(f.selectBitBtn4);
  Click(f.PYselBitBtn);
  Hot(1011);  // A
  Hot(1025);
  EXPECT_EQ(DM->songClientDataSet->CommandText,
            "select SINGID,SINGNAME,SINGER from vodinfo where FIRSTWORD like \"A%\"");
  EXPECT_FALSE(f.BMnumPanel->Visible);

  struct Row {
    vcl::TBitBtn* pad;
    vcl::TBitBtn* focused;
    vcl::TBitBtn* opened;  // a button of the menu Enter opens
  };
  for (const Row& row : {Row{f.PYselBitBtn, f.selectBitBtn2, f.songtypeBitBtn1},
                         Row{f.BMselBitBtn, f.selectBitBtn3, f.LanguageBitBtn1}}) {
    SCOPED_TRACE(row.pad->Name());
    Click(f.selectBitBtn4);
    Click(row.pad);  // open and empty
    row.focused->SetFocus();
    Hot(1025);
    EXPECT_TRUE(row.opened->Visible);
  }
}

TEST_F(RemoteTest, delete_acts_on_the_selected_song_or_on_the_pad_that_was_open_last) {
  TMainForm& f = Form();
  Click(f.selectBitBtn4);
  const std::string before_pads = Screen();
  Hot(1022);
  EXPECT_EQ(Screen(), before_pads) << "no pad opened yet";

  Click(f.PYselBitBtn);
  for (int id : {1011, 1010, 1011, 1011, 1010}) Hot(id);  // AB, then key 0
  Hot(1025);                                         // search; the panel closes
  ASSERT_FALSE(f.BMnumPanel->Visible);
  ASSERT_EQ(f.NextLetterPending, 1);
  Hot(1022);
  EXPECT_EQ(f.NextLetterPending, 0) << "the letter pad's back key ran";

  Click(f.BMselBitBtn);
  for (int id : {1011, 1012, 1013, 1014, 1015}) Hot(id);  // 12345: one hit
  ASSERT_FALSE(f.BMnumPanel->Visible);
  ASSERT_EQ(f.BMnumEdit->Text(), "12345");
  Hot(1022);
  EXPECT_EQ(f.BMnumEdit->Text(), "1234") << "the number pad's back key ran";

  f.PlayList = {kSong, kOther};
  Hot(1020);  // Selected: the view
  ASSERT_TRUE(f.selectedsongBitBtn2->Showing);
  Hot(1011);  // selects line 1
  Hot(1022);
  EXPECT_EQ(f.PlayList, std::vector<std::string>{kOther});
}

TEST_F(RemoteTest, priority_acts_only_in_the_view) {
  TMainForm& f = Form();
  f.PlayList = {kSong, kOther};
  f.SelectedLine = 2;
  Hot(1021);
  EXPECT_EQ(f.PlayList, (std::vector<std::string>{kSong, kOther}));
  Hot(1020);
  Hot(1012);
  Hot(1021);
  EXPECT_EQ(f.PlayList, (std::vector<std::string>{kOther, kSong}));
}

TEST_F(RemoteTest, return_reopens_the_menu_whose_buttons_are_on_screen) {
  TMainForm& f = Form();
  const std::string idle = Screen();
  Hot(1026);
  EXPECT_EQ(Screen(), idle) << "only the main menu";

  struct Row {
    const char* what;
    std::function<void()> open;  // a screen whose lines are up
  };
  const Row rows[] = {
      {"songs of a singer", [&] { Click(f.selectBitBtn1); Click(f.singerBitBtn1); Click(f.photoImage1); }},
      {"type", [&] { Click(f.selectBitBtn2); Click(f.songtypeBitBtn3); }},
      {"language", [&] { Click(f.selectBitBtn3); Click(f.LanguageBitBtn4); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.open();
    ASSERT_TRUE(f.songlistLabel1->Visible);
    Hot(1026);
    EXPECT_FALSE(f.songlistLabel1->Visible) << "the menu opened again, its lines gone";
  }

  // On the pads the lines stay on screen, emptied.
  Click(f.selectBitBtn2);
  Click(f.songtypeBitBtn1);
  Click(f.selectBitBtn4);
  Click(f.songlistnextBitBtn2);  // the next page of the result on the lines
  ASSERT_NE(LineCaptions(f)[0], "");
  Hot(1026);
  EXPECT_EQ(LineCaptions(f), std::vector<std::string>(7));

  f.PlayList = {kSong};
  Hot(1020);
  Hot(1011);
  ASSERT_EQ(f.SelectedLine, 1);
  Hot(1026);
  EXPECT_EQ(f.SelectedLine, 0) << "the view was opened again";
}

TEST_F(RemoteTest, page_keys_page_the_song_lines) {
  TMainForm& f = Form();
  Click(f.selectBitBtn2);
  Click(f.songtypeBitBtn1);  // 流行: twelve songs
  const auto first = LineCaptions(f);
  Hot(1024);
  EXPECT_NE(LineCaptions(f), first);
  EXPECT_EQ(LineCaptions(f)[6], "");
  Hot(1023);
  EXPECT_EQ(LineCaptions(f), first);
}

TEST_F(RemoteTest, left_and_right_focus_the_menu_and_the_first_sub_menu_button_on_screen) {
  TMainForm& f = Form();
  f.selectBitBtn3->SetFocus();
  Hot(1030);
  EXPECT_EQ(Focused(), f.selectBitBtn3) << "no sub-menu: right does nothing";
  Hot(1029);
  EXPECT_EQ(Focused(), f.selectBitBtn1);

  struct Row {
    vcl::TBitBtn* menu;
    vcl::TBitBtn* first;
  };
  for (const Row& row : {Row{f.selectBitBtn1, f.singerBitBtn1}, Row{f.selectBitBtn2, f.songtypeBitBtn1},
                         Row{f.selectBitBtn3, f.LanguageBitBtn1}, Row{f.selectBitBtn4, f.PYselBitBtn},
                         Row{f.selectBitBtn6, f.selectedsongBitBtn1}}) {
    SCOPED_TRACE(row.first->Name());
    Click(row.menu);
    Hot(1030);
    EXPECT_EQ(Focused(), row.first);
    Hot(1029);
    EXPECT_EQ(Focused(), f.selectBitBtn1);
  }
}

TEST_F(RemoteTest, up_and_down_move_through_the_tab_order_and_wrap) {
  TMainForm& f = Form();
  f.selectBitBtn5->SetFocus();
  Hot(1028);
  EXPECT_EQ(Focused(), f.selectBitBtn1) << "past selectBitBtn6, which has no tab stop";
  Hot(1027);
  EXPECT_EQ(Focused(), f.selectBitBtn5);
  Click(f.selectBitBtn2);
  f.selectBitBtn5->SetFocus();
  Hot(1028);
  EXPECT_EQ(Focused(), f.songtypeBitBtn1);
}

TEST_F(RemoteTest, a_focused_menu_button_shows_its_picture_one_pixel_from_the_left) {
  TMainForm& f = Form();
  f.selectBitBtn2->SetFocus();
  EXPECT_EQ(f.selectBitBtn2->Margin, 1);
  EXPECT_EQ(f.selectBitBtn2->GlyphOrigin().x, 1);
  Hot(1028);
  EXPECT_EQ(f.selectBitBtn2->Margin, -1);
  EXPECT_EQ(f.selectBitBtn3->Margin, 1);

  // The view's buttons and the page buttons have no feedback.
  f.PlayList = {kSong};
  Click(f.selectBitBtn6);
  Hot(1030);
  ASSERT_EQ(Focused(), f.selectedsongBitBtn1);
  EXPECT_EQ(f.selectedsongBitBtn1->Margin, -1);
  Hot(1028);
  EXPECT_EQ(f.selectedsongBitBtn2->Margin, -1);
}

TEST_F(RemoteTest, the_service_key_sends_a_call) {
  Hot(1031);
  EXPECT_EQ(Client().ServiceCalls(), std::vector<std::string>{"Room 8"});
}

}  // namespace
