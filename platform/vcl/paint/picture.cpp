#include "vcl/paint/picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/gbk.h"
#include "vcl/sysutils.h"

namespace vcl::paint {

namespace {

// Picture files larger than this are refused before they are read.
constexpr std::size_t kMaxPictureFileBytes = 256u * 1024 * 1024;

// The extension of the file name part, lower-cased (ASCII), without the dot.
std::string Extension(const std::string& native) {
  std::size_t slash = native.rfind('/');
  std::size_t dot = native.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = native.substr(dot + 1);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return ext;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& native, std::string_view gbk_path) {
  auto fail = [&](const char* why) {
    throw EInvalidGraphic("Cannot open picture file " + std::string(gbk_path) + ": " + why);
  };
  int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fail("not a regular file");
  }
  if (std::size_t(st.st_size) > kMaxPictureFileBytes) {
    ::close(fd);
    fail("the file is too large");
  }
  std::vector<std::uint8_t> data(std::size_t(st.st_size));
  std::size_t got = 0;
  while (got < data.size()) {
    ssize_t n = ::read(fd, data.data() + got, data.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += std::size_t(n);
  }
  ::close(fd);
  data.resize(got);
  return data;
}

}  // namespace

Bitmap LoadPictureFile(std::string_view gbk_path) {
  std::string native = text::GbkPathToNative(gbk_path);
  std::string ext = Extension(native);
  Bitmap (*decode)(std::span<const std::uint8_t>) = nullptr;
  if (ext == "bmp") decode = DecodeBmp;
  else if (ext == "jpg" || ext == "jpeg") decode = DecodeJpeg;
  else
    throw EInvalidGraphic("Unknown picture file extension (." + text::Utf8ToGbk(ext) + "): " +
                          std::string(gbk_path));
  std::vector<std::uint8_t> data = ReadWholeFile(native, gbk_path);
  try {
    return decode(data);
  } catch (const EInvalidGraphic& e) {
    throw EInvalidGraphic(std::string(gbk_path) + ": " + e.Message());
  }
}

void WriteFileBytes(const std::string& native_path, std::span<const std::uint8_t> data) {
  std::string temp = native_path + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) throw EInOutError("Cannot create " + native_path + ": " + std::strerror(errno));
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += std::size_t(n);
  }
  bool ok = done == data.size() && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), native_path.c_str()) != 0) {
    int saved = errno;
    ::unlink(temp.c_str());
    throw EInOutError("Cannot write " + native_path + ": " + std::strerror(saved));
  }
}

}  // namespace vcl::paint
