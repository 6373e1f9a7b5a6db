// The shell link binary format: a 76-byte header, then the optional parts
// that the header's flags announce (item list, link info, strings), then the
// extra data blocks closed by a terminal block. All numbers are little-endian.
#include <cstring>

#include "text/gbk.h"
#include "win/shell.h"

namespace win {
namespace {

constexpr std::uint32_t kHeaderSize = 0x4C;
constexpr std::uint8_t kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                         0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

constexpr std::uint32_t kHasLinkTargetIdList = 0x01;
constexpr std::uint32_t kHasLinkInfo = 0x02;
constexpr std::uint32_t kHasName = 0x04;
constexpr std::uint32_t kHasRelativePath = 0x08;
constexpr std::uint32_t kHasWorkingDir = 0x10;
constexpr std::uint32_t kHasArguments = 0x20;
constexpr std::uint32_t kHasIconLocation = 0x40;
constexpr std::uint32_t kIsUnicode = 0x80;

constexpr std::uint32_t kShowCommandOffset = 60;
constexpr std::uint32_t kLinkInfoHeaderSize = 0x24;
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x1;
constexpr std::uint32_t kDriveFixed = 3;

void Put16(std::string& out, std::uint32_t v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void Set32(std::string& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = char((v >> (8 * i)) & 0xFF);
}
std::string Utf16Bytes(std::u16string_view s, bool terminated) {
  std::string out;
  for (char16_t c : s) Put16(out, c);
  if (terminated) Put16(out, 0);
  return out;
}

// A bounds-checked reader over the file's bytes.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool Has(std::size_t at, std::size_t n) const { return at <= bytes_.size() && n <= bytes_.size() - at; }
  std::optional<std::uint32_t> U16(std::size_t at) const {
    if (!Has(at, 2)) return std::nullopt;
    return std::uint32_t(Byte(at)) | std::uint32_t(Byte(at + 1)) << 8;
  }
  std::optional<std::uint32_t> U32(std::size_t at) const {
    auto lo = U16(at), hi = U16(at + 2);
    if (!lo || !hi) return std::nullopt;
    return *lo | *hi << 16;
  }
  // A zero-terminated ANSI string starting at `at` and ending before `end`.
  std::optional<std::string> Ansi(std::size_t at, std::size_t end) const {
    if (end > bytes_.size() || at >= end) return std::nullopt;
    std::size_t zero = bytes_.find('\0', at);
    if (zero == std::string_view::npos || zero >= end) return std::nullopt;
    return std::string(bytes_.substr(at, zero - at));
  }
  std::optional<std::u16string> Utf16z(std::size_t at, std::size_t end) const {
    std::u16string s;
    for (std::size_t p = at; p + 2 <= end; p += 2) {
      auto c = U16(p);
      if (!c) return std::nullopt;
      if (*c == 0) return s;
      s += char16_t(*c);
    }
    return std::nullopt;
  }
  std::optional<std::u16string> Utf16(std::size_t at, std::size_t chars) const {
    if (!Has(at, chars * 2)) return std::nullopt;
    std::u16string s;
    for (std::size_t i = 0; i < chars; ++i) s += char16_t(*U16(at + 2 * i));
    return s;
  }

 private:
  std::uint8_t Byte(std::size_t at) const { return std::uint8_t(bytes_[at]); }
  std::string_view bytes_;
};

std::optional<std::string> ParseLinkInfoTarget(const Reader& r, std::size_t at, std::size_t size) {
  std::size_t end = at + size;
  auto header_size = r.U32(at + 4);
  auto flags = r.U32(at + 8);
  auto base_offset = r.U32(at + 16);
  auto suffix_offset = r.U32(at + 24);
  if (!header_size || !flags || !base_offset || !suffix_offset || *header_size < 0x1C) return std::nullopt;
  if (!(*flags & kVolumeIdAndLocalBasePath)) return std::string();
  if (*header_size >= kLinkInfoHeaderSize) {
    auto base_u = r.U32(at + 28);
    auto suffix_u = r.U32(at + 32);
    if (base_u && suffix_u && *base_u != 0) {
      auto base = r.Utf16z(at + *base_u, end);
      auto suffix = *suffix_u ? r.Utf16z(at + *suffix_u, end) : std::u16string();
      if (!base || !suffix) return std::nullopt;
      return text::Utf16ToGbk(*base + *suffix);
    }
  }
  auto base = r.Ansi(at + *base_offset, end);
  auto suffix = r.Ansi(at + *suffix_offset, end);
  if (!base || !suffix) return std::nullopt;
  return *base + *suffix;
}

}  // namespace

std::string BuildShellLink(const ShellLink& link) {
  std::string out;
  std::uint32_t flags = kHasLinkInfo | kIsUnicode | (link.description.empty() ? 0 : kHasName);
  Put32(out, kHeaderSize);
  out.append(reinterpret_cast<const char*>(kLinkClsid), sizeof kLinkClsid);
  Put32(out, flags);
  out.append(kShowCommandOffset - out.size(), '\0');  // attributes, times, size, icon
  Put32(out, std::uint32_t(link.show_command));
  out.append(kHeaderSize - out.size(), '\0');  // hot key and reserved fields

  // The link info: a fixed volume without a label, and the target as the
  // local base path, once in the ANSI code page and once in UTF-16.
  std::string info(kLinkInfoHeaderSize, '\0');
  std::string volume;
  Put32(volume, 0x11);
  Put32(volume, kDriveFixed);
  Put32(volume, 0);     // serial number
  Put32(volume, 0x10);  // label offset
  volume += '\0';
  std::uint32_t volume_offset = kLinkInfoHeaderSize;
  std::uint32_t base_offset = volume_offset + std::uint32_t(volume.size());
  std::uint32_t suffix_offset = base_offset + std::uint32_t(link.target.size()) + 1;
  std::uint32_t base_u_offset = suffix_offset + 1;
  std::string base_u = Utf16Bytes(text::GbkToUtf16(link.target), true);
  std::uint32_t suffix_u_offset = base_u_offset + std::uint32_t(base_u.size());
  info += volume;
  info += link.target;
  info += '\0';
  info += '\0';  // empty common path suffix
  info += base_u;
  Put16(info, 0);  // empty Unicode suffix
  Set32(info, 0, std::uint32_t(info.size()));
  Set32(info, 4, kLinkInfoHeaderSize);
  Set32(info, 8, kVolumeIdAndLocalBasePath);
  Set32(info, 12, volume_offset);
  Set32(info, 16, base_offset);
  Set32(info, 20, 0);  // no network location
  Set32(info, 24, suffix_offset);
  Set32(info, 28, base_u_offset);
  Set32(info, 32, suffix_u_offset);
  out += info;

  if (flags & kHasName) {
    std::u16string name = text::GbkToUtf16(link.description);
    if (name.size() > 0xFFFF) name.resize(0xFFFF);
    Put16(out, std::uint32_t(name.size()));
    out += Utf16Bytes(name, false);
  }
  Put32(out, 0);  // terminal block
  return out;
}

std::optional<ShellLink> ParseShellLink(std::string_view bytes) {
  Reader r(bytes);
  if (r.U32(0) != kHeaderSize || !r.Has(0, kHeaderSize) ||
      std::memcmp(bytes.data() + 4, kLinkClsid, sizeof kLinkClsid) != 0)
    return std::nullopt;
  std::uint32_t flags = *r.U32(20);
  ShellLink link;
  link.show_command = int(*r.U32(kShowCommandOffset));
  std::size_t at = kHeaderSize;
  if (flags & kHasLinkTargetIdList) {
    auto size = r.U16(at);
    if (!size || !r.Has(at + 2, *size)) return std::nullopt;
    at += 2 + *size;
  }
  if (flags & kHasLinkInfo) {
    auto size = r.U32(at);
    if (!size || *size < 0x1C || !r.Has(at, *size)) return std::nullopt;
    auto target = ParseLinkInfoTarget(r, at, *size);
    if (!target) return std::nullopt;
    link.target = *target;
    at += *size;
  }
  // The strings follow in a fixed order; only the description is kept.
  for (std::uint32_t flag : {kHasName, kHasRelativePath, kHasWorkingDir, kHasArguments, kHasIconLocation}) {
    if (!(flags & flag)) continue;
    auto count = r.U16(at);
    if (!count) return std::nullopt;
    std::size_t unit = (flags & kIsUnicode) ? 2 : 1;
    if (!r.Has(at + 2, *count * unit)) return std::nullopt;
    if (flag == kHasName) {
      link.description = unit == 2 ? text::Utf16ToGbk(*r.Utf16(at + 2, *count))
                                   : std::string(bytes.substr(at + 2, *count));
    }
    at += 2 + *count * unit;
  }
  return link;
}

}  // namespace win
