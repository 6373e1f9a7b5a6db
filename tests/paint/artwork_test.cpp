// The generated artwork: sizes the forms rely on, and the pad keys drawn
// exactly under their click targets.
#include <gtest/gtest.h>

#include "artwork.h"
#include "vcl/paint/picture.h"

using namespace artwork;
using vcl::paint::PixelB;
using vcl::paint::PixelR;

namespace {

// A key's face is a saturated blue (or red/green for ← and 确定); the pad's
// ground is a pale blue.
bool IsKeyFace(vcl::paint::Pixel p) { return PixelR(p) < 120 || PixelB(p) < 150; }
bool IsGround(vcl::paint::Pixel p) { return PixelR(p) > 150 && PixelB(p) > 230; }

struct Target {
  int x, y, w, h;  // panel coordinates; the picture lies at (1, 1)
};

void ExpectKeysUnderTargets(const Bitmap& pad, const std::vector<Target>& targets) {
  for (const Target& t : targets) {
    int cx = t.x - 1 + t.w / 2, cy = t.y - 1 + t.h / 2;
    // Points left, right, above and below the centre, clear of the key's
    // label and inside the target, lie on the key.
    // (The labels of the small ← and 确定 keys run across the whole key, so
    // those are probed above and below only.)
    int d = std::min(t.w, t.h) / 2 - 5;
    std::vector<std::pair<int, int>> probes = {{0, -d}, {0, d}};
    if (t.w >= 30) probes.insert(probes.end(), {{-d, 0}, {d, 0}});
    for (auto [dx, dy] : probes)
      EXPECT_TRUE(IsKeyFace(pad.At(cx + dx, cy + dy))) << t.x << "," << t.y << " +" << dx << "," << dy;
  }
}

const std::vector<Target> kDigits = {{11, 13, 35, 36},  {59, 13, 35, 36},  {108, 13, 35, 36}, {156, 13, 35, 36},
                                     {204, 13, 35, 36}, {12, 65, 35, 36},  {61, 65, 35, 36},  {109, 65, 35, 36},
                                     {157, 66, 35, 36}, {205, 65, 35, 36}};

}  // namespace

TEST(Artwork, pictures_have_the_sizes_of_their_slots) {
  EXPECT_EQ(Background().Bounds(), (Rect{0, 0, 800, 600}));
  EXPECT_EQ(ButtonPicture(120, 49, "歌手选歌").Bounds(), (Rect{0, 0, 120, 49}));
  EXPECT_EQ(ButtonPicture(68, 40, "音量+").Bounds(), (Rect{0, 0, 68, 40}));
  EXPECT_EQ(NumberPad().Bounds(), (Rect{0, 0, 250, 148}));
  EXPECT_EQ(LetterPad().Bounds(), (Rect{0, 0, 250, 148}));
  EXPECT_EQ(PlaceholderPhoto().Bounds(), (Rect{0, 0, 113, 153}));
}

TEST(Artwork, number_pad_keys_lie_under_their_click_targets) {
  Bitmap pad = NumberPad();
  std::vector<Target> keys = kDigits;
  keys.push_back({211, 117, 24, 25});  // ←
  ExpectKeysUnderTargets(pad, keys);
  // Between two keys of a row there is ground, not key.
  EXPECT_TRUE(IsGround(pad.At(51, 30)));
  EXPECT_TRUE(IsGround(pad.At(120, 57)));
}

TEST(Artwork, letter_pad_keys_lie_under_their_click_targets) {
  Bitmap pad = LetterPad();
  std::vector<Target> keys = kDigits;
  keys.push_back({177, 116, 25, 25});  // ←
  keys.push_back({211, 117, 24, 25});  // 确定
  ExpectKeysUnderTargets(pad, keys);
}

TEST(Artwork, button_faces_are_blue_with_white_characters) {
  Bitmap b = ButtonPicture(68, 40, "播放");
  int white = 0, blue = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      auto p = b.At(x, y);
      white += PixelR(p) > 240 && PixelB(p) > 240;
      blue += PixelB(p) > PixelR(p) + 60;
    }
  EXPECT_GT(white, 100);
  EXPECT_GT(blue, b.Width() * b.Height() / 2);
}

TEST(Artwork, demo_photos_differ_from_each_other_and_come_out_the_same_every_time) {
  ASSERT_EQ(DemoSingers().size(), 40u);
  EXPECT_EQ(DemoPhoto(3), DemoPhoto(3));
  for (int i = 1; i < 40; ++i) EXPECT_NE(DemoPhoto(i), DemoPhoto(i - 1)) << i;
  // The placeholder photo is a real bitmap file.
  EXPECT_EQ(vcl::paint::DecodeBmp(vcl::paint::EncodeBmp(PlaceholderPhoto())), PlaceholderPhoto());
}
