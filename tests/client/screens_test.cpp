// Screen groups, the main menu and the seven song lines, on real results of
// a tunehub on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/dm.h"
#include "client_fixture.h"

using namespace vcl;
using client_test::ClientFixture;
using client_test::LineCaptions;
using client_test::LineIsBlue;

namespace {

const std::string kSinger = "歌手甲";

// Song k (1-based) of the singer: code 10000 + k, title "Tk".
std::string Line(int k) { return std::to_string(10000 + k) + " " + kSinger + ".T" + std::to_string(k); }

// What seven lines show for rows first..last (empty after the last).
std::vector<std::string> Rows(int first, int last) {
  std::vector<std::string> lines;
  for (int k = first; k <= last; ++k) lines.push_back(Line(k));
  lines.resize(7);
  return lines;
}

std::vector<std::string> Visible(TMainForm* form) {
  std::vector<std::string> names;
  for (int i = 0; i < form->ComponentCount(); ++i) {
    if (auto* c = dynamic_cast<TControl*>(form->Components(i)); c && c->Visible) names.push_back(c->Name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

class Screens : public ::testing::Test {
 protected:
  void SetUp() override { vcl::test::OnModalBox([](ModalBox& box) { box.Press(); }); }

  // The client on a catalogue of one male singer with `songs` songs.
  TMainForm* StartWithSongs(int songs) {
    client_test::Catalogue catalogue;
    catalogue.singers.push_back({kSinger});
    for (int k = 1; k <= songs; ++k)
      catalogue.songs.push_back({std::to_string(10000 + k), "T" + std::to_string(k), kSinger});
    client.UseCatalogue(catalogue);
    client.StartServer();
    client.WriteSettings();
    form = client.Start();
    return form;
  }
  // Singer menu, male singers, the first photo: the singer's first page.
  void OpenSingersSongs() {
    vcl::test::Click(form->selectBitBtn1);
    vcl::test::Click(form->singerBitBtn1);
    vcl::test::Click(form->photoImage1);
  }
  void Next() { vcl::test::Click(form->songlistnextBitBtn2); }
  void Prev() { vcl::test::Click(form->songlistprevBitBtn1); }

  ClientFixture client;
  TMainForm* form = nullptr;
};

TEST_F(Screens, show_group_matches_names_exactly_and_takes_only_flags_0_and_1) {
  StartWithSongs(0);
  const auto before = Visible(form);
  for (const char* name : {"SingerBitBtn", "singerbitbtn", "singerBitBtn ", "Photocontrol", "nogroup", ""})
    form->ShowGroup(name, 1);
  form->ShowGroup("singerBitBtn", 2);
  form->ShowGroup("selectBitBtn", 0);
  EXPECT_EQ(Visible(form), before);
  form->ShowGroup("singerBitBtn", 1);
  EXPECT_TRUE(form->singerBitBtn1->Visible && form->singerBitBtn2->Visible && form->singerBitBtn3->Visible);
}

TEST_F(Screens, hiding_the_pad_group_closes_the_pad_and_empties_both_edits_without_a_query) {
  StartWithSongs(3);
  form->ShowGroup("pyselectcontrol", 1);
  EXPECT_TRUE(form->PYselBitBtn->Visible && form->BMselBitBtn->Visible);
  EXPECT_FALSE(form->BMnumPanel->Visible) << "showing the group shows the two pad buttons only";
  form->BMnumPanel->Visible = true;
  form->BMnumEdit->Text = "123";
  form->PYselEdit->Text = "AB";
  const std::string query = DM->songClientDataSet->CommandText;
  form->ShowGroup("pyselectcontrol", 0);
  EXPECT_FALSE(form->PYselBitBtn->Visible || form->BMselBitBtn->Visible || form->BMnumPanel->Visible);
  EXPECT_EQ(std::string(form->BMnumEdit->Text), "");
  EXPECT_EQ(std::string(form->PYselEdit->Text), "");
  EXPECT_EQ(DM->songClientDataSet->CommandText, query);
}

TEST_F(Screens, a_line_is_blue_exactly_when_an_equal_entry_is_queued) {
  client_test::Catalogue catalogue;
  catalogue.singers.push_back({kSinger});
  catalogue.songs = {{"10001", "Moon", kSinger}, {"10002", "Moon", kSinger}, {"10003", "Sun", kSinger},
                     {"10004", "Rain", kSinger}, {"10005", "Snow", ""}};
  client.UseCatalogue(catalogue);
  client.StartServer();
  client.WriteSettings();
  form = client.Start();
  form->PlayList = {"10001 " + kSinger + ".Moon", "10002 " + kSinger + ".moon",
                    "10003 " + kSinger + ".Sun ", "10004 " + kSinger + ".Rain"};
  OpenSingersSongs();
  EXPECT_EQ(LineCaptions(*form)[0], "10001 " + kSinger + ".Moon");
  EXPECT_TRUE(LineIsBlue(*form, 1)) << "equal entry";
  EXPECT_FALSE(LineIsBlue(*form, 2)) << "differs in letter case only";
  EXPECT_FALSE(LineIsBlue(*form, 3)) << "differs by a trailing blank";
  EXPECT_TRUE(LineIsBlue(*form, 4));

  // A row with an empty singer: the code, a blank, a full stop and the title.
  DM->songClientDataSet->Close();
  DM->songClientDataSet->CommandText = "select SINGID,SINGNAME,SINGER from vodinfo where SINGID=10005";
  DM->songClientDataSet->Open();
  form->ResetLineColours();
  form->ShowSongPage("x");
  EXPECT_EQ(LineCaptions(*form), (std::vector<std::string>{"10005 .Snow", "", "", "", "", "", ""}));
  EXPECT_EQ(form->PageSingerName, "x");
}

// Singers with 17, 21, 14, 7 and 5 songs, one photo each: the song pages of
// each, as the worked examples give them.
TEST_F(Screens, result_pages_follow_the_cursor_rules) {
  const int counts[] = {17, 21, 14, 7, 5};
  client_test::Catalogue catalogue;
  for (int s = 0; s < 5; ++s) {
    const std::string singer = "P" + std::to_string(counts[s]);
    catalogue.singers.push_back({singer});
    for (int k = 1; k <= counts[s]; ++k)
      catalogue.songs.push_back({std::to_string(20000 + 100 * s + k), "T" + std::to_string(k), singer});
  }
  client.UseCatalogue(catalogue);
  client.StartServer();
  client.WriteSettings();
  form = client.Start();
  vcl::test::Click(form->selectBitBtn1);

  enum Step { kNext, kPrev };
  struct Case {
    int slot;
    std::vector<std::pair<Step, std::pair<int, int>>> steps;  // step, rows shown (first, last)
  } cases[] = {
      {1, {{kNext, {8, 14}}, {kNext, {15, 17}}, {kNext, {15, 17}}, {kPrev, {3, 9}}, {kPrev, {1, 7}}, {kPrev, {1, 7}}}},
      {2, {{kNext, {8, 14}}, {kNext, {15, 21}}, {kPrev, {7, 13}}}},
      {3, {{kNext, {8, 14}}, {kNext, {8, 14}}, {kPrev, {1, 7}}}},
      {4, {{kNext, {1, 7}}, {kPrev, {1, 7}}}},
      {5, {{kNext, {1, 5}}, {kPrev, {1, 5}}}},
  };
  for (const Case& c : cases) {
    const int s = c.slot - 1;
    const std::string singer = "P" + std::to_string(counts[s]);
    auto rows = [&](int first, int last) {
      std::vector<std::string> lines;
      for (int k = first; k <= last; ++k)
        lines.push_back(std::to_string(20000 + 100 * s + k) + " " + singer + ".T" + std::to_string(k));
      lines.resize(7);
      return lines;
    };
    SCOPED_TRACE(singer);
    vcl::test::Click(form->singerBitBtn1);
    vcl::test::Click(form->PhotoImages()[std::size_t(s)]);
    EXPECT_EQ(LineCaptions(*form), rows(1, std::min(7, counts[s])));
    EXPECT_EQ(form->PageSingerName, singer);
    for (const auto& [step, shown] : c.steps) {
      // A blue line comes back white from every step that fills the page.
      form->HighlightLine(7);
      step == kNext ? Next() : Prev();
      EXPECT_EQ(LineCaptions(*form), rows(shown.first, shown.second)) << (step == kNext ? "next" : "previous");
      if (step == kPrev) {
        EXPECT_FALSE(LineIsBlue(*form, 7));
      }
    }
  }
}

TEST_F(Screens, play_list_pages_step_by_seven_entries_and_clear_the_selection) {
  StartWithSongs(0);
  for (int i = 0; i < 15; ++i) form->PlayList.push_back("E" + std::to_string(i));
  auto entries = [](int first, int last) {
    std::vector<std::string> lines;
    for (int i = first; i <= last; ++i) lines.push_back("E" + std::to_string(i));
    lines.resize(7);
    return lines;
  };
  vcl::test::Click(form->selectBitBtn6);
  EXPECT_EQ(LineCaptions(*form), entries(0, 6));
  vcl::test::Click(form->songlistLabel3);
  ASSERT_EQ(form->SelectedLine, 3);
  struct Step {
    bool next;
    std::vector<std::string> lines;
    int page;
  } steps[] = {{true, entries(7, 13), 2}, {true, entries(14, 14), 3}, {true, entries(14, 14), 3},
               {false, entries(7, 13), 2}, {false, entries(0, 6), 1},  {false, entries(0, 6), 1}};
  for (const Step& s : steps) {
    s.next ? Next() : Prev();
    EXPECT_EQ(LineCaptions(*form), s.lines);
    EXPECT_EQ(form->SelectedPage, s.page);
    EXPECT_EQ(form->SelectedLine, 0);
    for (int n = 1; n <= 7; ++n) EXPECT_FALSE(LineIsBlue(*form, n));
  }
}

TEST_F(Screens, next_on_the_last_full_play_list_page_keeps_the_selection) {
  StartWithSongs(0);
  for (int i = 0; i < 14; ++i) form->PlayList.push_back("E" + std::to_string(i));
  vcl::test::Click(form->selectBitBtn6);
  Next();
  vcl::test::Click(form->songlistLabel2);
  Next();
  EXPECT_EQ(form->SelectedPage, 2);
  EXPECT_EQ(form->SelectedLine, 2);
  EXPECT_TRUE(LineIsBlue(*form, 2));
}

TEST_F(Screens, the_singer_menu_keeps_a_photo_page_and_hides_the_songs_of_a_singer) {
  StartWithSongs(9);
  vcl::test::Click(form->selectBitBtn1);
  vcl::test::Click(form->singerBitBtn1);
  vcl::test::Click(form->selectBitBtn1);
  EXPECT_TRUE(form->photoImage1->Visible && form->photonextBitBtn2->Visible && form->singerBitBtn1->Visible);

  vcl::test::Click(form->photoImage1);
  ASSERT_TRUE(form->songlistLabel1->Visible);
  EXPECT_FALSE(form->photoImage1->Visible);
  vcl::test::Click(form->selectBitBtn1);
  EXPECT_FALSE(form->songlistLabel1->Visible || form->songlistnextBitBtn2->Visible || form->photoImage1->Visible);
  EXPECT_TRUE(form->singerBitBtn1->Visible && form->singerBitBtn2->Visible && form->singerBitBtn3->Visible);
}

TEST_F(Screens, the_pad_menu_blanks_a_result_page_and_its_page_buttons_still_page_that_result) {
  StartWithSongs(9);
  OpenSingersSongs();
  form->HighlightLine(2);
  vcl::test::Click(form->selectBitBtn4);
  EXPECT_EQ(LineCaptions(*form), std::vector<std::string>(7));
  EXPECT_TRUE(form->songlistLabel1->Visible && form->songlistprevBitBtn1->Visible &&
              form->songlistnextBitBtn2->Visible);
  EXPECT_FALSE(LineIsBlue(*form, 2));
  EXPECT_TRUE(form->PYselBitBtn->Visible && form->BMselBitBtn->Visible);
  EXPECT_FALSE(form->singerBitBtn1->Visible);
  Next();
  EXPECT_EQ(LineCaptions(*form), Rows(8, 9));
}

TEST_F(Screens, the_pad_menu_leaves_the_selected_songs_view_for_the_catalogue_result) {
  StartWithSongs(9);
  OpenSingersSongs();
  form->PlayList = {"E0", "E1"};
  vcl::test::Click(form->selectBitBtn6);
  ASSERT_TRUE(form->selectedsongBitBtn1->Visible);
  vcl::test::Click(form->selectBitBtn4);
  EXPECT_FALSE(form->selectedsongBitBtn1->Visible || form->selectedsongBitBtn2->Visible);
  EXPECT_EQ(form->ShowingSelected, 0);
  EXPECT_EQ(LineCaptions(*form), std::vector<std::string>(7));
  Next();
  EXPECT_EQ(LineCaptions(*form), Rows(8, 9)) << "the catalogue result is paged, not the play list";
  vcl::test::Click(form->songlistLabel1);
  EXPECT_EQ(form->PlayList, (std::vector<std::string>{"E0", "E1", Line(8)})) << "a click queues";
}

TEST_F(Screens, out_of_range_arguments_do_nothing) {
  StartWithSongs(3);
  OpenSingersSongs();
  const auto lines = LineCaptions(*form);
  form->HighlightLine(0);
  form->HighlightLine(8);
  form->FillSongLine(0);
  form->FillSongLine(8);
  form->ShowSongLines(2);
  form->SongListNextPage(2);
  form->SongListPrevPage(-1);
  EXPECT_EQ(LineCaptions(*form), lines);
  EXPECT_TRUE(form->songlistLabel1->Visible);
  for (int n = 1; n <= 7; ++n) EXPECT_FALSE(LineIsBlue(*form, n));
}

TEST_F(Screens, a_page_step_with_the_result_closed_shows_the_layers_error_and_keeps_the_lines) {
  StartWithSongs(9);
  OpenSingersSongs();
  const auto lines = LineCaptions(*form);
  DM->songClientDataSet->Close();
  Next();
  EXPECT_TRUE(vcl::test::ModalBoxes().empty()) << "a closed result is at its end: next does nothing";
  Prev();
  ASSERT_EQ(vcl::test::ModalBoxes().size(), 1u);
  EXPECT_EQ(vcl::test::ModalBoxes()[0].icon, UINT(MB_ICONERROR));
  EXPECT_EQ(LineCaptions(*form), lines);
}

}  // namespace
