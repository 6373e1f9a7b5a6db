#include "vcl/testing.h"

#include <algorithm>

#include "vcl/paint/png.h"

namespace vcl::test {

namespace {

HeadlessBackend* current_backend = nullptr;
std::function<void(ModalBox&)> box_hook;
std::vector<BoxRecord>& History() {
  static auto* history = new std::vector<BoxRecord>;
  return *history;
}

void InstallHooks() {
  History().clear();
  box_hook = nullptr;
  Application->OnModalBoxOpened = [](ModalBox& box) {
    if (box_hook) box_hook(box);
  };
  Application->OnModalBoxClosed = [](const ModalBox& box) {
    History().push_back({box.Caption, box.Text, box.Icon(), box.Result(), box.Unattended()});
  };
}

}  // namespace

Session::Session(std::uint32_t start_ms) {
  auto backend = std::make_unique<HeadlessBackend>(true);
  backend->SetTestClock(start_ms);
  backend_ = backend.get();
  previous_ = InstallBackend(std::move(backend));
  current_backend = backend_;
  Application->Reset();
  InstallHooks();
}

Session::~Session() {
  Application->Reset();
  box_hook = nullptr;
  History().clear();
  current_backend = nullptr;
  InstallBackend(std::move(previous_));
}

HeadlessBackend& Headless() { return *current_backend; }

void RunUntilIdle() { Application->DispatchPending(); }

void MouseDown(TCustomForm* form, int x, int y) {
  Application->InputMouse(form->Handle, x, y, true);
  RunUntilIdle();
}

void MouseUp(TCustomForm* form, int x, int y) {
  Application->InputMouse(form->Handle, x, y, false);
  RunUntilIdle();
}

void MouseMove(TCustomForm* form, int x, int y) {
  Application->InputMouseMove(form->Handle, x, y);
  RunUntilIdle();
}

void ClickAt(TCustomForm* form, int x, int y) {
  Application->InputMouse(form->Handle, x, y, true);
  Application->InputMouse(form->Handle, x, y, false);
  RunUntilIdle();
}

TPoint CentreOf(const TControl* control) {
  TPoint o = control->FormOrigin();
  return {o.x + control->GetWidth() / 2, o.y + control->GetHeight() / 2};
}

void Click(TControl* control) {
  TCustomForm* form = control->ParentForm();
  if (!form) return;
  TPoint p = CentreOf(control);
  ClickAt(form, p.x, p.y);
}

void KeyDown(WORD vk) {
  Application->InputKey(vk, true);
  RunUntilIdle();
}

void KeyUp(WORD vk) {
  Application->InputKey(vk, false);
  RunUntilIdle();
}

void PressKey(WORD vk, std::initializer_list<WORD> modifiers) {
  for (WORD m : modifiers) Application->InputKey(m, true);
  Application->InputKey(vk, true);
  Application->InputKey(vk, false);
  std::vector<WORD> held(modifiers);
  for (auto it = held.rbegin(); it != held.rend(); ++it) Application->InputKey(*it, false);
  RunUntilIdle();
}

void TypeText(const std::string& utf8) {
  Application->InputText(utf8);
  RunUntilIdle();
}

void RequestClose(TCustomForm* form) {
  Application->InputCloseRequest(form->Handle);
  RunUntilIdle();
}

void RequestScreenSaver() {
  Application->InputScreenSaverRequest();
  RunUntilIdle();
}

std::uint32_t Now() { return Headless().Now(); }

void Schedule(std::uint32_t delay_ms, std::function<void()> action) {
  Headless().Schedule(Now() + delay_ms, std::move(action));
}

void AdvanceClock(std::uint32_t ms) {
  HeadlessBackend& backend = Headless();
  const std::uint32_t end = backend.Now() + ms;
  RunUntilIdle();
  for (;;) {
    std::uint32_t now = backend.Now();
    if (std::int32_t(end - now) <= 0) break;
    // The next thing that happens: a tick, a scheduled action, or the end.
    std::uint32_t step = end;
    auto later = [&](std::uint32_t t) { return std::int32_t(t - now) > 0 && std::int32_t(t - step) < 0; };
    if (auto due = Application->NextTimerDue(); due && later(*due)) step = *due;
    if (backend.HasScheduled() && later(backend.NextScheduled())) step = backend.NextScheduled();
    backend.MoveClockTo(step);
    RunUntilIdle();
  }
}

ModalBox* CurrentBox() { return Application->CurrentModalBox(); }

const std::vector<BoxRecord>& ModalBoxes() { return History(); }

void OnModalBox(std::function<void(ModalBox&)> hook) { box_hook = std::move(hook); }

void PressBox(int result) {
  if (ModalBox* box = CurrentBox()) box->Press(result);
}

TControl* Find(TComponent* owner, const std::string& name) {
  return dynamic_cast<TControl*>(owner ? owner->FindComponent(name) : nullptr);
}

const paint::Bitmap& Snapshot(TCustomForm* form) {
  form->GetHandle();
  form->PaintPending();
  return form->Frame();
}

void WriteSnapshotPng(TCustomForm* form, const std::string& native_path) {
  paint::WritePng(Snapshot(form), native_path);
}

}  // namespace vcl::test
