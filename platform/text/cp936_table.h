// The two lookup tables of code page 936, built once and then only read, so
// any number of threads convert at once without a lock.
#pragma once

#include <cstdint>

namespace text {

struct Cp936Table {
  // GBK code (one byte 0x00-0xFF, or lead << 8 | trail) -> UTF-16 unit;
  // 0 where the code page has no character.
  char16_t to_unicode[0x10000];
  // UTF-16 unit of the Basic Multilingual Plane -> GBK code (a value below
  // 0x100 is one byte); 0 where the code page has no cell for it.
  uint16_t from_unicode[0x10000];
};

// Built on the first call (the glibc conversion tables plus the private-use
// cells as Windows numbers them); throws when the system has no code page 936.
const Cp936Table& Cp936();

// A lead byte, and a byte that can follow one.
inline bool IsGbkLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
inline bool IsGbkTrail(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

}  // namespace text
