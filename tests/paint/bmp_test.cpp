#include <gtest/gtest.h>

#include <cstring>

#include "vcl/paint/picture.h"
#include "vcl/sysutils.h"

using namespace vcl::paint;

namespace {

constexpr Pixel kRed = MakePixel(255, 0, 0);
constexpr Pixel kGreen = MakePixel(0, 255, 0);
constexpr Pixel kBlue = MakePixel(0, 0, 255);
constexpr Pixel kWhite = MakePixel(255, 255, 255);

// A bitmap file of an info header of 16 bytes or more, built field by field,
// so every test states exactly what it changes; a header shorter than 40
// bytes (OS/2 2.x) stops after its last whole field.
struct BmpFile {
  std::int32_t width = 2, height = 2;
  std::uint16_t bpp = 24;
  std::uint32_t compression = 0;
  std::uint32_t header_size = 40;
  std::vector<std::uint32_t> masks = {};    // written after a 40-byte header, or inside a larger one
  std::vector<std::uint32_t> palette = {};  // 0x00RRGGBB
  std::vector<std::uint8_t> pixels = {};

  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> out(14 + std::max<std::uint32_t>(header_size, 40), 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) out[at + i] = std::uint8_t(v >> (8 * i));
    };
    out[0] = 'B', out[1] = 'M';
    put32(14, header_size);
    put32(18, std::uint32_t(width));
    put32(22, std::uint32_t(height));
    out[26] = 1;
    out[28] = std::uint8_t(bpp);
    put32(30, compression);
    put32(46, std::uint32_t(palette.size()));
    if (header_size < 40) out.resize(14 + header_size);
    for (std::size_t i = 0; i < masks.size(); ++i) {
      if (header_size >= 52) put32(14 + 40 + 4 * i, masks[i]);
      else out.resize(out.size() + 4), put32(out.size() - 4, masks[i]);
    }
    for (std::uint32_t c : palette) out.resize(out.size() + 4), put32(out.size() - 4, c);
    put32(10, std::uint32_t(out.size()));
    out.insert(out.end(), pixels.begin(), pixels.end());
    put32(2, std::uint32_t(out.size()));
    return out;
  }
};

}  // namespace

TEST(Bmp, every_bit_depth_decodes_to_the_same_two_by_two_picture) {
  // Bottom-up: the first row in the file is the bottom row of the picture.
  // Picture: top row red, green; bottom row blue, white.
  struct Case {
    const char* name;
    BmpFile file;
  };
  std::vector<std::uint32_t> pal = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  std::vector<Case> cases = {
      {"24 bits", {.bpp = 24, .pixels = {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0}}},
      {"32 bits", {.bpp = 32, .pixels = {255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0}}},
      {"16 bits 5-5-5", {.bpp = 16, .pixels = {0x1F, 0x00, 0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03}}},
      {"16 bits 5-6-5 bit fields",
       {.bpp = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F},
        .pixels = {0x1F, 0x00, 0xFF, 0xFF, 0x00, 0xF8, 0xE0, 0x07}}},
      {"32 bits bit fields in a V4 header",
       {.bpp = 32, .compression = 3, .header_size = 108, .masks = {0x000000FF, 0x0000FF00, 0x00FF0000},
        .pixels = {0, 0, 255, 0, 255, 255, 255, 0, 255, 0, 0, 0, 0, 255, 0, 0}}},
      {"8 bits", {.bpp = 8, .palette = pal, .pixels = {2, 3, 0, 0, 0, 1, 0, 0}}},
      {"4 bits", {.bpp = 4, .palette = pal, .pixels = {0x23, 0, 0, 0, 0x01, 0, 0, 0}}},
      {"1 bit",
       {.bpp = 1, .palette = {0xFF0000, 0x00FF00}, .pixels = {0x40, 0, 0, 0, 0x40, 0, 0, 0}}},
      {"RLE8", {.bpp = 8, .compression = 1, .palette = pal, .pixels = {1, 2, 1, 3, 0, 0, 1, 0, 1, 1, 0, 1}}},
      {"RLE4", {.bpp = 4, .compression = 2, .palette = pal, .pixels = {2, 0x23, 0, 0, 2, 0x01, 0, 1}}},
      {"24 bits, OS/2 2.x header of 16 bytes",
       {.header_size = 16, .pixels = {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0}}},
      {"8 bits, OS/2 2.x header of 16 bytes",
       {.bpp = 8, .header_size = 16, .palette = pal, .pixels = {2, 3, 0, 0, 0, 1, 0, 0}}},
      {"RLE8, OS/2 2.x header of 64 bytes",
       {.bpp = 8, .compression = 1, .header_size = 64, .palette = pal,
        .pixels = {1, 2, 1, 3, 0, 0, 1, 0, 1, 1, 0, 1}}},
  };
  for (const Case& c : cases) {
    Bitmap b = DecodeBmp(c.file.Bytes());
    ASSERT_EQ(b.Width(), 2) << c.name;
    ASSERT_EQ(b.Height(), 2) << c.name;
    if (std::string(c.name) == "1 bit") {
      EXPECT_EQ(b.At(0, 0), kRed) << c.name;
      EXPECT_EQ(b.At(1, 0), kGreen) << c.name;
      continue;
    }
    EXPECT_EQ(b.At(0, 0), kRed) << c.name;
    EXPECT_EQ(b.At(1, 0), kGreen) << c.name;
    EXPECT_EQ(b.At(0, 1), kBlue) << c.name;
    EXPECT_EQ(b.At(1, 1), kWhite) << c.name;
  }
}

TEST(Bmp, a_negative_height_means_the_rows_run_top_down) {
  BmpFile f{.height = -2, .pixels = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0}};
  Bitmap b = DecodeBmp(f.Bytes());
  EXPECT_EQ(b.At(0, 0), kRed);
  EXPECT_EQ(b.At(1, 0), kGreen);
  EXPECT_EQ(b.At(0, 1), kBlue);
  EXPECT_EQ(b.At(1, 1), kWhite);
}

TEST(Bmp, the_old_twelve_byte_header_with_a_three_byte_palette_decodes) {
  const std::vector<std::uint8_t> file = {
      'B', 'M', 36, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0,  // file header: pixels at 32
      12, 0, 0, 0, 2, 0, 1, 0, 1, 0, 8, 0,             // 2×1, 8 bits
      0, 0, 255, 0, 255, 0,                            // palette: red, green (BGR)
      1, 0, 0, 0};                                     // green, red
  Bitmap b = DecodeBmp(file);
  ASSERT_EQ(b.Width(), 2);
  EXPECT_EQ(b.At(0, 0), kGreen);
  EXPECT_EQ(b.At(1, 0), kRed);
}

TEST(Bmp, rle_moves_and_early_end_leave_the_skipped_pixels_black) {
  // 4×3, RLE8: one red pixel, a move of (2, 1), one green pixel, end of picture.
  BmpFile f{.width = 4, .height = 3, .bpp = 8, .compression = 1, .palette = {0xFF0000, 0x00FF00},
            .pixels = {1, 0, 0, 2, 2, 1, 1, 1, 0, 1}};
  Bitmap b = DecodeBmp(f.Bytes());
  EXPECT_EQ(b.At(0, 2), kRed);
  EXPECT_EQ(b.At(3, 1), kGreen);
  EXPECT_EQ(b.At(1, 2), MakePixel(0, 0, 0));
  EXPECT_EQ(b.At(0, 0), MakePixel(0, 0, 0));
}

TEST(Bmp, damaged_files_raise_the_picture_error) {
  BmpFile good{.pixels = {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0}};
  auto with = [&](auto change) {
    BmpFile f = good;
    change(f);
    return f.Bytes();
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<std::uint8_t> whole = good.Bytes();
  std::vector<std::uint8_t> truncated = whole;
  truncated.resize(truncated.size() - 3);
  std::vector<std::uint8_t> wrong_magic = good.Bytes();
  wrong_magic[0] = 'X';
  std::vector<std::uint8_t> offset_outside = good.Bytes();
  offset_outside[10] = 0xF0, offset_outside[11] = 0xFF;
  std::vector<std::uint8_t> rle_runs_off = with([](BmpFile& f) {
    f.bpp = 8, f.compression = 1, f.palette = {0};
    f.pixels = {2, 0, 0, 2};  // a move with no bytes after it
  });
  std::vector<Case> cases = {
      {"empty", {}},
      {"header only", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 20)},
      {"wrong magic", wrong_magic},
      {"pixels cut short", truncated},
      {"pixel offset outside the file", offset_outside},
      {"zero width", with([](BmpFile& f) { f.width = 0; })},
      {"negative width", with([](BmpFile& f) { f.width = -2; })},
      {"huge size", with([](BmpFile& f) { f.width = 1 << 20, f.height = 1 << 20; })},
      {"most negative height", with([](BmpFile& f) { f.height = INT32_MIN; })},
      {"bit count 7", with([](BmpFile& f) { f.bpp = 7; })},
      {"unknown compression", with([](BmpFile& f) { f.compression = 4; })},
      {"RLE8 with 24 bits", with([](BmpFile& f) { f.compression = 1; })},
      {"top-down RLE", with([](BmpFile& f) { f.bpp = 8, f.compression = 1, f.height = -2, f.palette = {0}; })},
      {"palette missing", with([](BmpFile& f) { f.bpp = 8; f.pixels.assign(8, 0); })},
      {"header size 13", with([](BmpFile& f) { f.header_size = 13; })},
      {"RLE data cut short", rle_runs_off},
  };
  for (const Case& c : cases) EXPECT_THROW(DecodeBmp(c.bytes), vcl::EInvalidGraphic) << c.name;
}

TEST(Bmp, compression_3_is_bit_fields_in_a_windows_header_and_unsupported_huffman_in_an_os2_one) {
  struct Case {
    std::uint32_t header_size;
    const char* message;
  };
  for (Case c : {Case{64, "unsupported compression"}, Case{24, "unsupported compression"},
                 Case{40, "bit fields"}}) {
    BmpFile f{.bpp = 1, .compression = 3, .header_size = c.header_size, .palette = {0xFF0000, 0x00FF00},
              .pixels = {0x40, 0, 0, 0, 0x40, 0, 0, 0}};
    try {
      DecodeBmp(f.Bytes());
      ADD_FAILURE() << c.header_size << ": decoded";
    } catch (const vcl::EInvalidGraphic& e) {
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << c.header_size << ": " << e.Message();
    }
  }
}

TEST(Bmp, an_encoded_picture_decodes_to_itself) {
  Bitmap pic(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) pic.At(x, y) = MakePixel(std::uint8_t(x * 50), std::uint8_t(y * 100), 7);
  EXPECT_EQ(DecodeBmp(EncodeBmp(pic)), pic);
}
