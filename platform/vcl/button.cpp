#include "vcl/buttons.h"
#include "vcl/paint/style.h"
#include "vcl/stdctrls.h"

namespace vcl {

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
  SetTabStop(true);
  SetBounds(0, 0, 75, 25);
}

void TButton::Click() { TWinControl::Click(); }

// Enter on the focused button clicks it, before OnKeyDown sees the key.
bool TButton::DialogKey(WORD key) {
  if (key != VK_RETURN) return false;
  Click();
  return true;
}

void TButton::KeyDown(WORD& Key, TShiftState) {
  if (Key == VK_SPACE && !down_) PressedChanged(true);
}

void TButton::KeyUp(WORD& Key, TShiftState) {
  if (Key == VK_SPACE && down_) {
    PressedChanged(false);
    Click();
  }
}

void TButton::PressedChanged(bool down) {
  if (down_ == down) return;
  down_ = down;
  Invalidate();
}

void TButton::DoEnter() { TWinControl::DoEnter(); }

void TButton::DoExit() {
  if (down_) PressedChanged(false);
  TWinControl::DoExit();
}

void TButton::Paint(paint::Canvas& canvas) {
  paint::style::PushButton(canvas, PaintRect(), GetCaption(), Font->ToPaintFont(), down_, Focused(),
                           GetEnabled());
}

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner), Glyph(new TBitmap) {
  Glyph->OnChange = [this] { Invalidate(); };
}

TBitBtn::~TBitBtn() { delete Glyph; }

void TBitBtn::SetMargin(const int& v) {
  int m = v < -1 ? -1 : v;
  if (margin_ == m) return;
  margin_ = m;
  Invalidate();
}

TPoint TBitBtn::GlyphOrigin() const {
  int gw = Glyph->Width(), gh = Glyph->Height();
  int x = margin_ < 0 ? (GetWidth() - gw) / 2 : margin_;
  int y = (GetHeight() - gh) / 2;
  if (down_) {
    ++x;
    ++y;
  }
  return {x, y};
}

void TBitBtn::Paint(paint::Canvas& canvas) {
  // A picture button's glyph fills its face; the focus shows through the
  // glyph's place (Margin), not through a dotted rectangle over the picture.
  paint::Rect content = paint::style::ButtonFace(canvas, PaintRect(), down_, Focused() && Glyph->Empty());
  if (!Glyph->Empty()) {
    TPoint o = GlyphOrigin();
    canvas.DrawBitmap(o.x, o.y, Glyph->Pixels());
  }
  if (!GetCaption().empty()) {
    paint::Font font = Font->ToPaintFont();
    if (!GetEnabled()) font.color = clGrayText;
    paint::TextFormat format;
    format.align = paint::Align::Center;
    format.valign = paint::VAlign::Center;
    paint::Rect text = content;
    if (!Glyph->Empty() && margin_ >= 0) text.left = GlyphOrigin().x + Glyph->Width();
    canvas.DrawText(text, GetCaption(), font, format);
  }
}

}  // namespace vcl
