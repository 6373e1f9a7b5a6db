#include "win/profile_encoding.h"

#include "text/gbk.h"

namespace win::detail {
namespace {

constexpr std::string_view kUtf16LeMark("\xFF\xFE", 2);
constexpr std::string_view kUtf8Mark("\xEF\xBB\xBF", 3);

// The code unit at unit index i of a UTF-16LE text.
char16_t UnitAt(std::string_view bytes, std::size_t i) {
  return char16_t(static_cast<unsigned char>(bytes[2 * i]) | (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
}

// Splits `body` into lines; `unit` is the size of one code unit in bytes.
// CR and LF are one unit each, in the low byte for UTF-16LE; in GBK and
// UTF-8 neither byte is ever part of another character.
void SplitLines(std::string_view body, std::size_t unit, std::vector<FileLine>& lines) {
  auto at = [&](std::size_t i) -> char16_t {
    return unit == 2 ? UnitAt(body, i) : char16_t(static_cast<unsigned char>(body[i]));
  };
  const std::size_t units = body.size() / unit;
  std::size_t start = 0;
  while (start < units) {
    std::size_t end = start;
    while (end < units && at(end) != u'\r' && at(end) != u'\n') ++end;
    std::string ending;
    std::size_t next = end;
    if (end < units) {
      if (at(end) == u'\r' && end + 1 < units && at(end + 1) == u'\n') {
        ending = "\r\n";
        next = end + 2;
      } else {
        ending = at(end) == u'\r' ? "\r" : "\n";
        next = end + 1;
      }
    }
    lines.push_back({body.substr(start * unit, (end - start) * unit), std::move(ending)});
    start = next;
  }
}

}  // namespace

SplitFile SplitProfileFile(std::string_view bytes) {
  SplitFile file;
  std::string_view body = bytes;
  std::size_t unit = 1;
  if (bytes.substr(0, kUtf16LeMark.size()) == kUtf16LeMark) {
    file.encoding = FileEncoding::kUtf16Le;
    file.mark = bytes.substr(0, kUtf16LeMark.size());
    body = bytes.substr(kUtf16LeMark.size());
    unit = 2;
    if (body.size() % 2) {
      file.tail = body.substr(body.size() - 1);
      body.remove_suffix(1);
    }
  } else if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
    file.encoding = FileEncoding::kUtf8;
    file.mark = bytes.substr(0, kUtf8Mark.size());
    body = bytes.substr(kUtf8Mark.size());
  }
  SplitLines(body, unit, file.lines);
  return file;
}

std::string DecodeToGbk(FileEncoding encoding, std::string_view bytes) {
  switch (encoding) {
    case FileEncoding::kAnsi:
      return std::string(bytes);
    case FileEncoding::kUtf8:
      return text::Utf8ToGbk(bytes);
    case FileEncoding::kUtf16Le: {
      std::u16string units(bytes.size() / 2, u'\0');
      for (std::size_t i = 0; i < units.size(); ++i) units[i] = UnitAt(bytes, i);
      return text::Utf16ToGbk(units);
    }
  }
  return std::string(bytes);
}

std::string EncodeFromGbk(FileEncoding encoding, std::string_view gbk) {
  switch (encoding) {
    case FileEncoding::kAnsi:
      return std::string(gbk);
    case FileEncoding::kUtf8:
      return text::GbkToUtf8(gbk);
    case FileEncoding::kUtf16Le: {
      std::string out;
      for (char16_t u : text::GbkToUtf16(gbk)) {
        out += char(u & 0xFF);
        out += char(u >> 8);
      }
      return out;
    }
  }
  return std::string(gbk);
}

}  // namespace win::detail
