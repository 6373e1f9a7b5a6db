#include "vcl/paint/style.h"

#include <gtest/gtest.h>

#include "text/gbk.h"
#include "vcl/paint/golden.h"

using namespace vcl::paint;

namespace {

const std::string kGolden = TUNEDESK_PAINT_GOLDEN_DIR;
constexpr Color kFace = SystemColor(kSysBtnFace);
constexpr Color kLime = 0x00FF00;
constexpr Color kRed = 0x0000FF;

Font Dialog() { return Font{text::Utf8ToGbk("宋体"), 12, false, SystemColor(kSysWindowText)}; }

}  // namespace

TEST(Style, raised_and_lowered_bevels_swap_light_and_shadow) {
  Bitmap b(10, 10, ColorToPixel(kFace));
  Canvas c(b);
  style::Frame3D(c, b.Bounds(), style::Bevel::Raised);
  EXPECT_EQ(b.At(0, 5), MakePixel(255, 255, 255));
  EXPECT_EQ(b.At(9, 5), MakePixel(128, 128, 128));
  EXPECT_EQ(b.At(5, 9), MakePixel(128, 128, 128));
  style::Frame3D(c, b.Bounds(), style::Bevel::Lowered);
  EXPECT_EQ(b.At(5, 0), MakePixel(128, 128, 128));
  EXPECT_EQ(b.At(9, 5), MakePixel(255, 255, 255));
}

TEST(Style, edit_frames_are_two_pixels_sunken_or_one_black_line_and_keep_their_colour) {
  Bitmap b(41, 18, MakePixel(0, 0, 0));
  Canvas c(b);
  Rect inner = style::EditFrame(c, b.Bounds(), true, kLime);
  EXPECT_EQ(inner, (Rect{2, 2, 39, 16}));
  EXPECT_EQ(b.At(0, 0), MakePixel(128, 128, 128));
  EXPECT_EQ(b.At(1, 1), MakePixel(0x40, 0x40, 0x40));
  EXPECT_EQ(b.At(20, 9), MakePixel(0, 255, 0));
  inner = style::EditFrame(c, b.Bounds(), false, kLime);
  EXPECT_EQ(inner, (Rect{1, 1, 40, 17}));
  EXPECT_EQ(b.At(0, 0), MakePixel(0, 0, 0));
  EXPECT_EQ(b.At(1, 1), MakePixel(0, 255, 0));
}

TEST(Style, a_pressed_button_moves_its_content_by_one_pixel) {
  Bitmap b(75, 25);
  Canvas c(b);
  Rect up = style::ButtonFace(c, b.Bounds(), false, false);
  Rect down = style::ButtonFace(c, b.Bounds(), true, false);
  EXPECT_EQ(down.left, up.left + 1);
  EXPECT_EQ(down.top, up.top + 1);
}

TEST(Style, dialog_controls_look_as_the_classic_scheme_draws_them) {
  Bitmap b(300, 150, ColorToPixel(kFace));
  Canvas c(b);
  Font f = Dialog();
  style::GroupBox(c, {6, 0, 294, 105}, text::Utf8ToGbk("客户端设置"), f, kFace);
  Font label = f;
  c.DrawText(Rect::FromSize(14, 22, 90, 14), text::Utf8ToGbk("服务器IP地址："), label);
  Rect text = style::EditFrame(c, Rect::FromSize(105, 18, 121, 20), true, kLime);
  Font red = f;
  red.color = kRed;
  c.DrawText(text.Inflate(-1, 0), "127.0.0.1", red, {.valign = VAlign::Center});
  Rect key = style::EditFrame(c, Rect::FromSize(240, 18, 41, 18), false, kLime);
  c.DrawText(key.Inflate(-1, 0), "112", red, {.valign = VAlign::Center});
  style::CheckBox(c, Rect::FromSize(14, 50, 193, 17), text::Utf8ToGbk("在桌面创建VOD客户端快捷方式"), f, true,
                  true, false);
  style::CheckBox(c, Rect::FromSize(14, 74, 177, 17), text::Utf8ToGbk("随系统自动运行VOD客户端"), f, false,
                  true, true);
  style::PushButton(c, Rect::FromSize(130, 115, 75, 25), text::Utf8ToGbk("确 定"), f, false, true, true);
  style::PushButton(c, Rect::FromSize(215, 115, 75, 25), text::Utf8ToGbk("放 弃"), f, true, false, true);
  style::Panel(c, Rect::FromSize(10, 115, 110, 25), kFace, style::Bevel::Raised);
  auto result = CompareWithGolden(b, kGolden + "/dialog_controls.png");
  EXPECT_TRUE(result) << result.message;
}

TEST(Style, a_group_box_caption_at_the_top_edge_is_drawn_whole_below_it) {
  const Font f = Dialog();
  for (const char* caption : {"客户端设置", "遥控器按键功能映射"}) {
    const std::string gbk = text::Utf8ToGbk(caption);
    const int width = MeasureText(f, gbk).width;
    // The rows of ink in the caption's columns: inside a group box at the
    // top of the picture, and the same text drawn where nothing cuts it.
    auto ink_rows = [&](const Bitmap& b, int left) {
      int first = -1, last = -1;
      for (int y = 0; y < 20; ++y)
        for (int x = left; x < left + width; ++x)
          if (PixelR(b.At(x, y)) < 0x90) {
            if (first < 0) first = y;
            last = y;
          }
      return std::pair{first, last};
    };
    Bitmap box(width + 40, 40, ColorToPixel(kFace));
    Canvas bc(box);
    style::GroupBox(bc, box.Bounds(), gbk, f, kFace);
    Bitmap free(width + 40, 40, ColorToPixel(kFace));
    Canvas fc(free);
    fc.DrawText({8, 0, width + 40, 16}, gbk, f, {.valign = VAlign::Bottom});
    auto [top, bottom] = ink_rows(box, 8);
    auto [free_top, free_bottom] = ink_rows(free, 8);
    ASSERT_GE(top, 0) << caption;
    EXPECT_GE(top, 1) << caption << ": the caption touches the top edge";
    EXPECT_EQ(bottom - top, free_bottom - free_top) << caption << ": rows of the caption are cut";
  }
}
