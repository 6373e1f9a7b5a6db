#include "vcl/paint/font.h"

#include <gtest/gtest.h>

#include "text/gbk.h"
#include "vcl/paint/canvas.h"

using namespace vcl::paint;

TEST(Font, the_song_family_names_choose_the_simplified_chinese_serif_face) {
  for (const char* name : {"宋体", "SimSun", "新宋体", "NSimSun"}) {
    for (bool bold : {false, true}) {
      FaceInfo face = DescribeFace(Font{text::Utf8ToGbk(name), 20, bold, 0});
      EXPECT_EQ(face.family, "Noto Serif CJK SC") << name;
      EXPECT_NE(face.file.find(bold ? "NotoSerifCJK-Bold.ttc" : "NotoSerifCJK-Regular.ttc"),
                std::string::npos)
          << name << " " << face.file;
      // The collection's first face is the Japanese one.
      EXPECT_NE(face.index, 0) << name;
    }
  }
}

TEST(Font, the_dialog_font_gets_a_latin_sans_face) {
  EXPECT_EQ(DescribeFace(Font{"MS Sans Serif", 11, false, 0}).family, "DejaVu Sans");
}

TEST(Font, character_height_is_the_height_in_pixels_of_a_chinese_character) {
  for (int height : {12, 21, 24, 28}) {
    Font font{text::Utf8ToGbk("宋体"), height, true, 0xFFFFFF};
    EXPECT_EQ(LineHeight(font), height);
    Bitmap b(2 * height, 2 * height, MakePixel(0, 0, 0));
    Canvas(b).DrawText(b.Bounds(), text::Utf8ToGbk("国"), font);
    int top = b.Height(), bottom = -1;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        if (PixelR(b.At(x, y)) > 100) top = std::min(top, y), bottom = std::max(bottom, y);
    ASSERT_GE(bottom, 0) << height;
    EXPECT_GE(top, 0);
    EXPECT_LE(bottom, height);  // the character stands inside its line
    EXPECT_GE(bottom - top + 1, height * 3 / 4) << height;
  }
}

TEST(Font, chinese_characters_in_a_latin_font_come_from_a_chinese_face) {
  Font latin{"MS Sans Serif", 16, false, 0xFFFFFF};
  Bitmap b(40, 24, MakePixel(0, 0, 0));
  Canvas(b).DrawText(b.Bounds(), text::Utf8ToGbk("歌"), latin);
  int ink = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) ink += PixelR(b.At(x, y)) > 100;
  EXPECT_GT(ink, 30);
  EXPECT_GT(MeasureText(latin, text::Utf8ToGbk("歌")).width, 10);
}

TEST(Font, measured_width_grows_with_the_text_and_counts_the_widest_line) {
  Font font{text::Utf8ToGbk("宋体"), 12, false, 0};
  TextSize one = MeasureText(font, text::Utf8ToGbk("播放"));
  TextSize two = MeasureText(font, text::Utf8ToGbk("播放播放"));
  EXPECT_GE(one.width, 22);
  EXPECT_LE(one.width, 26);
  EXPECT_NEAR(two.width, 2 * one.width, 1);
  TextSize lines = MeasureText(font, text::Utf8ToGbk("播放\r\n播放播放"));
  EXPECT_EQ(lines.width, two.width);
  EXPECT_EQ(lines.height, 2 * LineHeight(font));
  EXPECT_EQ(MeasureText(font, "").width, 0);
}
