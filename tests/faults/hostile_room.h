// Tools for playing hostile rooms against the real tunehub: room
// connections from chosen loopback addresses, a bystander room that keeps
// asking an ordinary question and notes how long each answer took, and the
// server's memory and catalogue as they stand.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "dataset/wire.h"

namespace hostile {

namespace wire = dataset::wire;

// A connection from `from` to tunehub on `server`:211 that has said hello;
// nullptr when it was not let in (the refusal's text in `refusal`).
std::unique_ptr<wire::Channel> RoomFrom(const std::string& from, const std::string& server,
                                        std::string* refusal = nullptr);

// The answer to one request: the frame that ends it (the parts of a large
// answer are read and dropped), or nothing within `timeout_ms`.
std::optional<wire::Frame> Ask(wire::Channel& room, const std::string& frame, int timeout_ms);

// An ordinary query of a room (the female singers, 13 rows): its round trip
// in milliseconds, or a negative number when it was not answered rightly.
double RoundTrip(wire::Channel& room);

// The bystander: a room of its own address that asks the ordinary query
// again and again on its own thread.
class Bystander {
 public:
  Bystander(const std::string& from, const std::string& server);
  ~Bystander();
  bool connected() const { return connected_; }
  // Waits until `n` more answers (or failures) have come than when called.
  void WaitForMore(int n);
  double worst_ms() const { return worst_ms_; }
  int answered() const { return answered_; }
  int failed() const { return failed_; }

 private:
  void Run();
  std::unique_ptr<wire::Channel> room_;
  bool connected_ = false;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::condition_variable more_;
  std::atomic<double> worst_ms_{0};
  std::atomic<int> answered_{0}, failed_{0};
  std::thread thread_;
};

// The most memory the process has had resident, in MiB.
double PeakRssMiB(pid_t pid);
// CPU time the process has used, in milliseconds.
double CpuMs(pid_t pid);
// Every row of the catalogue tables, as text, to compare before and after.
std::string CatalogueRows(const std::string& database);

double MsSince(std::chrono::steady_clock::time_point start);

// Waits, woken by each write to the file, until the server's request log
// `log` has `n` lines holding `text`, for `timeout_ms` at most; the number
// of such lines it has then.
int WaitForLogLines(const std::string& log, const std::string& text, int n, int timeout_ms);

}  // namespace hostile
