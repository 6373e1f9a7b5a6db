// System-wide hot keys under X11: a key is grabbed on the root window, so it
// reaches this program whichever window has the focus, and no other client
// can grab it while we hold it (its XGrabKey fails with BadAccess), as a
// hot key registered with Windows.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "vcl/messages.h"

namespace vcl::sdl {

class X11HotKeys {
 public:
  // Opens its own connection to the display (null: $DISPLAY); without a
  // display every grab fails.
  explicit X11HotKeys(const char* display_name = nullptr);
  ~X11HotKeys();
  X11HotKeys(const X11HotKeys&) = delete;
  X11HotKeys& operator=(const X11HotKeys&) = delete;

  bool Connected() const;
  // Grabs the key without modifiers, also with Num Lock and Caps Lock held;
  // false when another client holds any of these grabs (nothing is left
  // grabbed then) or the key has no key code here.
  bool Grab(WORD vk);
  void Release(WORD vk);
  // Reports each press (true) and release (false) of a grabbed key.
  void Poll(const std::function<void(WORD vk, bool down)>& report);
  // The connection's file descriptor, to wait on; -1 without a display.
  int Fd() const;
  // Whether events already read from the connection wait in Xlib's queue
  // (the descriptor does not show them).
  bool Queued() const;

 private:
  struct Display;
  std::unique_ptr<Display> display_;
  std::map<unsigned, WORD> grabbed_;  // key code -> virtual key
};

}  // namespace vcl::sdl
