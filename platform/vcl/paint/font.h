// Fonts as the class library describes them, and the text layout of the
// painter. Faces come from fontconfig (with this library's own mapping of the
// Chinese family names) and glyphs from FreeType; glyphs are cached, so a full
// repaint of a screen of text costs little.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vcl/paint/color.h"

namespace vcl::paint {

struct Font {
  std::string name = "MS Sans Serif";  // family name, GBK bytes ("宋体")
  int height = 11;                     // character height in pixels
  bool bold = false;
  Color color = 0;                     // the class library's colour value
  friend bool operator==(const Font&, const Font&) = default;
};

// The size of a line of text: the width of its advance and the line height.
struct TextSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const TextSize&, const TextSize&) = default;
};

// Width and height of GBK text in the font; lines are split at CR/LF pairs,
// lone CRs or LFs, and the width is that of the widest line.
TextSize MeasureText(const Font& font, std::string_view gbk);
TextSize MeasureTextUtf32(const Font& font, std::u32string_view text);

// Height of one line of text in the font, in pixels.
int LineHeight(const Font& font);

// The font file and face that fontconfig chose for a font, for diagnostics
// and tests ("/usr/share/fonts/.../NotoSerifCJK-Bold.ttc", face 2).
struct FaceInfo {
  std::string file;
  int index = 0;
  std::string family;  // UTF-8
};
FaceInfo DescribeFace(const Font& font);

}  // namespace vcl::paint
