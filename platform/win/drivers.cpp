#include "win/drivers.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <optional>

#include "text/gbk.h"
#include "win/registry.h"

namespace win {
namespace {

struct OpenDriverEntry {
  void* library = nullptr;
  DriverProcFn proc = nullptr;
  uintptr_t driverId = 0;
};

// The table of open drivers. Handles count up from 1 and are never reused
// while the process lives, so a stale handle cannot reach another driver.
struct DriverTable {
  std::mutex lock;
  std::map<HDRVR, OpenDriverEntry> open;
  HDRVR last = 0;
};

DriverTable& Table() {
  static DriverTable table;
  return table;
}

// The names arrive as wide strings (UTF-32 on Linux); the registry takes GBK.
std::string WideToGbk(LPCWSTR wide) {
  std::u16string utf16;
  for (; wide != nullptr && *wide != 0; ++wide) {
    auto c = static_cast<char32_t>(*wide);
    if (c >= 0x10000 && c <= 0x10FFFF) {
      c -= 0x10000;
      utf16.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      utf16.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else if (c < 0x10000) {
      utf16.push_back(static_cast<char16_t>(c));
    } else {
      utf16.push_back(u'\uFFFD');
    }
  }
  return text::Utf16ToGbk(utf16);
}

// Loads the library and checks it speaks our interface; nothing on failure.
std::optional<OpenDriverEntry> LoadDriverLibrary(const std::string& path) {
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  auto version = reinterpret_cast<DriverInterfaceVersionFn>(dlsym(library, "DriverInterfaceVersion"));
  auto proc = reinterpret_cast<DriverProcFn>(dlsym(library, "DriverProc"));
  if (version == nullptr || proc == nullptr || version() != DRIVER_INTERFACE_VERSION) {
    dlclose(library);
    return std::nullopt;
  }
  OpenDriverEntry entry;
  entry.library = library;
  entry.proc = proc;
  return entry;
}

// The open driver behind a handle, taken out of the table when `remove`.
std::optional<OpenDriverEntry> FindOpenDriver(HDRVR hdrvr, bool remove) {
  DriverTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto found = table.open.find(hdrvr);
  if (found == table.open.end()) return std::nullopt;
  OpenDriverEntry entry = found->second;
  if (remove) table.open.erase(found);
  return entry;
}

}  // namespace

std::string DriverSectionKey(std::string_view section) {
  return std::string("Software\\Microsoft\\Windows NT\\CurrentVersion\\") + std::string(section);
}

HDRVR OpenDriver(LPCWSTR driverName, LPCWSTR sectionName, LPARAM lParam) {
  auto path = RegQueryString(HKEY_LOCAL_MACHINE, DriverSectionKey(WideToGbk(sectionName)), WideToGbk(driverName));
  if (!path || path->empty()) return 0;
  auto entry = LoadDriverLibrary(text::GbkPathToNative(*path));
  if (!entry) return 0;

  DriverTable& table = Table();
  HDRVR handle;
  {
    std::lock_guard<std::mutex> guard(table.lock);
    handle = ++table.last;
    if (handle == 0) handle = ++table.last;
  }
  if (entry->proc(0, handle, DRV_LOAD, 0, 0) == 0) {
    dlclose(entry->library);
    return 0;
  }
  entry->proc(0, handle, DRV_ENABLE, 0, 0);
  entry->driverId = static_cast<uintptr_t>(entry->proc(0, handle, DRV_OPEN, 0, lParam));
  if (entry->driverId == 0) {
    entry->proc(0, handle, DRV_DISABLE, 0, 0);
    entry->proc(0, handle, DRV_FREE, 0, 0);
    dlclose(entry->library);
    return 0;
  }
  std::lock_guard<std::mutex> guard(table.lock);
  table.open.emplace(handle, *entry);
  return handle;
}

LRESULT SendDriverMessage(HDRVR hdrvr, UINT message, LPARAM lParam1, LPARAM lParam2) {
  std::optional<OpenDriverEntry> entry = FindOpenDriver(hdrvr, false);
  if (!entry) return 0;
  return entry->proc(entry->driverId, hdrvr, message, lParam1, lParam2);
}

LRESULT CloseDriver(HDRVR hdrvr, LPARAM lParam1, LPARAM lParam2) {
  std::optional<OpenDriverEntry> found = FindOpenDriver(hdrvr, true);
  if (!found) return 0;
  const OpenDriverEntry& entry = *found;
  LRESULT result = entry.proc(entry.driverId, hdrvr, DRV_CLOSE, lParam1, lParam2);
  entry.proc(0, hdrvr, DRV_DISABLE, 0, 0);
  entry.proc(0, hdrvr, DRV_FREE, 0, 0);
  dlclose(entry.library);
  return result;
}

}  // namespace win
