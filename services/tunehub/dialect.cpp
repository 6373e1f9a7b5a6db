#include "dialect.h"

#include <charconv>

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

bool WordByte(unsigned char c) {
  return c == '_' || c == '$' || c >= 0x80 || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

// Letter case aside, for ASCII words.
bool SameWord(std::string_view word, std::string_view keyword) {
  if (word.size() != keyword.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if ((word[k] | 0x20) != (keyword[k] | 0x20)) return false;
  return true;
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

std::size_t CountKeyword(std::string_view s, std::string_view keyword) {
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    std::size_t end = SkipComment(s, i);
    if (end == i && (c == '\'' || c == '"' || c == '`' || c == '['))
      end = SkipQuoted(s, i, c == '[' ? ']' : c, c != '[');
    if (end == std::string_view::npos) break;
    if (end != i) {
      i = end;
      continue;
    }
    if (!WordByte(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    std::size_t word_end = i;
    while (word_end < s.size() && WordByte(static_cast<unsigned char>(s[word_end]))) ++word_end;
    const std::string_view word = s.substr(i, word_end - i);
    if (SameWord(word, keyword)) ++count;
    i = word_end;
  }
  return count;
}

std::optional<Shape> ShapeOf(std::string_view s) {
  // The engine reads a text only up to a zero byte: a value holding one
  // would otherwise be bound whole, and the statement read past it.
  if (s.find('\0') != std::string_view::npos) return std::nullopt;
  Shape shape;
  shape.text.reserve(s.size());
  bool in_where = false;
  bool after_equals = false;  // the last token was `=` or `==`
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c <= ' ') {
      shape.text.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    std::size_t end = SkipComment(s, i);
    if (end == std::string_view::npos) return std::nullopt;
    if (end != i) {
      shape.text.append(s.substr(i, end - i));
      i = end;
      continue;
    }
    const bool take = in_where && after_equals;
    after_equals = false;
    if (c == '\'' || c == '"' || c == '[' || c == '`') {
      end = SkipQuoted(s, i, c == '[' ? ']' : static_cast<char>(c), c != '[');
      if (end == std::string_view::npos) return std::nullopt;
      if (c != '\'' || !take) {
        shape.text.append(s.substr(i, end - i));
        i = end;
        continue;
      }
      ShapeValue value;
      for (std::size_t k = i + 1; k + 1 < end; ++k) {
        if (s[k] == '\'') ++k;  // '' stands for one quote
        value.text.push_back(s[k]);
      }
      shape.values.push_back(std::move(value));
      shape.text.push_back('?');
      i = end;
      continue;
    }
    // Parameters of the statement's own: its shape is left alone.
    if (c == '?' || c == ':' || c == '@' || c == '$') return std::nullopt;
    if (WordByte(c)) {
      std::size_t word_end = i;
      while (word_end < s.size() && WordByte(static_cast<unsigned char>(s[word_end]))) ++word_end;
      const std::string_view word = s.substr(i, word_end - i);
      i = word_end;
      if (SameWord(word, "where")) in_where = true;
      // A decimal integer, not the start of a real number (1.5, 1e5) and
      // small enough to be one: else the engine reads it as a real.
      std::int64_t number = 0;
      const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), number);
      const bool integer = take && ec == std::errc() && ptr == word.data() + word.size() &&
                           word.front() >= '0' && word.front() <= '9' &&
                           (i == s.size() || s[i] != '.');
      if (!integer) {
        shape.text.append(word);
        continue;
      }
      shape.values.push_back({true, std::string(word), number});
      shape.text.push_back('?');
      continue;
    }
    // An operator of comparison, taken whole (`=`, `==`, `<=`, `!=`...).
    std::size_t op_end = i;
    while (op_end < s.size() && std::string_view("<>=!").find(s[op_end]) != std::string_view::npos)
      ++op_end;
    if (op_end == i) op_end = i + 1;
    const std::string_view op = s.substr(i, op_end - i);
    after_equals = op == "=" || op == "==";
    shape.text.append(op);
    i = op_end;
  }
  if (shape.values.empty()) return std::nullopt;
  return shape;
}

}  // namespace tunehub
