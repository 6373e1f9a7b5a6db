// The real window: SDL2 for windows, frames, mouse, keys and display
// modes; X11 directly for system-wide hot keys and the window manager's
// border icons, which SDL does not offer.
#include <poll.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "vcl/backend.h"
#include "vcl/forms.h"
#include "vcl/paint/png.h"
#include "vcl/sdl/keymap.h"
#include "vcl/sdl/x11_errors.h"
#include "vcl/sdl/x11_frames.h"
#include "vcl/sdl/x11_hotkeys.h"

// X11's headers define macros (None, Bool, Status...) that would clash
// with the class library's names, so they come last.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace vcl::sdl {

namespace {

// How often, without input, the system would ask for the screen saver:
// the program's filter then decides whether it may start.
constexpr std::uint32_t kScreenSaverAskMs = 30000;

// Border icons under X11, through the Motif hints that window managers
// read: the setup form has a system menu and a minimise box, no maximise.
// The program's icon, from its picture file; a missing or damaged picture
// leaves the window without one.
void SetIcon(SDL_Window* window, const std::string& file) {
  if (file.empty()) return;
  try {
    paint::Bitmap icon = paint::ReadPng(file);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon.Data(), icon.Width(), icon.Height(), 32, icon.Width() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
  } catch (const std::exception&) {
  }
}

void SetBorderIcons(SDL_Window* window, const WindowSpec& spec) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !spec.bordered) return;
  struct {
    unsigned long flags, functions, decorations;
    long input_mode;
    unsigned long status;
  } hints{};
  constexpr unsigned long kFunctions = 1, kDecorations = 2;
  constexpr unsigned long kFuncResize = 2, kFuncMove = 4, kFuncMinimize = 8, kFuncMaximize = 16, kFuncClose = 32;
  constexpr unsigned long kDecBorder = 2, kDecResize = 4, kDecTitle = 8, kDecMenu = 16, kDecMinimize = 32,
                          kDecMaximize = 64;
  hints.flags = kFunctions | kDecorations;
  hints.functions = kFuncMove | (spec.resizable ? kFuncResize : 0) | (spec.minimize_box ? kFuncMinimize : 0) |
                    (spec.maximize_box ? kFuncMaximize : 0) | (spec.system_menu ? kFuncClose : 0);
  hints.decorations = kDecBorder | kDecTitle | (spec.resizable ? kDecResize : 0) |
                      (spec.system_menu ? kDecMenu : 0) | (spec.minimize_box ? kDecMinimize : 0) |
                      (spec.maximize_box ? kDecMaximize : 0);
  ::Display* dpy = info.info.x11.display;
  Atom atom = XInternAtom(dpy, "_MOTIF_WM_HINTS", False);
  XChangeProperty(dpy, info.info.x11.window, atom, atom, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&hints), 5);
  XFlush(dpy);
}

SDL_SystemCursor SystemCursorOf(TCursor cursor) {
  switch (cursor) {
    case crHandPoint: return SDL_SYSTEM_CURSOR_HAND;
    case crIBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case crCross: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case crHourGlass: return SDL_SYSTEM_CURSOR_WAIT;
    case crNo: return SDL_SYSTEM_CURSOR_NO;
    case crSizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case crSizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
    case crSizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case crSizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

class SdlBackend final : public Backend {
 public:
  SdlBackend() {
    // The screen saver may start unless the program's filter drops the
    // request; SDL would otherwise keep it off for every window.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Frames are drawn in software and copied to the window as they are; an
    // OpenGL path would load a software renderer of some 60 MiB for nothing.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    video_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) {
      // In place of SDL's own handler, which ends the program.
      InstallXErrorHandler();
      hot_keys_ = std::make_unique<X11HotKeys>();
    }
    last_input_ = Now();
    SDL_StartTextInput();
  }

  ~SdlBackend() override {
    for (auto& [hwnd, w] : windows_) DestroySdlWindow(w);
    for (auto& [kind, cursor] : cursors_) SDL_FreeCursor(cursor);
    hot_keys_.reset();
    if (video_) SDL_Quit();
  }

  std::string Name() const override { return "sdl"; }

  void CreateWindow(HWND hwnd, const WindowSpec& spec) override {
    if (!video_) return;
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (!spec.bordered) flags |= SDL_WINDOW_BORDERLESS;
    if (spec.resizable && spec.bordered) flags |= SDL_WINDOW_RESIZABLE;
    if (spec.stay_on_top) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    int x = spec.centred ? SDL_WINDOWPOS_CENTERED : spec.left;
    int y = spec.centred ? SDL_WINDOWPOS_CENTERED : spec.top;
    int w = std::max(spec.width, 1), h = std::max(spec.height, 1);
    if (spec.maximized) {
      // The room client's form covers the screen, in the mode it asked for
      // if the display accepted it.
      flags |= SDL_WINDOW_FULLSCREEN;
      DisplayMode mode = CurrentDisplayMode();
      x = y = 0;
      w = mode.width;
      h = mode.height;
    }
    SDL_Window* window = SDL_CreateWindow(spec.caption_utf8.c_str(), x, y, w, h, flags);
    if (!window) return;
    Window& entry = windows_[hwnd];
    entry.window = window;
    entry.spec = spec;
    if (spec.maximized && wanted_mode_) ApplyMode(window, *wanted_mode_);
    SetBorderIcons(window, spec);
    SetIcon(window, spec.icon_file);
  }

  void UpdateWindow(HWND hwnd, const WindowSpec& spec) override {
    Window* w = Find(hwnd);
    if (!w) return CreateWindow(hwnd, spec);
    SDL_SetWindowTitle(w->window, spec.caption_utf8.c_str());
    if (!spec.maximized && (spec.width != w->spec.width || spec.height != w->spec.height))
      SDL_SetWindowSize(w->window, std::max(spec.width, 1), std::max(spec.height, 1));
    if (spec.stay_on_top != w->spec.stay_on_top) SDL_SetWindowAlwaysOnTop(w->window, SDL_bool(spec.stay_on_top));
    w->spec = spec;
    SetBorderIcons(w->window, spec);
  }

  void ShowWindow(HWND hwnd, bool shown) override {
    Window* w = Find(hwnd);
    if (!w) return;
    if (shown) {
      SDL_ShowWindow(w->window);
      SDL_RaiseWindow(w->window);
      if (!asked_screen_saver_) {
        asked_screen_saver_ = true;
        ask_screen_saver_now_ = true;
      }
    } else {
      SDL_HideWindow(w->window);
    }
  }

  void DestroyWindow(HWND hwnd) override {
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) return;
    DestroySdlWindow(it->second);
    windows_.erase(it);
  }

  void Present(HWND hwnd, const paint::Bitmap& frame, const std::vector<TRect>& dirty) override {
    Window* w = Find(hwnd);
    if (!w || frame.IsEmpty()) return;
    // The window keeps its own copy of the frame, so that it can show it
    // again whenever the window system asks, without a paint pass.
    bool whole = w->copy.Width() != frame.Width() || w->copy.Height() != frame.Height();
    if (whole) w->copy = frame;
    std::vector<SDL_Rect> rects;
    auto add = [&](int l, int t, int r, int b) {
      l = std::max(l, 0), t = std::max(t, 0), r = std::min(r, frame.Width()), b = std::min(b, frame.Height());
      if (l < r && t < b) rects.push_back({l, t, r - l, b - t});
    };
    if (whole || dirty.empty()) add(0, 0, frame.Width(), frame.Height());
    for (const TRect& d : dirty) add(d.Left, d.Top, d.Right, d.Bottom);
    for (const SDL_Rect& r : rects)
      for (int y = r.y; y < r.y + r.h; ++y) std::copy_n(frame.Row(y) + r.x, r.w, w->copy.Row(y) + r.x);
    Blit(*w, rects);
  }

  void SetCursor(HWND hwnd, TCursor cursor) override {
    if (!video_) return;
    SDL_SystemCursor kind = SystemCursorOf(cursor);
    auto it = cursors_.find(kind);
    if (it == cursors_.end()) it = cursors_.emplace(kind, SDL_CreateSystemCursor(kind)).first;
    if (it->second) SDL_SetCursor(it->second);
    SDL_ShowCursor(cursor == crNone ? SDL_DISABLE : SDL_ENABLE);
  }

  void WaitEvents(int timeout_ms) override {
    if (timeout_ms == 0) {
      Pump();
      return;
    }
    const std::uint32_t start = Now();
    while (true) {
      // A signal that ends the session becomes an event in SDL's queue,
      // which no descriptor shows: it is held off from the last look at
      // the queue until the sleep, which it then interrupts.
      SignalsHeld held;
      if (Pump()) return;
      int left = -1;
      if (timeout_ms > 0) {
        std::uint32_t waited = Now() - start;
        if (waited >= std::uint32_t(timeout_ms)) return;
        left = timeout_ms - int(waited);
      }
      // The screen-saver request is due at a time of its own.
      if (asked_screen_saver_) {
        std::uint32_t since = Now() - last_input_;
        int until_ask = since >= kScreenSaverAskMs ? 0 : int(kScreenSaverAskMs - since);
        if (left < 0 || until_ask < left) left = until_ask;
      }
      // Events come on two connections, the windows' and the hot keys':
      // sleep on both at once until either has something or time is up.
      if (!SleepOnConnections(left, held.Previous())) return;
    }
  }

  std::uint32_t Now() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::uint32_t(std::uint64_t(ts.tv_sec) * 1000u + std::uint64_t(ts.tv_nsec) / 1000000u);
  }

  bool GrabHotKey(WORD vk) override {
    // Without X11 the window's own keys feed the hot-key table.
    if (!hot_keys_) return true;
    return hot_keys_->Grab(vk);
  }

  void ReleaseHotKey(WORD vk) override {
    if (hot_keys_) hot_keys_->Release(vk);
  }

  std::vector<DisplayMode> DisplayModes() override {
    std::vector<DisplayMode> modes;
    if (!video_) return modes;
    int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n; ++i) {
      SDL_DisplayMode m;
      if (SDL_GetDisplayMode(0, i, &m) == 0) modes.push_back(FromSdl(m));
    }
    return modes;
  }

  DisplayMode CurrentDisplayMode() override {
    SDL_DisplayMode m{};
    if (!video_ || SDL_GetCurrentDisplayMode(0, &m) != 0) return {};
    return FromSdl(m);
  }

  bool SetDisplayMode(const DisplayMode& mode) override {
    if (!video_) return false;
    // Only a mode of the display's own list can be set; anything else is
    // refused and the program runs on in the mode it found.
    SDL_DisplayMode wanted{};
    bool known = false;
    int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n && !known; ++i) {
      SDL_DisplayMode m;
      if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
      DisplayMode d = FromSdl(m);
      if (d.width == mode.width && d.height == mode.height && d.bits_per_pixel == mode.bits_per_pixel &&
          (mode.frequency == 0 || d.frequency == mode.frequency || d.frequency == 0)) {
        wanted = m;
        known = true;
      }
    }
    if (!known) return false;
    wanted_mode_ = wanted;
    bool ok = true;
    for (auto& [hwnd, w] : windows_)
      if (w.spec.maximized) ok = ApplyMode(w.window, wanted) && ok;
    return ok;
  }

  void AllowScreenSaver(bool allowed) override {
    if (!video_) return;
    if (allowed) SDL_EnableScreenSaver();
    else SDL_DisableScreenSaver();
  }

 private:
  struct Window {
    SDL_Window* window = nullptr;
    WindowSpec spec;
    paint::Bitmap copy;
    // Under X11 frames go to the window directly (see X11Frames); looked
    // for at the first frame.
    std::unique_ptr<X11Frames> x11_frames;
    bool x11_frames_looked_for = false;
  };

  static DisplayMode FromSdl(const SDL_DisplayMode& m) {
    return {m.w, m.h, int(SDL_BITSPERPIXEL(m.format)), m.refresh_rate};
  }

  static bool ApplyMode(SDL_Window* window, const SDL_DisplayMode& mode) {
    if (SDL_SetWindowDisplayMode(window, &mode) != 0) return false;
    return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0;
  }

  void DestroySdlWindow(Window& w) {
    w.x11_frames.reset();
    if (w.window) SDL_DestroyWindow(w.window);
    w.window = nullptr;
  }

  Window* Find(HWND hwnd) {
    auto it = windows_.find(hwnd);
    return it == windows_.end() || !it->second.window ? nullptr : &it->second;
  }

  HWND FindById(Uint32 id) {
    for (auto& [hwnd, w] : windows_)
      if (w.window && SDL_GetWindowID(w.window) == id) return hwnd;
    return nullptr;
  }

  void Blit(Window& w, const std::vector<SDL_Rect>& rects) {
    if (!w.x11_frames_looked_for) {
      w.x11_frames_looked_for = true;
      SDL_SysWMinfo info;
      SDL_VERSION(&info.version);
      if (SDL_GetWindowWMInfo(w.window, &info) && info.subsystem == SDL_SYSWM_X11)
        w.x11_frames = X11Frames::For(info.info.x11.display, info.info.x11.window);
    }
    if (w.x11_frames) {
      std::vector<X11Frames::Area> areas;
      for (const SDL_Rect& r : rects) areas.push_back({r.x, r.y, r.w, r.h});
      w.x11_frames->Put(w.copy, areas);
      return;
    }
    SDL_Surface* target = SDL_GetWindowSurface(w.window);
    if (!target) return;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(w.copy.Data(), w.copy.Width(), w.copy.Height(), 32,
                                                             w.copy.Width() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!source) return;
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    std::vector<SDL_Rect> shown;
    for (SDL_Rect r : rects) {
      SDL_Rect d = r;
      SDL_BlitSurface(source, &r, target, &d);
      shown.push_back(d);
    }
    SDL_FreeSurface(source);
    if (!shown.empty()) SDL_UpdateWindowSurfaceRects(w.window, shown.data(), int(shown.size()));
  }

  // The windows' connection to the X server, known once a window exists.
  ::Display* WindowDisplay() {
    if (window_display_ || !hot_keys_) return window_display_;
    for (auto& [hwnd, w] : windows_) {
      SDL_SysWMinfo info;
      SDL_VERSION(&info.version);
      if (w.window && SDL_GetWindowWMInfo(w.window, &info) && info.subsystem == SDL_SYSWM_X11) {
        window_display_ = info.info.x11.display;
        break;
      }
    }
    return window_display_;
  }

  // Blocks the signals that end the session while alive.
  class SignalsHeld {
   public:
    SignalsHeld() {
      sigset_t ending;
      sigemptyset(&ending);
      sigaddset(&ending, SIGTERM);
      sigaddset(&ending, SIGINT);
      sigprocmask(SIG_BLOCK, &ending, &previous_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
    const sigset_t* Previous() const { return &previous_; }

   private:
    sigset_t previous_;
  };

  // Sleeps, with the signal mask `during`, until one of the connections has
  // input or timeout_ms passes (negative: no limit). False when the time is
  // up or a signal came.
  bool SleepOnConnections(int timeout_ms, const sigset_t* during) {
    ::Display* windows = WindowDisplay();
    if (video_ && !windows) {
      // No window to learn the connection from (or not X11): SDL waits.
      SDL_Event event;
      sigset_t held;
      sigprocmask(SIG_SETMASK, during, &held);
      bool got = SDL_WaitEventTimeout(&event, timeout_ms < 0 ? -1 : timeout_ms);
      sigprocmask(SIG_SETMASK, &held, nullptr);
      if (got) Handle(event);
      return got;
    }
    pollfd fds[2];
    nfds_t n = 0;
    if (windows) {
      // Events that Xlib read while waiting for a reply lie in its queue,
      // not on the socket; so may those it reads while it flushes what is
      // still to be sent, which is why this flushes first and counts after.
      if (XEventsQueued(windows, QueuedAfterFlush) > 0) return true;
      fds[n++] = {ConnectionNumber(windows), POLLIN, 0};
    }
    if (hot_keys_ && hot_keys_->Fd() >= 0) {
      if (hot_keys_->Queued()) return true;
      fds[n++] = {hot_keys_->Fd(), POLLIN, 0};
    }
    timespec limit{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    return ppoll(fds, n, timeout_ms < 0 ? nullptr : &limit, during) > 0;
  }

  // Takes every event that is waiting; true when there was one.
  bool Pump() {
    bool any = false;
    if (hot_keys_) {
      hot_keys_->Poll([&](WORD vk, bool down) {
        any = true;
        last_input_ = Now();
        Application->InputKey(vk, down);
      });
    }
    SDL_Event event;
    while (video_ && SDL_PollEvent(&event)) {
      any = true;
      Handle(event);
    }
    if (ask_screen_saver_now_ || (asked_screen_saver_ && Now() - last_input_ >= kScreenSaverAskMs)) {
      ask_screen_saver_now_ = false;
      last_input_ = Now();
      any = true;
      Application->InputScreenSaverRequest();
    }
    return any;
  }

  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT) break;
        last_input_ = Now();
        if (HWND h = FindById(e.button.windowID))
          Application->InputMouse(h, e.button.x, e.button.y, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      case SDL_MOUSEMOTION:
        last_input_ = Now();
        if (HWND h = FindById(e.motion.windowID)) Application->InputMouseMove(h, e.motion.x, e.motion.y);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        last_input_ = Now();
        WORD vk = VirtualKeyOfSdlKey(e.key.keysym.sym, e.key.keysym.mod);
        if (vk) Application->InputKey(vk, e.type == SDL_KEYDOWN);
        break;
      }
      case SDL_TEXTINPUT:
        last_input_ = Now();
        Application->InputText(e.text.text);
        break;
      case SDL_TEXTEDITING_EXT:
        SDL_free(e.editExt.text);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          if (HWND h = FindById(e.window.windowID)) Application->InputCloseRequest(h);
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          if (HWND h = FindById(e.window.windowID)) {
            Window* w = Find(h);
            if (!w->copy.IsEmpty()) Blit(*w, {SDL_Rect{0, 0, w->copy.Width(), w->copy.Height()}});
          }
        }
        break;
      case SDL_QUIT:
        // The session ends (a signal, or the system shutting down): the
        // main window is asked to close, as Windows asks before it ends.
        for (auto& [hwnd, w] : windows_) {
          if (!w.spec.modal_box) {
            Application->InputCloseRequest(hwnd, true);
            break;
          }
        }
        break;
      default:
        break;
    }
  }

  bool video_ = false;
  std::unique_ptr<X11HotKeys> hot_keys_;
  ::Display* window_display_ = nullptr;
  std::map<HWND, Window> windows_;
  std::map<SDL_SystemCursor, SDL_Cursor*> cursors_;
  std::optional<SDL_DisplayMode> wanted_mode_;
  std::uint32_t last_input_ = 0;
  bool asked_screen_saver_ = false;
  bool ask_screen_saver_now_ = false;
};

}  // namespace

// Referred to by the library's link options, so that this object and its
// registration below are always linked.
extern "C" {
int tunedesk_sdl_backend_anchor = 0;

#if defined(__SANITIZE_ADDRESS__)
// The system libraries under the class library keep allocations they never
// free: fontconfig its parsed configuration (even after FcFini), D-Bus and
// Xlib what SDL opened through them. They are theirs and made once a process;
// this object is in every program of the library, so the list lives here.
const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libX11.so\nleak:libSDL2\n";
}
#endif
}

namespace {
const bool kRegistered = [] {
  RegisterBackend("sdl", [] { return std::unique_ptr<Backend>(new SdlBackend()); });
  return true;
}();
}  // namespace

}  // namespace vcl::sdl
