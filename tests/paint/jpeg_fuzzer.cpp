// Fuzz entry of the JPEG decoder: any input either decodes to a picture
// or raises the picture error; nothing else may happen.
#include <cstddef>
#include <cstdint>

#include "vcl/paint/picture.h"
#include "vcl/sysutils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    vcl::paint::Bitmap b = vcl::paint::DecodeJpeg({data, size});
    if (b.IsEmpty()) __builtin_trap();
  } catch (const vcl::EInvalidGraphic&) {
  }
  return 0;
}
