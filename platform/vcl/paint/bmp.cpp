// Windows bitmap files, decoded by hand: every size, count and offset in the
// headers is checked against the bytes actually there before it is used.
#include <cstring>
#include <string>

#include "vcl/paint/picture.h"
#include "vcl/sysutils.h"

namespace vcl::paint {

namespace {

[[noreturn]] void Bad(const std::string& why) { throw EInvalidGraphic("Bitmap image is not valid: " + why); }

struct Reader {
  std::span<const std::uint8_t> d;
  bool Has(std::size_t off, std::size_t n) const { return off <= d.size() && n <= d.size() - off; }
  std::uint32_t U32(std::size_t off) const {
    if (!Has(off, 4)) Bad("the file is cut short");
    return d[off] | (d[off + 1] << 8) | (d[off + 2] << 16) | (std::uint32_t(d[off + 3]) << 24);
  }
  std::uint16_t U16(std::size_t off) const {
    if (!Has(off, 2)) Bad("the file is cut short");
    return std::uint16_t(d[off] | (d[off + 1] << 8));
  }
};

// A channel mask: where its bits start and how many there are.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  explicit Channel(std::uint32_t m = 0) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    while (bits < 32 - shift && ((m >> (shift + bits)) & 1)) ++bits;
  }
  std::uint8_t Get(std::uint32_t v) const {
    if (!mask) return 0;
    std::uint32_t x = (v & mask) >> shift;
    if (bits >= 8) return std::uint8_t(x >> (bits - 8));
    // Fewer than 8 bits: repeat the bits so that all ones becomes 255.
    std::uint32_t out = 0;
    for (int filled = 0; filled < 8; filled += bits) out = (out << bits) | x;
    int total = ((8 + bits - 1) / bits) * bits;
    return std::uint8_t(out >> (total - 8));
  }
};

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

}  // namespace

Bitmap DecodeBmp(std::span<const std::uint8_t> data) {
  Reader r{data};
  if (data.size() < 18 || data[0] != 'B' || data[1] != 'M') Bad("no bitmap file header");
  std::uint32_t pixel_offset = r.U32(10);
  std::uint32_t header_size = r.U32(14);
  const std::size_t h0 = 14;
  std::int64_t width, height;
  int bpp;
  std::uint32_t compression = kRgb, colours_used = 0;
  bool core = header_size == 12;
  // The OS/2 2.x header starts as the Windows one but may stop after any
  // field from the bit count on (16 bytes at least); the fields it leaves
  // out are 0. Its full length, 64, is no Windows header's.
  bool os2 = (header_size >= 16 && header_size < 40) || header_size == 64;
  if (core) {
    width = r.U16(h0 + 4);
    height = std::int16_t(r.U16(h0 + 6));
    if (r.U16(h0 + 8) != 1) Bad("planes is not 1");
    bpp = r.U16(h0 + 10);
  } else if (os2 || (header_size >= 40 && header_size <= 1024)) {
    if (!r.Has(h0, header_size)) Bad("the info header is cut short");
    width = std::int32_t(r.U32(h0 + 4));
    height = std::int32_t(r.U32(h0 + 8));
    if (r.U16(h0 + 12) != 1) Bad("planes is not 1");
    bpp = r.U16(h0 + 14);
    if (header_size >= 20) compression = r.U32(h0 + 16);
    if (header_size >= 36) colours_used = r.U32(h0 + 32);
  } else {
    Bad("unknown info header size " + std::to_string(header_size));
  }
  bool top_down = height < 0;
  if (top_down) height = -height;
  if (width <= 0 || height <= 0) Bad("empty picture");
  if (width * height > kMaxPicturePixels) Bad("picture too large");
  switch (bpp) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: Bad("unsupported bit count " + std::to_string(bpp));
  }
  bool rle = compression == kRle8 || compression == kRle4;
  if (compression == kRle8 && bpp != 8) Bad("RLE8 needs 8 bits a pixel");
  if (compression == kRle4 && bpp != 4) Bad("RLE4 needs 4 bits a pixel");
  if (rle && top_down) Bad("a compressed bitmap cannot be top-down");
  // OS/2 has no bit fields: its compression 3 is Huffman coding and 4 is
  // RLE24, neither of which is decoded here.
  if (os2 && !rle && compression != kRgb) Bad("unsupported compression " + std::to_string(compression));
  bool fields = compression == kBitFields || compression == kAlphaBitFields;
  if (fields && bpp != 16 && bpp != 32) Bad("bit fields need 16 or 32 bits a pixel");
  if (!rle && !fields && compression != kRgb) Bad("unsupported compression " + std::to_string(compression));

  // Masks: inside a V2+ header, or right after a 40-byte header.
  std::size_t after_header = h0 + header_size;
  Channel red, green, blue;
  if (fields) {
    std::size_t at = header_size >= 52 ? h0 + 40 : after_header;
    red = Channel(r.U32(at));
    green = Channel(r.U32(at + 4));
    blue = Channel(r.U32(at + 8));
    if (header_size < 52) after_header += compression == kAlphaBitFields ? 16 : 12;
  } else if (bpp == 16) {
    red = Channel(0x7C00), green = Channel(0x03E0), blue = Channel(0x001F);
  } else if (bpp == 32) {
    red = Channel(0x00FF0000), green = Channel(0x0000FF00), blue = Channel(0x000000FF);
  }

  std::vector<Pixel> palette;
  if (bpp <= 8) {
    std::size_t max_colours = std::size_t(1) << bpp;
    std::size_t count = colours_used == 0 ? max_colours : std::min<std::size_t>(colours_used, max_colours);
    std::size_t entry = core ? 3 : 4;
    // A palette that runs into the pixels or past the file is cut there.
    std::size_t limit = std::min<std::size_t>(data.size(), pixel_offset);
    if (after_header > limit) Bad("the palette lies outside the file");
    count = std::min(count, (limit - after_header) / entry);
    if (count == 0) Bad("no palette");
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t* p = data.data() + after_header + i * entry;
      palette.push_back(MakePixel(p[2], p[1], p[0]));
    }
  }
  auto colour = [&](std::uint32_t index) { return index < palette.size() ? palette[index] : palette[0]; };

  if (pixel_offset >= data.size()) Bad("the pixel data lies outside the file");
  const int w = int(width), h = int(height);
  const std::size_t stride = ((std::size_t(w) * bpp + 31) / 32) * 4;
  // The last row needs only its pixels, not its padding.
  const std::size_t last_row = (std::size_t(w) * bpp + 7) / 8;
  if (!rle && !r.Has(pixel_offset, stride * (h - 1) + last_row)) Bad("the pixel data is cut short");
  Bitmap out(w, h, MakePixel(0, 0, 0));
  auto row_of = [&](std::int64_t file_row) { return top_down ? int(file_row) : h - 1 - int(file_row); };

  if (rle) {
    std::size_t p = pixel_offset;
    std::int64_t x = 0, y = 0;
    auto put = [&](std::uint32_t index) {
      if (x < w && y < h) out.At(int(x), row_of(y)) = colour(index);
      ++x;
    };
    while (true) {
      if (!r.Has(p, 2)) Bad("the compressed data is cut short");
      std::uint8_t n = data[p], v = data[p + 1];
      p += 2;
      if (n > 0) {
        for (int i = 0; i < n; ++i)
          put(compression == kRle8 ? v : (i % 2 == 0 ? v >> 4 : v & 0x0F));
        continue;
      }
      if (v == 0) {  // end of line
        x = 0;
        ++y;
      } else if (v == 1) {  // end of picture
        break;
      } else if (v == 2) {  // move by dx, dy
        if (!r.Has(p, 2)) Bad("the compressed data is cut short");
        x += data[p];
        y += data[p + 1];
        p += 2;
      } else {  // v literal pixels, padded to a 16-bit boundary
        std::size_t bytes = compression == kRle8 ? v : (v + 1) / 2;
        if (!r.Has(p, bytes)) Bad("the compressed data is cut short");
        for (int i = 0; i < v; ++i) {
          std::uint8_t b = compression == kRle8 ? data[p + i] : data[p + i / 2];
          put(compression == kRle8 ? b : (i % 2 == 0 ? b >> 4 : b & 0x0F));
        }
        p += (bytes + 1) & ~std::size_t(1);
      }
      if (y >= h) break;  // everything after the last row would be lost anyway
    }
    return out;
  }

  for (int fy = 0; fy < h; ++fy) {
    const std::uint8_t* src = data.data() + pixel_offset + stride * fy;
    Pixel* dst = out.Row(row_of(fy));
    for (int x = 0; x < w; ++x) {
      switch (bpp) {
        case 1: dst[x] = colour((src[x >> 3] >> (7 - (x & 7))) & 1); break;
        case 4: dst[x] = colour(x % 2 == 0 ? src[x >> 1] >> 4 : src[x >> 1] & 0x0F); break;
        case 8: dst[x] = colour(src[x]); break;
        case 16: {
          std::uint32_t v = src[2 * x] | (src[2 * x + 1] << 8);
          dst[x] = MakePixel(red.Get(v), green.Get(v), blue.Get(v));
          break;
        }
        case 24: dst[x] = MakePixel(src[3 * x + 2], src[3 * x + 1], src[3 * x]); break;
        case 32: {
          const std::uint8_t* q = src + 4 * x;
          std::uint32_t v = q[0] | (q[1] << 8) | (q[2] << 16) | (std::uint32_t(q[3]) << 24);
          dst[x] = MakePixel(red.Get(v), green.Get(v), blue.Get(v));
          break;
        }
      }
    }
  }
  return out;
}

std::vector<std::uint8_t> EncodeBmp(const Bitmap& picture) {
  const int w = picture.Width(), h = picture.Height();
  const std::size_t stride = ((std::size_t(w) * 24 + 31) / 32) * 4;
  const std::size_t image = stride * h;
  std::vector<std::uint8_t> out(54 + image, 0);
  auto u32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = std::uint8_t(v >> (8 * i));
  };
  auto u16 = [&](std::size_t at, std::uint16_t v) { out[at] = v & 0xFF, out[at + 1] = v >> 8; };
  out[0] = 'B', out[1] = 'M';
  u32(2, std::uint32_t(out.size()));
  u32(10, 54);
  u32(14, 40);
  u32(18, std::uint32_t(w));
  u32(22, std::uint32_t(h));
  u16(26, 1);
  u16(28, 24);
  u32(34, std::uint32_t(image));
  u32(38, 2835), u32(42, 2835);  // 72 dots an inch
  for (int y = 0; y < h; ++y) {
    std::uint8_t* dst = out.data() + 54 + stride * (h - 1 - y);
    const Pixel* src = picture.Row(y);
    for (int x = 0; x < w; ++x) {
      dst[3 * x] = PixelB(src[x]);
      dst[3 * x + 1] = PixelG(src[x]);
      dst[3 * x + 2] = PixelR(src[x]);
    }
  }
  return out;
}

}  // namespace vcl::paint
