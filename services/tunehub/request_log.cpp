#include "request_log.h"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "text/gbk.h"

namespace tunehub {

namespace {

constexpr std::size_t kMaxField = 4096;

}  // namespace

std::string LogField(std::string_view s) {
  std::size_t keep = s.size();
  if (keep > kMaxField) {
    keep = kMaxField;
    // Cut before a character, never inside one.
    while (keep > 0 && (static_cast<unsigned char>(s[keep]) & 0xC0) == 0x80) --keep;
  }
  std::string out;
  out.reserve(keep + 16);
  for (std::size_t i = 0; i < keep; ++i) {
    const unsigned char c = s[i];
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      char esc[5];
      std::snprintf(esc, sizeof esc, "\\x%02X", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (keep < s.size()) out += "...(" + std::to_string(s.size()) + " bytes)";
  return out;
}

bool RequestLog::Open(const std::string& path, std::string& error) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) error = "cannot open the request log " + path + ": " + std::strerror(errno);
  return fd_ >= 0;
}

RequestLog::~RequestLog() {
  if (fd_ >= 0) ::close(fd_);
}

void RequestLog::Write(const std::string& client, std::string_view provider_gbk,
                       std::string_view what, std::string_view outcome) {
  if (fd_ < 0) return;
  timeval tv{};
  gettimeofday(&tv, nullptr);
  tm utc{};
  gmtime_r(&tv.tv_sec, &utc);
  char stamp[48];
  const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(stamp + n, sizeof stamp - n, ".%03ldZ", static_cast<long>(tv.tv_usec / 1000));
  const std::string line = std::string(stamp) + "\t" + client + "\t" +
                           LogField(text::GbkToUtf8(provider_gbk)) + "\t" + LogField(what) +
                           "\t" + LogField(outcome) + "\n";
  // A short write is not retried: the log must never hold up a room.
  [[maybe_unused]] const ssize_t written = ::write(fd_, line.data(), line.size());
}

}  // namespace tunehub
