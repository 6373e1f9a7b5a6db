// The setup program finds its settings file beside its own program file,
// which the class library reads from /proc/self/exe. A test places the
// program in a folder of its own: while a path is set here, that link reads
// as the path; everything else goes to the system call.
#include "program_file.h"

#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
std::string& Override() {
  static std::string path;
  return path;
}
}  // namespace

void SetProgramFile(const std::string& native_path) { Override() = native_path; }

extern "C" ssize_t readlink(const char* __restrict path, char* __restrict buf, size_t len) noexcept {
  const std::string& forced = Override();
  if (!forced.empty() && std::strcmp(path, "/proc/self/exe") == 0) {
    size_t n = forced.size() < len ? forced.size() : len;
    std::memcpy(buf, forced.data(), n);
    return ssize_t(n);
  }
  return syscall(SYS_readlink, path, buf, len);
}
