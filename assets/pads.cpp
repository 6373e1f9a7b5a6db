// The keypad panel's two pictures, 250×148. The panel shows them at (1, 1),
// so a click target at (x, y) of the panel lies at (x − 1, y − 1) here; each
// key is drawn centred under its target.
#include "artwork.h"

namespace artwork {

namespace {

struct Target {
  int x, y, w, h;  // panel coordinates of the click target
  double cx() const { return x - 1 + w / 2.0; }
  double cy() const { return y - 1 + h / 2.0; }
};

// numImage1 … numImage10 (35×36), delnumImage, delpyImage.
constexpr Target kKeys[10] = {{11, 13, 35, 36},  {59, 13, 35, 36},  {108, 13, 35, 36}, {156, 13, 35, 36},
                              {204, 13, 35, 36}, {12, 65, 35, 36},  {61, 65, 35, 36},  {109, 65, 35, 36},
                              {157, 66, 35, 36}, {205, 65, 35, 36}};
constexpr Target kDelNum{211, 117, 24, 25};
constexpr Target kDelPinyin{177, 116, 25, 25};
constexpr Rgb kKeyBlue{22, 78, 214};
constexpr Rgb kLabelBlue{16, 40, 130};

void Key(Bitmap& b, double cx, double cy, double r, std::string_view label, int size, Rgb face) {
  FillEllipse(b, cx + 1, cy + 1.5, r, r, Rgb{40, 60, 120}, 0.35);  // shadow
  FillEllipse(b, cx, cy, r, r, face);
  FillEllipse(b, cx, cy - r * 0.38, r * 0.72, r * 0.5, kWhite, 0.25);  // gloss
  StrokeEllipse(b, cx, cy, r, r, 1.2, Rgb{8, 30, 110}, 0.9);
  int x = int(cx - r), y = int(cy - r);
  OutlinedText(b, Rect{x, y, int(cx + r) + 1, int(cy + r) + 1}, label, size, kWhite, Rgb{6, 24, 90}, 1);
}

Bitmap Ground(std::string_view caption, int caption_size, int caption_right, const Target& edit) {
  Bitmap b(250, 148);
  VerticalGradient(b, b.Bounds(), Rgb{214, 232, 255}, Rgb{168, 204, 250});
  StrokeRoundRect(b, 0, 0, 250, 148, 6, 1.2, Rgb{90, 130, 210});
  // The strip along the bottom with the caption and the edit's slot.
  FillRoundRect(b, 3, 107, 244, 38, 8, Rgb{236, 244, 255});
  StrokeRoundRect(b, 3, 107, 244, 38, 8, 1.0, Rgb{110, 150, 220});
  FillRoundRect(b, edit.x - 2, edit.y - 2, edit.w + 2, edit.h + 2, 3, Rgb{10, 14, 40});
  OutlinedText(b, Rect{5, 108, caption_right, 144}, caption, caption_size, kLabelBlue, Rgb{236, 244, 255}, 1,
               true, vcl::paint::Align::Left);
  return b;
}

}  // namespace

Bitmap NumberPad() {
  Bitmap b = Ground("五位编码:", 17, 98, {101, 115, 82, 27});
  for (int i = 0; i < 10; ++i) Key(b, kKeys[i].cx(), kKeys[i].cy(), 16.5, std::to_string((i + 1) % 10), 20, kKeyBlue);
  Key(b, kDelNum.cx(), kDelNum.cy(), 12, "←", 16, Rgb{200, 60, 60});
  return b;
}

Bitmap LetterPad() {
  static constexpr const char* kLetters[10] = {"ABC", "DEF", "GHI", "JKL", "MNO",
                                               "PQR", "STU", "VWX", "YZ",  "输入"};
  Bitmap b = Ground("拼音:", 16, 54, {56, 115, 117, 27});
  for (int i = 0; i < 10; ++i) {
    // Digits a little smaller than on the number pad, to leave room for the
    // letters above each key.
    const Target& k = kKeys[i];
    Key(b, k.cx(), k.cy() + 1, 14.5, std::to_string((i + 1) % 10), 18, kKeyBlue);
    int top = k.y - 1 - 13;
    OutlinedText(b, Rect{k.x - 8, top, k.x + k.w + 8, top + 13}, kLetters[i], 11, kLabelBlue,
                 Rgb{214, 232, 255}, 1);
  }
  Key(b, kDelPinyin.cx(), kDelPinyin.cy(), 12, "←", 16, Rgb{200, 60, 60});
  Key(b, kDelNum.cx(), kDelNum.cy(), 12, "确定", 10, Rgb{30, 150, 70});
  return b;
}

}  // namespace artwork
