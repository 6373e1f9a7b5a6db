#include "gbk.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace text {
namespace {

// One iconv descriptor, converting until the input is used up. On a unit
// that cannot be converted it writes `replacement` and skips `skip_unit`
// input bytes, so damaged input can never stop or loop the conversion.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  std::string Run(const char* in, size_t in_len, std::string_view replacement,
                  size_t skip_unit) {
    std::string out;
    out.reserve(in_len * 2 + 8);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buf[4096];
    char* src = const_cast<char*>(in);
    size_t left = in_len;
    while (left > 0) {
      char* dst = buf;
      size_t room = sizeof buf;
      size_t rc = iconv(cd_, &src, &left, &dst, &room);
      out.append(buf, static_cast<size_t>(dst - buf));
      if (rc != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) continue;
      // EILSEQ (not convertible) or EINVAL (cut short at the end).
      out.append(replacement);
      size_t skip = skip_unit <= left ? skip_unit : left;
      src += skip;
      left -= skip;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buf;
    size_t room = sizeof buf;
    iconv(cd_, nullptr, nullptr, &dst, &room);
    out.append(buf, static_cast<size_t>(dst - buf));
    return out;
  }

 private:
  iconv_t cd_;
};

// Skips a whole UTF-8 sequence so that one bad character gives one
// replacement; a stray continuation byte counts as one unit.
size_t Utf8UnitLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  return 1;
}

std::string Convert(const char* to, const char* from, std::string_view in,
                    std::string_view replacement, size_t unit) {
  Converter conv(to, from);
  return conv.Run(in.data(), in.size(), replacement, unit);
}

std::string Utf8ToGbkUnitwise(std::string_view utf8) {
  // Converting character by character keeps the replacement to one '?'
  // for each character that GBK lacks, whatever its UTF-8 length.
  Converter conv("GBK", "UTF-8");
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    size_t n = Utf8UnitLength(static_cast<unsigned char>(utf8[i]));
    if (n > utf8.size() - i) n = utf8.size() - i;
    if (n == 1 && static_cast<unsigned char>(utf8[i]) < 0x80) {
      out.push_back(utf8[i]);
      ++i;
      continue;
    }
    out += conv.Run(utf8.data() + i, n, "?", n);
    i += n;
  }
  return out;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
  return Convert("UTF-8", "GBK", gbk, "\xEF\xBF\xBD", 1);
}

std::string Utf8ToGbk(std::string_view utf8) { return Utf8ToGbkUnitwise(utf8); }

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  size_t i = 0;
  auto byte = [&](size_t k) { return static_cast<unsigned char>(utf8[k]); };
  while (i < utf8.size()) {
    unsigned char c = byte(i);
    char32_t cp = 0xFFFD;
    size_t n = 1;
    if (c < 0x80) {
      cp = c;
    } else {
      size_t want = Utf8UnitLength(c);
      if (want > 1 && i + want <= utf8.size()) {
        bool ok = true;
        char32_t v = c & (want == 2 ? 0x1F : want == 3 ? 0x0F : 0x07);
        for (size_t k = 1; k < want; ++k) {
          if ((byte(i + k) & 0xC0) != 0x80) { ok = false; break; }
          v = (v << 6) | (byte(i + k) & 0x3F);
        }
        bool overlong = (want == 3 && v < 0x800) || (want == 4 && v < 0x10000);
        bool surrogate = v >= 0xD800 && v <= 0xDFFF;
        if (ok && !overlong && !surrogate && v <= 0x10FFFF) {
          cp = v;
          n = want;
        }
      }
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += n;
  }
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
      cp = 0xFFFD;
    }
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
  return out;
}

std::u16string GbkToUtf16(std::string_view gbk) { return Utf8ToUtf16(GbkToUtf8(gbk)); }

std::string Utf16ToGbk(std::u16string_view utf16) { return Utf8ToGbk(Utf16ToUtf8(utf16)); }

std::string GbkPathToNative(std::string_view gbk) {
  std::string path = GbkToUtf8(gbk);
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

}  // namespace text
