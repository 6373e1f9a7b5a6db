#include "gbk.h"

#include "cp936_table.h"

namespace text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The next character of GBK text. A lead byte without a trail byte after it
// is one replacement and the byte after it is read afresh; a whole pair the
// code page has no character for is one replacement, its trail byte never
// taken for a new lead.
char32_t NextGbk(const Cp936Table& t, std::string_view s, size_t& i) {
  unsigned char b = static_cast<unsigned char>(s[i]);
  if (!IsGbkLead(b)) {
    ++i;
    char16_t u = t.to_unicode[b];
    return (u || b == 0) ? u : kReplacement;
  }
  if (i + 1 < s.size() && IsGbkTrail(static_cast<unsigned char>(s[i + 1]))) {
    char16_t u = t.to_unicode[b << 8 | static_cast<unsigned char>(s[i + 1])];
    i += 2;
    return u ? u : kReplacement;
  }
  ++i;
  return kReplacement;
}

// The next character of UTF-8 text. A broken sequence gives one replacement
// for its longest well-formed start and stops before the first byte that
// cannot go on with it, so that byte (a '/', say) is never lost.
char32_t NextUtf8(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  ++i;
  if (c < 0x80) return c;
  size_t more;
  char32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    more = 1;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    more = 2;
    cp = c & 0x0F;
    if (c == 0xE0) lo = 0xA0;  // no overlong forms
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    more = 3;
    cp = c & 0x07;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
  } else {
    return kReplacement;
  }
  for (; more > 0; --more) {
    if (i >= s.size()) return kReplacement;
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < lo || b > hi) return kReplacement;
    lo = 0x80;
    hi = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
    ++i;
  }
  return cp;
}

void PutUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void PutUtf16(std::u16string& out, char32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

// One character as GBK at `out`: its cell, or one '?' for a character the
// code page lacks (whatever its length in the source form). Returns the end.
char* PutGbk(const Cp936Table& t, char* out, char32_t cp) {
  const uint16_t code = cp < 0x10000 ? t.from_unicode[cp] : 0;
  if (code >= 0x100) {
    *out++ = static_cast<char>(code >> 8);
    *out++ = static_cast<char>(code & 0xFF);
  } else {
    *out++ = code != 0 || cp == 0 ? static_cast<char>(code) : '?';
  }
  return out;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
  const Cp936Table& t = Cp936();
  std::string out;
  out.reserve(gbk.size() + gbk.size() / 2);
  for (size_t i = 0; i < gbk.size();) {
    if (static_cast<unsigned char>(gbk[i]) < 0x80) {
      out.push_back(gbk[i++]);
      continue;
    }
    PutUtf8(out, NextGbk(t, gbk, i));
  }
  return out;
}

std::u16string GbkToUtf16(std::string_view gbk) {
  const Cp936Table& t = Cp936();
  std::u16string out;
  out.reserve(gbk.size());
  for (size_t i = 0; i < gbk.size();) out.push_back(static_cast<char16_t>(NextGbk(t, gbk, i)));
  return out;
}

char* Utf8ToGbkAt(std::string_view utf8, char* out) {
  const Cp936Table& t = Cp936();
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      *out++ = static_cast<char>(c);
      ++i;
      continue;
    }
    // Chinese text is three-byte sequences from E1 to EC: no overlong form
    // and no surrogate can start there, so two continuation bytes make it.
    if (c >= 0xE1 && c <= 0xEC && i + 2 < utf8.size() && (s[i + 1] & 0xC0) == 0x80 &&
        (s[i + 2] & 0xC0) == 0x80) {
      out = PutGbk(t, out, char32_t(c & 0x0F) << 12 | char32_t(s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F));
      i += 3;
      continue;
    }
    out = PutGbk(t, out, NextUtf8(utf8, i));
  }
  return out;
}

std::string Utf8ToGbk(std::string_view utf8) {
  std::string out(utf8.size(), '\0');
  out.resize(static_cast<size_t>(Utf8ToGbkAt(utf8, out.data()) - out.data()));
  return out;
}

std::string Utf16ToGbk(std::u16string_view utf16) {
  const Cp936Table& t = Cp936();
  // At most two bytes a unit, and one for a pair.
  std::string out(utf16.size() * 2, '\0');
  char* at = out.data();
  for (size_t i = 0; i < utf16.size(); ++i) {
    char16_t u = utf16[i];
    if (u >= 0xD800 && u <= 0xDFFF) {
      // A pair stands for one character outside the code page; a lone half
      // is no character at all. Either way one '?'.
      if (u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) ++i;
      *at++ = '?';
      continue;
    }
    at = PutGbk(t, at, u);
  }
  out.resize(static_cast<size_t>(at - out.data()));
  return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) PutUtf16(out, NextUtf8(utf8, i));
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() * 3);
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() &&
        utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    PutUtf8(out, cp);
  }
  return out;
}

std::string GbkPathToNative(std::string_view gbk) {
  std::string path = GbkToUtf8(gbk);
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

}  // namespace text
