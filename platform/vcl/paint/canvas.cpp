#include "vcl/paint/canvas.h"

#include <algorithm>

#include "vcl/paint/font_engine.h"

namespace vcl::paint {

Canvas::Canvas(Bitmap& target) : target_(&target), clip_(target.Bounds()) {}

void Canvas::SetClipRect(const Rect& r) { clip_ = ToDevice(r).Intersect(target_->Bounds()); }

void Canvas::IntersectClipRect(const Rect& r) { clip_ = clip_.Intersect(ToDevice(r)); }

Rect Canvas::ClipRect() const { return clip_.Offset(-origin_.x, -origin_.y); }

void Canvas::SetClipRegion(const Region& region) {
  region_ = region.Offset(origin_.x, origin_.y);
}

void Canvas::ClearClipRegion() { region_.reset(); }

void Canvas::ResetClip() {
  clip_ = target_->Bounds();
  region_.reset();
}

void Canvas::FillRectPixel(const Rect& r, Pixel p) {
  ForEachSpan(ToDevice(r), [&](int y, int a, int b) { std::fill(target_->Row(y) + a, target_->Row(y) + b, p); });
}

void Canvas::FillRect(const Rect& r, Color color) { FillRectPixel(r, ColorToPixel(color)); }

void Canvas::HLine(int x1, int x2, int y, Color color) {
  if (x2 < x1) std::swap(x1, x2);
  FillRect({x1, y, x2, y + 1}, color);
}

void Canvas::VLine(int x, int y1, int y2, Color color) {
  if (y2 < y1) std::swap(y1, y2);
  FillRect({x, y1, x + 1, y2}, color);
}

void Canvas::SetPixel(int x, int y, Color color) { FillRect({x, y, x + 1, y + 1}, color); }

void Canvas::FrameRect(const Rect& r, Color color) {
  if (r.IsEmpty()) return;
  HLine(r.left, r.right, r.top, color);
  HLine(r.left, r.right, r.bottom - 1, color);
  VLine(r.left, r.top + 1, r.bottom - 1, color);
  VLine(r.right - 1, r.top + 1, r.bottom - 1, color);
}

void Canvas::DrawFocusRect(const Rect& r) {
  if (r.IsEmpty()) return;
  Rect d = ToDevice(r);
  auto invert = [&](int x, int y) {
    ForEachSpan({x, y, x + 1, y + 1}, [&](int yy, int a, int) {
      Pixel& p = target_->At(a, yy);
      p = 0xFF000000u | (~p & 0x00FFFFFFu);
    });
  };
  // Dots on every other pixel, counted along the outline as Windows does.
  for (int x = d.left; x < d.right; x += 2) invert(x, d.top);
  for (int x = d.left + ((d.Height() - 1) & 1); x < d.right; x += 2) invert(x, d.bottom - 1);
  for (int y = d.top + 2; y < d.bottom - 1; y += 2) invert(d.left, y);
  for (int y = d.top + 1 + ((d.Width() - 1) & 1); y < d.bottom - 1; y += 2) invert(d.right - 1, y);
}

void Canvas::DrawBitmap(int x, int y, const Bitmap& picture, std::optional<Color> transparent) {
  if (picture.IsEmpty()) return;
  Rect d = ToDevice(Rect::FromSize(x, y, picture.Width(), picture.Height()));
  std::optional<Pixel> key;
  if (transparent) key = ColorToPixel(*transparent);
  ForEachSpan(d, [&](int yy, int a, int b) {
    const Pixel* src = picture.Row(yy - d.top) + (a - d.left);
    Pixel* dst = target_->Row(yy) + a;
    if (!key) {
      std::copy(src, src + (b - a), dst);
      return;
    }
    for (int i = 0; i < b - a; ++i)
      if ((src[i] | 0xFF000000u) != *key) dst[i] = src[i] | 0xFF000000u;
  });
}

void Canvas::StretchBitmap(const Rect& dst, const Bitmap& picture) {
  if (picture.IsEmpty() || dst.IsEmpty()) return;
  if (dst.Width() == picture.Width() && dst.Height() == picture.Height()) {
    DrawBitmap(dst.left, dst.top, picture);
    return;
  }
  Rect d = ToDevice(dst);
  // Nearest-neighbour sampling at the centre of each target pixel, as
  // StretchBlt does in its default mode.
  const std::int64_t w = d.Width(), h = d.Height();
  ForEachSpan(d, [&](int yy, int a, int b) {
    int sy = int(((2 * std::int64_t(yy - d.top) + 1) * picture.Height()) / (2 * h));
    const Pixel* src = picture.Row(sy);
    Pixel* out = target_->Row(yy);
    for (int x = a; x < b; ++x) out[x] = src[((2 * std::int64_t(x - d.left) + 1) * picture.Width()) / (2 * w)];
  });
}

namespace {

void BlitGlyph(Canvas& canvas, const detail::Glyph& g, int pen_x, int baseline, Pixel color,
               const Rect& device_box) {
  if (g.width == 0 || g.height == 0) return;
  Rect gr = Rect::FromSize(pen_x + g.left, baseline - g.top, g.width, g.height).Intersect(device_box);
  Bitmap& target = canvas.Target();
  canvas.ForEachSpan(gr, [&](int y, int a, int b) {
    const std::uint8_t* cov = g.coverage.data() + std::size_t(y - (baseline - g.top)) * g.width;
    Pixel* dst = target.Row(y);
    for (int x = a; x < b; ++x) {
      unsigned c = cov[x - (pen_x + g.left)];
      if (c == 255) dst[x] = color;
      else if (c) dst[x] = BlendPixel(color, dst[x], c);
    }
  });
}

}  // namespace

void Canvas::DrawTextUtf32(const Rect& r, std::u32string_view text, const Font& font,
                           const TextFormat& format) {
  if (!format.transparent) FillRect(r, format.background);
  detail::SizedFont& sized = detail::GetSizedFont(font);
  auto lines = detail::SplitLines(text);
  Rect box = ToDevice(r);
  int total = sized.line_height * int(lines.size());
  int y = box.top;
  if (format.valign == VAlign::Center) y = box.top + (box.Height() - total) / 2;
  else if (format.valign == VAlign::Bottom) y = box.bottom - total;
  Pixel ink = ColorToPixel(font.color);
  Pixel edge = ColorToPixel(format.outline_color);
  for (auto line : lines) {
    int width = detail::LineAdvance(sized, line);
    int x = box.left;
    if (format.align == Align::Center) x = box.left + (box.Width() - width) / 2;
    else if (format.align == Align::Right) x = box.right - width;
    int baseline = y + sized.ascent;
    // The outline goes under every glyph of the line before the glyphs
    // themselves, so neighbouring outlines never cover a character.
    for (int pass = format.outline > 0 ? 0 : 1; pass < 2; ++pass) {
      int pen64 = x * 64;
      for (char32_t c : line) {
        const detail::Glyph& g = sized.GetGlyph(c, pass == 0 ? format.outline : 0);
        BlitGlyph(*this, g, (pen64 + 32) >> 6, baseline, pass == 0 ? edge : ink, box);
        pen64 += sized.GetGlyph(c).advance64;
      }
    }
    y += sized.line_height;
  }
}

void Canvas::DrawText(const Rect& r, std::string_view gbk, const Font& font, const TextFormat& format) {
  DrawTextUtf32(r, detail::GbkToUtf32(gbk), font, format);
}

void Canvas::TextOut(int x, int y, std::string_view gbk, const Font& font) {
  TextSize size = MeasureText(font, gbk);
  DrawText(Rect::FromSize(x, y, size.width, size.height), gbk, font);
}

}  // namespace vcl::paint
