// PNG through libpng's simplified interface, which keeps libpng's own error
// jumps inside the library.
#include <png.h>

#include <cstring>

#include "vcl/paint/picture.h"
#include "vcl/paint/png.h"
#include "vcl/sysutils.h"

namespace vcl::paint {

void WritePng(const Bitmap& picture, const std::string& native_path) {
  if (picture.IsEmpty()) throw EInOutError("Cannot write " + native_path + ": empty picture");
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(picture.Width());
  image.height = png_uint_32(picture.Height());
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(std::size_t(picture.Width()) * picture.Height() * 3);
  for (int y = 0; y < picture.Height(); ++y) {
    const Pixel* src = picture.Row(y);
    std::uint8_t* dst = rgb.data() + std::size_t(y) * picture.Width() * 3;
    for (int x = 0; x < picture.Width(); ++x) {
      dst[3 * x] = PixelR(src[x]);
      dst[3 * x + 1] = PixelG(src[x]);
      dst[3 * x + 2] = PixelB(src[x]);
    }
  }
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
    throw EInOutError("Cannot write " + native_path + ": " + image.message);
  }
  std::vector<std::uint8_t> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr)) {
    throw EInOutError("Cannot write " + native_path + ": " + image.message);
  }
  bytes.resize(size);
  WriteFileBytes(native_path, bytes);
}

Bitmap ReadPng(const std::string& native_path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, native_path.c_str()))
    throw EInvalidGraphic("Cannot read PNG " + native_path + ": " + image.message);
  if (std::int64_t(image.width) * image.height > kMaxPicturePixels) {
    png_image_free(&image);
    throw EInvalidGraphic("Cannot read PNG " + native_path + ": picture too large");
  }
  // BGRA in memory is one 0xAARRGGBB pixel on a little-endian machine.
  image.format = PNG_FORMAT_BGRA;
  Bitmap out(int(image.width), int(image.height));
  png_color background{0, 0, 0};
  if (!png_image_finish_read(&image, &background, out.Data(), 0, nullptr))
    throw EInvalidGraphic("Cannot read PNG " + native_path + ": " + image.message);
  for (int y = 0; y < out.Height(); ++y)
    for (int x = 0; x < out.Width(); ++x) out.At(x, y) |= 0xFF000000u;
  return out;
}

}  // namespace vcl::paint
