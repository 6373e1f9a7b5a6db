// JPEG through libjpeg-turbo. libjpeg reports errors by calling a function
// that must not return; its longjmp stays inside JpegObject below, and the
// callers turn a failed run into an exception once libjpeg's frames are gone.
#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <jerror.h>
#include <string>

#include "vcl/paint/picture.h"
#include "vcl/sysutils.h"

namespace vcl::paint {

namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {};
  bool truncated = false;
};

void OnError(j_common_ptr info) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, err->message);
  std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr info, int level) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  // A file that ends before its last scan is damaged, though libjpeg only
  // warns and fills the rest with grey.
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) err->truncated = true;
}

// One libjpeg object with its error manager, destroyed with the wrapper.
// Run(body) calls body with libjpeg's error jump set and answers false when
// an error jumped back; body must hold no object with a destructor across
// libjpeg calls: everything it owns lives in the caller's frame.
template <typename Info, void (*Destroy)(Info*)>
class JpegObject {
 public:
  JpegObject() {
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
  }
  ~JpegObject() { Destroy(&info); }
  JpegObject(const JpegObject&) = delete;
  JpegObject& operator=(const JpegObject&) = delete;

  template <typename Body>
  bool Run(Body&& body) {
    if (setjmp(err.jump)) return false;
    body(info);
    return true;
  }

  Info info{};
  ErrorManager err;
};

using Decompressor = JpegObject<jpeg_decompress_struct, jpeg_destroy_decompress>;
using Compressor = JpegObject<jpeg_compress_struct, jpeg_destroy_compress>;

}  // namespace

Bitmap DecodeJpeg(std::span<const std::uint8_t> data) {
  Decompressor jpeg;
  Bitmap out;
  std::vector<std::uint8_t> row;
  std::string problem;
  bool ok = jpeg.Run([&](jpeg_decompress_struct& c) {
    jpeg_create_decompress(&c);
    c.mem->max_memory_to_use = 512L * 1024 * 1024;
    jpeg_mem_src(&c, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&c, TRUE);
    if (std::int64_t(c.image_width) * c.image_height > kMaxPicturePixels) {
      problem = "picture too large";
      return;
    }
    bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
    c.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_start_decompress(&c);
    out = Bitmap(int(c.output_width), int(c.output_height));
    row.resize(std::size_t(c.output_width) * c.output_components);
    while (c.output_scanline < c.output_height) {
      int y = int(c.output_scanline);
      JSAMPROW rows[1] = {row.data()};
      jpeg_read_scanlines(&c, rows, 1);
      Pixel* dst = out.Row(y);
      for (unsigned x = 0; x < c.output_width; ++x) {
        const std::uint8_t* p = row.data() + std::size_t(x) * c.output_components;
        if (cmyk) {
          // Adobe's files store the inks inverted.
          unsigned k = p[3];
          dst[x] = MakePixel(std::uint8_t(p[0] * k / 255), std::uint8_t(p[1] * k / 255),
                             std::uint8_t(p[2] * k / 255));
        } else {
          dst[x] = MakePixel(p[2], p[1], p[0]);
        }
      }
    }
    jpeg_finish_decompress(&c);
  });
  if (!ok) throw EInvalidGraphic(std::string("JPEG image is not valid: ") + jpeg.err.message);
  if (!problem.empty()) throw EInvalidGraphic("JPEG image is not valid: " + problem);
  if (jpeg.err.truncated) throw EInvalidGraphic("JPEG image is not valid: the file is cut short");
  if (out.IsEmpty()) throw EInvalidGraphic("JPEG image is not valid: empty picture");
  return out;
}

std::vector<std::uint8_t> EncodeJpeg(const Bitmap& picture, int quality) {
  Compressor jpeg;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<std::uint8_t> row(std::size_t(picture.Width()) * 4);
  bool ok = jpeg.Run([&](jpeg_compress_struct& c) {
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(picture.Width());
    c.image_height = JDIMENSION(picture.Height());
    c.input_components = 4;
    c.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, std::clamp(quality, 1, 100), TRUE);
    c.optimize_coding = TRUE;
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
      const Pixel* src = picture.Row(int(c.next_scanline));
      for (int x = 0; x < picture.Width(); ++x) {
        row[4 * x] = PixelB(src[x]);
        row[4 * x + 1] = PixelG(src[x]);
        row[4 * x + 2] = PixelR(src[x]);
        row[4 * x + 3] = 0xFF;
      }
      JSAMPROW rows[1] = {row.data()};
      jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
  });
  std::vector<std::uint8_t> out;
  if (ok && buffer) out.assign(buffer, buffer + size);
  std::free(buffer);
  if (!ok) throw EInvalidGraphic(std::string("JPEG image could not be written: ") + jpeg.err.message);
  return out;
}

}  // namespace vcl::paint
