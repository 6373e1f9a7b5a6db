#include "sysutils.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace vcl {
namespace {

bool ParseInt(std::string_view text, bool allow_hex, int& out) {
  std::string s = Trim(text);
  if (s.empty()) return false;
  size_t i = 0;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') {
    negative = s[i] == '-';
    ++i;
  }
  int base = 10;
  if (allow_hex && i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  } else if (allow_hex && i < s.size() && s[i] == '$') {
    base = 16;
    i += 1;
  }
  if (i >= s.size()) return false;
  long long value = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    value = value * base + digit;
    // Hexadecimal may fill all 32 bits, as the class library reads it.
    long long limit = base == 16 ? 0xFFFFFFFFLL : static_cast<long long>(INT_MAX) + 1;
    if (value > limit) return false;
  }
  if (base == 10) {
    if (negative) value = -value;
    if (value < INT_MIN || value > INT_MAX) return false;
    out = static_cast<int>(value);
  } else {
    unsigned int bits = static_cast<unsigned int>(value);
    int v = static_cast<int>(bits);
    out = negative ? -v : v;
  }
  return true;
}

}  // namespace

int StrToInt(std::string_view text) {
  int value = 0;
  if (!ParseInt(text, false, value))
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  return value;
}

int StrToIntDef(std::string_view text, int fallback) {
  int value = 0;
  return ParseInt(text, true, value) ? value : fallback;
}

std::string IntToStr(long long value) { return std::to_string(value); }

std::string Trim(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
  return std::string(text.substr(b, e - b));
}

std::string ExtractFilePath(std::string_view path) {
  // Walk GBK characters, not bytes: a trail byte may be 0x5C ('\\').
  size_t end = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (c >= 0x81 && c <= 0xFE && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (c == '/' || c == '\\') end = i + 1;
  }
  return std::string(path.substr(0, end));
}

}  // namespace vcl
