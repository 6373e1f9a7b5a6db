#include "win/file_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

#include "text/gbk.h"

namespace win {
namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// UTF-8 names compared with ASCII letters folded: every byte of a character
// beyond ASCII is 0x80 or above, so folding never touches one.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

bool Exists(const std::string& native) {
  struct stat st {};
  return ::stat(native.c_str(), &st) == 0;
}

// The entry of `folder` that is `name` without regard to case, or nothing.
std::optional<std::string> EntryIgnoringCase(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string candidate = entry->d_name;
    if (SameIgnoringCase(candidate, name) && (!best || candidate < *best)) best = candidate;
  }
  ::closedir(dir);
  return best;
}

}  // namespace

std::optional<std::string> FindFileInFolder(std::string_view folder, std::string_view relative) {
  // Split after converting: a GBK trail byte can be a backslash.
  const std::string path = text::GbkToUtf8(relative);
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  if (parts.empty()) return std::nullopt;
  if (parts.front().size() >= 2 && parts.front()[1] == ':') return std::nullopt;
  for (const std::string& part : parts)
    if (part == "..") return std::nullopt;
  // A name that ends in a separator names a folder, which no file open takes.
  const bool folder_named = path.back() == '/' || path.back() == '\\';

  const std::string base = text::GbkPathToNative(folder);
  std::string exact;
  for (const std::string& part : parts) exact += (exact.empty() ? "" : "/") + part;
  std::string found = exact;
  if (!Exists(base + exact)) {
    found.clear();
    for (const std::string& part : parts) {
      const std::string here = base + found;
      std::string name = part;
      if (!Exists(here + part)) {
        if (auto entry = EntryIgnoringCase(here.empty() ? "." : here, part)) name = *entry;
      }
      found += name + "/";
    }
    found.pop_back();
  }
  if (folder_named) found += "/";
  return std::string(folder) + text::Utf8ToGbk(found);
}

}  // namespace win
