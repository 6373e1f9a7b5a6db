// The request log: one line a request, with the time, the client's address,
// the provider, the statement or call, and the number of rows or the error.
// Every field a room sent is written escaped, so no room can break a line or
// forge one. Each line is one append to the file, so the connections write
// side by side without waiting for each other.
#pragma once

#include <string>
#include <string_view>

namespace tunehub {

// A field as the log writes it: control bytes and the backslash as \xNN and
// \\, and cut to a few kilobytes with the length it had. UTF-8 in and out.
std::string LogField(std::string_view utf8);

class RequestLog {
 public:
  bool Open(const std::string& path, std::string& error);
  // The provider comes as the room sent it (GBK); the other fields in UTF-8.
  void Write(const std::string& client, std::string_view provider_gbk, std::string_view what,
             std::string_view outcome);
  ~RequestLog();

 private:
  int fd_ = -1;
};

}  // namespace tunehub
