#include "vcl/paint/style.h"

namespace vcl::paint::style {

namespace {

constexpr Color kFace = SystemColor(kSysBtnFace);
constexpr Color kLight = SystemColor(kSys3DLight);
constexpr Color kHighlight = SystemColor(kSysBtnHighlight);
constexpr Color kShadow = SystemColor(kSysBtnShadow);
constexpr Color kDark = SystemColor(kSys3DDkShadow);
constexpr Color kFrame = SystemColor(kSysWindowFrame);
constexpr Color kWindow = SystemColor(kSysWindow);
constexpr Color kGray = SystemColor(kSysGrayText);

// One ring of a bevel: top and left in one colour, bottom and right in
// another, the corners going to the bottom-right colour.
void Ring(Canvas& c, const Rect& r, Color top_left, Color bottom_right) {
  if (r.IsEmpty()) return;
  c.HLine(r.left, r.right - 1, r.top, top_left);
  c.VLine(r.left, r.top + 1, r.bottom - 1, top_left);
  c.HLine(r.left, r.right, r.bottom - 1, bottom_right);
  c.VLine(r.right - 1, r.top, r.bottom - 1, bottom_right);
}

// A caption in the control's font; disabled captions are embossed grey.
void Caption(Canvas& c, const Rect& r, std::string_view gbk, const Font& font, bool enabled,
             Align align) {
  TextFormat f;
  f.align = align;
  f.valign = VAlign::Center;
  if (enabled) {
    c.DrawText(r, gbk, font, f);
    return;
  }
  Font shade = font;
  shade.color = kHighlight;
  c.DrawText(r.Offset(1, 1), gbk, shade, f);
  shade.color = kGray;
  c.DrawText(r, gbk, shade, f);
}

}  // namespace

void Frame3D(Canvas& canvas, const Rect& r, Bevel bevel) {
  if (bevel == Bevel::Raised) Ring(canvas, r, kHighlight, kShadow);
  else Ring(canvas, r, kShadow, kHighlight);
}

Rect ButtonFace(Canvas& canvas, const Rect& r, bool down, bool focused) {
  canvas.FillRect(r, kFace);
  Rect b = r;
  if (focused || down) {
    canvas.FrameRect(b, kFrame);
    b = b.Inflate(-1, -1);
  }
  Rect content;
  if (down) {
    canvas.FrameRect(b, kShadow);
    content = b.Inflate(-1, -1).Offset(1, 1);
  } else {
    Ring(canvas, b, kHighlight, kDark);
    Ring(canvas, b.Inflate(-1, -1), kLight, kShadow);
    content = b.Inflate(-2, -2);
  }
  if (focused) canvas.DrawFocusRect(r.Inflate(-4, -4));
  return content;
}

void PushButton(Canvas& canvas, const Rect& r, std::string_view caption_gbk, const Font& font,
                bool down, bool focused, bool enabled) {
  Rect content = ButtonFace(canvas, r, down, focused);
  Caption(canvas, content, caption_gbk, font, enabled, Align::Center);
}

Rect EditFrame(Canvas& canvas, const Rect& r, bool ctl3d, Color background) {
  canvas.FillRect(r, background);
  if (ctl3d) {
    Ring(canvas, r, kShadow, kHighlight);
    Ring(canvas, r.Inflate(-1, -1), kDark, kLight);
    return r.Inflate(-2, -2);
  }
  canvas.FrameRect(r, kFrame);
  return r.Inflate(-1, -1);
}

void CheckBox(Canvas& canvas, const Rect& r, std::string_view caption_gbk, const Font& font,
              bool checked, bool enabled, bool focused) {
  constexpr int kBox = 13;
  int top = r.top + (r.Height() - kBox) / 2;
  Rect box = Rect::FromSize(r.left, top, kBox, kBox);
  canvas.FillRect(box, enabled ? kWindow : kFace);
  Ring(canvas, box, kShadow, kHighlight);
  Ring(canvas, box.Inflate(-1, -1), kDark, kLight);
  if (checked) {
    // The classic tick: seven columns of three pixels, falling then rising.
    static constexpr int kTop[7] = {5, 6, 7, 6, 5, 4, 3};
    Color ink = enabled ? SystemColor(kSysWindowText) : kGray;
    for (int i = 0; i < 7; ++i) canvas.VLine(box.left + 3 + i, box.top + kTop[i], box.top + kTop[i] + 3, ink);
  }
  Rect text = {r.left + kBox + 4, r.top, r.right, r.bottom};
  Caption(canvas, text, caption_gbk, font, enabled, Align::Left);
  if (focused && !caption_gbk.empty()) {
    TextSize size = MeasureText(font, caption_gbk);
    int ty = r.top + (r.Height() - size.height) / 2;
    canvas.DrawFocusRect(Rect::FromSize(text.left - 1, ty - 1, std::min(size.width + 2, text.Width()),
                                        size.height + 2));
  }
}

void GroupBox(Canvas& canvas, const Rect& r, std::string_view caption_gbk, const Font& font,
              Color background) {
  canvas.FillRect(r, background);
  int line = LineHeight(font);
  Rect frame = {r.left, r.top + line / 2, r.right, r.bottom};
  // Etched: a shadow line with a highlight line one pixel below and right.
  canvas.FrameRect({frame.left, frame.top, frame.right - 1, frame.bottom - 1}, kShadow);
  canvas.FrameRect({frame.left + 1, frame.top + 1, frame.right, frame.bottom}, kHighlight);
  if (caption_gbk.empty()) return;
  TextSize size = MeasureText(font, caption_gbk);
  // The Chinese faces' ideographs reach the top of their line: one row
  // down, a caption at the top of a form does not touch the form's edge.
  Rect text = Rect::FromSize(r.left + 8, r.top + 1, size.width, size.height).Intersect(r);
  TextFormat f;
  f.transparent = false;
  f.background = background;
  canvas.DrawText(text, caption_gbk, font, f);
}

void Panel(Canvas& canvas, const Rect& r, Color color, Bevel outer) {
  canvas.FillRect(r, color);
  Frame3D(canvas, r, outer);
}

}  // namespace vcl::paint::style
