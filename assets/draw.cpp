#include "draw.h"

#include <algorithm>
#include <cmath>

#include "text/gbk.h"

namespace artwork {

namespace {

constexpr int kSamples = 4;

// Blends colour c into pixel p with coverage a (0..1).
void Blend(Pixel& p, Rgb c, double a) {
  if (a <= 0) return;
  a = std::min(a, 1.0);
  Rgb under{double(vcl::paint::PixelR(p)), double(vcl::paint::PixelG(p)), double(vcl::paint::PixelB(p))};
  p = ToPixel(Mix(under, c, a));
}

// Coverage of every pixel in the shape's bounding box by 4×4 samples of an
// inside test.
template <typename Inside>
void FillShape(Bitmap& b, double x0, double y0, double x1, double y1, Rgb c, double opacity, Inside inside) {
  int left = std::max(0, int(std::floor(x0))), right = std::min(b.Width(), int(std::ceil(x1)));
  int top = std::max(0, int(std::floor(y0))), bottom = std::min(b.Height(), int(std::ceil(y1)));
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      // A pixel whose corners and centre agree is taken as wholly in or
      // out; only the edges are sampled.
      int quick = inside(x, y) + inside(x + 1.0, y) + inside(x, y + 1.0) + inside(x + 1.0, y + 1.0) +
                  inside(x + 0.5, y + 0.5);
      if (quick == 0) continue;
      if (quick == 5) {
        Blend(b.At(x, y), c, opacity);
        continue;
      }
      int hits = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx)
          hits += inside(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples);
      if (hits) Blend(b.At(x, y), c, opacity * hits / double(kSamples * kSamples));
    }
}

bool InRoundRect(double px, double py, double x, double y, double w, double h, double r) {
  if (px < x || py < y || px >= x + w || py >= y + h) return false;
  r = std::min({r, w / 2, h / 2});
  double cx = std::clamp(px, x + r, x + w - r), cy = std::clamp(py, y + r, y + h - r);
  return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
}

std::u32string ToU32(std::string_view utf8) {
  std::u16string s = text::Utf8ToUtf16(utf8);
  std::u32string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size()) c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    out.push_back(c);
  }
  return out;
}

vcl::paint::Font FaceFor(int height, bool sans) {
  return vcl::paint::Font{text::Utf8ToGbk(sans ? "黑体" : "宋体"), height, true, 0xFFFFFF};
}

}  // namespace

Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

Pixel ToPixel(Rgb c) {
  auto q = [](double v) { return std::uint8_t(std::clamp(std::lround(v), 0L, 255L)); };
  return vcl::paint::MakePixel(q(c.r), q(c.g), q(c.b));
}

void VerticalGradient(Bitmap& b, const Rect& r, Rgb top, Rgb bottom) {
  Rect c = r.Intersect(b.Bounds());
  for (int y = c.top; y < c.bottom; ++y) {
    Pixel p = ToPixel(Mix(top, bottom, r.Height() > 1 ? (y - r.top) / double(r.Height() - 1) : 0));
    for (int x = c.left; x < c.right; ++x) b.At(x, y) = p;
  }
}

void FillRoundRect(Bitmap& b, double x, double y, double w, double h, double radius, Rgb c, double opacity) {
  FillShape(b, x, y, x + w, y + h, c, opacity,
            [&](double px, double py) { return InRoundRect(px, py, x, y, w, h, radius); });
}

void StrokeRoundRect(Bitmap& b, double x, double y, double w, double h, double radius, double width, Rgb c,
                     double opacity) {
  FillShape(b, x, y, x + w, y + h, c, opacity, [&](double px, double py) {
    return InRoundRect(px, py, x, y, w, h, radius) &&
           !InRoundRect(px, py, x + width, y + width, w - 2 * width, h - 2 * width, std::max(0.0, radius - width));
  });
}

void FillEllipse(Bitmap& b, double cx, double cy, double rx, double ry, Rgb c, double opacity) {
  FillShape(b, cx - rx, cy - ry, cx + rx, cy + ry, c, opacity, [&](double px, double py) {
    double dx = (px - cx) / rx, dy = (py - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
  });
}

void StrokeEllipse(Bitmap& b, double cx, double cy, double rx, double ry, double width, Rgb c, double opacity) {
  FillShape(b, cx - rx, cy - ry, cx + rx, cy + ry, c, opacity, [&](double px, double py) {
    double dx = (px - cx) / rx, dy = (py - cy) / ry;
    double ix = (px - cx) / (rx - width), iy = (py - cy) / (ry - width);
    return dx * dx + dy * dy <= 1.0 && ix * ix + iy * iy > 1.0;
  });
}

void Glow(Bitmap& b, double cx, double cy, double radius, Rgb c, double opacity) {
  int left = std::max(0, int(cx - radius)), right = std::min(b.Width(), int(cx + radius) + 1);
  int top = std::max(0, int(cy - radius)), bottom = std::min(b.Height(), int(cy + radius) + 1);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
      if (d < 1) Blend(b.At(x, y), c, opacity * (1 - d) * (1 - d));
    }
}

void OutlinedText(Bitmap& b, const Rect& r, std::string_view utf8, int height, Rgb fill, Rgb outline,
                  int outline_width, bool sans, vcl::paint::Align align) {
  vcl::paint::Canvas canvas(b);
  vcl::paint::Font font = FaceFor(height, sans);
  font.color = vcl::paint::PixelToColor(ToPixel(fill));
  vcl::paint::TextFormat format;
  format.align = align;
  format.valign = vcl::paint::VAlign::Center;
  format.outline = outline_width;
  format.outline_color = vcl::paint::PixelToColor(ToPixel(outline));
  canvas.DrawTextUtf32(r, ToU32(utf8), font, format);
}

int TextWidth(std::string_view utf8, int height, bool sans) {
  return vcl::paint::MeasureTextUtf32(FaceFor(height, sans), ToU32(utf8)).width;
}

std::uint32_t Random::Next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

}  // namespace artwork
