// The backend: what the class library needs from the machine's display.
// Two implement it: the headless backend (no display; a test clock; used by
// the tests) and the SDL2 backend (a real window). The backend is chosen at
// the first need by TUNEDESK_BACKEND ("headless" or "sdl"; without it, sdl
// when DISPLAY is set, else headless).
//
// Events go the other way through the application object: a backend reports
// what the devices did with Application->InputMouse, InputKey (Windows
// virtual-key codes; a held key repeats its key-down), InputText (UTF-8),
// InputCloseRequest and InputScreenSaverRequest, from inside WaitEvents.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/classes.h"
#include "vcl/controls.h"
#include "vcl/messages.h"
#include "vcl/paint/bitmap.h"

namespace vcl {

class TCustomForm;

// How a form's window looks on screen.
struct WindowSpec {
  std::string caption_utf8;
  int left = 0, top = 0;  // screen position of the client area
  int width = 0, height = 0;  // client size
  bool bordered = true;       // title bar and frame (bsNone: none)
  bool resizable = true;
  bool system_menu = true;    // a close box and the system menu
  bool minimize_box = true;
  bool maximize_box = true;
  bool stay_on_top = false;
  bool maximized = false;     // covers the screen
  bool centred = false;       // placed in the middle of the screen
  bool modal_box = false;     // a message box of the application
  std::string icon_file;      // PNG shown as the window's icon; empty: none
};

struct DisplayMode {
  int width = 0;
  int height = 0;
  int bits_per_pixel = 0;
  int frequency = 0;
  friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::string Name() const = 0;

  // Windows, one per form, named by the form's window handle.
  virtual void CreateWindow(HWND window, const WindowSpec& spec) = 0;
  virtual void UpdateWindow(HWND window, const WindowSpec& spec) = 0;
  virtual void ShowWindow(HWND window, bool shown) = 0;
  virtual void DestroyWindow(HWND window) = 0;
  // The form's frame after a paint pass; only the dirty rectangles changed
  // since the last call.
  virtual void Present(HWND window, const paint::Bitmap& frame, const std::vector<TRect>& dirty) = 0;
  virtual void SetCursor(HWND window, TCursor cursor) = 0;

  // Waits until an event arrives or timeout_ms passes (0: only takes what
  // is there; negative: no limit) and reports the events to the application.
  virtual void WaitEvents(int timeout_ms) = 0;
  // Milliseconds of the backend's clock (the real one, or a test clock);
  // GetTickCount reads the same clock.
  virtual std::uint32_t Now() = 0;

  // A system-wide grab of a key without modifiers; false when the key is
  // already taken elsewhere.
  virtual bool GrabHotKey(WORD vk) = 0;
  virtual void ReleaseHotKey(WORD vk) = 0;

  // The display: its mode list (in the display's own order), the current
  // mode, and a switch that answers false when it is refused.
  virtual std::vector<DisplayMode> DisplayModes() = 0;
  virtual DisplayMode CurrentDisplayMode() = 0;
  virtual bool SetDisplayMode(const DisplayMode& mode) = 0;

  // Whether the screen saver may start (the application's filter dropped
  // the last request or not).
  virtual void AllowScreenSaver(bool allowed) {}

  // For a test clock: true when nothing is scheduled any more, so waiting
  // would never end (the loops then stop waiting, see vcl/testing.h).
  virtual bool NothingLeft() { return false; }
  // A handler polls the queue in a busy wait and found it empty; a test
  // clock moves on a little so that the wait ends.
  virtual void BusyWaitStep() {}
};

// The backend in use; chosen and created at the first call.
Backend& CurrentBackend();
// Replaces the backend (tests, or a program that wants a given one);
// returns the previous one.
std::unique_ptr<Backend> InstallBackend(std::unique_ptr<Backend> backend);

// Registration point for backends outside the core (the SDL2 backend
// registers "sdl" from a static initialiser in its own source). In a static
// library such an object is linked only when something refers to it: its
// fragment should force that, e.g. with
//   target_link_options(tunedesk_vcl INTERFACE "LINKER:--undefined=<a symbol of it>")
using BackendFactory = std::function<std::unique_ptr<Backend>()>;
void RegisterBackend(const std::string& name, BackendFactory factory);
// The backend name TUNEDESK_BACKEND and DISPLAY select.
std::string SelectedBackendName();

// The hot-key table shared by the backends: which window holds which key
// under which id. RegisterHotKey and the key input consult it.
class HotKeyTable {
 public:
  struct Entry {
    HWND window;
    int id;
    WORD vk;
  };
  // False when the key is already in the table (for any window and id).
  bool Add(HWND window, int id, WORD vk);
  // Removes the window's id; returns the keys it held.
  std::vector<WORD> Remove(HWND window, int id);
  void RemoveWindow(HWND window);
  // The entry that a key press fires, if any (code 0 never fires).
  const Entry* Find(WORD vk) const;
  bool Holds(WORD vk) const;
  void Clear() { entries_.clear(); }
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};
HotKeyTable& HotKeys();

// The headless backend: no display, frames kept in memory, a display with
// a mode list a test can set, and either the real clock or a test clock.
class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(bool test_clock);
  std::string Name() const override { return "headless"; }

  void CreateWindow(HWND window, const WindowSpec& spec) override;
  void UpdateWindow(HWND window, const WindowSpec& spec) override;
  void ShowWindow(HWND window, bool shown) override;
  void DestroyWindow(HWND window) override;
  void Present(HWND window, const paint::Bitmap& frame, const std::vector<TRect>& dirty) override;
  void SetCursor(HWND window, TCursor cursor) override;
  void WaitEvents(int timeout_ms) override;
  std::uint32_t Now() override;
  bool GrabHotKey(WORD vk) override;
  void ReleaseHotKey(WORD vk) override;
  std::vector<DisplayMode> DisplayModes() override { return modes_; }
  DisplayMode CurrentDisplayMode() override { return current_; }
  bool SetDisplayMode(const DisplayMode& mode) override;
  void AllowScreenSaver(bool allowed) override { screen_saver_allowed_ = allowed; }

  bool NothingLeft() override;
  void BusyWaitStep() override;

  bool UsesTestClock() const { return test_clock_; }
  // How often a handler's polling found the queue empty and moved the test
  // clock on by its millisecond (BusyWaitStep).
  int BusyWaitSteps() const { return busy_wait_steps_; }
  void SetTestClock(std::uint32_t ms) { clock_ = ms; }
  // Moves the test clock forward to a time, running the scheduled actions
  // that fall due on the way (in time order).
  void MoveClockTo(std::uint32_t ms);
  // An action at a time of the test clock.
  void Schedule(std::uint32_t at_ms, std::function<void()> action);
  bool HasScheduled() const { return !scheduled_.empty(); }
  // The time of the earliest scheduled action (meaningful if HasScheduled).
  std::uint32_t NextScheduled() const;
  void ClearSchedule() { scheduled_.clear(); }

  // What a test can look at or arrange.
  struct WindowState {
    WindowSpec spec;
    bool shown = false;
    TCursor cursor = crDefault;
    int presents = 0;
    std::vector<TRect> last_dirty;
  };
  const WindowState* Window(HWND window) const;
  void SetDisplayModes(std::vector<DisplayMode> modes, DisplayMode current);
  // Keys that another program holds: grabbing them fails.
  void HoldKeyElsewhere(WORD vk) { foreign_keys_.push_back(vk); }
  bool ScreenSaverAllowed() const { return screen_saver_allowed_; }
  int GrabCount(WORD vk) const;

 private:
  struct Scheduled {
    std::uint32_t at;
    long serial;
    std::function<void()> action;
  };
  bool test_clock_;
  std::uint32_t clock_ = 0;
  int busy_wait_steps_ = 0;
  std::vector<Scheduled> scheduled_;
  long serial_ = 0;
  std::vector<std::pair<HWND, WindowState>> windows_;
  std::vector<DisplayMode> modes_;
  DisplayMode current_;
  std::vector<WORD> foreign_keys_;
  std::vector<WORD> grabbed_;
  bool screen_saver_allowed_ = true;
};

}  // namespace vcl
