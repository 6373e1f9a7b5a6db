// TIniFile: the class library's INI file object over the profile functions
// of win/profile.h, which give it their rules (names without regard to case,
// trimmed values of at most 2047 bytes, writes in place and atomic). Every
// read and write goes to the file at once; nothing is cached.
#pragma once

#include <string>
#include <string_view>

namespace vcl {

class TIniFile {
 public:
  // `file_name` is a GBK path name; the file need not exist.
  explicit TIniFile(std::string file_name) : file_name_(std::move(file_name)) {}

  const std::string& FileName() const { return file_name_; }

  std::string ReadString(std::string_view section, std::string_view ident,
                         std::string_view default_value) const;
  // Decimal, or hexadecimal after "0x"/"0X"; the default when the key is
  // missing, empty or not a whole number.
  int ReadInteger(std::string_view section, std::string_view ident, int default_value) const;
  // A whole number other than 0 is true.
  bool ReadBool(std::string_view section, std::string_view ident, bool default_value) const;

  // Raise EIniFileException naming the file when the write fails.
  void WriteString(std::string_view section, std::string_view ident, std::string_view value);
  // Writes "1" or "0".
  void WriteBool(std::string_view section, std::string_view ident, bool value);

 private:
  std::string file_name_;
};

}  // namespace vcl
