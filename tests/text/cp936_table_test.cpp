// Every single byte, every lead/trail pair and every character of the Basic
// Multilingual Plane against the table Microsoft publishes for code page 936
// (tests/text/cp936_published.txt).
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "text/gbk.h"

namespace {

struct Published {
  std::map<unsigned, char16_t> to_unicode;   // GBK code -> character
  std::map<char16_t, unsigned> from_unicode;  // character -> GBK code
};

const Published& Table() {
  static const Published p = [] {
    Published t;
    for (unsigned b = 0; b < 0x80; ++b) t.to_unicode[b] = static_cast<char16_t>(b);
    std::ifstream in(CP936_PUBLISHED);
    EXPECT_TRUE(in.good()) << CP936_PUBLISHED;
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      unsigned code = 0, unicode = 0, count = 1;
      fields >> std::hex >> code >> unicode;
      if (!(fields >> std::dec >> count)) count = 1;
      for (unsigned k = 0; k < count; ++k) t.to_unicode[code + k] = static_cast<char16_t>(unicode + k);
    }
    for (const auto& [code, u] : t.to_unicode) t.from_unicode.emplace(u, code);
    return t;
  }();
  return p;
}

std::string Bytes(unsigned code) {
  if (code < 0x100) return std::string(1, static_cast<char>(code));
  return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

std::string Hex(std::string_view s) {
  std::string out;
  char buf[4];
  for (unsigned char c : s) {
    std::snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  return out;
}

bool IsLead(unsigned b) { return b >= 0x81 && b <= 0xFE; }
bool IsTrail(unsigned b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// What one byte alone reads as: its character, or U+FFFD for a lead byte
// with nothing after it.
char16_t Alone(unsigned b) {
  auto it = Table().to_unicode.find(b);
  return it == Table().to_unicode.end() ? char16_t(0xFFFD) : it->second;
}

TEST(Cp936Table, every_single_byte_reads_as_published) {
  ASSERT_EQ(Alone(0x80), u'\u20AC');
  ASSERT_EQ(Alone(0xFF), u'\uF8F5');
  for (unsigned b = 0; b < 0x100; ++b) {
    std::u16string want(1, IsLead(b) ? char16_t(0xFFFD) : Alone(b));
    std::string in = Bytes(b);
    EXPECT_EQ(text::GbkToUtf16(in), want) << Hex(in);
    EXPECT_EQ(text::GbkToUtf8(in), text::Utf16ToUtf8(want)) << Hex(in);
  }
}

TEST(Cp936Table, every_lead_trail_pair_reads_as_published) {
  int failures = 0;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
    for (unsigned trail = 0; trail < 0x100; ++trail) {
      std::string in = {static_cast<char>(lead), static_cast<char>(trail)};
      std::u16string want;
      if (IsTrail(trail)) {
        // A well-formed pair is one unit, its own or one replacement.
        auto it = Table().to_unicode.find(lead << 8 | trail);
        want = std::u16string(1, it == Table().to_unicode.end() ? char16_t(0xFFFD) : it->second);
      } else {
        // The lead alone is a replacement; the byte after it counts afresh.
        want = {char16_t(0xFFFD), IsLead(trail) ? char16_t(0xFFFD) : Alone(trail)};
      }
      std::u16string got = text::GbkToUtf16(in);
      if (got != want || text::GbkToUtf8(in) != text::Utf16ToUtf8(want)) {
        if (++failures <= 20) ADD_FAILURE() << Hex(in) << "read as " << Hex(text::GbkToUtf8(in));
      }
    }
  EXPECT_EQ(failures, 0);
}

TEST(Cp936Table, every_character_of_the_basic_plane_writes_as_published) {
  int failures = 0;
  for (unsigned cp = 0; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    auto it = Table().from_unicode.find(static_cast<char16_t>(cp));
    std::string want = it == Table().from_unicode.end() ? "?" : Bytes(it->second);
    std::u16string wide(1, static_cast<char16_t>(cp));
    std::string from_utf16 = text::Utf16ToGbk(wide);
    std::string from_utf8 = text::Utf8ToGbk(text::Utf16ToUtf8(wide));
    if (from_utf16 != want || from_utf8 != want) {
      if (++failures <= 20)
        ADD_FAILURE() << "U+" << std::hex << cp << " wrote " << Hex(from_utf16) << "/ " << Hex(from_utf8)
                      << "want " << Hex(want);
    }
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
