#include "vcl/backend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "win/tickcount.h"

namespace vcl {

namespace {

std::unique_ptr<Backend>& Slot() {
  static auto* slot = new std::unique_ptr<Backend>;
  return *slot;
}

std::map<std::string, BackendFactory>& Factories() {
  static auto* factories = new std::map<std::string, BackendFactory>;
  return *factories;
}

// GetTickCount follows a test clock; a real backend leaves the real one.
void FollowClock(Backend* backend) {
  auto* headless = dynamic_cast<HeadlessBackend*>(backend);
  if (headless && headless->UsesTestClock()) {
    win::SetTickSource([headless] { return headless->Now(); });
  } else {
    win::SetTickSource({});
  }
}

}  // namespace

void RegisterBackend(const std::string& name, BackendFactory factory) { Factories()[name] = std::move(factory); }

std::string SelectedBackendName() {
  const char* chosen = std::getenv("TUNEDESK_BACKEND");
  if (chosen && *chosen) return chosen;
  const char* display = std::getenv("DISPLAY");
  return display && *display ? "sdl" : "headless";
}

Backend& CurrentBackend() {
  std::unique_ptr<Backend>& slot = Slot();
  if (!slot) {
    std::string name = SelectedBackendName();
    auto it = Factories().find(name);
    if (it != Factories().end()) slot = it->second();
    if (!slot) {
      if (name != "headless") {
        std::fprintf(stderr, "tunedesk: no \"%s\" backend in this program; running headless\n", name.c_str());
      }
      slot = std::make_unique<HeadlessBackend>(false);
    }
    FollowClock(slot.get());
  }
  return *slot;
}

std::unique_ptr<Backend> InstallBackend(std::unique_ptr<Backend> backend) {
  std::unique_ptr<Backend> previous = std::move(Slot());
  Slot() = std::move(backend);
  FollowClock(Slot().get());
  return previous;
}

bool HotKeyTable::Add(HWND window, int id, WORD vk) {
  if (Holds(vk)) return false;
  entries_.push_back({window, id, vk});
  return true;
}

std::vector<WORD> HotKeyTable::Remove(HWND window, int id) {
  std::vector<WORD> keys;
  for (const Entry& e : entries_) {
    if (e.window == window && e.id == id) keys.push_back(e.vk);
  }
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [&](const Entry& e) { return e.window == window && e.id == id; }),
                 entries_.end());
  return keys;
}

void HotKeyTable::RemoveWindow(HWND window) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.window == window; }),
                 entries_.end());
}

const HotKeyTable::Entry* HotKeyTable::Find(WORD vk) const {
  if (vk == 0) return nullptr;
  for (const Entry& e : entries_) {
    if (e.vk == vk) return &e;
  }
  return nullptr;
}

bool HotKeyTable::Holds(WORD vk) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.vk == vk; });
}

HotKeyTable& HotKeys() {
  static auto* table = new HotKeyTable;
  return *table;
}

}  // namespace vcl
