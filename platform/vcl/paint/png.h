// PNG files of bitmaps (libpng): the headless snapshot of a form and the
// golden images of the tests. Paths are native (UTF-8).
#pragma once

#include <string>

#include "vcl/paint/bitmap.h"

namespace vcl::paint {

// Writes an 8-bit RGB PNG; raises vcl::EInOutError when it cannot.
void WritePng(const Bitmap& picture, const std::string& native_path);
// Reads any PNG as opaque RGB; raises vcl::EInvalidGraphic when it cannot.
Bitmap ReadPng(const std::string& native_path);

}  // namespace vcl::paint
