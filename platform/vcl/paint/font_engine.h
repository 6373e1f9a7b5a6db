// The painter's font engine: fontconfig chooses faces, FreeType renders
// glyphs, and both faces and glyphs are cached for the life of the process.
// Internal to the paint library.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "vcl/paint/font.h"

namespace vcl::paint::detail {

// A rendered glyph: coverage 0..255, placed relative to the pen on the
// baseline (left to the right, top upwards), and the advance in 1/64 pixel.
struct Glyph {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int advance64 = 0;
  std::vector<std::uint8_t> coverage;
};

// One font (family, weight, height) at its size, with its glyph cache.
class SizedFont {
 public:
  virtual ~SizedFont() = default;
  // The glyph of a character; outline > 0 gives the glyph's outline stroked
  // that many pixels wide instead.
  virtual const Glyph& GetGlyph(char32_t c, int outline = 0) = 0;
  int ascent = 0;       // baseline below the top of the line
  int line_height = 0;  // height of a line
  FaceInfo info;
};

// The sized font for a font description; never null (a font that cannot be
// found falls back to any face fontconfig offers, and without fonts at all
// to a font without glyphs).
SizedFont& GetSizedFont(const Font& font);

// Advance of a line of text in whole pixels.
int LineAdvance(SizedFont& font, std::u32string_view line);

std::u32string GbkToUtf32(std::string_view gbk);

// Splits text at CR/LF, lone CR and lone LF.
std::vector<std::u32string_view> SplitLines(std::u32string_view text);

}  // namespace vcl::paint::detail
