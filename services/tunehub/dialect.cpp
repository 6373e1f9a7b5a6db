#include "dialect.h"

namespace tunehub {
namespace {

// Copies a quoted run whose closing character is `close` (a doubled close
// stays inside); returns the position after it, or npos when unterminated.
std::size_t SkipQuoted(std::string_view s, std::size_t i, char close, bool doubling) {
  for (++i; i < s.size(); ++i) {
    if (s[i] != close) continue;
    if (doubling && i + 1 < s.size() && s[i + 1] == close) {
      ++i;
      continue;
    }
    return i + 1;
  }
  return std::string_view::npos;
}

std::size_t SkipComment(std::string_view s, std::size_t i) {
  if (s.compare(i, 2, "--") == 0) {
    const std::size_t end = s.find('\n', i);
    return end == std::string_view::npos ? s.size() : end + 1;
  }
  if (s.compare(i, 2, "/*") == 0) {
    const std::size_t end = s.find("*/", i + 2);
    return end == std::string_view::npos ? std::string_view::npos : end + 2;
  }
  return i;
}

}  // namespace

std::optional<std::string> TranslateDialect(std::string_view s, std::string& error) {
  std::string out;
  out.reserve(s.size() + 8);
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '-' || c == '/') {
      const std::size_t end = SkipComment(s, i);
      if (end == std::string_view::npos) {
        error = "unterminated comment";
        return std::nullopt;
      }
      if (end != i) {
        out.append(s.substr(i, end - i));
        i = end;
        continue;
      }
    }
    if (c == '\'' || c == '[' || c == '`') {
      const char close = c == '[' ? ']' : c;
      const std::size_t end = SkipQuoted(s, i, close, c != '[');
      if (end == std::string_view::npos) {
        error = c == '\'' ? "unterminated string" : "unterminated name";
        return std::nullopt;
      }
      out.append(s.substr(i, end - i));
      i = end;
      continue;
    }
    if (c == '"') {
      const std::size_t end = SkipQuoted(s, i, '"', true);
      if (end == std::string_view::npos) {
        error = "unterminated string";
        return std::nullopt;
      }
      out.push_back('\'');
      for (std::size_t k = i + 1; k + 1 < end; ++k) {
        if (s[k] == '"') ++k;  // "" stands for one double quote
        if (s[k] == '\'') out.push_back('\'');
        out.push_back(s[k]);
      }
      out.push_back('\'');
      i = end;
      continue;
    }
    out.push_back(c);
    ++i;
  }
  return out;
}

bool OnlyBlanksAndComments(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = s[i];
    if (c <= ' ' || c == ';') {
      ++i;
      continue;
    }
    const std::size_t end = SkipComment(s, i);
    if (end == i || end == std::string_view::npos) return false;
    i = end;
  }
  return true;
}

}  // namespace tunehub
