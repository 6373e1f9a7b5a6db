#include "win/profile_store.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win::detail {
namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A symbolic link is followed, so that the file it names gets the new
// content and the link itself stays in place.
std::string ResolveTarget(const std::string& path) {
  struct stat st{};
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char buf[PATH_MAX];
    if (realpath(path.c_str(), buf)) return buf;
  }
  return path;
}

bool WriteAll(int fd, std::string_view content) {
  const char* p = content.data();
  size_t left = content.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Opens a fresh temporary file beside `target`; its name starts with a dot
// so that a listing of the folder does not show it while it is written.
int OpenTemporary(const std::string& target, std::string& temp_path) {
  static std::atomic<unsigned> counter{0};
  std::string folder = FolderOf(target);
  std::string base = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_path = folder + "/." + base + ".tmp" + std::to_string(getpid()) + "-" +
                std::to_string(counter.fetch_add(1));
    int fd = open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (StartsDoubleByte(a, i)) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

std::optional<std::string> ReadFileBytes(const std::string& native_path) {
  int fd = open(native_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st{};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  std::string bytes;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return bytes;
}

std::optional<std::string> ReadFileForChange(const std::string& native_path) {
  std::optional<std::string> bytes = ReadFileBytes(native_path);
  if (bytes) return bytes;
  struct stat st{};
  if (stat(native_path.c_str(), &st) != 0 && errno == ENOENT) return std::string();
  return std::nullopt;
}

bool MayWriteFile(const std::string& native_path) {
  std::string target = ResolveTarget(native_path);
  struct stat st{};
  if (stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0) return false;
    if (access(target.c_str(), W_OK) != 0) return false;
  } else if (errno != ENOENT) {
    return false;
  }
  std::string folder = FolderOf(target);
  struct stat dir{};
  if (stat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode)) return false;
  if ((dir.st_mode & 0222) == 0) return false;
  return access(folder.c_str(), W_OK | X_OK) == 0;
}

bool ReplaceFileAtomically(const std::string& native_path, std::string_view content) {
  if (!MayWriteFile(native_path)) return false;
  std::string target = ResolveTarget(native_path);
  struct stat old{};
  bool existed = stat(target.c_str(), &old) == 0;

  std::string temp;
  int fd = OpenTemporary(target, temp);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, content);
  if (ok && existed) {
    ok = fchmod(fd, old.st_mode & 07777) == 0;
    // Only root can give the file back to its owner; others own what they write.
    if (ok && geteuid() == 0 && (old.st_uid != 0 || old.st_gid != 0))
      ok = fchown(fd, old.st_uid, old.st_gid) == 0;
  }
  if (ok) ok = fsync(fd) == 0;
  if (close(fd) != 0) ok = false;
  if (ok) ok = rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable; the new content is complete either way.
  int dir = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

}  // namespace win::detail
