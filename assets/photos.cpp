// Singer photos for the demo catalogue, the placeholder photo and the setup
// program's icon: stylised portraits, each singer in its own colours and
// pose, so that a photo page shows six different people.
#include <cmath>
#include <cstdio>

#include "artwork.h"

namespace artwork {

namespace {

constexpr int kW = 113, kH = 153;

Rgb Hue(double h, double s, double v) {
  double c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.0, 2) - 1)), m = v - c;
  double r = 0, g = 0, b = 0;
  if (h < 60) r = c, g = x;
  else if (h < 120) r = x, g = c;
  else if (h < 180) g = c, b = x;
  else if (h < 240) g = x, b = c;
  else if (h < 300) r = x, b = c;
  else r = c, b = x;
  return {(r + m) * 255, (g + m) * 255, (b + m) * 255};
}

// One figure: shoulders, neck, head and hair, lit from the top left.
void Figure(Bitmap& b, double cx, double scale, bool long_hair, Rgb body, Rgb skin, Rgb hair, Random& random,
            bool features = true) {
  double head_y = kH - 95 * scale, head_r = 23 * scale;
  if (long_hair) FillRoundRect(b, cx - head_r * 1.25, head_y - head_r, head_r * 2.5, head_r * 3.0, head_r, hair);
  FillEllipse(b, cx, kH + 8 * scale, 52 * scale, 52 * scale, body);                       // shoulders
  FillRoundRect(b, cx - 8 * scale, head_y + head_r * 0.6, 16 * scale, 22 * scale, 4, skin);  // neck
  FillEllipse(b, cx, head_y, head_r * 0.9, head_r * 1.12, skin);
  // Hair on top; the parting side varies from singer to singer.
  double side = random.Unit() < 0.5 ? -1 : 1;
  FillEllipse(b, cx + side * 1.5 * scale, head_y - head_r * 0.78, head_r * 0.98, head_r * 0.5, hair);
  FillEllipse(b, cx - side * head_r * 0.62, head_y - head_r * 0.45, head_r * 0.36, head_r * 0.42, hair);
  // Rim light along the right side of head and shoulders.
  StrokeEllipse(b, cx, head_y, head_r * 0.9, head_r * 1.12, 1.4 * scale, kWhite, 0.18);
  StrokeEllipse(b, cx, kH + 8 * scale, 52 * scale, 52 * scale, 1.5 * scale, kWhite, 0.15);
  if (!features) return;
  // Eyes, lips and cheeks, faintly, so the face reads as a face.
  Rgb dark{40, 25, 25};
  FillEllipse(b, cx - head_r * 0.33, head_y + head_r * 0.05, 2.0 * scale, 1.6 * scale, dark, 0.8);
  FillEllipse(b, cx + head_r * 0.33, head_y + head_r * 0.05, 2.0 * scale, 1.6 * scale, dark, 0.8);
  FillEllipse(b, cx, head_y + head_r * 0.5, head_r * 0.22, head_r * 0.09, Rgb{190, 70, 80}, 0.75);
  FillEllipse(b, cx - head_r * 0.5, head_y + head_r * 0.3, head_r * 0.16, head_r * 0.1, Rgb{240, 120, 120}, 0.25);
  FillEllipse(b, cx + head_r * 0.5, head_y + head_r * 0.3, head_r * 0.16, head_r * 0.1, Rgb{240, 120, 120}, 0.25);
}

void Microphone(Bitmap& b, double x, double y) {
  FillRoundRect(b, x - 2.5, y, 5, 30, 2, Rgb{30, 30, 36});
  FillEllipse(b, x, y - 2, 6.5, 7.5, Rgb{170, 175, 185});
  StrokeEllipse(b, x, y - 2, 6.5, 7.5, 1.0, Rgb{60, 60, 70});
}

}  // namespace

const std::vector<DemoSinger>& DemoSingers() {
  static const std::vector<DemoSinger> singers = [] {
    static constexpr const char* kMale[16] = {"林志远", "陈浩然", "王建国", "张伟明", "刘子豪", "李文博",
                                              "赵一鸣", "孙宇航", "吴俊杰", "郑海峰", "黄晓东", "何家明",
                                              "高天宇", "罗振华", "马骏",   "谢志强"};
    static constexpr const char* kFemale[16] = {"王雨菲", "李静怡", "张晓雯", "陈美玲", "刘佳琪", "杨紫萱",
                                                "赵梦瑶", "孙欣然", "周婉婷", "吴诗涵", "郑可欣", "黄思琪",
                                                "何雪莹", "林若曦", "徐丽娜", "朱晓燕"};
    static constexpr const char* kGroups[8] = {"星光组合", "彩虹乐队", "青春派",   "海风组合",
                                               "蓝调乐团", "北斗组合", "山河乐队", "晨曦组合"};
    std::vector<DemoSinger> out;
    char file[16];
    for (int i = 0; i < 16; ++i) std::snprintf(file, sizeof file, "m%02d.jpg", i + 1), out.push_back({file, kMale[i], "男"});
    for (int i = 0; i < 16; ++i) std::snprintf(file, sizeof file, "f%02d.jpg", i + 1), out.push_back({file, kFemale[i], "女"});
    for (int i = 0; i < 8; ++i) std::snprintf(file, sizeof file, "g%02d.jpg", i + 1), out.push_back({file, kGroups[i], "组合"});
    return out;
  }();
  return singers;
}

Bitmap DemoPhoto(int index) {
  const DemoSinger& singer = DemoSingers().at(index);
  Random random(1000 + index);
  double hue = std::fmod(index * 47.0 + 200, 360);
  Bitmap b(kW, kH);
  VerticalGradient(b, b.Bounds(), Hue(hue, 0.55, 0.85), Hue(std::fmod(hue + 40, 360), 0.8, 0.35));
  Glow(b, kW * random.Range(0.3, 0.7), 40, 90, kWhite, 0.35);  // the spotlight
  for (int i = 0; i < 6; ++i)
    FillEllipse(b, random.Range(0, kW), random.Range(0, kH * 0.6), 6, 6, kWhite, random.Range(0.05, 0.18));

  static constexpr Rgb kSkins[4] = {{242, 204, 170}, {228, 186, 150}, {250, 214, 186}, {214, 170, 132}};
  static constexpr Rgb kHair[4] = {{28, 22, 20}, {62, 38, 26}, {12, 12, 16}, {96, 56, 30}};
  Rgb body = Hue(std::fmod(hue + 180, 360), 0.6, random.Range(0.35, 0.75));
  if (singer.sex == "组合") {
    int members = 2 + index % 2;
    for (int m = 0; m < members; ++m) {
      double cx = kW * (m + 1.0) / (members + 1);
      Rgb member_body = Hue(std::fmod(hue + 150 + 50 * m, 360), 0.6, 0.6);
      Figure(b, cx, members == 2 ? 0.72 : 0.6, (m + index) % 2 == 0, member_body, kSkins[(index + m) % 4],
             kHair[(index + m) % 4], random);
    }
  } else {
    bool female = singer.sex == "女";
    double cx = kW / 2.0 + random.Range(-6, 6);
    Figure(b, cx, 1.0, female, body, kSkins[index % 4], kHair[(index / 4) % 4], random);
    if (index % 3 == 0) Microphone(b, cx + 30, kH - 48);
  }
  StrokeRoundRect(b, 0, 0, kW, kH, 0, 1.0, Rgb{255, 255, 255}, 0.35);
  return b;
}

Bitmap PlaceholderPhoto() {
  Random random(7);
  Bitmap b(kW, kH);
  VerticalGradient(b, b.Bounds(), Rgb{120, 128, 150}, Rgb{58, 62, 82});
  Figure(b, kW / 2.0, 1.0, false, Rgb{150, 156, 176}, Rgb{168, 174, 192}, Rgb{140, 146, 166}, random, false);
  FillRoundRect(b, 0, kH - 30, kW, 30, 0, Rgb{20, 22, 40}, 0.55);
  OutlinedText(b, Rect{0, kH - 30, kW, kH}, "暂无照片", 16, kWhite, Rgb{20, 22, 40}, 1);
  StrokeRoundRect(b, 0, 0, kW, kH, 0, 1.0, kWhite, 0.4);
  return b;
}

Bitmap SetupIcon(int size) {
  Bitmap b(size, size, ToPixel(Rgb{14, 18, 72}));
  double s = size / 48.0;
  FillRoundRect(b, 1 * s, 1 * s, 46 * s, 46 * s, 10 * s, Rgb{86, 70, 220});
  FillRoundRect(b, 1 * s, 1 * s, 46 * s, 22 * s, 10 * s, kWhite, 0.18);
  // A remote control with a microphone head: the setup program maps the
  // remote's keys for the karaoke client.
  FillRoundRect(b, 15 * s, 8 * s, 18 * s, 34 * s, 5 * s, Rgb{24, 26, 44});
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 2; ++col)
      FillEllipse(b, (20 + col * 8) * s, (24 + row * 6) * s, 2.2 * s, 2.2 * s, Rgb{220, 226, 255});
  FillEllipse(b, 24 * s, 15 * s, 5 * s, 5 * s, kGold);
  StrokeRoundRect(b, 1 * s, 1 * s, 46 * s, 46 * s, 10 * s, 1.2 * s, Rgb{200, 210, 255}, 0.8);
  return b;
}

}  // namespace artwork
