// Picture files: the decoder is chosen by the file name's extension without
// regard to letter case (bmp; jpg and jpeg). Anything else, a missing file
// and a damaged file raise vcl::EInvalidGraphic with a clear message. The
// decoders check every size and offset against the data they were given.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/paint/bitmap.h"

namespace vcl::paint {

// Largest picture the decoders accept, in pixels, so that a damaged header
// cannot make them allocate without bound.
inline constexpr std::int64_t kMaxPicturePixels = 16 * 1024 * 1024;

// path: a GBK path name of the Windows kind (backslashes allowed).
Bitmap LoadPictureFile(std::string_view gbk_path);

// Windows bitmap files: 1, 4, 8, 16, 24 and 32 bits, uncompressed, bit
// fields, RLE4 and RLE8, bottom-up and top-down.
Bitmap DecodeBmp(std::span<const std::uint8_t> data);
Bitmap DecodeJpeg(std::span<const std::uint8_t> data);

// A 24-bit bottom-up Windows bitmap file of the picture.
std::vector<std::uint8_t> EncodeBmp(const Bitmap& picture);
// A baseline JPEG file of the picture (quality 1..100).
std::vector<std::uint8_t> EncodeJpeg(const Bitmap& picture, int quality = 90);

// Writes bytes to a native (UTF-8) path in full or raises vcl::EInOutError;
// the file is replaced atomically.
void WriteFileBytes(const std::string& native_path, std::span<const std::uint8_t> data);

}  // namespace vcl::paint
