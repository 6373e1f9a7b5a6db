// The room client's 800×600 background. Its framed areas lie behind the
// form's controls: the main menu (left), the sub-menu buttons (middle), the
// photos, song lines and keypad (right, with the message line's strip at
// its top) and the control bar (bottom).
#include "artwork.h"

namespace artwork {

namespace {

// A framed area: a dark, half-transparent panel with a light edge and a
// faint inner line.
void Area(Bitmap& b, double x, double y, double w, double h, double radius) {
  FillRoundRect(b, x, y, w, h, radius, Rgb{4, 6, 30}, 0.55);
  StrokeRoundRect(b, x, y, w, h, radius, 1.6, Rgb{120, 150, 255}, 0.7);
  StrokeRoundRect(b, x + 3, y + 3, w - 6, h - 6, radius - 3, 1.0, Rgb{190, 120, 255}, 0.25);
}

}  // namespace

Bitmap Background() {
  Bitmap b(800, 600);
  VerticalGradient(b, b.Bounds(), Rgb{14, 18, 72}, Rgb{34, 8, 62});
  Glow(b, 640, 140, 420, Rgb{110, 40, 190}, 0.45);
  Glow(b, 110, 520, 340, Rgb{20, 70, 190}, 0.35);
  Glow(b, 430, 330, 260, Rgb{150, 50, 170}, 0.18);
  Glow(b, 100, 40, 200, Rgb{40, 90, 220}, 0.25);

  // A sprinkle of small lights, like a stage seen from the room.
  Random random(20070301);
  for (int i = 0; i < 170; ++i) {
    double x = random.Range(0, 800), y = random.Range(0, 600), r = random.Range(0.6, 1.8);
    FillEllipse(b, x, y, r, r, Rgb{200, 210, 255}, random.Range(0.15, 0.6));
  }
  // Sweeping light bands across the top right.
  for (int i = 0; i < 5; ++i) {
    double cx = 900 + i * 40, cy = -300;
    StrokeEllipse(b, cx, cy, 520 + i * 70, 520 + i * 70, 1.5, Rgb{170, 120, 255}, 0.12);
  }

  // Name of the system above the main menu.
  OutlinedText(b, Rect{18, 8, 186, 46}, "澄舟KTV", 30, kGold, Rgb{70, 20, 10}, 2, false);
  OutlinedText(b, Rect{18, 44, 186, 60}, "视 频 点 播 系 统", 12, Rgb{200, 210, 255}, kNight, 1);

  Area(b, 22, 64, 156, 404, 14);   // main menu: buttons 40..159 × 82..448
  Area(b, 192, 44, 92, 442, 12);   // sub-menu buttons: 204..271 × 54..473
  Area(b, 288, 10, 494, 488, 16);  // photos, song lines, pad: 297..774 × 53..490

  // The message line's strip (infoLabel 300..681 × 25..47) with a gold edge.
  FillRoundRect(b, 296, 18, 390, 34, 10, Rgb{0, 0, 16}, 0.75);
  StrokeRoundRect(b, 296, 18, 390, 34, 10, 1.4, kGold, 0.8);
  OutlinedText(b, Rect{690, 16, 780, 54}, "♪ ♫", 24, kGold, Rgb{60, 20, 0}, 1);
  // Thin rule under the strip, between the strip and the photos.
  FillRoundRect(b, 300, 51.2, 470, 1, 0, Rgb{120, 150, 255}, 0.35);

  // The control bar: buttons 51..750 × 515..554.
  Area(b, 26, 503, 748, 62, 14);
  OutlinedText(b, Rect{0, 570, 800, 596}, "澄舟KTV视频点播系统  欢迎光临", 13, Rgb{170, 180, 235}, kNight, 1);
  return b;
}

}  // namespace artwork
