// A window region: a set of pixels kept as sorted spans per row. It clips
// painting and hit-testing of a control, as SetWindowRgn does.
#pragma once

#include <vector>

#include "vcl/paint/geometry.h"

namespace vcl::paint {

class Region {
 public:
  struct Span {
    int left;   // first pixel
    int right;  // one past the last pixel
    friend bool operator==(const Span&, const Span&) = default;
  };

  Region() = default;  // empty
  static Region FromRect(const Rect& r);
  // The region CreateRoundRectRgn(x1, y1, x2, y2, w, h) gives: the rectangle
  // from (x1, y1) to (x2, y2) whose corners are quarters of an ellipse of
  // w × h pixels. The classic button outline is RoundRect(0, 0, W, H, 8, 8).
  static Region RoundRect(int x1, int y1, int x2, int y2, int ellipse_width, int ellipse_height);

  bool IsEmpty() const { return rows_.empty(); }
  bool Contains(int x, int y) const;
  Rect Bounds() const { return bounds_; }
  Region Offset(int dx, int dy) const;
  Region Intersect(const Region& other) const;
  Region Intersect(const Rect& r) const { return Intersect(FromRect(r)); }

  // The spans of row y (empty outside the region).
  const std::vector<Span>& SpansOfRow(int y) const;

  friend bool operator==(const Region&, const Region&) = default;

 private:
  void Normalize();
  Rect bounds_;                           // rows_[i] is row bounds_.top + i
  std::vector<std::vector<Span>> rows_;
};

}  // namespace vcl::paint
