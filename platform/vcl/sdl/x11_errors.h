// X errors for the whole life of the window system. Xlib reports a failed
// request through one process-wide handler, and its default one ends the
// program; a request on a window that has just gone (the window manager's,
// or one of ours closed a moment earlier) is no reason to end a room's
// program. The handler installed here writes each kind of error to the log
// once and goes on. Code that expects an error of its own requests (a key
// grab that another program holds) catches it with an XErrorTrap around
// them. A lost connection to the X server still ends the program, through
// Xlib's fatal I/O error handler.
#pragma once

struct _XDisplay;

namespace vcl::sdl {

// Makes the logging handler Xlib's error handler; it stays so for the rest
// of the process. Safe to call again (also after another library replaced
// it). Errors go to stderr, one line a kind (error, request, minor code).
void InstallXErrorHandler();

// While alive, BadAccess errors of the display's requests are counted here
// instead of logged (one GUI thread: traps do not nest across threads). The
// caller syncs the display before reading Refused().
class XErrorTrap {
 public:
  explicit XErrorTrap(_XDisplay* display);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;
  bool Refused() const { return refused_; }
  // For the handler: takes the error when it is this trap's; the trap
  // around this one, if any.
  bool Catch(_XDisplay* display, int error_code);
  XErrorTrap* Outer() const { return outer_; }

 private:
  _XDisplay* display_;
  XErrorTrap* outer_;
  bool refused_ = false;
};

}  // namespace vcl::sdl
