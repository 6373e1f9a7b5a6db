#include "vcl/paint/region.h"

#include <algorithm>
#include <cmath>

namespace vcl::paint {

namespace {
const std::vector<Region::Span> kNoSpans;
}

Region Region::FromRect(const Rect& r) {
  Region out;
  if (r.IsEmpty()) return out;
  out.bounds_ = r;
  out.rows_.assign(r.Height(), std::vector<Span>{{r.left, r.right}});
  return out;
}

Region Region::RoundRect(int x1, int y1, int x2, int y2, int ew, int eh) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  int w = x2 - x1, h = y2 - y1;
  ew = std::clamp(std::abs(ew), 0, w);
  eh = std::clamp(std::abs(eh), 0, h);
  Region out = FromRect({x1, y1, x2, y2});
  if (out.IsEmpty() || ew < 2 || eh < 2) return out;
  // Each corner row is cut where the corner ellipse crosses the row's middle.
  double rx = ew / 2.0, ry = eh / 2.0;
  int corner_rows = int(std::ceil(ry));
  for (int i = 0; i < corner_rows && i < h; ++i) {
    double dy = ry - (i + 0.5);
    double half = dy <= 0 ? rx : rx * std::sqrt(std::max(0.0, 1.0 - (dy * dy) / (ry * ry)));
    int inset = int(std::lround(rx - half));
    for (int row : {i, h - 1 - i}) {
      Span& s = out.rows_[row].front();
      s.left = x1 + inset;
      s.right = x2 - inset;
    }
  }
  out.Normalize();
  return out;
}

bool Region::Contains(int x, int y) const {
  for (const Span& s : SpansOfRow(y))
    if (x >= s.left && x < s.right) return true;
  return false;
}

const std::vector<Region::Span>& Region::SpansOfRow(int y) const {
  if (y < bounds_.top || y >= bounds_.top + int(rows_.size())) return kNoSpans;
  return rows_[y - bounds_.top];
}

Region Region::Offset(int dx, int dy) const {
  Region out = *this;
  out.bounds_ = bounds_.Offset(dx, dy);
  for (auto& row : out.rows_)
    for (Span& s : row) s.left += dx, s.right += dx;
  return out;
}

Region Region::Intersect(const Region& other) const {
  Region out;
  int top = std::max(bounds_.top, other.bounds_.top);
  int bottom = std::min(bounds_.bottom, other.bounds_.bottom);
  if (IsEmpty() || other.IsEmpty() || top >= bottom) return out;
  out.bounds_ = {0, top, 0, bottom};
  out.rows_.resize(bottom - top);
  for (int y = top; y < bottom; ++y) {
    const auto& a = SpansOfRow(y);
    const auto& b = other.SpansOfRow(y);
    auto& dst = out.rows_[y - top];
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
      int l = std::max(a[i].left, b[j].left), r = std::min(a[i].right, b[j].right);
      if (l < r) dst.push_back({l, r});
      if (a[i].right < b[j].right) ++i; else ++j;
    }
  }
  out.Normalize();
  return out;
}

// Drops empty rows at both ends and recomputes the bounds.
void Region::Normalize() {
  int top = bounds_.top;
  std::size_t first = 0, last = rows_.size();
  while (first < last && rows_[first].empty()) ++first;
  while (last > first && rows_[last - 1].empty()) --last;
  if (first == last) {
    *this = Region();
    return;
  }
  rows_ = std::vector<std::vector<Span>>(rows_.begin() + first, rows_.begin() + last);
  int left = rows_.front().front().left, right = rows_.front().back().right;
  for (const auto& row : rows_) {
    if (row.empty()) continue;
    left = std::min(left, row.front().left);
    right = std::max(right, row.back().right);
  }
  bounds_ = {left, top + int(first), right, top + int(last)};
}

}  // namespace vcl::paint
