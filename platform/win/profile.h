// The profile functions for INI files, with the Windows rules: section and
// key names match without regard to letter case; a value is read trimmed of
// the blanks around it and cut to 2047 bytes; a missing section or key gives
// the caller's default, a key present with an empty value the empty text.
// A write replaces the key's value in place (every other line stays as it
// was), adds a missing key at the end of its section and a missing section
// at the end of the file, and creates a missing file. A value in double
// or single quotes is read without them. Lines may end in CRLF, LF or a
// lone CR; a line written ends as the file's first line with an ending does
// (CRLF in a new file).
//
// A file that starts with a byte-order mark is UTF-16LE or UTF-8 text, any
// other file GBK; names and values are GBK either way, and a write keeps the
// file's encoding and its mark.
//
// Paths are GBK path names, as the Windows "A" calls take them. Each write
// replaces the whole file atomically and keeps its mode; a file without any
// write bit in its mode is read-only for every user, root included.
#pragma once

#include <string>
#include <string_view>

namespace win {

std::string GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                     std::string_view default_value, std::string_view path);

// False, with the file unchanged, when the file or its folder cannot be
// written, the file exists but cannot be read, or a name or the value cannot
// be held on one line (a line break or NUL byte, an empty name, "]" in a
// section name, "=" in a key name).
bool WritePrivateProfileStringA(std::string_view section, std::string_view key,
                                std::string_view value, std::string_view path);

}  // namespace win
