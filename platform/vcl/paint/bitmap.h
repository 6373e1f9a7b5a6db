// A picture in memory: width × height pixels of 32 bits (0xAARRGGBB), rows
// from top to bottom. The framebuffer of a form is one of these too.
#pragma once

#include <cstddef>
#include <vector>

#include "vcl/paint/color.h"
#include "vcl/paint/geometry.h"

namespace vcl::paint {

class Bitmap {
 public:
  Bitmap() = default;
  // A bitmap of the given size filled with one pixel value; negative sizes
  // count as 0.
  Bitmap(int width, int height, Pixel fill = 0xFF000000u);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool IsEmpty() const { return width_ == 0 || height_ == 0; }
  Rect Bounds() const { return {0, 0, width_, height_}; }

  Pixel* Row(int y) { return pixels_.data() + std::size_t(y) * std::size_t(width_); }
  const Pixel* Row(int y) const { return pixels_.data() + std::size_t(y) * std::size_t(width_); }
  Pixel& At(int x, int y) { return Row(y)[x]; }
  Pixel At(int x, int y) const { return Row(y)[x]; }
  Pixel* Data() { return pixels_.data(); }
  const Pixel* Data() const { return pixels_.data(); }

  void Fill(Pixel p);
  // The part of this bitmap inside r (clipped to the bitmap), as a new one.
  Bitmap Crop(const Rect& r) const;

  friend bool operator==(const Bitmap&, const Bitmap&) = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Pixel> pixels_;
};

}  // namespace vcl::paint
