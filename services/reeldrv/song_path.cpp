#include "song_path.h"

#include <cstdlib>
#include <vector>

#include "text/gbk.h"

namespace reeldrv {
namespace {

std::string SharesFolder() {
  const char* folder = std::getenv("TUNEDESK_SHARES");
  return folder != nullptr && *folder != 0 ? folder : "/var/lib/tunedesk/shares";
}

std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

std::optional<std::string> SongPathToNative(std::string_view gbk) {
  // Converted first: a GBK trail byte can look like a backslash.
  std::string path = text::GbkPathToNative(gbk);
  if (path.size() < 2 || path[0] != '/' || path[1] != '/') return path;

  // On the share the server resolves the rest, and ".." never leaves the
  // share; on the mount point it would, so such a name is refused.
  std::vector<std::string_view> parts = SplitPath(std::string_view(path).substr(2));
  if (parts.size() < 2 || parts[0].empty() || parts[1].empty()) return std::nullopt;
  std::string native = SharesFolder();
  for (std::string_view part : parts) {
    if (part == "..") return std::nullopt;
    if (part.empty() || part == ".") continue;
    native += '/';
    native += part;
  }
  return native;
}

}  // namespace reeldrv
