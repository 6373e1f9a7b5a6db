// TRegistry: the class library's registry object over the registry of
// win/registry.h. Key paths with a leading backslash are absolute under
// RootKey; others are relative to the key that is open. Texts are GBK.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "win/registry.h"

namespace vcl {

class TRegistry {
 public:
  explicit TRegistry(std::uint32_t access = win::KEY_ALL_ACCESS) : Access(access) {}

  // The root that the next OpenKey works under; a key opened under another
  // root counts as closed once RootKey changes.
  win::HKEY RootKey = win::HKEY_CURRENT_USER;
  // The rights OpenKey asks for. With a write right the open fails on a
  // read-only root, as an open with full access fails for a user without
  // the right to change the key.
  std::uint32_t Access;

  // Opens the key; with `can_create` a missing key is created first. False
  // when the key is missing (and not created) or the rights are refused.
  bool OpenKey(std::string_view key, bool can_create);
  // Opens an existing key for reading only, whatever Access says.
  bool OpenKeyReadOnly(std::string_view key);
  void CloseKey();
  // The open key's path under RootKey, without a leading backslash; empty
  // when no key is open.
  std::string CurrentPath() const;

  bool KeyExists(std::string_view key) const;
  bool ValueExists(std::string_view name) const;
  // The value's data, or the empty text when the value is missing.
  std::string ReadString(std::string_view name) const;
  // Raises ERegistryException when no key is open for writing or the write
  // fails.
  void WriteString(std::string_view name, std::string_view value);
  // False when the value is missing or cannot be deleted.
  bool DeleteValue(std::string_view name);

 private:
  bool IsOpen() const { return open_ && open_root_ == RootKey; }
  std::string Resolve(std::string_view key) const;
  void Enter(std::string path, bool writable);

  bool open_ = false;
  bool writable_ = false;
  win::HKEY open_root_ = 0;
  std::string path_;
};

}  // namespace vcl
