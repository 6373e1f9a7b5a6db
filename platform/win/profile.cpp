#include "win/profile.h"

#include "text/gbk.h"
#include "win/profile_document.h"
#include "win/profile_store.h"

namespace win {

std::string GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                     std::string_view default_value, std::string_view path) {
  std::optional<std::string> bytes = detail::ReadFileBytes(text::GbkPathToNative(path));
  if (!bytes) return std::string(default_value);
  std::optional<std::string> value = detail::IniDocument::Parse(*bytes).Find(section, key);
  return value ? *value : std::string(default_value);
}

bool WritePrivateProfileStringA(std::string_view section, std::string_view key,
                                std::string_view value, std::string_view path) {
  std::string native = text::GbkPathToNative(path);
  std::optional<std::string> bytes = detail::ReadFileForChange(native);
  if (!bytes) return false;
  detail::IniDocument doc = detail::IniDocument::Parse(*bytes);
  if (!doc.Set(section, key, value)) return false;
  return detail::ReplaceFileAtomically(native, doc.Serialize());
}

}  // namespace win
