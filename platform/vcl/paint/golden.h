// Comparing a rendered picture with a golden image, for tests. Two pictures
// match when they have the same size and no more than max_bad_pixels pixels
// differ by more than tolerance in any of red, green or blue. On a mismatch
// the actual picture is written beside the reference as <name>.actual.png.
// A missing reference is a mismatch too, unless TUNEDESK_UPDATE_GOLDEN=1 is
// set, in which case the actual picture becomes the reference.
#pragma once

#include <string>

#include "vcl/paint/bitmap.h"

namespace vcl::paint {

struct GoldenResult {
  bool match = false;
  std::string message;  // what differed, for the test's failure text
  explicit operator bool() const { return match; }
};

GoldenResult CompareWithGolden(const Bitmap& actual, const std::string& reference_png,
                               int tolerance = 16, int max_bad_pixels = 0);

// The comparison itself, without files.
GoldenResult ComparePictures(const Bitmap& actual, const Bitmap& expected, int tolerance,
                             int max_bad_pixels);

}  // namespace vcl::paint
