#include <gtest/gtest.h>


#include "vcl/paint/picture.h"
#include "vcl/sysutils.h"

using namespace vcl::paint;

namespace {

// Four flat quarters: red, green, blue, white.
Bitmap Quarters(int w, int h) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool right = x >= w / 2, bottom = y >= h / 2;
      b.At(x, y) = !bottom ? (right ? MakePixel(0, 255, 0) : MakePixel(255, 0, 0))
                           : (right ? MakePixel(255, 255, 255) : MakePixel(0, 0, 255));
    }
  return b;
}

bool Near(Pixel a, Pixel b, int tolerance) {
  return std::abs(PixelR(a) - PixelR(b)) <= tolerance && std::abs(PixelG(a) - PixelG(b)) <= tolerance &&
         std::abs(PixelB(a) - PixelB(b)) <= tolerance;
}

}  // namespace

TEST(Jpeg, an_encoded_picture_decodes_to_nearly_itself) {
  Bitmap pic = Quarters(64, 48);
  Bitmap back = DecodeJpeg(EncodeJpeg(pic, 95));
  ASSERT_EQ(back.Width(), 64);
  ASSERT_EQ(back.Height(), 48);
  for (auto [x, y] : {std::pair{8, 8}, {56, 8}, {8, 40}, {56, 40}})
    EXPECT_TRUE(Near(back.At(x, y), pic.At(x, y), 12)) << x << "," << y;
}

TEST(Jpeg, damaged_files_raise_the_picture_error) {
  std::vector<std::uint8_t> good = EncodeJpeg(Quarters(32, 32));
  std::vector<std::uint8_t> cut(good.begin(), good.begin() + good.size() / 2);
  std::vector<std::uint8_t> header_only(good.begin(), good.begin() + 20);
  std::vector<std::uint8_t> garbage(500, 0x5A);
  std::vector<std::uint8_t> bad_marker = good;
  bad_marker[1] = 0x00;  // no start-of-image marker
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  for (const Case& c : {Case{"empty", {}}, Case{"cut in half", cut}, Case{"header only", header_only},
                        Case{"garbage", garbage}, Case{"bad marker", bad_marker}})
    EXPECT_THROW(DecodeJpeg(c.bytes), vcl::EInvalidGraphic) << c.name;
}
