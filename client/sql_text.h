// Writing a text value into the room client's SQL statements.
#pragma once

#include <string>
#include <string_view>

// The GBK text as one string value between `quote` characters, with every
// `quote` inside it doubled, so that whatever it holds is compared as one
// value. A GBK trail byte is never a quote character (trail bytes start at
// 0x40), so the bytes can be scanned as they are.
inline std::string QuotedSqlText(std::string_view gbk, char quote) {
  std::string out(1, quote);
  for (char c : gbk) {
    out += c;
    if (c == quote) out += quote;
  }
  out += quote;
  return out;
}
