// The registry: a small file-backed store of keys and string values under
// three roots. Each root is one file, "<root name>.reg", in the registry
// folder: $TUNEDESK_REGISTRY, or /var/lib/tunedesk/registry when unset.
//
// Key paths are separated by backslashes (a leading one is allowed); key
// names and value names match without regard to letter case; the empty
// value name is the key's default value. Names and data are GBK, as the
// Windows "A" calls take them; the files hold them in UTF-8.
//
// Rights come from the root's file: when it has no write bit (for root as
// for any user), or the folder cannot be written, the root is read-only and
// every write fails. Every write replaces the root's file atomically, so a
// crash never leaves half a registry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

using HKEY = std::uint32_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;

// Access rights asked for when a key is opened. Any of the two write rights
// (set a value, create a subkey) needs a writable root.
constexpr std::uint32_t KEY_QUERY_VALUE = 0x0001;
constexpr std::uint32_t KEY_SET_VALUE = 0x0002;
constexpr std::uint32_t KEY_CREATE_SUB_KEY = 0x0004;
constexpr std::uint32_t KEY_READ = 0x20019;
constexpr std::uint32_t KEY_WRITE = 0x20006;
constexpr std::uint32_t KEY_ALL_ACCESS = 0xF003F;

// The string value `name` under `subkey`; nothing when the root, the key or
// the value is missing or the root's file cannot be read.
std::optional<std::string> RegQueryString(HKEY root, std::string_view subkey, std::string_view name);

// Sets the string value, creating the key (and the keys above it) when
// missing; every other value stays as it was. False on any failure.
bool RegSetString(HKEY root, std::string_view subkey, std::string_view name, std::string_view value);

// The names of the values under the key, in the order they were stored;
// empty when the root or the key is missing or cannot be read.
std::vector<std::string> RegValueNames(HKEY root, std::string_view subkey);

bool RegKeyExists(HKEY root, std::string_view subkey);

// Creates the key and the keys above it; true also when it existed already.
bool RegCreateKey(HKEY root, std::string_view subkey);

// Deletes one value; false when it was missing or the root is read-only.
bool RegDeleteValue(HKEY root, std::string_view subkey, std::string_view name);

// Whether writes to the root can succeed (an open for writing asks this).
bool RegRootWritable(HKEY root);

// The registry folder in use (for tests and the installation's tools).
std::string RegistryFolder();

}  // namespace win
