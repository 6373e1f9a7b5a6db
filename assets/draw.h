// Drawing helpers of the artwork generator: gradients, anti-aliased shapes
// with opacity, and outlined text, on top of the class library's painter.
// Everything is deterministic: the same build draws the same pixels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vcl/paint/canvas.h"

namespace artwork {

using vcl::paint::Bitmap;
using vcl::paint::Pixel;
using vcl::paint::Rect;

struct Rgb {
  double r = 0, g = 0, b = 0;  // 0..255
};
Rgb Mix(Rgb a, Rgb b, double t);
Pixel ToPixel(Rgb c);

// Colours of the venue's look.
inline constexpr Rgb kNight{10, 12, 46};      // the background's darkest blue
inline constexpr Rgb kPurple{58, 18, 92};     // the background's purple
inline constexpr Rgb kFaceTop{92, 150, 255};  // a button face, top
inline constexpr Rgb kFaceBottom{14, 46, 168};
inline constexpr Rgb kInk{4, 14, 70};         // outlines of white characters
inline constexpr Rgb kGold{255, 208, 96};
inline constexpr Rgb kWhite{255, 255, 255};

// A vertical gradient from top to bottom colour over r.
void VerticalGradient(Bitmap& b, const Rect& r, Rgb top, Rgb bottom);

// Shapes with soft (4×4 supersampled) edges, blended with opacity 0..1.
void FillRoundRect(Bitmap& b, double x, double y, double w, double h, double radius, Rgb c,
                   double opacity = 1.0);
void StrokeRoundRect(Bitmap& b, double x, double y, double w, double h, double radius, double width,
                     Rgb c, double opacity = 1.0);
void FillEllipse(Bitmap& b, double cx, double cy, double rx, double ry, Rgb c, double opacity = 1.0);
void StrokeEllipse(Bitmap& b, double cx, double cy, double rx, double ry, double width, Rgb c,
                   double opacity = 1.0);
// A soft round glow: opacity falls from the centre to 0 at the radius.
void Glow(Bitmap& b, double cx, double cy, double radius, Rgb c, double opacity);

// White (or any colour) characters with an outline, laid out centred in r.
// The font is a Chinese face; height is the character height in pixels.
void OutlinedText(Bitmap& b, const Rect& r, std::string_view utf8, int height, Rgb fill, Rgb outline,
                  int outline_width, bool sans = true, vcl::paint::Align align = vcl::paint::Align::Center);

// Width of UTF-8 text in the outlined-text font.
int TextWidth(std::string_view utf8, int height, bool sans = true);

// A small deterministic random sequence (the same on every machine).
class Random {
 public:
  explicit Random(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
  std::uint32_t Next();
  double Unit() { return (Next() >> 8) / double(1u << 24); }  // [0, 1)
  double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

 private:
  std::uint32_t state_;
};

}  // namespace artwork
