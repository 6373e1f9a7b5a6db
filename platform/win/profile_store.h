// File handling shared by the profile (INI) functions and the registry: the
// way names are compared, and a write that replaces a whole file at once.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace win::detail {

// Whether a GBK double-byte character starts at `i`: a lead byte with a byte
// after it. Its trail byte may have the value of a backslash, "]" or a
// letter, and then stands for none of them.
inline bool StartsDoubleByte(std::string_view s, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  return c >= 0x81 && c <= 0xFE && i + 1 < s.size();
}

// Compares two GBK names without regard to the case of ASCII letters. A
// double-byte character is compared exactly: its trail byte may look like an
// ASCII letter, and folding it would make two different characters equal.
bool SameName(std::string_view a, std::string_view b);

// The bytes of a file, or nothing when it is missing or cannot be read.
std::optional<std::string> ReadFileBytes(const std::string& native_path);

// As ReadFileBytes, but a missing file reads as empty: what a change starts
// from. Nothing only for a file that exists and cannot be read, which must
// not be replaced by one that lacks its content.
std::optional<std::string> ReadFileForChange(const std::string& native_path);

// Whether a write to the file (existing or not) may go ahead: the file, when
// it exists, must be a regular file with a write bit in its mode, and its
// folder must have a write bit and be writable by this user. The mode bits
// decide for root too, so a file without write bits is read-only for all.
bool MayWriteFile(const std::string& native_path);

// Replaces the file with `content` in one step: the bytes go to a new file in
// the same folder, which then takes the old file's mode (and owner, when we
// are root) and is renamed over it. Readers see either the old or the new
// file, never part of one. Fails, leaving the old file untouched, when
// MayWriteFile says no or any step fails.
bool ReplaceFileAtomically(const std::string& native_path, std::string_view content);

}  // namespace win::detail
