#include "vcl/paint/canvas.h"

#include <gtest/gtest.h>

#include "text/gbk.h"

using namespace vcl::paint;

namespace {

constexpr Pixel kBlack = MakePixel(0, 0, 0);
constexpr Pixel kWhite = MakePixel(255, 255, 255);
constexpr Pixel kBlue = MakePixel(0, 0, 255);

// The number of pixels inside (or outside) r that differ from a pixel value.
int CountNot(const Bitmap& b, Pixel p, const Rect& r, bool inside) {
  int n = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (r.Contains(x, y) == inside && b.At(x, y) != p) ++n;
  return n;
}

Font Song(int height, Color color) { return Font{text::Utf8ToGbk("宋体"), height, true, color}; }

}  // namespace

TEST(Canvas, colour_values_keep_red_in_the_low_byte) {
  EXPECT_EQ(ColorToPixel(0xFF0000), kBlue);
  EXPECT_EQ(ColorToPixel(0x0000FF), MakePixel(255, 0, 0));
  EXPECT_EQ(ColorToPixel(0xFFFFFF), kWhite);
  EXPECT_EQ(ColorToPixel(0x00FF00), MakePixel(0, 255, 0));
  EXPECT_EQ(ColorToPixel(SystemColor(kSysBtnFace)), MakePixel(0xD4, 0xD0, 0xC8));
  EXPECT_EQ(ColorToPixel(0x80000000u | kSysBtnFace), MakePixel(0xD4, 0xD0, 0xC8));
  EXPECT_EQ(ColorToPixel(SystemColor(kSysWindowText)), kBlack);
}

TEST(Canvas, fills_stay_inside_the_clip_rectangle_and_the_origin_moves_them) {
  Bitmap b(20, 20, kBlack);
  Canvas c(b);
  c.SetOrigin(5, 5);
  c.SetClipRect({0, 0, 4, 4});
  c.FillRect({-10, -10, 100, 100}, 0xFFFFFF);
  EXPECT_EQ(CountNot(b, kWhite, {5, 5, 9, 9}, true), 0);
  EXPECT_EQ(CountNot(b, kBlack, {5, 5, 9, 9}, false), 0);
  EXPECT_EQ(c.ClipRect(), (Rect{0, 0, 4, 4}));
}

TEST(Canvas, a_clip_region_leaves_the_rounded_corners_untouched) {
  Bitmap b(67, 39, kBlack);
  Canvas c(b);
  Region round = Region::RoundRect(0, 0, 67, 39, 8, 8);
  c.SetClipRegion(round);
  c.FillRect(b.Bounds(), 0xFFFFFF);
  for (int y = 0; y < 39; ++y)
    for (int x = 0; x < 67; ++x) ASSERT_EQ(b.At(x, y) == kWhite, round.Contains(x, y)) << x << "," << y;
}

TEST(Canvas, stretched_picture_fills_the_target_without_keeping_its_aspect) {
  Bitmap pic(2, 2);
  pic.At(0, 0) = kWhite, pic.At(1, 0) = kBlue, pic.At(0, 1) = kBlue, pic.At(1, 1) = kWhite;
  Bitmap b(113 + 4, 153 + 4, kBlack);
  Canvas c(b);
  c.StretchBitmap(Rect::FromSize(2, 2, 113, 153), pic);
  EXPECT_EQ(CountNot(b, kBlack, Rect::FromSize(2, 2, 113, 153), false), 0);
  EXPECT_EQ(b.At(2, 2), kWhite);
  EXPECT_EQ(b.At(2 + 112, 2), kBlue);
  EXPECT_EQ(b.At(2, 2 + 152), kBlue);
  EXPECT_EQ(b.At(2 + 112, 2 + 152), kWhite);
  EXPECT_EQ(b.At(2 + 55, 2 + 75), kWhite);  // left half, top half
  EXPECT_EQ(b.At(2 + 57, 2 + 75), kBlue);   // right half
}

TEST(Canvas, a_picture_with_a_transparent_colour_leaves_those_pixels_out) {
  Bitmap pic(3, 1);
  pic.At(0, 0) = kWhite, pic.At(1, 0) = MakePixel(255, 0, 255), pic.At(2, 0) = kBlue;
  Bitmap b(3, 1, kBlack);
  Canvas c(b);
  c.DrawBitmap(0, 0, pic, MakeColor(255, 0, 255));
  EXPECT_EQ(b.At(0, 0), kWhite);
  EXPECT_EQ(b.At(1, 0), kBlack);
  EXPECT_EQ(b.At(2, 0), kBlue);
}

TEST(Canvas, text_is_drawn_only_inside_its_rectangle_in_its_colour) {
  struct Case {
    Color colour;
    Pixel ink;
  };
  for (Case k : {Case{0xFFFFFF, kWhite}, Case{0xFF0000, kBlue}}) {
    Bitmap b(200, 60, kBlack);
    Canvas c(b);
    Rect box{10, 10, 90, 45};  // far too narrow for the line: it is cut
    c.DrawText(box, text::Utf8ToGbk("12345 刘德华.忘情水"), Song(28, k.colour));
    EXPECT_EQ(CountNot(b, kBlack, box, false), 0);
    int full = 0;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x) full += b.At(x, y) == k.ink;
    EXPECT_GT(full, 100);
    // Right up to the rectangle's right edge there is ink: the text was cut, not wrapped.
    int edge = 0;
    for (int y = box.top; y < box.bottom; ++y) edge += b.At(box.right - 1, y) != kBlack || b.At(box.right - 2, y) != kBlack;
    EXPECT_GT(edge, 0);
  }
}

TEST(Canvas, transparent_text_keeps_the_background_and_opaque_text_fills_it) {
  Bitmap b(100, 30, kBlue);
  Canvas c(b);
  c.DrawText({0, 0, 100, 30}, "", Song(21, 0xFFFFFF));
  EXPECT_EQ(CountNot(b, kBlue, b.Bounds(), true), 0);
  TextFormat opaque;
  opaque.transparent = false;
  opaque.background = 0x000000;
  c.DrawText({0, 0, 50, 30}, "", Song(21, 0xFFFFFF), opaque);
  EXPECT_EQ(CountNot(b, kBlack, {0, 0, 50, 30}, true), 0);
  EXPECT_EQ(CountNot(b, kBlue, {0, 0, 50, 30}, false), 0);
}

TEST(Canvas, centred_text_has_equal_margins_and_left_text_starts_at_the_edge) {
  auto ink_columns = [](const Bitmap& b) {
    int first = b.Width(), last = -1;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        if (b.At(x, y) != kBlack) first = std::min(first, x), last = std::max(last, x);
    return std::pair{first, last};
  };
  std::string name = text::Utf8ToGbk("王菲");
  Bitmap centred(111, 27, kBlack);
  Canvas(centred).DrawText(centred.Bounds(), name, Song(24, 0xFFFFFF), {.align = Align::Center});
  auto [first, last] = ink_columns(centred);
  EXPECT_NEAR(first, 110 - last, 2);
  Bitmap left(111, 27, kBlack);
  Canvas(left).DrawText(left.Bounds(), name, Song(24, 0xFFFFFF));
  EXPECT_LE(ink_columns(left).first, 3);
}

TEST(Canvas, focus_rectangle_inverts_every_other_pixel_of_the_outline) {
  Bitmap b(9, 9, kBlack);
  Canvas c(b);
  c.DrawFocusRect(b.Bounds());
  EXPECT_EQ(b.At(0, 0), kWhite);
  EXPECT_EQ(b.At(1, 0), kBlack);
  EXPECT_EQ(b.At(2, 0), kWhite);
  EXPECT_EQ(b.At(4, 4), kBlack);
  c.DrawFocusRect(b.Bounds());  // drawn twice it vanishes
  EXPECT_EQ(CountNot(b, kBlack, b.Bounds(), true), 0);
}
