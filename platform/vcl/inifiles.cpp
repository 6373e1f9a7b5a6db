#include "vcl/inifiles.h"

#include "vcl/sysutils.h"
#include "win/profile.h"

namespace vcl {

std::string TIniFile::ReadString(std::string_view section, std::string_view ident,
                                 std::string_view default_value) const {
  return win::GetPrivateProfileStringA(section, ident, default_value, file_name_);
}

int TIniFile::ReadInteger(std::string_view section, std::string_view ident, int default_value) const {
  // Only the "0x" form marks hexadecimal in this file; the class library's
  // other form, "$10", is not a number here.
  std::string text = Trim(ReadString(section, ident, ""));
  size_t digits = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (digits < text.size() && text[digits] == '$') return default_value;
  return StrToIntDef(text, default_value);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view ident, bool default_value) const {
  return ReadInteger(section, ident, default_value ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value) {
  if (!win::WritePrivateProfileStringA(section, ident, value, file_name_))
    throw EIniFileException("Unable to write to " + file_name_);
}

void TIniFile::WriteBool(std::string_view section, std::string_view ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

}  // namespace vcl
