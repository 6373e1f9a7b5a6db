// Test helpers: drive the class library headless, as a person at the room
// PC would, and read what is on screen. Everything runs on the test's thread
// through the application's own queue, so handlers run exactly as they do in
// the program. Time moves only when a test says so (or when a handler waits
// for it, see below): the test clock drives the timers and GetTickCount.
//
//   vcl::test::Session session;      // headless, test clock at 0, clean state
//   auto* form = new TForm(Application);
//   ...
//   form->Show();
//   vcl::test::Click(button);        // press and release over the button
//   vcl::test::AdvanceClock(500);    // timers tick, the queue runs
//
// Waiting handlers: code that pumps messages until the tick count has moved
// (a busy wait with Application->ProcessMessages) sees the test clock move
// 1 ms each time ProcessMessages finds the queue empty; the helpers below
// never move it that way. A modal box whose nested loop finds nothing
// to do moves the clock to the next scheduled action (Schedule); when none is
// left, the box is closed with its first button, so a test never hangs, and
// that is recorded (ModalBoxes()). Run() likewise returns when nothing is
// left to do.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vcl/backend.h"
#include "vcl/controls.h"
#include "vcl/forms.h"
#include "vcl/paint/bitmap.h"

namespace vcl::test {

// Installs the headless backend with the test clock at `start_ms`, clears the
// application (forms, queue, timers, hot keys, title, handlers); the
// destructor frees what the test left and restores the previous backend.
class Session {
 public:
  explicit Session(std::uint32_t start_ms = 0);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  HeadlessBackend& Backend() { return *backend_; }

 private:
  HeadlessBackend* backend_;
  std::unique_ptr<vcl::Backend> previous_;
};

HeadlessBackend& Headless();

// Mouse: press and release at a point of a form's client area, or over the
// middle of a control (of the part that takes clicks). The click goes to
// whatever lies on top there, as a real one would.
void ClickAt(TCustomForm* form, int x, int y);
void Click(TControl* control);
void MouseDown(TCustomForm* form, int x, int y);
void MouseUp(TCustomForm* form, int x, int y);
// The pointer moves to a point (the cursor takes the look of what lies there).
void MouseMove(TCustomForm* form, int x, int y);

// Keys as the keyboard sends them (through the hot-key table first).
void KeyDown(WORD vk);
void KeyUp(WORD vk);
// Down and up; with modifiers held around it (VK_SHIFT, VK_CONTROL, VK_MENU).
void PressKey(WORD vk, std::initializer_list<WORD> modifiers = {});
// Text as an input method delivers it (UTF-8).
void TypeText(const std::string& utf8);
// The window system asks a form to close (close box, Alt+F4, log-off).
void RequestClose(TCustomForm* form);
void RequestScreenSaver();

// Time: moves the clock forward in steps to each timer tick and scheduled
// action on the way, running the queue at each, and then runs it once more.
void AdvanceClock(std::uint32_t ms);
std::uint32_t Now();
// An action at a time from now, run from whatever loop is then waiting (a
// modal box's, a busy wait's, or AdvanceClock's).
void Schedule(std::uint32_t delay_ms, std::function<void()> action);
// Dispatches everything waiting and paints.
void RunUntilIdle();

// Modal boxes: the box that is up now, the boxes shown so far, and a hook
// run from inside a box's nested loop when it opens (press the box there,
// or click, tick and press keys first).
ModalBox* CurrentBox();
struct BoxRecord {
  std::string caption;  // GBK
  std::string text;     // GBK
  UINT icon = 0;        // MB_ICON... (0: none)
  int result = 0;
  bool unattended = false;  // closed because nothing was left to do
};
const std::vector<BoxRecord>& ModalBoxes();
void OnModalBox(std::function<void(ModalBox&)> hook);
// Presses the button of the box that is up (OK by default).
void PressBox(int result = IDOK);

// Reading the screen.
TControl* Find(TComponent* owner, const std::string& name);
// The form's frame as painted now (pending areas painted first).
const paint::Bitmap& Snapshot(TCustomForm* form);
void WriteSnapshotPng(TCustomForm* form, const std::string& native_path);
// The centre of a control's clickable part in its form's coordinates.
TPoint CentreOf(const TControl* control);

}  // namespace vcl::test
