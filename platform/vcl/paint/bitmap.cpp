#include "vcl/paint/bitmap.h"

#include <algorithm>

namespace vcl::paint {

Bitmap::Bitmap(int width, int height, Pixel fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)) {
  if (width_ == 0 || height_ == 0) width_ = height_ = 0;
  pixels_.assign(std::size_t(width_) * std::size_t(height_), fill);
}

void Bitmap::Fill(Pixel p) { std::fill(pixels_.begin(), pixels_.end(), p); }

Bitmap Bitmap::Crop(const Rect& r) const {
  Rect c = r.Intersect(Bounds());
  Bitmap out(c.Width(), c.Height());
  for (int y = 0; y < out.Height(); ++y)
    std::copy_n(Row(c.top + y) + c.left, out.Width(), out.Row(y));
  return out;
}

}  // namespace vcl::paint
