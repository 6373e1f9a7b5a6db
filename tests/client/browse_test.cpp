// Song-type and language browsing, headless, with a real catalogue server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/dm.h"
#include "client/main_form.h"
#include "playback_support.h"
#include "vcl/testing.h"

namespace {

using client_test::LineCaptions;
using client_test::LineIsBlue;
using vcl::test::Click;

class BrowseTest : public playback_test::PlaybackFixture {
 protected:
  std::string Statement() { return DM->songClientDataSet->CommandText; }
  bool LinesShowing() {
    TMainForm& f = Form();
    bool all = f.songlistprevBitBtn1->Visible && f.songlistnextBitBtn2->Visible;
    for (vcl::TLabel* line : f.SongLines()) all = all && line->Visible;
    return all;
  }
  bool LinesHidden() {
    TMainForm& f = Form();
    bool none = !f.songlistprevBitBtn1->Visible && !f.songlistnextBitBtn2->Visible;
    for (vcl::TLabel* line : f.SongLines()) none = none && !line->Visible;
    return none;
  }
  std::vector<std::string> Lines(int first, int count) {
    std::vector<std::string> lines;
    for (int code = first; code < first + count; ++code) {
      lines.push_back(std::to_string(code) + " 歌星.歌" + std::to_string(code));
    }
    lines.resize(7);
    return lines;
  }
};

TEST_F(BrowseTest, each_button_asks_for_its_value_in_its_own_column) {
  const std::string type = "select SINGID,SINGNAME,SINGER from vodinfo where TYPE=";
  const std::string language = "select SINGID,SINGNAME,SINGER from vodinfo where SONGLANGUAGE=";
  TMainForm& f = Form();
  struct Row {
    vcl::TBitBtn* menu;
    vcl::TBitBtn* button;
    std::string statement;
  };
  vcl::TBitBtn* types = f.selectBitBtn2;
  vcl::TBitBtn* languages = f.selectBitBtn3;
  const Row rows[] = {
      {types, f.songtypeBitBtn1, type + "'流行'"},         {types, f.songtypeBitBtn2, type + "'怀旧'"},
      {types, f.songtypeBitBtn3, type + "'民歌'"},         {types, f.songtypeBitBtn4, type + "'少儿'"},
      {types, f.songtypeBitBtn5, type + "'情歌'"},         {types, f.songtypeBitBtn6, type + "'军旅'"},
      {types, f.songtypeBitBtn7, type + "'戏曲'"},         {types, f.songtypeBitBtn8, type + "'其他'"},
      {languages, f.LanguageBitBtn1, language + "'国语'"}, {languages, f.LanguageBitBtn2, language + "'粤语'"},
      {languages, f.LanguageBitBtn3, language + "'英语'"}, {languages, f.LanguageBitBtn4, language + "'闽南'"},
      {languages, f.LanguageBitBtn5, language + "'其他'"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.statement);
    Click(row.menu);
    Click(row.button);
    EXPECT_EQ(Statement(), row.statement);
  }
  // 其他 is a type of one song and the language of another.
  Click(f.selectBitBtn2);
  Click(f.songtypeBitBtn8);
  EXPECT_EQ(LineCaptions(f), Lines(40021, 1));
  Click(f.selectBitBtn3);
  Click(f.LanguageBitBtn5);
  EXPECT_EQ(LineCaptions(f)[0], "40022 歌星.歌40022");
}

TEST_F(BrowseTest, a_value_with_a_quote_stays_one_value) {
  Form().QueryByType("怀'旧");
  EXPECT_EQ(Statement(), "select SINGID,SINGNAME,SINGER from vodinfo where TYPE='怀''旧'");
  EXPECT_TRUE(LinesHidden());
  EXPECT_EQ(Boxes(), 0u);
}

TEST_F(BrowseTest, three_songs_fill_three_lines_and_leave_four_empty_lines_on_screen) {
  TMainForm& f = Form();
  Click(f.selectBitBtn2);
  Click(f.songtypeBitBtn2);  // 怀旧
  EXPECT_EQ(LineCaptions(f), Lines(40001, 3));
  EXPECT_TRUE(LinesShowing());
  EXPECT_TRUE(f.songtypeBitBtn1->Visible) << "the type buttons stay";
  EXPECT_EQ(f.ShowingSelected, 0);
}

TEST_F(BrowseTest, exactly_seven_songs_fill_every_line_and_next_page_then_does_nothing) {
  TMainForm& f = Form();
  Click(f.selectBitBtn3);
  Click(f.LanguageBitBtn4);  // 闽南
  EXPECT_EQ(LineCaptions(f), Lines(40011, 7));
  Click(f.songlistnextBitBtn2);
  EXPECT_EQ(LineCaptions(f), Lines(40011, 7));
  Click(f.LanguageBitBtn4);
  EXPECT_EQ(LineCaptions(f), Lines(40011, 7)) << "the same button again starts afresh";
}

TEST_F(BrowseTest, a_category_without_songs_hides_the_lines_and_changes_nothing_else) {
  TMainForm& f = Form();
  Click(f.selectBitBtn2);
  Click(f.songtypeBitBtn3);  // 民歌, seven lines on screen
  ASSERT_TRUE(LinesShowing());
  Click(f.songtypeBitBtn7);  // 戏曲: none
  EXPECT_TRUE(LinesHidden());
  EXPECT_EQ(LineCaptions(f), std::vector<std::string>(7));
  EXPECT_TRUE(f.songtypeBitBtn7->Visible);
  EXPECT_FALSE(f.photoImage1->Visible);
  EXPECT_EQ(Boxes(), 0u);
}

TEST_F(BrowseTest, queued_songs_show_blue_and_a_line_that_was_blue_comes_back_white) {
  TMainForm& f = Form();
  Click(f.selectBitBtn2);
  Click(f.songtypeBitBtn3);  // 民歌
  Click(f.songlistLabel1);   // queues 40011
  ASSERT_EQ(f.PlayList, std::vector<std::string>{Lines(40011, 1)[0]});
  Click(f.songtypeBitBtn2);  // 怀旧: line 1 now holds a song not queued
  EXPECT_FALSE(LineIsBlue(f, 1));
  Click(f.songlistLabel1);
  EXPECT_EQ(f.PlayList.size(), 2u) << "a white line can be queued";
  Click(f.songtypeBitBtn3);
  EXPECT_TRUE(LineIsBlue(f, 1));
  for (int n = 2; n <= 7; ++n) EXPECT_FALSE(LineIsBlue(f, n)) << n;
}

}  // namespace
