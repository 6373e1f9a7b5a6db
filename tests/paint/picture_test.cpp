#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "text/gbk.h"
#include "vcl/paint/golden.h"
#include "vcl/paint/picture.h"
#include "vcl/paint/png.h"
#include "vcl/sysutils.h"

using namespace vcl::paint;
namespace fs = std::filesystem;

namespace {

class PictureFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("paint_picture_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    picture_ = Bitmap(6, 4, MakePixel(10, 200, 30));
    picture_.At(0, 0) = MakePixel(255, 255, 255);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes bytes under a UTF-8 name in the test folder; returns the GBK path
  // the programs would use, with Windows separators.
  std::string Put(const std::string& utf8_name, const std::vector<std::uint8_t>& bytes) {
    fs::path p = dir_ / fs::u8path(utf8_name);
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string gbk = text::Utf8ToGbk(p.string());
    return gbk;
  }

  fs::path dir_;
  Bitmap picture_;
};

}  // namespace

TEST_F(PictureFiles, the_decoder_is_chosen_by_extension_without_regard_to_case) {
  for (const char* name : {"a.bmp", "b.BMP", "c.Bmp"}) {
    Bitmap b = LoadPictureFile(Put(name, EncodeBmp(picture_)));
    EXPECT_EQ(b, picture_) << name;
  }
  for (const char* name : {"d.jpg", "e.JPG", "f.jpeg", "g.JpEg"}) {
    Bitmap b = LoadPictureFile(Put(name, EncodeJpeg(picture_, 100)));
    EXPECT_EQ(b.Width(), 6) << name;
    EXPECT_NEAR(PixelG(b.At(3, 2)), 200, 12) << name;
  }
}

TEST_F(PictureFiles, chinese_names_and_backslashes_in_the_path_are_found) {
  std::string gbk = Put("Photo/歌手/刘德华.bmp", EncodeBmp(picture_));
  std::string windows = gbk;
  std::size_t at = windows.rfind('/');
  windows[at] = '\\';  // "...\Photo\歌手\刘德华.bmp" as the catalogue writes it
  EXPECT_EQ(LoadPictureFile(windows), picture_);
}

TEST_F(PictureFiles, unknown_extensions_missing_and_damaged_files_raise_the_picture_error) {
  std::vector<std::uint8_t> bmp = EncodeBmp(picture_);
  std::vector<std::uint8_t> damaged(bmp.begin(), bmp.begin() + 40);
  struct Case {
    const char* name;
    std::string path;
  };
  std::vector<Case> cases = {
      {"gif extension", Put("x.gif", bmp)},
      {"no extension", Put("x", bmp)},
      {"dot in a folder name only", Put("dir.bmp/x", bmp)},
      {"ico is not decoded here", Put("x.ico", bmp)},
      {"missing file", text::Utf8ToGbk((dir_ / "missing.bmp").string())},
      {"empty path", ""},
      {"a folder", text::Utf8ToGbk((dir_ / "dir.bmp").string())},
      {"damaged bitmap", Put("short.bmp", damaged)},
      {"bitmap named as JPEG", Put("wrong.jpg", bmp)},
  };
  for (const Case& c : cases) {
    try {
      LoadPictureFile(c.path);
      ADD_FAILURE() << c.name << " loaded";
    } catch (const vcl::EInvalidGraphic& e) {
      EXPECT_FALSE(e.Message().empty()) << c.name;
    }
  }
}

TEST_F(PictureFiles, png_keeps_every_pixel) {
  std::string path = (dir_ / "p.png").string();
  WritePng(picture_, path);
  EXPECT_EQ(ReadPng(path), picture_);
  EXPECT_THROW(ReadPng((dir_ / "none.png").string()), vcl::EInvalidGraphic);
  EXPECT_THROW(WritePng(picture_, (dir_ / "no/such/folder/p.png").string()), vcl::EInOutError);
}

TEST_F(PictureFiles, golden_comparison_tolerates_small_differences_and_writes_the_actual_on_a_mismatch) {
  std::string ref = (dir_ / "ref.png").string();
  WritePng(picture_, ref);
  Bitmap close = picture_;
  close.At(2, 2) = MakePixel(10 + 5, 200 - 5, 30);
  EXPECT_TRUE(CompareWithGolden(close, ref, 8));
  EXPECT_FALSE(fs::exists(dir_ / "ref.actual.png"));

  Bitmap off = picture_;
  off.At(5, 3) = MakePixel(0, 0, 0);
  GoldenResult r = CompareWithGolden(off, ref, 8);
  EXPECT_FALSE(r);
  EXPECT_NE(r.message.find("1 pixels"), std::string::npos) << r.message;
  ASSERT_TRUE(fs::exists(dir_ / "ref.actual.png"));
  EXPECT_EQ(ReadPng((dir_ / "ref.actual.png").string()), off);
  EXPECT_TRUE(CompareWithGolden(off, ref, 8, 1));  // one bad pixel allowed

  EXPECT_FALSE(CompareWithGolden(Bitmap(3, 3), ref, 255));  // another size never matches
}
