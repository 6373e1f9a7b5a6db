#include "vcl/sdl/x11_hotkeys.h"

#include <X11/Xlib.h>

#include "vcl/sdl/keymap.h"

namespace vcl::sdl {

namespace {

// Xlib reports a refused grab asynchronously, through the error handler;
// the grab sequence syncs and then reads this flag. One GUI thread only.
bool g_access_refused = false;

int OnXError(::Display*, XErrorEvent* e) {
  if (e->error_code == BadAccess) g_access_refused = true;
  return 0;
}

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

bool X11HotKeys::Grab(WORD vk) {
  ::Display* dpy = display_->dpy;
  if (!dpy) return false;
  unsigned long keysym = X11KeysymOfVirtualKey(vk);
  KeyCode code = keysym ? XKeysymToKeycode(dpy, keysym) : 0;
  if (code == 0 || grabbed_.count(code)) return false;
  Window root = DefaultRootWindow(dpy);
  XSync(dpy, False);
  g_access_refused = false;
  auto previous = XSetErrorHandler(OnXError);
  for (unsigned mods : kLockCombinations) XGrabKey(dpy, code, mods, root, False, GrabModeAsync, GrabModeAsync);
  XSync(dpy, False);
  bool refused = g_access_refused;
  if (refused) {
    // Take back the combinations that did succeed; ungrabbing one we never
    // held does nothing.
    for (unsigned mods : kLockCombinations) XUngrabKey(dpy, code, mods, root);
    XSync(dpy, False);
  }
  XSetErrorHandler(previous);
  if (refused) return false;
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
