// The room client's screens as the painter draws them from the artwork:
// golden images of the start screen, a page of song lines in white and
// blue, and the letter pad with its letters typed.
#include <gtest/gtest.h>

#include "artwork.h"
#include "text/gbk.h"
#include "vcl/paint/golden.h"
#include "vcl/paint/style.h"

using namespace vcl::paint;

namespace {

const std::string kGolden = TUNEDESK_PAINT_GOLDEN_DIR;

Font Song(int height, Color colour) { return Font{text::Utf8ToGbk("宋体"), height, true, colour}; }

// A picture button: its picture centred and clipped to the rounded outline.
void Button(Canvas& c, int x, int y, int w, int h, const Bitmap& picture) {
  c.SetOrigin(x, y);
  c.SetClipRegion(Region::RoundRect(0, 0, w, h, 8, 8));
  c.DrawBitmap((w - picture.Width()) / 2, (h - picture.Height()) / 2, picture);
  c.ResetClip();
  c.SetOrigin(0, 0);
}

// The background with the main menu, the control bar and the message line.
Bitmap StartScreen(const std::string& message_utf8) {
  Bitmap screen = artwork::Background();
  Canvas c(screen);
  const int tops[6] = {82, 144, 209, 272, 336, 400};
  const char* menu[6] = {"歌手选歌", "歌曲类型", "歌曲语言", "拼音编码", "呼叫服务", "已选歌曲"};
  for (int i = 0; i < 6; ++i) Button(c, 40, tops[i], 119, 48, artwork::ButtonPicture(120, 49, menu[i]));
  const int lefts[8] = {51, 143, 234, 509, 597, 683, 327, 418};
  const char* bar[8] = {"播放", "暂停", "下曲", "声道", "音量+", "音量−", "快进", "快退"};
  for (int i = 0; i < 8; ++i) Button(c, lefts[i], 515, 67, 39, artwork::ButtonPicture(68, 40, bar[i]));
  c.DrawText(Rect::FromSize(300, 25, 381, 22), text::Utf8ToGbk(message_utf8), Song(21, 0xFFFFFF),
             {.align = Align::Center});
  return screen;
}

void ExpectGolden(const Bitmap& picture, const char* name) {
  GoldenResult r = CompareWithGolden(picture, kGolden + "/" + name);
  EXPECT_TRUE(r) << r.message;
}

}  // namespace

TEST(Screens, start_screen) { ExpectGolden(StartScreen("欢迎使用澄舟KTV视频点播系统  "), "start_screen.png"); }

TEST(Screens, song_lines_in_white_with_a_queued_one_in_blue) {
  Bitmap screen = StartScreen("正在播放：10003 王雨菲.春天里的约定");
  Canvas c(screen);
  Button(c, 204, 245, 67, 39, artwork::ButtonPicture(68, 40, "女歌手"));
  const char* lines[7] = {"10001 王雨菲.月亮代表谁的心", "10002 王雨菲.小城故事多",
                          "10003 王雨菲.春天里的约定",   "10004 王雨菲.海风吹过的晚上",
                          "10005 王雨菲.甜蜜蜜的日子",   "10006 王雨菲.一首很长很长很长很长的歌名",
                          "10007 王雨菲.青花"};
  for (int k = 0; k < 7; ++k)
    c.DrawText(Rect::FromSize(297, 75 + 56 * k, 477, 35), text::Utf8ToGbk(lines[k]),
               Song(28, k == 1 ? 0xFF0000 : 0xFFFFFF));
  Button(c, 605, 452, 67, 37, artwork::ButtonPicture(68, 40, "上一页"));
  Button(c, 700, 453, 67, 37, artwork::ButtonPicture(68, 40, "下一页"));
  ExpectGolden(screen, "song_lines.png");
}

TEST(Screens, letter_pad_with_letters_typed) {
  Bitmap screen = StartScreen("欢迎使用澄舟KTV视频点播系统  ");
  Canvas c(screen);
  Button(c, 204, 114, 67, 39, artwork::ButtonPicture(68, 40, "拼音"));
  Button(c, 204, 373, 67, 39, artwork::ButtonPicture(68, 40, "编码"));
  // The panel with its raised frame, the pad picture inside, the letter edit.
  style::Panel(c, Rect::FromSize(300, 57, 252, 150), SystemColor(kSysBtnFace), style::Bevel::Raised);
  c.DrawBitmap(301, 58, artwork::LetterPad());
  Rect edit = Rect::FromSize(300 + 56, 57 + 115, 117, 27);
  Rect inside = style::EditFrame(c, edit, true, 0x000000);
  c.DrawText(inside.Inflate(-1, 0), "ABD", Song(25, 0xFFFFFF), {.valign = VAlign::Center});
  ExpectGolden(screen, "letter_pad.png");
}
