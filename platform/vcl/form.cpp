#include <algorithm>

#include "text/gbk.h"
#include "vcl/backend.h"
#include "vcl/forms.h"
#include "vcl/live.h"

namespace vcl {

namespace {

paint::Rect ToPaint(const TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

bool Overlaps(const TRect& a, const TRect& b) {
  return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

TRect Union(const TRect& a, const TRect& b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

// The frame that the window decorations take from the outer size, as the
// classic Windows scheme draws them.
struct Decoration {
  int border;
  int caption;
};
Decoration DecorationOf(TFormBorderStyle style) {
  switch (style) {
    case bsNone: return {0, 0};
    case bsSingle:
    case bsDialog: return {3, 19};
    case bsToolWindow: return {3, 16};
    case bsSizeToolWin: return {4, 16};
    case bsSizeable:
    default: return {4, 19};
  }
}

}  // namespace

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
  visible_ = false;
  SetBounds(0, 0, 320, 240);
  Application->RegisterForm(this);
}

TCustomForm::~TCustomForm() {
  if (OnDestroy) Guard(this, [&] { OnDestroy(this); });
  DestroyComponents();
  if (handle_) CurrentBackend().DestroyWindow(handle_);
  Application->UnregisterForm(this);
}

TRect TCustomForm::ClientRect() const {
  Decoration d = DecorationOf(border_style_);
  int w = std::max(0, GetWidth() - 2 * d.border);
  int h = std::max(0, GetHeight() - 2 * d.border - d.caption);
  return {0, 0, w, h};
}

bool TCustomForm::HasSystemMenu() const {
  return border_style_ != bsNone && border_icons_.Contains(biSystemMenu);
}

WindowSpec TCustomForm::Spec() const {
  WindowSpec s;
  s.caption_utf8 = text::GbkToUtf8(GetCaption());
  TRect c = ClientRect();
  Decoration d = DecorationOf(border_style_);
  s.left = GetLeft() + d.border;
  s.top = GetTop() + d.border + d.caption;
  s.width = c.Width();
  s.height = c.Height();
  s.bordered = border_style_ != bsNone;
  s.resizable = border_style_ == bsSizeable || border_style_ == bsSizeToolWin;
  s.system_menu = HasSystemMenu();
  s.minimize_box = s.system_menu && border_icons_.Contains(biMinimize) && border_style_ != bsDialog;
  s.maximize_box = s.system_menu && border_icons_.Contains(biMaximize) && border_style_ != bsDialog;
  s.stay_on_top = form_style_ == fsStayOnTop;
  s.maximized = window_state_ == wsMaximized;
  s.centred = position_ == poScreenCenter || position_ == poDesktopCenter;
  s.modal_box = modal_box_;
  if (Application && !Application->IconFile.empty()) s.icon_file = text::GbkPathToNative(Application->IconFile);
  return s;
}

void TCustomForm::CreateWnd() { CurrentBackend().CreateWindow(handle_, Spec()); }

void TCustomForm::SpecChanged() {
  if (handle_) CurrentBackend().UpdateWindow(handle_, Spec());
}

void TCustomForm::SetBorderStyle(const TFormBorderStyle& v) {
  if (border_style_ == v) return;
  border_style_ = v;
  BoundsChanged();
}

void TCustomForm::SetBorderIcons(const TBorderIcons& v) {
  border_icons_ = v;
  SpecChanged();
}

void TCustomForm::SetFormStyle(const TFormStyle& v) {
  form_style_ = v;
  SpecChanged();
}

void TCustomForm::SetWindowState(const TWindowState& v) {
  if (window_state_ == v) return;
  window_state_ = v;
  if (on_screen_) PlaceOnScreen();
  SpecChanged();
}

void TCustomForm::TextChanged() { SpecChanged(); }

void TCustomForm::BoundsChanged() {
  TRect c = ClientRect();
  if (frame_.Width() != c.Width() || frame_.Height() != c.Height()) {
    frame_ = paint::Bitmap(c.Width(), c.Height());
    dirty_.clear();
    InvalidateArea(c);
  }
  SpecChanged();
}

void TCustomForm::PlaceOnScreen() {
  DisplayMode screen = CurrentBackend().CurrentDisplayMode();
  if (window_state_ == wsMaximized) {
    // A maximised window without a frame covers the screen; with one, its
    // client area does.
    Decoration d = DecorationOf(border_style_);
    SetBounds(-d.border, -d.border - d.caption, screen.width + 2 * d.border,
              screen.height + 2 * d.border + d.caption);
  } else if (position_ == poScreenCenter || position_ == poDesktopCenter) {
    SetBounds((screen.width - GetWidth()) / 2, (screen.height - GetHeight()) / 2, GetWidth(),
              GetHeight());
  }
}

void TCustomForm::DoCreate() {
  if (created_) return;
  created_ = true;
  if (OnCreate) Guard(this, [&] { OnCreate(this); });
}

void TCustomForm::Show() {
  SetVisible(true);
  if (GetVisible()) Application->SetActiveForm(this);
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::VisibleChanged() {
  if (GetVisible()) PlaceOnScreen();
  TWinControl::VisibleChanged();
}

void TCustomForm::ShowingChanged() {
  if (GetShowing()) {
    if (OnShow) Guard(this, [&] { OnShow(this); });
    if (!live::Alive(this) || !GetShowing()) return;
    on_screen_ = true;
    InvalidateArea(ClientRect());
    CurrentBackend().ShowWindow(handle_, true);
  } else {
    on_screen_ = false;
    CurrentBackend().ShowWindow(handle_, false);
    if (OnHide) Guard(this, [&] { OnHide(this); });
    if (live::Alive(this) && Application->ActiveForm() == this) Application->SetActiveForm(nullptr);
  }
}

bool TCustomForm::CloseQuery() {
  bool can_close = true;
  if (OnCloseQuery) OnCloseQuery(this, can_close);
  return can_close;
}

void TCustomForm::Close() {
  if (!CloseQuery()) return;
  if (OnClose) OnClose(this);
  if (!live::Alive(this)) return;
  if (Application->MainForm == static_cast<TCustomForm*>(this)) {
    Application->Terminate();
  }
  Hide();
}

void TCustomForm::SetActiveControl(TWinControl* const& v) {
  if (v == active_control_) return;
  if (v && !v->CanFocus()) throw Exception("Cannot focus a disabled or invisible window");
  TWinControl* old = active_control_;
  active_control_ = v;
  if (old && live::Alive(old)) old->DoExit();
  if (v && live::Alive(v) && active_control_ == v) v->DoEnter();
}

std::vector<TWinControl*> TCustomForm::TabOrderList() const {
  std::vector<TWinControl*> list;
  std::function<void(const TWinControl*)> walk = [&](const TWinControl* w) {
    for (TWinControl* c : w->TabList()) {
      list.push_back(c);
      walk(c);
    }
  };
  walk(this);
  return list;
}

void TCustomForm::SelectNext(TWinControl* current, bool forward, bool checkTabStop) {
  std::vector<TWinControl*> list = TabOrderList();
  int n = int(list.size());
  if (n == 0) return;
  int start = -1;
  for (int i = 0; i < n; ++i) {
    if (list[std::size_t(i)] == current) start = i;
  }
  // Without a current control the search starts before the first (or after
  // the last) one, so that it finds the first (or last) itself.
  if (start < 0) start = forward ? n - 1 : 0;
  int i = start;
  do {
    i = forward ? (i + 1) % n : (i - 1 + n) % n;
    TWinControl* c = list[std::size_t(i)];
    if ((!checkTabStop || c->GetTabStop()) && c->CanFocus()) {
      SetActiveControl(c);
      return;
    }
  } while (i != start);
}

void TCustomForm::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CLOSE:
      Close();
      return;
    case WM_SYSCOMMAND:
      if (Message.WParam == SC_CLOSE) {
        Close();
      } else if (Message.WParam == SC_SCREENSAVE) {
        // Nothing stopped the request: the screen saver may start.
        CurrentBackend().AllowScreenSaver(true);
      }
      return;
    case WM_NEXTDLGCTL:
      if (LOWORD(WPARAM(Message.LParam)) != 0) {
        TObject* target = Application->HandleOwner(HWND(Message.WParam));
        for (TWinControl* c : TabOrderList()) {
          if (c == target && c->CanFocus()) SetActiveControl(c);
        }
      } else {
        SelectNext(active_control_, Message.WParam == 0, true);
      }
      return;
    default:
      TWinControl::WndProc(Message);
  }
}

void TCustomForm::InvalidateArea(const TRect& r) {
  TRect c = ClientRect();
  TRect a{std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, c.Right), std::min(r.Bottom, c.Bottom)};
  if (a.Right <= a.Left || a.Bottom <= a.Top) return;
  // Overlapping areas are painted as one; many small ones become their
  // bounding box.
  bool merged = true;
  while (merged) {
    merged = false;
    for (std::size_t i = 0; i < dirty_.size(); ++i) {
      if (Overlaps(dirty_[i], a)) {
        a = Union(a, dirty_[i]);
        dirty_.erase(dirty_.begin() + std::ptrdiff_t(i));
        merged = true;
        break;
      }
    }
  }
  dirty_.push_back(a);
  if (dirty_.size() > 32) {
    TRect all = dirty_[0];
    for (const TRect& d : dirty_) all = Union(all, d);
    dirty_.assign(1, all);
  }
}

namespace {

void PaintWindowed(TWinControl* w, paint::Canvas& canvas, TPoint origin, const TRect& clip) {
  TRect own{origin.x, origin.y, origin.x + w->GetWidth(), origin.y + w->GetHeight()};
  if (w->AsForm()) own = {0, 0, w->ClientRect().Width(), w->ClientRect().Height()};
  TRect area{std::max(own.Left, clip.Left), std::max(own.Top, clip.Top), std::min(own.Right, clip.Right),
             std::min(own.Bottom, clip.Bottom)};
  if (area.Right <= area.Left || area.Bottom <= area.Top) return;
  auto set_clip = [&](const TRect& device, const paint::Region* region, TPoint at) {
    canvas.SetOrigin(0, 0);
    canvas.ClearClipRegion();
    canvas.SetClipRect(ToPaint(device));
    canvas.SetOrigin(at.x, at.y);
    if (region) canvas.SetClipRegion(*region);
  };
  set_clip(area, w->WindowRegion(), origin);
  w->Paint(canvas);
  // Graphic controls first, then the windowed ones above them.
  for (int pass = 0; pass < 2; ++pass) {
    for (TControl* c : std::vector<TControl*>(w->Children())) {
      if (c->IsWindowed() != (pass == 1) || !c->GetVisible()) continue;
      TPoint at{origin.x + c->GetLeft(), origin.y + c->GetTop()};
      if (pass == 1) {
        PaintWindowed(static_cast<TWinControl*>(c), canvas, at, area);
        continue;
      }
      TRect r{at.x, at.y, at.x + c->GetWidth(), at.y + c->GetHeight()};
      TRect part{std::max(r.Left, area.Left), std::max(r.Top, area.Top), std::min(r.Right, area.Right),
                 std::min(r.Bottom, area.Bottom)};
      if (part.Right <= part.Left || part.Bottom <= part.Top) continue;
      set_clip(part, nullptr, at);
      c->Paint(canvas);
    }
  }
}

}  // namespace

void TCustomForm::PaintPending() {
  if (dirty_.empty() || !handle_) return;
  std::vector<TRect> areas;
  areas.swap(dirty_);
  paint::Canvas canvas(frame_);
  for (const TRect& r : areas) PaintWindowed(this, canvas, {0, 0}, r);
  if (on_screen_) CurrentBackend().Present(handle_, frame_, areas);
}

void TCustomForm::Paint(paint::Canvas& canvas) {
  TRect c = ClientRect();
  canvas.FillRect(ToPaint(c), GetColor());
}

namespace {

// The control under a point of w's client area; *blocked is set when a
// hidden-from-input (disabled) windowed control lies on top there.
TControl* HitIn(const TWinControl* w, int x, int y, bool* blocked) {
  const auto& kids = w->Children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    TControl* c = *it;
    if (!c->IsWindowed() || !c->GetVisible()) continue;
    int lx = x - c->GetLeft(), ly = y - c->GetTop();
    if (!c->HitTest(lx, ly)) continue;
    if (!c->GetEnabled()) {
      *blocked = true;
      return nullptr;
    }
    return HitIn(static_cast<TWinControl*>(c), lx, ly, blocked);
  }
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    TControl* c = *it;
    if (c->IsWindowed() || !c->GetVisible() || !c->GetEnabled()) continue;
    if (c->HitTest(x - c->GetLeft(), y - c->GetTop())) return c;
  }
  return const_cast<TWinControl*>(w);
}

}  // namespace

TControl* TCustomForm::ControlAtPoint(int x, int y) const {
  if (!ClientRect().Contains(x, y)) return nullptr;
  bool blocked = false;
  return HitIn(this, x, y, &blocked);
}

}  // namespace vcl
