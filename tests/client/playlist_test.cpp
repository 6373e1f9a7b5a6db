// The play list: queueing from song lines, the selected-songs view, and
// priority and delete on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/dm.h"
#include "client_fixture.h"

using namespace vcl;
using client_test::ClientFixture;
using client_test::LineCaptions;
using client_test::LineIsBlue;

namespace {

std::vector<std::string> Entries(int count) {
  std::vector<std::string> entries;
  for (int i = 0; i < count; ++i) entries.push_back("E" + std::to_string(i));
  return entries;
}

// Seven lines showing the given entries, empty after them.
std::vector<std::string> Lines(std::vector<std::string> entries) {
  entries.resize(7);
  return entries;
}

class PlayListView : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::test::OnModalBox([](ModalBox& box) { box.Press(); });
    client_test::Catalogue catalogue;
    catalogue.singers.push_back({"歌手"});
    for (int k = 1; k <= 3; ++k) catalogue.songs.push_back({std::to_string(10000 + k), "T" + std::to_string(k), "歌手"});
    client.UseCatalogue(catalogue);
    client.StartServer();
    client.WriteSettings();
    form = client.Start();
  }
  void ShowSongs() {
    vcl::test::Click(form->selectBitBtn1);
    vcl::test::Click(form->singerBitBtn1);
    vcl::test::Click(form->photoImage1);
  }
  // The view on page `page` with line `line` selected.
  void Select(int page, int line) {
    vcl::test::Click(form->selectBitBtn6);
    for (int p = 1; p < page; ++p) vcl::test::Click(form->songlistnextBitBtn2);
    vcl::test::Click(form->SongLines()[std::size_t(line - 1)]);
  }
  void ExpectNothingSelected() {
    EXPECT_EQ(form->SelectedLine, 0);
    for (int n = 1; n <= 7; ++n) EXPECT_FALSE(LineIsBlue(*form, n)) << "line " << n;
  }

  ClientFixture client;
  TMainForm* form = nullptr;
};

TEST_F(PlayListView, a_white_line_is_queued_once_and_turns_blue) {
  ShowSongs();
  vcl::test::Click(form->songlistLabel2);
  vcl::test::Click(form->songlistLabel2);
  vcl::test::Click(form->songlistLabel5);  // an empty line
  EXPECT_EQ(form->PlayList, (std::vector<std::string>{"10002 歌手.T2"}));
  EXPECT_TRUE(LineIsBlue(*form, 2));
  // Filled again once the song has left the list, the line is white and
  // can be queued again.
  form->PlayList.clear();
  ShowSongs();
  EXPECT_FALSE(LineIsBlue(*form, 2));
  vcl::test::Click(form->songlistLabel2);
  EXPECT_EQ(form->PlayList.size(), 1u);
}

TEST_F(PlayListView, the_view_shows_the_first_page_and_a_press_only_selects) {
  ShowSongs();
  form->PlayList = Entries(9);
  vcl::test::Click(form->selectBitBtn6);
  EXPECT_EQ(form->ShowingSelected, 1);
  EXPECT_TRUE(form->selectedsongBitBtn1->Visible && form->selectedsongBitBtn2->Visible);
  EXPECT_FALSE(form->singerBitBtn1->Visible);
  EXPECT_EQ(LineCaptions(*form), Lines({"E0", "E1", "E2", "E3", "E4", "E5", "E6"}));
  vcl::test::Click(form->songlistLabel4);
  vcl::test::Click(form->songlistLabel6);
  EXPECT_EQ(form->PlayList, Entries(9)) << "nothing is queued in the view";
  EXPECT_EQ(form->SelectedLine, 6);
  EXPECT_TRUE(LineIsBlue(*form, 6));
  EXPECT_FALSE(LineIsBlue(*form, 4));
  vcl::test::Click(form->songlistnextBitBtn2);
  EXPECT_EQ(LineCaptions(*form), Lines({"E7", "E8"}));

  // Leaving and coming back opens page 1 with nothing selected.
  vcl::test::Click(form->selectBitBtn2);
  vcl::test::Click(form->selectBitBtn6);
  EXPECT_EQ(form->SelectedPage, 1);
  EXPECT_EQ(LineCaptions(*form)[0], "E0");
  ExpectNothingSelected();
}

TEST_F(PlayListView, the_view_of_an_empty_list_shows_nothing_and_priority_and_delete_do_nothing) {
  vcl::test::Click(form->selectBitBtn6);
  EXPECT_EQ(LineCaptions(*form), std::vector<std::string>(7));
  EXPECT_FALSE(form->songlistLabel1->Visible) << "the lines stay as the screen before left them";
  form->songlistLabel1Click(nullptr);
  vcl::test::Click(form->selectedsongBitBtn1);
  vcl::test::Click(form->selectedsongBitBtn2);
  EXPECT_TRUE(form->PlayList.empty());
  EXPECT_EQ(form->SelectedLine, 1) << "with an empty list the buttons do nothing at all";
}

TEST_F(PlayListView, priority_moves_the_selected_entry_to_the_front) {
  struct Case {
    int count, page, line;
    std::vector<std::string> order;
    std::vector<std::string> shown;
    int page_after;
  } cases[] = {
      {9, 2, 2, {"E8", "E0", "E1", "E2", "E3", "E4", "E5", "E6", "E7"}, Lines({"E6", "E7"}), 2},
      {9, 1, 1, Entries(9), Lines({"E0", "E1", "E2", "E3", "E4", "E5", "E6"}), 1},
      {9, 2, 5, Entries(9), Lines({"E7", "E8"}), 2},  // an empty line: the list stays as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " entries, page " + std::to_string(c.page) + " line " +
                 std::to_string(c.line));
    form->PlayList = Entries(c.count);
    Select(c.page, c.line);
    vcl::test::Click(form->selectedsongBitBtn1);
    EXPECT_EQ(form->PlayList, c.order);
    EXPECT_EQ(LineCaptions(*form), c.shown);
    EXPECT_EQ(form->SelectedPage, c.page_after);
    ExpectNothingSelected();
  }
}

TEST_F(PlayListView, delete_removes_the_selected_entry_and_shows_the_right_page) {
  struct Case {
    int count, page, line;
    int removed;  // index, -1: none
    int page_after;
    std::vector<std::string> shown;
  } cases[] = {
      {12, 2, 3, 9, 2, Lines({"E7", "E8", "E10", "E11"})},
      {8, 2, 1, 7, 1, Lines({"E0", "E1", "E2", "E3", "E4", "E5", "E6"})},
      {14, 2, 1, 7, 1, Lines({"E0", "E1", "E2", "E3", "E4", "E5", "E6"})},
      {14, 2, 2, 8, 2, Lines({"E7", "E9", "E10", "E11", "E12", "E13"})},
      {21, 3, 1, 14, 2, Lines({"E7", "E8", "E9", "E10", "E11", "E12", "E13"})},
      {7, 1, 1, 0, 1, Lines({"E1", "E2", "E3", "E4", "E5", "E6"})},
      {9, 2, 4, -1, 2, Lines({"E7", "E8"})},  // an empty line: the list stays as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " entries, page " + std::to_string(c.page) + " line " +
                 std::to_string(c.line));
    form->PlayList = Entries(c.count);
    Select(c.page, c.line);
    vcl::test::Click(form->selectedsongBitBtn2);
    std::vector<std::string> expected = Entries(c.count);
    if (c.removed >= 0) expected.erase(expected.begin() + c.removed);
    EXPECT_EQ(form->PlayList, expected);
    EXPECT_EQ(form->SelectedPage, c.page_after);
    EXPECT_EQ(LineCaptions(*form), c.shown);
    ExpectNothingSelected();
  }
}

TEST_F(PlayListView, priority_and_delete_without_a_selection_change_nothing) {
  form->PlayList = Entries(9);
  vcl::test::Click(form->selectBitBtn6);
  vcl::test::Click(form->songlistnextBitBtn2);
  vcl::test::Click(form->selectedsongBitBtn1);
  vcl::test::Click(form->selectedsongBitBtn2);
  EXPECT_EQ(form->PlayList, Entries(9));
  EXPECT_EQ(form->SelectedPage, 2);
  EXPECT_EQ(LineCaptions(*form), Lines({"E7", "E8"}));
}

}  // namespace
