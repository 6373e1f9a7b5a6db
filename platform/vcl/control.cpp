#include <set>

#include "vcl/controls.h"
#include "vcl/forms.h"
#include "vcl/live.h"

namespace vcl {

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), Font(new TFont) {
  Font->OnChange = [this] { FontTouched(); };
  live::Add(this);
}

TControl::~TControl() {
  live::Remove(this);
  if (parent_) parent_->RemoveChild(this);
  delete Font;
}

void TControl::SetParent(TWinControl* const& parent) {
  if (parent == parent_ || parent == this) return;
  if (parent_) parent_->RemoveChild(this);
  parent_ = parent;
  if (!parent_) return;
  parent_->InsertChild(this);
  if (parent_font_) {
    font_changing_ = true;
    Font->Assign(*parent_->Font);
    font_changing_ = false;
  }
  Invalidate();
}

void TControl::SetParentFont(const bool& v) {
  parent_font_ = v;
  if (v && parent_) {
    font_changing_ = true;
    Font->Assign(*parent_->Font);
    font_changing_ = false;
  }
}

void TControl::FontTouched() {
  // A font set on the control itself stops following the parent's.
  if (!font_changing_) parent_font_ = false;
  FontChanged();
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (AWidth < 0) AWidth = 0;
  if (AHeight < 0) AHeight = 0;
  if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
  Invalidate();
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
  Invalidate();
  BoundsChanged();
}

void TControl::SetClientWidth(const int& v) { SetWidth(v + (width_ - GetClientWidth())); }
void TControl::SetClientHeight(const int& v) { SetHeight(v + (height_ - GetClientHeight())); }

void TControl::SetVisible(const bool& v) {
  if (visible_ == v) return;
  visible_ = v;
  VisibleChanged();
}

void TControl::SetEnabled(const bool& v) {
  if (enabled_ == v) return;
  enabled_ = v;
  EnabledChanged();
}

void TControl::VisibleChanged() { Invalidate(); }
void TControl::EnabledChanged() { Invalidate(); }

void TControl::SetCaption(const std::string& v) {
  if (caption_ == v) return;
  caption_ = v;
  TextChanged();
}

void TControl::SetColor(const TColor& v) {
  if (color_ == v) return;
  color_ = v;
  Invalidate();
}

void TControl::Click() {
  // The handler is copied first: it may free the control, and with it the
  // function it runs in.
  if (TNotifyEvent handler = OnClick) handler(this);
}

TCustomForm* TControl::ParentForm() const {
  const TControl* top = this;
  while (top->parent_) top = top->parent_;
  return const_cast<TControl*>(top)->AsForm();
}

TCustomForm* GetParentForm(const TControl* control) { return control ? control->ParentForm() : nullptr; }

TPoint TControl::FormOrigin() const {
  TPoint p;
  for (const TControl* c = this; c->parent_; c = c->parent_) {
    p.x += c->left_;
    p.y += c->top_;
  }
  return p;
}

bool TControl::VisibleOnForm() const {
  for (const TControl* c = this; c; c = c->parent_) {
    if (!c->visible_) return false;
  }
  return true;
}

bool TControl::HitTest(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

void TControl::Paint(paint::Canvas&) {}

void TControl::Invalidate() {
  TRect area = PaintArea();
  TPoint o = FormOrigin();
  InvalidateFormRect({area.Left + o.x, area.Top + o.y, area.Right + o.x, area.Bottom + o.y});
}

void TControl::InvalidateFormRect(const TRect& form_rect) {
  TCustomForm* form = ParentForm();
  if (!form) return;
  // Only the part inside every parent can show.
  TRect r = form_rect;
  for (const TControl* c = parent_; c && c->parent_; c = c->parent_) {
    TPoint o = c->FormOrigin();
    r.Left = std::max(r.Left, o.x);
    r.Top = std::max(r.Top, o.y);
    r.Right = std::min(r.Right, o.x + c->width_);
    r.Bottom = std::min(r.Bottom, o.y + c->height_);
  }
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  form->InvalidateArea(r);
}

void TControl::Repaint() {
  Invalidate();
  if (TCustomForm* form = ParentForm()) form->PaintPending();
}

void TControl::Guard(TObject* sender, const std::function<void()>& fn) {
  try {
    fn();
  } catch (...) {
    Application->HandleException(sender);
  }
}

}  // namespace vcl
