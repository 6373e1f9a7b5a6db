#include "vcl/sdl/x11_hotkeys.h"

#include <X11/Xlib.h>

#include "vcl/sdl/keymap.h"
#include "vcl/sdl/x11_errors.h"

namespace vcl::sdl {

namespace {

// The lock modifiers a grab must be repeated for: none, Num Lock (Mod2),
// Caps Lock, and both.
constexpr unsigned kLockCombinations[] = {0, Mod2Mask, LockMask, Mod2Mask | LockMask};

}  // namespace

struct X11HotKeys::Display {
  ::Display* dpy = nullptr;
  ~Display() {
    if (dpy) XCloseDisplay(dpy);
  }
};

X11HotKeys::X11HotKeys(const char* display_name) : display_(std::make_unique<Display>()) {
  display_->dpy = XOpenDisplay(display_name);
}

X11HotKeys::~X11HotKeys() {
  for (auto it = grabbed_.begin(); it != grabbed_.end();) Release((it++)->second);
}

bool X11HotKeys::Connected() const { return display_->dpy != nullptr; }

int X11HotKeys::Fd() const { return display_->dpy ? ConnectionNumber(display_->dpy) : -1; }

bool X11HotKeys::Queued() const { return display_->dpy && XEventsQueued(display_->dpy, QueuedAlready) > 0; }

bool X11HotKeys::Grab(WORD vk) {
  ::Display* dpy = display_->dpy;
  if (!dpy) return false;
  unsigned long keysym = X11KeysymOfVirtualKey(vk);
  KeyCode code = keysym ? XKeysymToKeycode(dpy, keysym) : 0;
  if (code == 0 || grabbed_.count(code)) return false;
  Window root = DefaultRootWindow(dpy);
  // Xlib reports a refused grab later, through the error handler: the trap
  // takes it once the requests are synced. Errors of earlier requests are
  // synced out first, so that they are not taken for the grab's.
  XSync(dpy, False);
  XErrorTrap trap(dpy);
  for (unsigned mods : kLockCombinations) XGrabKey(dpy, code, mods, root, False, GrabModeAsync, GrabModeAsync);
  XSync(dpy, False);
  if (trap.Refused()) {
    // Take back the combinations that did succeed; ungrabbing one we never
    // held does nothing.
    for (unsigned mods : kLockCombinations) XUngrabKey(dpy, code, mods, root);
    XSync(dpy, False);
    return false;
  }
  grabbed_[code] = vk;
  return true;
}

void X11HotKeys::Release(WORD vk) {
  ::Display* dpy = display_->dpy;
  for (auto it = grabbed_.begin(); it != grabbed_.end(); ++it) {
    if (it->second != vk) continue;
    for (unsigned mods : kLockCombinations) XUngrabKey(dpy, it->first, mods, DefaultRootWindow(dpy));
    XSync(dpy, False);
    grabbed_.erase(it);
    return;
  }
}

void X11HotKeys::Poll(const std::function<void(WORD vk, bool down)>& report) {
  ::Display* dpy = display_->dpy;
  if (!dpy) return;
  while (XPending(dpy) > 0) {
    XEvent event;
    XNextEvent(dpy, &event);
    if (event.type != KeyPress && event.type != KeyRelease) continue;
    auto it = grabbed_.find(event.xkey.keycode);
    if (it == grabbed_.end()) continue;
    // A held key's auto-repeat arrives as release and press at the same
    // time; the release is dropped so that it repeats as key-downs only.
    if (event.type == KeyRelease && XPending(dpy) > 0) {
      XEvent next;
      XPeekEvent(dpy, &next);
      if (next.type == KeyPress && next.xkey.keycode == event.xkey.keycode && next.xkey.time == event.xkey.time)
        continue;
    }
    report(it->second, event.type == KeyPress);
  }
}

}  // namespace vcl::sdl
