// The INI reader and writer on arbitrary files. Beyond not crashing, it
// checks what the profile functions promise: reading keeps every byte of the
// file, values are never longer than 2047 bytes, and a write that is accepted
// can be read back and leaves the rest of the file as it was.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "win/profile_document.h"
#include "win/profile_encoding.h"

using win::detail::IniDocument;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// The lines of a file without their endings, split as the reader does.
std::vector<std::string_view> Lines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  for (const auto& line : win::detail::SplitProfileFile(bytes).lines) lines.push_back(line.bytes);
  return lines;
}

// A name taken from the input, so that odd names (GBK lead bytes at the end,
// brackets, blanks) get written and read back too.
std::string_view NameFrom(std::string_view bytes, size_t at, size_t length) {
  if (at >= bytes.size()) return {};
  return bytes.substr(at, length);
}

void WriteAndReadBack(const IniDocument& original, std::string_view section, std::string_view key,
                      std::string_view value) {
  IniDocument doc = original;
  std::string before = doc.Serialize();
  if (!doc.Set(section, key, value)) {
    Check(doc.Serialize() == before);
    return;
  }
  std::string after = doc.Serialize();
  IniDocument again = IniDocument::Parse(after);
  Check(again.Serialize() == after);
  std::optional<std::string> read = again.Find(section, key);
  Check(read.has_value());
  // What comes back is the value as any read of it in a file of the same
  // encoding gives it: trimmed of blanks, without its quotes, cut.
  const win::detail::SplitFile split = win::detail::SplitProfileFile(after);
  IniDocument alone = IniDocument::Parse(
      std::string(split.mark) + win::detail::EncodeFromGbk(doc.Encoding(), "[s]\r\nk=" + std::string(value) + "\r\n"));
  Check(read == alone.Find("s", "k"));
  // The rest of the file is as it was: the write replaced one line, added
  // one line to a section, or added a section of two lines at the end.
  std::vector<std::string_view> old_lines = Lines(before), new_lines = Lines(after);
  if (new_lines.size() == old_lines.size()) {
    size_t differing = 0;
    for (size_t i = 0; i < old_lines.size(); ++i) differing += old_lines[i] != new_lines[i];
    Check(differing <= 1);
  } else if (new_lines.size() == old_lines.size() + 1) {
    size_t i = 0;
    while (i < old_lines.size() && old_lines[i] == new_lines[i]) ++i;
    for (; i < old_lines.size(); ++i) Check(old_lines[i] == new_lines[i + 1]);
  } else {
    Check(new_lines.size() == old_lines.size() + 2);
    for (size_t i = 0; i < old_lines.size(); ++i) Check(old_lines[i] == new_lines[i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  IniDocument doc = IniDocument::Parse(bytes);
  Check(doc.Serialize() == bytes);

  const char* sections[] = {"TunedeskSet", "KeyMap", "S", ""};
  const char* keys[] = {"ServerIP", "RoomName", "Play", "priority", "A", ""};
  for (const char* section : sections)
    for (const char* key : keys) {
      std::optional<std::string> value = doc.Find(section, key);
      Check(!value || value->size() <= win::detail::kProfileValueMax);
    }

  WriteAndReadBack(doc, "TunedeskSet", "RoomName", "Room 1");
  WriteAndReadBack(doc, "KeyMap", "Play", "  112  ");
  WriteAndReadBack(doc, NameFrom(bytes, 0, 8), NameFrom(bytes, 8, 8), NameFrom(bytes, 16, 64));
  return 0;
}
