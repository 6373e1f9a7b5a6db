// The artwork generator: draws every picture of the two programs and
// writes them under the program folder given as its one argument.
#include <cstdio>
#include <filesystem>
#include <string>

#include "artwork.h"
#include "artwork_names.h"
#include "vcl/paint/picture.h"
#include "vcl/paint/png.h"
#include "vcl/sysutils.h"

namespace {

namespace fs = std::filesystem;
using namespace artwork;

fs::path g_out;

fs::path Target(const std::string& name) {
  fs::path p = g_out / name;
  fs::create_directories(p.parent_path());
  return p;
}

void Save(const std::string& name, const Bitmap& picture) {
  fs::path p = Target(name);
  std::string ext = p.extension().string();
  if (ext == ".jpg") vcl::paint::WriteFileBytes(p.string(), vcl::paint::EncodeJpeg(picture, 92));
  else if (ext == ".png") vcl::paint::WritePng(picture, p.string());
  else vcl::paint::WriteFileBytes(p.string(), vcl::paint::EncodeBmp(picture));
}

template <std::size_t N>
void Buttons(const char* const (&names)[N], const char* const (&labels)[N], int w, int h) {
  for (std::size_t i = 0; i < N; ++i) Save(names[i], ButtonPicture(w, h, labels[i]));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PROGRAM_FOLDER\n", argv[0]);
    return 2;
  }
  g_out = argv[1];
  try {
    Save(kBackground, Background());
    Buttons(kMainMenu, {"歌手选歌", "歌曲类型", "歌曲语言", "拼音编码", "呼叫服务", "已选歌曲"}, 120, 49);
    Buttons(kSingerKinds, {"男歌手", "女歌手", "组合"}, 68, 40);
    Buttons(kLanguages, {"国语", "粤语", "英语", "闽南", "其他"}, 68, 40);
    Buttons(kSongTypes, {"流行", "怀旧", "民歌", "少儿", "情歌", "军旅", "戏曲", "其他"}, 68, 40);
    Buttons(kSelectedSongs, {"优先", "删除"}, 68, 40);
    Save(kPinyinButton, ButtonPicture(68, 40, "拼音"));
    Save(kCodeButton, ButtonPicture(68, 40, "编码"));
    Buttons(kDrinks, {"食品", "茶类", "饮料", "烟酒", "其他"}, 68, 40);
    Save(kPrevPage, ButtonPicture(68, 40, "上一页"));
    Save(kNextPage, ButtonPicture(68, 40, "下一页"));
    Buttons(kControlBar, {"播放", "暂停", "下曲", "声道", "音量+", "音量−", "快进", "快退"}, 68, 40);
    Save(kNumberPad, NumberPad());
    Save(kLetterPad, LetterPad());
    Save(kSetupIcon32, SetupIcon(32));
    Save(kSetupIcon48, SetupIcon(48));
    Save(kPlaceholderPhoto, PlaceholderPhoto());
    std::string list;
    for (std::size_t i = 0; i < DemoSingers().size(); ++i) {
      const DemoSinger& s = DemoSingers()[i];
      Save("Photo/demo/" + s.file, DemoPhoto(int(i)));
      list += "Photo\\demo\\" + s.file + "\t" + s.name + "\t" + s.sex + "\n";
    }
    vcl::paint::WriteFileBytes(Target(kDemoPhotoList).string(),
                               {reinterpret_cast<const std::uint8_t*>(list.data()), list.size()});
  } catch (const vcl::Exception& e) {
    std::fprintf(stderr, "artwork: %s\n", e.what());
    return 1;
  }
  return 0;
}
