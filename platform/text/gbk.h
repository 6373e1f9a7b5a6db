// Conversions between code page 936 (GBK), the system's own text, and the
// Unicode forms used at the edges: the screen, typed text, file names and
// the catalogue database.
//
// The mapping is Windows' own for code page 936: 0x80 is the euro sign, a
// lone 0xFF is U+F8F5, and the user-defined areas and the cells without a
// character are private-use characters from U+E000 (rare characters of
// names live there), so every pair of GBK bytes survives a round trip.
//
// None of these ever fails: a byte sequence that is not GBK, or a character
// that has no GBK form, becomes a replacement character ('?' in GBK,
// U+FFFD in Unicode) and the conversion goes on with the next unit.
#pragma once

#include <string>
#include <string_view>

namespace text {

std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);
// The same, written at `out`, which must have room for utf8.size() bytes (a
// character never takes more bytes in GBK than in UTF-8); returns the end.
char* Utf8ToGbkAt(std::string_view utf8, char* out);
std::u16string GbkToUtf16(std::string_view gbk);
std::string Utf16ToGbk(std::u16string_view utf16);
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// A GBK path name of the Windows kind as a Linux path: converted to UTF-8
// first (a GBK trail byte may be 0x5C), then every backslash becomes a slash.
std::string GbkPathToNative(std::string_view gbk);

}  // namespace text
