#include "vcl/paint/golden.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "vcl/paint/png.h"
#include "vcl/sysutils.h"

namespace vcl::paint {

GoldenResult ComparePictures(const Bitmap& actual, const Bitmap& expected, int tolerance,
                             int max_bad_pixels) {
  GoldenResult result;
  if (actual.Width() != expected.Width() || actual.Height() != expected.Height()) {
    result.message = "size " + std::to_string(actual.Width()) + "x" + std::to_string(actual.Height()) +
                     ", expected " + std::to_string(expected.Width()) + "x" +
                     std::to_string(expected.Height());
    return result;
  }
  int bad = 0, first_x = -1, first_y = -1, worst = 0;
  for (int y = 0; y < actual.Height(); ++y) {
    for (int x = 0; x < actual.Width(); ++x) {
      Pixel a = actual.At(x, y), e = expected.At(x, y);
      int d = std::max({std::abs(PixelR(a) - PixelR(e)), std::abs(PixelG(a) - PixelG(e)),
                        std::abs(PixelB(a) - PixelB(e))});
      if (d <= tolerance) continue;
      if (bad++ == 0) first_x = x, first_y = y;
      worst = std::max(worst, d);
    }
  }
  result.match = bad <= max_bad_pixels;
  if (bad > 0)
    result.message = std::to_string(bad) + " pixels differ by more than " + std::to_string(tolerance) +
                     " (first at " + std::to_string(first_x) + "," + std::to_string(first_y) +
                     ", largest difference " + std::to_string(worst) + ")";
  return result;
}

GoldenResult CompareWithGolden(const Bitmap& actual, const std::string& reference_png, int tolerance,
                               int max_bad_pixels) {
  namespace fs = std::filesystem;
  fs::path ref(reference_png);
  fs::path actual_path = ref.parent_path() / (ref.stem().string() + ".actual.png");
  std::error_code ec;
  if (!fs::exists(ref, ec)) {
    const char* update = std::getenv("TUNEDESK_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
      fs::create_directories(ref.parent_path(), ec);
      WritePng(actual, reference_png);
      return {true, "reference written: " + reference_png};
    }
    WritePng(actual, actual_path.string());
    return {false, "no reference " + reference_png + "; actual picture written to " + actual_path.string()};
  }
  GoldenResult result;
  try {
    result = ComparePictures(actual, ReadPng(reference_png), tolerance, max_bad_pixels);
  } catch (const Exception& e) {
    result = {false, e.Message()};
  }
  if (!result.match) {
    WritePng(actual, actual_path.string());
    result.message += "; actual picture written to " + actual_path.string();
  } else {
    fs::remove(actual_path, ec);
  }
  return result;
}

}  // namespace vcl::paint
