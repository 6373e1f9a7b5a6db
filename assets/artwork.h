// The pictures of the room client and the setup program, drawn by code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "draw.h"

namespace artwork {

Bitmap ButtonPicture(int width, int height, std::string_view label_utf8);
Bitmap Background();
Bitmap NumberPad();
Bitmap LetterPad();
Bitmap PlaceholderPhoto();
Bitmap SetupIcon(int size);

struct DemoSinger {
  std::string file;  // under Photo/demo/
  std::string name;  // UTF-8
  std::string sex;   // 男, 女 or 组合
};
const std::vector<DemoSinger>& DemoSingers();
Bitmap DemoPhoto(int index);

}  // namespace artwork
