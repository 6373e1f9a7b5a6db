#include <algorithm>

#include "vcl/controls.h"
#include "vcl/forms.h"
#include "vcl/live.h"
#include "vcl/windows.h"
#include "vcl/backend.h"

namespace vcl {

namespace {
long next_tab_serial = 0;
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  // Owned controls go first, while this control is still whole.
  DestroyComponents();
  for (TControl* c : children_) c->parent_ = nullptr;
  children_.clear();
  if (TCustomForm* form = ParentForm()) {
    if (form->active_control_ == this) form->active_control_ = nullptr;
  }
  if (handle_) {
    for (const HotKeyTable::Entry& e : std::vector<HotKeyTable::Entry>(HotKeys().Entries())) {
      if (e.window == handle_) UnregisterHotKey(handle_, e.id);
    }
    if (Application->MouseCapture() == handle_) Application->CaptureMouse(nullptr);
    Application->ReleaseHandle(handle_);
  }
}

HWND TWinControl::GetHandle() const {
  if (!handle_) {
    TWinControl* self = const_cast<TWinControl*>(this);
    // A child's window lives inside its parent's: the parent's comes first.
    if (parent_) parent_->GetHandle();
    handle_ = Application->AllocateHandle(self);
    self->CreateWnd();
  }
  return handle_;
}

void TWinControl::InsertChild(TControl* c) {
  children_.push_back(c);
  if (c->IsWindowed()) {
    auto* w = static_cast<TWinControl*>(c);
    int windowed = 0;
    for (TControl* k : children_) windowed += k->IsWindowed() ? 1 : 0;
    w->tab_order_ = windowed - 1;
    w->tab_serial_ = ++next_tab_serial;
    // A visible control placed on a parent that shows gets its window and
    // shows at once.
    w->VisibleChanged();
  }
}

void TWinControl::RemoveChild(TControl* c) {
  c->Invalidate();
  if (TCustomForm* form = ParentForm()) {
    if (form->active_control_) {
      for (const TControl* k = form->active_control_; k; k = k->parent_) {
        if (k == c) {
          form->active_control_ = nullptr;
          break;
        }
      }
    }
  }
  if (pressed_ == c) pressed_ = nullptr;
  children_.erase(std::remove(children_.begin(), children_.end(), c), children_.end());
}

void TWinControl::SetTabOrder(const int& v) {
  tab_order_ = v;
  tab_serial_ = ++next_tab_serial;
}

std::vector<TWinControl*> TWinControl::TabList() const {
  std::vector<TWinControl*> list;
  for (TControl* c : children_) {
    if (c->IsWindowed()) list.push_back(static_cast<TWinControl*>(c));
  }
  // Equal numbers keep the order in which they were given.
  std::stable_sort(list.begin(), list.end(), [](const TWinControl* a, const TWinControl* b) {
    if (a->tab_order_ != b->tab_order_) return a->tab_order_ < b->tab_order_;
    return a->tab_serial_ < b->tab_serial_;
  });
  return list;
}

void TWinControl::SetCtl3D(const bool& v) {
  if (ctl3d_ == v) return;
  ctl3d_ = v;
  Invalidate();
}

void TWinControl::UpdateShowing() {
  bool show = GetVisible();
  if (show) {
    GetHandle();
    for (TControl* c : std::vector<TControl*>(children_)) {
      if (c->IsWindowed() && live::Alive(c)) static_cast<TWinControl*>(c)->UpdateShowing();
    }
  }
  if (handle_ && showing_ != show) {
    showing_ = show;
    ShowingChanged();
  }
}

void TWinControl::UpdateControlState() {
  // Showing changes only while every parent shows, and only on a form.
  for (const TWinControl* p = parent_; p; p = p->parent_) {
    if (!p->showing_) return;
  }
  TControl* top = this;
  while (top->parent_) top = top->parent_;
  if (!top->AsForm()) return;
  UpdateShowing();
}

void TWinControl::VisibleChanged() {
  TControl::VisibleChanged();
  if (!GetVisible() && !AsForm()) RemoveFocusFromInside();
  UpdateControlState();
}

void TWinControl::EnabledChanged() {
  TControl::EnabledChanged();
  if (!GetEnabled()) RemoveFocusFromInside();
}

void TWinControl::RemoveFocusFromInside() {
  TCustomForm* form = ParentForm();
  if (!form || !form->active_control_) return;
  for (const TControl* k = form->active_control_; k; k = k->parent_) {
    if (k == this) {
      form->SetActiveControl(nullptr);
      return;
    }
  }
}

void TWinControl::FontChanged() {
  TControl::FontChanged();
  for (TControl* c : children_) {
    if (c->parent_font_) {
      c->font_changing_ = true;
      c->Font->Assign(*Font);
      c->font_changing_ = false;
    }
  }
}

bool TWinControl::CanFocus() const {
  TCustomForm* form = ParentForm();
  if (!form) return false;
  // The form's own visibility does not count: a form not yet shown can be
  // given the control that takes the focus when it shows.
  for (const TControl* c = this; c != form; c = c->parent_) {
    if (!c->GetVisible() || !c->GetEnabled()) return false;
  }
  return true;
}

bool TWinControl::Focused() const {
  TCustomForm* form = ParentForm();
  return form && form->active_control_ == this && Application->ActiveForm() == form;
}

void TWinControl::SetFocus() {
  TCustomForm* form = ParentForm();
  if (!form) return;
  if (AsForm()) {
    Application->SetActiveForm(form);
    return;
  }
  if (!CanFocus()) throw Exception("Cannot focus a disabled or invisible window");
  form->SetActiveControl(this);
}

void TWinControl::DoEnter() {
  Invalidate();
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  Invalidate();
  if (OnExit) OnExit(this);
}

bool TWinControl::HitTest(int x, int y) const {
  if (!TControl::HitTest(x, y)) return false;
  return !region_ || region_->Contains(x, y);
}

void TWinControl::SetWindowRegion(std::unique_ptr<paint::Region> region) {
  Invalidate();
  region_ = std::move(region);
  Invalidate();
}

LRESULT TWinControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m{Msg, WParam, LParam, 0};
  WndProc(m);
  return m.Result;
}

void TWinControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
      HandleKey(Message);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      HandleMouse(Message);
      break;
    default:
      break;
  }
}

TControl* TWinControl::GraphicChildAt(int x, int y) const {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    TControl* c = *it;
    if (c->IsWindowed() || !c->GetVisible() || !c->GetEnabled()) continue;
    if (c->HitTest(x - c->left_, y - c->top_)) return c;
  }
  return nullptr;
}

void TWinControl::HandleMouse(TMessage& Message) {
  int x = static_cast<std::int16_t>(LOWORD(WPARAM(Message.LParam)));
  int y = static_cast<std::int16_t>(HIWORD(WPARAM(Message.LParam)));
  TControl* target = GraphicChildAt(x, y);
  if (!target && HitTest(x, y)) target = this;
  if (Message.Msg == WM_LBUTTONDOWN) {
    if (!target) return;
    pressed_ = target;
    if (FocusOnClick() && CanFocus()) SetFocus();
    if (!live::Alive(target)) return;
    if (target == this) PressedChanged(true);
    return;
  }
  TControl* pressed = pressed_;
  pressed_ = nullptr;
  if (!pressed || !live::Alive(pressed)) return;
  if (pressed == this) PressedChanged(false);
  if (pressed == target && pressed->GetVisible() && pressed->GetEnabled()) pressed->Click();
}

void TWinControl::HandleKey(TMessage& Message) {
  TCustomForm* form = ParentForm();
  if (Message.Msg == WM_CHAR) {
    char ch = char(Message.WParam);
    if (OnKeyPress) OnKeyPress(this, ch);
    if (ch != 0 && live::Alive(this)) CharTyped(ch);
    return;
  }
  WORD key = WORD(Message.WParam);
  TShiftState shift = Application->CurrentShift();
  bool down = Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN;
  if (!down) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
    if (key != 0 && live::Alive(this)) KeyUp(key, shift);
    return;
  }
  // Tab and Shift+Tab belong to the form's focus order unless Ctrl or Alt
  // is held; they never reach the control.
  if (key == VK_TAB && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt) && form) {
    form->SelectNext(form->active_control_ ? form->active_control_ : nullptr, !shift.Contains(ssShift),
                     true);
    return;
  }
  if (DialogKey(key)) return;
  if (OnKeyDown) OnKeyDown(this, key, shift);
  if (key == 0 || !live::Alive(this)) return;
  KeyDown(key, shift);
  if (key == VK_F4 && shift.Contains(ssAlt) && form && form->HasSystemMenu()) {
    Application->PostMessage(form->GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  }
}

}  // namespace vcl
