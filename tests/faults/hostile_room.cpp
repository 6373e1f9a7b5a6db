#include "hostile_room.h"

#include <poll.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "fixture.h"
#include "text/gbk.h"

namespace hostile {

namespace {

const char kClassId[] = "{6EE68EED-0503-48A7-8626-C11D1330E902}";

}  // namespace

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

std::unique_ptr<wire::Channel> RoomFrom(const std::string& from, const std::string& server,
                                        std::string* refusal) {
  const int fd = fixture::RawConnect(server, 211, from);
  if (fd < 0) return nullptr;
  auto room = std::make_unique<wire::Channel>(fd);
  auto answer = Ask(*room, wire::EncodeHello({"Tunehub.DM", kClassId}), 5000);
  if (answer && answer->type == wire::Type::HelloOk) return room;
  if (refusal && answer && answer->type == wire::Type::Error)
    *refusal = wire::DecodeError(answer->payload).value_or("");
  return nullptr;
}

std::optional<wire::Frame> Ask(wire::Channel& room, const std::string& frame, int timeout_ms) {
  if (room.Send(frame, timeout_ms) != wire::Channel::Status::Ok) return std::nullopt;
  // A large answer comes in parts; the frame that ends it is the answer.
  wire::Frame answer;
  do {
    if (room.Receive(answer, timeout_ms) != wire::Channel::Status::Ok) return std::nullopt;
  } while (answer.type == wire::Type::DataPart);
  return answer;
}

double RoundTrip(wire::Channel& room) {
  const auto start = std::chrono::steady_clock::now();
  auto answer = Ask(room,
                    wire::EncodeOpen({"singerDataSetProvider",
                                      text::Utf8ToGbk("select * from singer where SEX=\"女\""), -1}),
                    5000);
  const double ms = MsSince(start);
  if (!answer || answer->type != wire::Type::Data) return -1;
  const auto packet = wire::DecodeData(answer->payload);
  return packet && packet->rows.size() == 13 ? ms : -1;
}

Bystander::Bystander(const std::string& from, const std::string& server)
    : room_(RoomFrom(from, server)), connected_(room_ != nullptr) {
  if (connected_) thread_ = std::thread([this] { Run(); });
}

Bystander::~Bystander() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void Bystander::Run() {
  while (!stop_) {
    const double ms = RoundTrip(*room_);
    {
      std::lock_guard guard(lock_);
      if (ms < 0) {
        ++failed_;
      } else {
        ++answered_;
        if (ms > worst_ms_) worst_ms_ = ms;
      }
    }
    more_.notify_all();
    // A room asks now and then, not without pause.
    std::unique_lock guard(lock_);
    more_.wait_for(guard, std::chrono::milliseconds(20), [&] { return stop_.load(); });
  }
}

void Bystander::WaitForMore(int n) {
  std::unique_lock guard(lock_);
  const int target = answered_ + failed_ + n;
  more_.wait(guard, [&] { return answered_ + failed_ >= target || !connected_; });
}

namespace {

std::string Status(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + ":", 0) == 0) return line.substr(key.size() + 1);
  return "";
}

}  // namespace

double PeakRssMiB(pid_t pid) {
  return std::strtod(Status(pid, "VmHWM").c_str(), nullptr) / 1024.0;
}

double CpuMs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // The fields after the command's name, which ends at the last ")".
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i == 14 || i == 15) ticks += std::strtod(field.c_str(), nullptr);
  return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string CatalogueRows(const std::string& database) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  std::string rows;
  for (const char* sql : {"select * from vodinfo order by rowid", "select * from singer order by rowid"}) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
      rows += "error;";
      continue;
    }
    while (sqlite3_step(s) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(s); ++i) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        rows += t ? t : "<null>";
        rows += '|';
      }
      rows += '\n';
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return rows;
}

int WaitForLogLines(const std::string& log, const std::string& text, int n, int timeout_ms) {
  const auto start = std::chrono::steady_clock::now();
  const int watch = ::inotify_init1(IN_CLOEXEC);
  // The log exists once the server has started; a watch set before each
  // count sees every write after it.
  if (watch < 0 || ::inotify_add_watch(watch, log.c_str(), IN_MODIFY) < 0) {
    if (watch >= 0) ::close(watch);
    return -1;
  }
  int found = 0;
  for (;;) {
    std::ifstream in(log);
    found = 0;
    for (std::string line; std::getline(in, line);) found += line.find(text) != std::string::npos;
    const int left = timeout_ms - static_cast<int>(MsSince(start));
    if (found >= n || left <= 0) break;
    pollfd pfd{watch, POLLIN, 0};
    if (::poll(&pfd, 1, left) > 0) {
      char events[4096];
      [[maybe_unused]] const ssize_t got = ::read(watch, events, sizeof events);
    }
  }
  ::close(watch);
  return found;
}

}  // namespace hostile
