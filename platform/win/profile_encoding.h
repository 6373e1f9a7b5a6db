// How the bytes of a profile file become lines and go back to bytes. Windows
// reads a file that starts with a byte-order mark as Unicode (UTF-16LE or
// UTF-8) and every other file in the ANSI code page. The system's texts are
// GBK bytes either way: a Unicode file's lines are converted to GBK when read
// and from GBK when written, so a file keeps its own encoding.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace win::detail {

enum class FileEncoding { kAnsi, kUtf8, kUtf16Le };

// One line as the file holds it: its bytes without the line ending, and the
// ending ("\r\n", "\n", "\r", or "" for a last line without one). A lone CR
// ends a line, as in files written on old Macs.
struct FileLine {
  std::string_view bytes;
  std::string ending;
};

struct SplitFile {
  FileEncoding encoding = FileEncoding::kAnsi;
  std::string_view mark;  // the byte-order mark, empty for an ANSI file
  std::vector<FileLine> lines;
  // A UTF-16 file of an odd length ends in half a character, which is kept
  // but belongs to no line.
  std::string_view tail;
};

SplitFile SplitProfileFile(std::string_view bytes);

// The file's bytes of a text (or line ending) as GBK, and back.
std::string DecodeToGbk(FileEncoding encoding, std::string_view bytes);
std::string EncodeFromGbk(FileEncoding encoding, std::string_view gbk);

}  // namespace win::detail
