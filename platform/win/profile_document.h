// An INI file in memory, line by line, as the profile functions read and
// change it. Lines that are not touched by a change keep their exact bytes,
// line ending included, so comments, blank lines and odd lines survive. The
// lines are held as GBK text whatever the file's encoding
// (profile_encoding.h); a changed or added line is written in that encoding,
// with the file's own line ending.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/profile_encoding.h"

namespace win::detail {

// The longest value a read gives, in bytes; longer values are cut.
constexpr std::size_t kProfileValueMax = 2047;

class IniDocument {
 public:
  // Any bytes make a document: lines before the first section, lines without
  // "=", NUL bytes and garbage are kept but hold no key.
  static IniDocument Parse(std::string_view bytes);

  // The value of the first key of that name in the first section of that
  // name (names trimmed, letter case ignored), trimmed of blanks, without one
  // pair of quotes around it (" or '), and cut to kProfileValueMax bytes;
  // nothing when the section or the key is missing.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;

  // Sets the key: in place when present, else at the end of its section, or
  // in a new section at the end. False, with nothing changed, for a name or
  // value that one line cannot hold: an empty section or key name, a line
  // break or NUL byte anywhere, "]" in a section name, or a key name that
  // holds "=" or starts like a section or a comment.
  bool Set(std::string_view section, std::string_view key, std::string_view value);

  std::string Serialize() const;
  FileEncoding Encoding() const { return encoding_; }

 private:
  enum class Kind { kOther, kSection, kKey };
  struct Line {
    std::string text;    // GBK, without its line ending
    std::string ending;  // "\r\n", "\n", "\r", or "" for a last line without one
    // The text's bytes as the file holds them, while the line is unchanged
    // (for a Unicode file; an ANSI file's bytes are the text itself).
    std::optional<std::string> raw;
    Kind kind = Kind::kOther;
    std::string name;    // section or key name, trimmed
    std::size_t value_at = 0;  // for a key: where the text after "=" starts
  };
  // A name or value as reading it back from this file gives it: in a
  // Unicode file, bytes that are no GBK character come back as "?", so a
  // name is matched, and a value kept, in that form.
  std::string AsTheFileHoldsIt(std::string_view gbk) const;
  static Line Classify(std::string text, std::string ending, bool in_section);
  // Index of the first section line of that name, or npos.
  std::size_t FindSection(std::string_view name) const;
  // Index of the first key of that name in the section at `header`, or npos.
  std::size_t FindKey(std::size_t header, std::string_view name) const;

  // A new key or section line before index `at`, ending as the file's lines do.
  void InsertLine(std::size_t at, std::string text);

  FileEncoding encoding_ = FileEncoding::kAnsi;
  std::string mark_;
  std::string tail_;
  // What a new line ends in: the ending of the file's first line that has one.
  std::string newline_ = "\r\n";
  std::vector<Line> lines_;
};

}  // namespace win::detail
