#include "vcl/registry.h"

#include "vcl/sysutils.h"
#include "win/profile_store.h"

namespace vcl {

std::string TRegistry::Resolve(std::string_view key) const {
  if (!key.empty() && key.front() == '\\') return std::string(key.substr(1));
  if (!IsOpen() || path_.empty()) return std::string(key);
  if (key.empty()) return path_;
  return path_ + "\\" + std::string(key);
}

void TRegistry::Enter(std::string path, bool writable) {
  // A trailing backslash names the same key; dropping it keeps relative
  // opens from building an empty name in the middle of a path. The walk
  // goes by GBK characters, as the last byte may be a trail byte of 0x5C.
  size_t last = std::string::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    last = i;
    if (win::detail::StartsDoubleByte(path, i)) ++i;
  }
  if (last != std::string::npos && last + 1 == path.size() && path[last] == '\\') path.pop_back();
  open_ = true;
  writable_ = writable;
  open_root_ = RootKey;
  path_ = std::move(path);
}

bool TRegistry::OpenKey(std::string_view key, bool can_create) {
  std::string path = Resolve(key);
  bool wants_write = (Access & (win::KEY_SET_VALUE | win::KEY_CREATE_SUB_KEY)) != 0;
  if (wants_write && !win::RegRootWritable(RootKey)) return false;
  if (!win::RegKeyExists(RootKey, path) && !(can_create && win::RegCreateKey(RootKey, path)))
    return false;
  Enter(std::move(path), wants_write);
  return true;
}

bool TRegistry::OpenKeyReadOnly(std::string_view key) {
  std::string path = Resolve(key);
  if (!win::RegKeyExists(RootKey, path)) return false;
  Enter(std::move(path), false);
  return true;
}

void TRegistry::CloseKey() {
  open_ = false;
  writable_ = false;
  path_.clear();
}

std::string TRegistry::CurrentPath() const { return IsOpen() ? path_ : std::string(); }

bool TRegistry::KeyExists(std::string_view key) const { return win::RegKeyExists(RootKey, Resolve(key)); }

bool TRegistry::ValueExists(std::string_view name) const {
  return win::RegQueryString(RootKey, CurrentPath(), name).has_value();
}

std::string TRegistry::ReadString(std::string_view name) const {
  return win::RegQueryString(RootKey, CurrentPath(), name).value_or(std::string());
}

void TRegistry::WriteString(std::string_view name, std::string_view value) {
  if (!IsOpen() || !writable_ || !win::RegSetString(RootKey, path_, name, value))
    throw ERegistryException("Failed to set data for '" + std::string(name) + "'");
}

bool TRegistry::DeleteValue(std::string_view name) {
  return IsOpen() && writable_ && win::RegDeleteValue(RootKey, path_, name);
}

}  // namespace vcl
