// Drawing on a Bitmap: fills, lines, pictures (at their own size or
// stretched), text. Every operation works in the canvas's own coordinates
// (moved by the origin) and is clipped to the clip rectangle and, when one
// is set, to a clip region, both given in the canvas's coordinates at the
// time they are set.
#pragma once

#include <optional>
#include <string_view>

#include "vcl/paint/bitmap.h"
#include "vcl/paint/font.h"
#include "vcl/paint/region.h"

namespace vcl::paint {

enum class Align { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

struct TextFormat {
  Align align = Align::Left;
  VAlign valign = VAlign::Top;
  // Transparent text leaves the pixels between the glyphs as they are;
  // otherwise the rectangle is first filled with the background colour.
  bool transparent = true;
  Color background = 0xFFFFFF;
  // An outline of this many pixels around each glyph (0: none), drawn in
  // outline_color under the glyph itself.
  int outline = 0;
  Color outline_color = 0;
};

class Canvas {
 public:
  explicit Canvas(Bitmap& target);

  Bitmap& Target() { return *target_; }

  // The origin moves everything drawn afterwards; clip rectangles and
  // regions set afterwards are given in the moved coordinates.
  void SetOrigin(int x, int y) { origin_ = {x, y}; }
  Point Origin() const { return origin_; }

  // Replaces the clip rectangle (the whole bitmap when reset). The clip
  // region, if set, stays in force besides.
  void SetClipRect(const Rect& r);
  void IntersectClipRect(const Rect& r);
  Rect ClipRect() const;  // in the canvas's current coordinates
  void SetClipRegion(const Region& region);
  void ClearClipRegion();
  void ResetClip();

  void FillRect(const Rect& r, Color color);
  void FillRectPixel(const Rect& r, Pixel p);
  // One-pixel outline of r (the FrameRect call).
  void FrameRect(const Rect& r, Color color);
  void HLine(int x1, int x2, int y, Color color);  // x1 up to not including x2
  void VLine(int x, int y1, int y2, Color color);
  void SetPixel(int x, int y, Color color);
  // Every other pixel of r's outline inverted, as the focus rectangle is.
  void DrawFocusRect(const Rect& r);

  // The picture at its own size with its top left at (x, y). With a
  // transparent colour, pixels of that colour are left out.
  void DrawBitmap(int x, int y, const Bitmap& picture,
                  std::optional<Color> transparent = std::nullopt);
  // The picture scaled to fill dst, its aspect ratio not kept.
  void StretchBitmap(const Rect& dst, const Bitmap& picture);

  // GBK text laid out in r: lines split at line breaks, aligned, clipped to r.
  void DrawText(const Rect& r, std::string_view gbk, const Font& font,
                const TextFormat& format = {});
  void DrawTextUtf32(const Rect& r, std::u32string_view text, const Font& font,
                     const TextFormat& format = {});
  // One line of GBK text with its top left at (x, y), not clipped to a box.
  void TextOut(int x, int y, std::string_view gbk, const Font& font);

  // Calls fn(y, x_begin, x_end, ...) for every span of r that lies inside the
  // clip, in device coordinates. The painter's own operations use this too.
  template <typename Fn>
  void ForEachSpan(const Rect& device_rect, Fn&& fn) const;

  // r moved to device coordinates.
  Rect ToDevice(const Rect& r) const { return r.Offset(origin_.x, origin_.y); }

 private:
  Bitmap* target_;
  Point origin_;
  Rect clip_;                     // device coordinates
  std::optional<Region> region_;  // device coordinates
};

template <typename Fn>
void Canvas::ForEachSpan(const Rect& device_rect, Fn&& fn) const {
  Rect r = device_rect.Intersect(clip_);
  if (r.IsEmpty()) return;
  if (!region_) {
    for (int y = r.top; y < r.bottom; ++y) fn(y, r.left, r.right);
    return;
  }
  for (int y = r.top; y < r.bottom; ++y) {
    for (const Region::Span& s : region_->SpansOfRow(y)) {
      int a = std::max(s.left, r.left), b = std::min(s.right, r.right);
      if (a < b) fn(y, a, b);
    }
  }
}

}  // namespace vcl::paint
