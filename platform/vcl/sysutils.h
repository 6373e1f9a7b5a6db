// The class library's exception classes and the few string helpers the
// programs use. Texts are GBK bytes, as everywhere in the system's code.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vcl {

// The class library's exception: a message shown by the default error box
// when it escapes an event handler.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

class EConvertError : public Exception { using Exception::Exception; };
class EIniFileException : public Exception { using Exception::Exception; };
class ERegistryException : public Exception { using Exception::Exception; };
class EInvalidGraphic : public Exception { using Exception::Exception; };
class EInOutError : public Exception { using Exception::Exception; };

// Decimal integer with an optional sign and blanks around it; anything else
// raises EConvertError ("'abc' is not a valid integer value").
int StrToInt(std::string_view text);
// As StrToInt, but "0x"/"$" hexadecimal is accepted too, and the default is
// returned instead of raising.
int StrToIntDef(std::string_view text, int fallback);
std::string IntToStr(long long value);
// Removes the bytes of value 32 or less from both ends.
std::string Trim(std::string_view text);
// The folder part of a GBK path, with its trailing separator ('\' or '/').
std::string ExtractFilePath(std::string_view path);

}  // namespace vcl
