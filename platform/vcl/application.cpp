#include <unistd.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "text/gbk.h"
#include "vcl/backend.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/live.h"

namespace vcl {

TApplication* Application = new TApplication;

TApplication::TApplication() : TComponent(nullptr) {}
TApplication::~TApplication() = default;

void TApplication::Initialize() {}

std::string TApplication::GetExeName() const {
  std::vector<char> buf(PATH_MAX + 1);
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  return text::Utf8ToGbk(std::string_view(buf.data(), std::size_t(n)));
}

std::string TApplication::GetTitle() const {
  if (title_set_) return title_;
  // Without a title of its own the application goes by its program file's
  // name without the extension.
  std::string exe = GetExeName();
  std::size_t slash = exe.rfind('/');
  std::string name = slash == std::string::npos ? exe : exe.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

void TApplication::AdoptForm(TForm* form) {
  if (!main_form_) main_form_ = form;
  form->DoCreate();
}

HWND TApplication::AllocateHandle(TObject* owner, bool timer) {
  HWND h = reinterpret_cast<HWND>(next_handle_);
  next_handle_ += 4;
  handles_[h] = {owner, timer};
  return h;
}

void TApplication::ReleaseHandle(HWND h) {
  handles_.erase(h);
  if (capture_ == h) capture_ = nullptr;
  if (input_capture_ == h) input_capture_ = nullptr;
}

TObject* TApplication::HandleOwner(HWND h) const {
  auto it = handles_.find(h);
  return it == handles_.end() ? nullptr : it->second.owner;
}

bool TApplication::HandleIsTimer(HWND h) const {
  auto it = handles_.find(h);
  return it != handles_.end() && it->second.timer;
}

void TApplication::RegisterForm(TCustomForm* form) { forms_.push_back(form); }

void TApplication::UnregisterForm(TCustomForm* form) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
  if (active_form_ == form) active_form_ = nullptr;
  if (main_form_ == form) main_form_ = nullptr;
}

TCustomForm* TApplication::ActiveForm() const {
  if (!boxes_.empty() && boxes_.back()->form_) return boxes_.back()->form_;
  return active_form_;
}

void TApplication::SetActiveForm(TCustomForm* form) {
  if (form == active_form_) return;
  active_form_ = form;
  // A form that becomes active gives the focus to its active control, or to
  // the first control in its tab order.
  if (form && form->GetShowing()) {
    TWinControl* c = form->active_control_;
    if (c && live::Alive(c) && c->CanFocus()) {
      c->Invalidate();
    } else {
      form->active_control_ = nullptr;
      TControl::Guard(form, [&] { form->SelectNext(nullptr, true, true); });
    }
  }
}

void TApplication::TimerChanged(TTimer* timer) {
  TimerGone(timer);
  if (timer->GetEnabled() && timer->GetInterval() > 0) {
    timers_.push_back({timer, Now() + timer->GetInterval()});
  }
}

void TApplication::TimerGone(TTimer* timer) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                               [&](const TimerSlot& s) { return s.timer == timer; }),
                timers_.end());
}

std::uint32_t TApplication::Now() const { return CurrentBackend().Now(); }

void TApplication::PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TMsg m;
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = Now();
  queue_.push_back(m);
}

bool TApplication::HasPendingMessages() const {
  if (!queue_.empty()) return true;
  std::uint32_t now = Now();
  for (const TimerSlot& s : timers_) {
    if (std::int32_t(now - s.due) >= 0) return true;
  }
  return false;
}

bool TApplication::PeekMessage(TMsg& msg) {
  if (!queue_.empty()) {
    msg = queue_.front();
    queue_.pop_front();
    // The key state follows the messages as they are taken, so a handler
    // sees the modifiers as they were when its key was pressed.
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN || msg.message == WM_KEYUP ||
        msg.message == WM_SYSKEYUP) {
      bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
      keys_down_[msg.wParam & 0xFF] = down;
    }
    return true;
  }
  // Timer messages are made when the queue is empty, one per due timer,
  // the earliest first; the next tick counts from now.
  std::uint32_t now = Now();
  TimerSlot* due = nullptr;
  for (TimerSlot& s : timers_) {
    if (std::int32_t(now - s.due) < 0) continue;
    if (!due || std::int32_t(s.due - due->due) < 0) due = &s;
  }
  if (!due) return false;
  due->due = now + due->timer->GetInterval();
  msg = TMsg{};
  msg.hwnd = due->timer->Handle();
  msg.message = WM_TIMER;
  msg.wParam = 1;
  msg.time = now;
  return true;
}

namespace {

bool IsInput(UINT message) {
  switch (message) {
    case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN: case WM_SYSKEYUP: case WM_CHAR: case WM_SYSCHAR:
    case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_RBUTTONDOWN: case WM_RBUTTONUP:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool TApplication::DisabledByBox(HWND h) const {
  if (!ModalBoxesDisableForms) return false;
  ModalBox* box = CurrentModalBox();
  if (!box || !box->form_ || HandleIsTimer(h)) return false;
  TObject* owner = HandleOwner(h);
  return owner && GetParentForm(static_cast<TWinControl*>(owner)) != box->form_;
}

void TApplication::DispatchOne(TMsg& msg) {
  // Input that was already queued for a form when a box disabled it is
  // lost, as a disabled window's would be.
  if (IsInput(msg.message) && DisabledByBox(msg.hwnd)) return;
  bool handled = false;
  if (OnMessage) {
    try {
      OnMessage(msg, handled);
    } catch (...) {
      HandleException(this);
      return;
    }
  }
  if (handled) {
    if (msg.message == WM_SYSCOMMAND && msg.wParam == SC_SCREENSAVE) CurrentBackend().AllowScreenSaver(false);
    return;
  }
  auto it = handles_.find(msg.hwnd);
  if (it == handles_.end()) return;
  TObject* owner = it->second.owner;
  try {
    if (it->second.timer) {
      if (msg.message == WM_TIMER) static_cast<TTimer*>(owner)->Timer();
      return;
    }
    auto* control = static_cast<TWinControl*>(owner);
    TMessage m{msg.message, msg.wParam, msg.lParam, 0};
    control->WndProc(m);
  } catch (...) {
    HandleException(owner);
  }
}

void TApplication::PaintAll() {
  for (TCustomForm* f : std::vector<TCustomForm*>(forms_)) {
    if (live::Alive(f)) f->PaintPending();
  }
}

bool TApplication::Wait() {
  PaintAll();
  Backend& backend = CurrentBackend();
  if (backend.NothingLeft()) return false;
  int timeout = -1;
  std::uint32_t now = Now();
  for (const TimerSlot& s : timers_) {
    std::int32_t left = std::int32_t(s.due - now);
    if (left < 0) left = 0;
    if (timeout < 0 || left < timeout) timeout = left;
  }
  backend.WaitEvents(timeout);
  return true;
}

void TApplication::ProcessMessages() {
  bool any = HasPendingMessages();
  DispatchPending();
  // Code that polls the queue until time has passed (a wait inside a
  // handler) must see time pass, also on a test clock.
  if (!any) CurrentBackend().BusyWaitStep();
}

void TApplication::DispatchPending() {
  ++loop_depth_;
  CurrentBackend().WaitEvents(0);
  TMsg m;
  while (PeekMessage(m)) DispatchOne(m);
  PaintAll();
  --loop_depth_;
}

void TApplication::WaitForMessage(std::uint32_t timeout_ms) {
  Backend& backend = CurrentBackend();
  backend.WaitEvents(0);
  if (HasPendingMessages()) return;
  // What the handlers changed shows before the sleep.
  PaintAll();
  std::uint32_t timeout = std::min<std::uint32_t>(timeout_ms, INT_MAX);
  if (std::optional<std::uint32_t> due = NextTimerDue()) {
    std::int32_t left = std::int32_t(*due - Now());
    timeout = std::min(timeout, std::uint32_t(std::max(left, 0)));
  }
  if (timeout > 0) backend.WaitEvents(int(timeout));
}

std::optional<std::uint32_t> TApplication::NextTimerDue() const {
  std::optional<std::uint32_t> next;
  std::uint32_t now = Now();
  for (const TimerSlot& s : timers_) {
    if (!next || std::int32_t((s.due - now) - (*next - now)) < 0) next = s.due;
  }
  return next;
}

void TApplication::HandleMessage() {
  ++loop_depth_;
  TMsg m;
  CurrentBackend().WaitEvents(0);
  if (PeekMessage(m)) {
    DispatchOne(m);
  } else if (Wait() && PeekMessage(m)) {
    DispatchOne(m);
  }
  --loop_depth_;
}

void TApplication::Run() {
  if (!main_form_) return;
  TForm* main = main_form_;
  main->Show();
  ++loop_depth_;
  Backend& backend = CurrentBackend();
  while (!terminated_ && main_form_ == main && live::Alive(main)) {
    backend.WaitEvents(0);
    TMsg m;
    if (PeekMessage(m)) {
      DispatchOne(m);
      continue;
    }
    if (!Wait()) break;
  }
  PaintAll();
  --loop_depth_;
}

void TApplication::Terminate() { terminated_ = true; }

HWND TApplication::KeyTarget() const {
  TCustomForm* form = ActiveForm();
  if (!form || !live::Alive(form)) return nullptr;
  TWinControl* c = form->active_control_;
  if (c && live::Alive(c) && c->CanFocus()) return c->GetHandle();
  return form->GetHandle();
}

void TApplication::PostInput(HWND target, UINT msg, WPARAM w, LPARAM l) {
  if (target) PostMessage(target, msg, w, l);
}

bool TApplication::KeyIsDown(WORD vk) const { return keys_down_[vk & 0xFF]; }

TShiftState TApplication::CurrentShift() const {
  TShiftState s;
  if (keys_down_[VK_SHIFT] || keys_down_[VK_LSHIFT] || keys_down_[VK_RSHIFT]) s << ssShift;
  if (keys_down_[VK_CONTROL] || keys_down_[VK_LCONTROL] || keys_down_[VK_RCONTROL]) s << ssCtrl;
  if (keys_down_[VK_MENU] || keys_down_[VK_LMENU] || keys_down_[VK_RMENU]) s << ssAlt;
  return s;
}

void TApplication::InputKey(WORD vk, bool down) {
  if (down) {
    if (const HotKeyTable::Entry* e = HotKeys().Find(vk)) {
      PostMessage(e->window, WM_HOTKEY, WPARAM(e->id), MAKELPARAM(0, vk));
      return;
    }
  }
  InputSyntheticKey(vk, down);
}

void TApplication::InputSyntheticKey(WORD vk, bool down) {
  // Alt, and keys pressed while Alt is held, come as system keys.
  bool alt = vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU || keys_down_[VK_MENU];
  UINT msg = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
  PostInput(KeyTarget(), msg, vk, 0);
}

void TApplication::InputText(const std::string& utf8) {
  std::string gbk = text::Utf8ToGbk(utf8);
  HWND target = KeyTarget();
  for (char c : gbk) PostInput(target, WM_CHAR, WPARAM(static_cast<unsigned char>(c)), 0);
}

void TApplication::InputMouse(HWND form_handle, int x, int y, bool down) {
  TObject* owner = HandleOwner(form_handle);
  auto* form = owner ? static_cast<TWinControl*>(owner)->AsForm() : nullptr;
  if (!form) return;
  auto local_of = [&](HWND h, int& lx, int& ly) {
    auto* w = static_cast<TWinControl*>(HandleOwner(h));
    TPoint o = w->FormOrigin();
    lx = x - o.x;
    ly = y - o.y;
  };
  if (down) {
    TControl* hit = form->ControlAtPoint(x, y);
    if (!hit) return;
    TWinControl* w = hit->IsWindowed() ? static_cast<TWinControl*>(hit) : hit->GetParent();
    // Clicking a form brings it forward and gives it the keyboard.
    if (boxes_.empty()) SetActiveForm(form);
    input_capture_ = w->GetHandle();
    int lx, ly;
    local_of(input_capture_, lx, ly);
    PostMessage(input_capture_, WM_LBUTTONDOWN, 1, MAKELPARAM(WORD(lx), WORD(ly)));
    return;
  }
  HWND target = input_capture_;
  input_capture_ = nullptr;
  if (!target || !HandleOwner(target)) return;
  int lx, ly;
  local_of(target, lx, ly);
  PostMessage(target, WM_LBUTTONUP, 0, MAKELPARAM(WORD(lx), WORD(ly)));
}

void TApplication::InputMouseMove(HWND form_handle, int x, int y) {
  TObject* owner = HandleOwner(form_handle);
  auto* form = owner ? static_cast<TWinControl*>(owner)->AsForm() : nullptr;
  if (!form) return;
  TControl* hit = form->ControlAtPoint(x, y);
  TCursor cursor = crDefault;
  for (TControl* c = hit; c && cursor == crDefault; c = c->GetParent()) cursor = c->GetCursor();
  CurrentBackend().SetCursor(form_handle, cursor);
}

void TApplication::InputCloseRequest(HWND form, bool session_end) {
  if (!session_end && DisabledByBox(form)) return;
  PostMessage(form, WM_CLOSE, 0, 0);
}

void TApplication::InputScreenSaverRequest() {
  TCustomForm* form = ActiveForm();
  if (!form) form = main_form_;
  if (form) PostMessage(form->GetHandle(), WM_SYSCOMMAND, SC_SCREENSAVE, 0);
}

void TApplication::Reset() {
  OnMessage = nullptr;
  ModalBoxesDisableForms = false;
  OnModalBoxOpened = nullptr;
  OnModalBoxClosed = nullptr;
  boxes_.clear();
  DestroyComponents();
  while (!forms_.empty()) delete forms_.back();
  queue_.clear();
  timers_.clear();
  HotKeys().Clear();
  active_form_ = nullptr;
  main_form_ = nullptr;
  terminated_ = false;
  title_.clear();
  title_set_ = false;
  IconFile.clear();
  capture_ = nullptr;
  input_capture_ = nullptr;
  loop_depth_ = 0;
  std::fill(std::begin(keys_down_), std::end(keys_down_), false);
}

}  // namespace vcl
