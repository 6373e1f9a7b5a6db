#include "text/gbk.h"

#include <gtest/gtest.h>

namespace {

TEST(GbkLiterals, source_literals_become_gbk_bytes) {
  // The singer statements are counted in bytes of code page 936.
  std::string male = "男";
  ASSERT_EQ(male.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(male[0]), 0xC4);
  EXPECT_EQ(static_cast<unsigned char>(male[1]), 0xD0);
  EXPECT_EQ(std::string("select * from singer where SEX=\"男\"").size(), 35u);
  EXPECT_EQ(std::string("select * from singer where SEX=\"组合\"").size(), 37u);
}

TEST(GbkConversion, round_trips_chinese_text_through_every_form) {
  const char* welcome_utf8 = "\xE6\xAC\xA2\xE8\xBF\x8E";  // 欢迎
  std::string gbk = text::Utf8ToGbk(welcome_utf8);
  EXPECT_EQ(gbk, "欢迎");
  EXPECT_EQ(text::GbkToUtf8(gbk), welcome_utf8);
  std::u16string wide = text::GbkToUtf16(gbk);
  ASSERT_EQ(wide.size(), 2u);
  EXPECT_EQ(wide[0], u'\u6B22');
  EXPECT_EQ(text::Utf16ToGbk(wide), gbk);
  EXPECT_EQ(text::Utf16ToUtf8(text::Utf8ToUtf16(welcome_utf8)), welcome_utf8);
}

TEST(GbkConversion, bad_input_becomes_replacements_and_never_stops) {
  struct Case { std::string in; std::string utf8; };
  const Case cases[] = {
      {"A\x81", "A\xEF\xBF\xBD"},              // lead byte cut short at the end
      {"\x81" "0", "\xEF\xBF\xBD" "0"},     // a lead byte before a byte that cannot trail
      {"\x81\x7F", "\xEF\xBF\xBD\x7F"},
      {std::string("\0x", 2), std::string("\0x", 2)},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(text::GbkToUtf8(c.in), c.utf8);
  // A character GBK lacks (an emoji, four UTF-8 bytes) is one '?'.
  EXPECT_EQ(text::Utf8ToGbk("a\xF0\x9F\x8E\xA4" "b"), "a?b");
  // Broken UTF-8 becomes U+FFFD in UTF-16, a lone surrogate likewise in UTF-8.
  EXPECT_EQ(text::Utf8ToUtf16("\xC3"), u"\uFFFD");
  EXPECT_EQ(text::Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  // Astral characters survive as surrogate pairs.
  EXPECT_EQ(text::Utf8ToUtf16("\xF0\x9F\x8E\xA4").size(), 2u);
}

TEST(GbkConversion, private_use_cells_and_the_euro_sign_map_as_on_windows) {
  // A user-defined cell is one private-use character; the text after it
  // stays whole.
  std::string gbk = "\xAA\xA1" "你好世界";
  EXPECT_EQ(text::GbkToUtf16(gbk), u"\uE000你好世界");
  EXPECT_EQ(text::Utf16ToGbk(u"\uE000你好世界"), gbk);
  EXPECT_EQ(text::Utf8ToGbk(text::GbkToUtf8(gbk)), gbk);
  EXPECT_EQ(text::GbkToUtf16("\x80\xFF"), u"\u20AC\uF8F5");
  EXPECT_EQ(text::Utf16ToGbk(u"\u20AC\uF8F5"), "\x80\xFF");
}

TEST(GbkConversion, broken_utf8_loses_no_valid_byte_after_it) {
  struct Case { std::string utf8; std::string gbk; std::u16string wide; };
  const Case cases[] = {
      {"song\xC3/x.mpg", "song?/x.mpg", u"song\uFFFD/x.mpg"},  // cut short before '/'
      {"\xE6\xAC" "x", "?x", u"\uFFFDx"},                      // two of three bytes
      {"\xF0\x9F\x8E/", "?/", u"\uFFFD/"},
      {"\xED\xA0\x80" "a", "???a", u"\uFFFD\uFFFD\uFFFDa"},   // a surrogate: no character
      {"\xC0\xAF" "a", "??a", u"\uFFFD\uFFFDa"},                // overlong '/'
      {"x\xC3", "x?", u"x\uFFFD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::Utf8ToGbk(c.utf8), c.gbk) << c.utf8;
    EXPECT_EQ(text::Utf8ToUtf16(c.utf8), c.wide) << c.utf8;
    EXPECT_EQ(text::Utf16ToGbk(text::Utf8ToUtf16(c.utf8)), c.gbk) << c.utf8;
  }
}

TEST(GbkPaths, backslashes_become_slashes_after_conversion) {
  // 0x5C is a trail byte of some GBK characters; only real separators change.
  std::string gbk = "Photo\\\x95\x5C.jpg";  // a character whose trail byte is '\'
  std::string native = text::GbkPathToNative(gbk);
  EXPECT_EQ(native.substr(0, 6), "Photo/");
  EXPECT_EQ(native.find('\\'), std::string::npos);
  EXPECT_EQ(native.size(), 6u + 3u + 4u);
}

}  // namespace
