// Check box, group box and label.
#include "vcl/paint/font.h"
#include "vcl/paint/style.h"
#include "vcl/stdctrls.h"

namespace vcl {

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner) {
  SetTabStop(true);
  SetBounds(0, 0, 97, 17);
}

void TCheckBox::SetChecked(const bool& v) {
  if (checked_ == v) return;
  checked_ = v;
  Invalidate();
  TWinControl::Click();
}

void TCheckBox::Click() { SetChecked(!checked_); }

void TCheckBox::KeyUp(WORD& Key, TShiftState) {
  if (Key == VK_SPACE) Click();
}

void TCheckBox::DoEnter() { TWinControl::DoEnter(); }
void TCheckBox::DoExit() { TWinControl::DoExit(); }

void TCheckBox::Paint(paint::Canvas& canvas) {
  canvas.FillRect(PaintRect(), GetColor());
  paint::style::CheckBox(canvas, PaintRect(), GetCaption(), Font->ToPaintFont(), checked_, GetEnabled(),
                         Focused());
}

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 185, 105); }

void TGroupBox::Paint(paint::Canvas& canvas) {
  paint::style::GroupBox(canvas, PaintRect(), GetCaption(), Font->ToPaintFont(), GetColor());
}

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 65, 13); }

void TLabel::SetAlignment(const TAlignment& v) {
  if (alignment_ == v) return;
  alignment_ = v;
  Invalidate();
}

void TLabel::SetAutoSize(const bool& v) {
  if (auto_size_ == v) return;
  auto_size_ = v;
  AdjustSize();
}

void TLabel::SetTransparent(const bool& v) {
  if (transparent_ == v) return;
  transparent_ = v;
  Invalidate();
}

void TLabel::TextChanged() {
  AdjustSize();
  Invalidate();
}

void TLabel::FontChanged() {
  AdjustSize();
  Invalidate();
}

void TLabel::AdjustSize() {
  if (!auto_size_) return;
  paint::Font font = Font->ToPaintFont();
  paint::TextSize size = paint::MeasureText(font, GetCaption());
  int h = GetCaption().empty() ? paint::LineHeight(font) : size.height;
  SetBounds(GetLeft(), GetTop(), size.width, h);
}

void TLabel::Paint(paint::Canvas& canvas) {
  paint::Rect whole = PaintRect();
  if (!transparent_) canvas.FillRect(whole, GetColor());
  paint::Font font = Font->ToPaintFont();
  if (!GetEnabled()) font.color = clGrayText;
  paint::TextFormat format;
  format.align = alignment_ == taCenter       ? paint::Align::Center
                 : alignment_ == taRightJustify ? paint::Align::Right
                                                : paint::Align::Left;
  format.valign = paint::VAlign::Top;
  canvas.DrawText(whole, GetCaption(), font, format);
}

}  // namespace vcl
