#include <unistd.h>

#include <algorithm>

#include "vcl/backend.h"
#include "win/tickcount.h"

namespace vcl {

HeadlessBackend::HeadlessBackend(bool test_clock) : test_clock_(test_clock) {
  // A display as the room PCs have one: its first mode is not the one it
  // runs in, and it offers 800×600 at 24 bits.
  modes_ = {{1024, 768, 32, 60}, {800, 600, 24, 60}, {800, 600, 32, 60}, {640, 480, 24, 60}};
  current_ = {800, 600, 32, 60};
}

void HeadlessBackend::CreateWindow(HWND window, const WindowSpec& spec) {
  WindowState state;
  state.spec = spec;
  windows_.push_back({window, state});
}

void HeadlessBackend::UpdateWindow(HWND window, const WindowSpec& spec) {
  for (auto& w : windows_) {
    if (w.first == window) w.second.spec = spec;
  }
}

void HeadlessBackend::ShowWindow(HWND window, bool shown) {
  for (auto& w : windows_) {
    if (w.first == window) w.second.shown = shown;
  }
}

void HeadlessBackend::DestroyWindow(HWND window) {
  windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w.first == window; }),
                 windows_.end());
}

void HeadlessBackend::Present(HWND window, const paint::Bitmap&, const std::vector<TRect>& dirty) {
  for (auto& w : windows_) {
    if (w.first != window) continue;
    ++w.second.presents;
    w.second.last_dirty = dirty;
  }
}

void HeadlessBackend::SetCursor(HWND window, TCursor cursor) {
  for (auto& w : windows_) {
    if (w.first == window) w.second.cursor = cursor;
  }
}

const HeadlessBackend::WindowState* HeadlessBackend::Window(HWND window) const {
  for (const auto& w : windows_) {
    if (w.first == window) return &w.second;
  }
  return nullptr;
}

std::uint32_t HeadlessBackend::Now() { return test_clock_ ? clock_ : win::GetTickCount(); }

bool HeadlessBackend::NothingLeft() { return test_clock_ && scheduled_.empty(); }

void HeadlessBackend::BusyWaitStep() {
  if (!test_clock_) return;
  ++busy_wait_steps_;
  MoveClockTo(clock_ + 1);
}

void HeadlessBackend::WaitEvents(int timeout_ms) {
  if (timeout_ms == 0) return;
  if (!test_clock_) {
    // Nothing can arrive without a display; sleep until the next timer.
    int ms = timeout_ms < 0 ? 100 : std::min(timeout_ms, 100);
    usleep(useconds_t(ms) * 1000);
    return;
  }
  if (scheduled_.empty()) {
    // Nothing can come: a wait with a limit lasts until it; one without
    // would never end, and returns.
    if (timeout_ms > 0) MoveClockTo(clock_ + std::uint32_t(timeout_ms));
    return;
  }
  std::uint32_t to = NextScheduled();
  if (timeout_ms > 0 && std::int32_t((clock_ + std::uint32_t(timeout_ms)) - to) < 0) {
    to = clock_ + std::uint32_t(timeout_ms);
  }
  MoveClockTo(to);
}

void HeadlessBackend::Schedule(std::uint32_t at_ms, std::function<void()> action) {
  scheduled_.push_back({at_ms, ++serial_, std::move(action)});
}

std::uint32_t HeadlessBackend::NextScheduled() const {
  std::uint32_t best = 0;
  bool found = false;
  for (const Scheduled& s : scheduled_) {
    if (!found || std::int32_t((s.at - clock_) - (best - clock_)) < 0) {
      best = s.at;
      found = true;
    }
  }
  return best;
}

void HeadlessBackend::MoveClockTo(std::uint32_t ms) {
  for (;;) {
    // The earliest action due by then, the first scheduled among equals.
    auto due = scheduled_.end();
    for (auto it = scheduled_.begin(); it != scheduled_.end(); ++it) {
      if (std::int32_t(ms - it->at) < 0) continue;
      if (due == scheduled_.end() || std::int32_t(it->at - due->at) < 0 ||
          (it->at == due->at && it->serial < due->serial))
        due = it;
    }
    if (due == scheduled_.end()) break;
    if (std::int32_t(due->at - clock_) > 0) clock_ = due->at;
    std::function<void()> action = std::move(due->action);
    scheduled_.erase(due);
    action();
  }
  if (std::int32_t(ms - clock_) > 0) clock_ = ms;
}

bool HeadlessBackend::GrabHotKey(WORD vk) {
  if (std::find(foreign_keys_.begin(), foreign_keys_.end(), vk) != foreign_keys_.end()) return false;
  grabbed_.push_back(vk);
  return true;
}

void HeadlessBackend::ReleaseHotKey(WORD vk) {
  auto it = std::find(grabbed_.begin(), grabbed_.end(), vk);
  if (it != grabbed_.end()) grabbed_.erase(it);
}

int HeadlessBackend::GrabCount(WORD vk) const { return int(std::count(grabbed_.begin(), grabbed_.end(), vk)); }

bool HeadlessBackend::SetDisplayMode(const DisplayMode& mode) {
  if (std::find(modes_.begin(), modes_.end(), mode) == modes_.end()) return false;
  current_ = mode;
  return true;
}

void HeadlessBackend::SetDisplayModes(std::vector<DisplayMode> modes, DisplayMode current) {
  modes_ = std::move(modes);
  current_ = current;
}

}  // namespace vcl
