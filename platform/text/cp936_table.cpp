#include "cp936_table.h"

#include <iconv.h>

#include <stdexcept>

namespace text {
namespace {

// glibc knows every character cell of code page 936 but not the cells that
// Windows hands out to private use: the user-defined areas and the cells
// left unassigned. Windows numbers them from U+E000, the three user-defined
// areas first (in this order), then every other free cell in code order, so
// a name typed with a rare character on a room PC survives a round trip.
struct Area {
  unsigned lead_from, lead_to, trail_from, trail_to;
};
constexpr Area kUserDefined[] = {
    {0xAA, 0xAF, 0xA1, 0xFE},
    {0xF8, 0xFE, 0xA1, 0xFE},
    {0xA1, 0xA7, 0x40, 0xA0},
};
constexpr char16_t kFirstPrivateUse = 0xE000;
// A lone 0xFF, which Windows maps to a private-use character of its own.
constexpr char16_t kLoneFF = 0xF8F5;

bool InUserDefined(unsigned lead, unsigned trail) {
  for (const Area& a : kUserDefined)
    if (lead >= a.lead_from && lead <= a.lead_to && trail >= a.trail_from && trail <= a.trail_to)
      return true;
  return false;
}

class Iconv {
 public:
  Iconv() : cd_(iconv_open("UTF-16LE", "CP936")) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error("iconv cannot convert CP936 to UTF-16");
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // The one UTF-16 unit of `bytes`, or 0.
  char16_t One(const unsigned char* bytes, size_t n) {
    char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
    unsigned char out[8];
    char* dst = reinterpret_cast<char*>(out);
    size_t in_left = n, out_left = sizeof out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &in, &in_left, &dst, &out_left) == static_cast<size_t>(-1) || in_left != 0)
      return 0;
    if (sizeof out - out_left != 2) return 0;
    return static_cast<char16_t>(out[0] | (out[1] << 8));
  }

 private:
  iconv_t cd_;
};

class Builder {
 public:
  explicit Builder(Cp936Table& t) : t_(t) {}

  void Build() {
    for (unsigned b = 0; b < 0x80; ++b) Set(b, static_cast<char16_t>(b));
    Iconv conv;
    for (unsigned b = 0x80; b <= 0xFF; ++b) {
      unsigned char one = static_cast<unsigned char>(b);
      if (char16_t u = conv.One(&one, 1)) Set(b, u);
    }
    if (!t_.to_unicode[0xFF]) Set(0xFF, kLoneFF);
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        if (!IsGbkTrail(static_cast<unsigned char>(trail)) || InUserDefined(lead, trail)) continue;
        unsigned char pair[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
        if (char16_t u = conv.One(pair, 2)) Set(lead << 8 | trail, u);
      }
    char16_t next = kFirstPrivateUse;
    for (const Area& a : kUserDefined)
      for (unsigned lead = a.lead_from; lead <= a.lead_to; ++lead)
        for (unsigned trail = a.trail_from; trail <= a.trail_to; ++trail)
          if (IsGbkTrail(static_cast<unsigned char>(trail))) Set(lead << 8 | trail, next++);
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        unsigned code = lead << 8 | trail;
        if (IsGbkTrail(static_cast<unsigned char>(trail)) && !t_.to_unicode[code]) Set(code, next++);
      }
  }

 private:
  void Set(unsigned code, char16_t u) {
    t_.to_unicode[code] = u;
    if (!t_.from_unicode[u]) t_.from_unicode[u] = static_cast<uint16_t>(code);
  }

  Cp936Table& t_;
};

Cp936Table* BuildTable() {
  auto* t = new Cp936Table{};
  Builder(*t).Build();
  return t;
}

}  // namespace

const Cp936Table& Cp936() {
  // Built once; kept for the life of the process (threads may still convert
  // while static objects are destroyed at exit).
  static const Cp936Table* table = BuildTable();
  return *table;
}

}  // namespace text
