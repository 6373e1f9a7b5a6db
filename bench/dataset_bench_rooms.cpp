// Many rooms at once, each as a guest drives it: a request, a pause of 50 to
// 150 ms, the next; statements of every shape in the mix a room sends them,
// more than half of them texts the server has not seen.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <functional>
#include <cstdio>
#include <thread>

#include "dataset_bench.h"
#include "dataset_bench_rooms.h"

namespace {

// Each room is a PC of its own in the venue, with an address of its own, so
// the server's limits for one address (meant to hold back a hostile one)
// apply to each room as they would there. A room's thread names its address
// here and the connections it makes are bound to it.
thread_local in_addr_t t_room_from = 0;

}  // namespace

extern "C" int connect(int fd, const sockaddr* to, socklen_t length) {
  using Connect = int (*)(int, const sockaddr*, socklen_t);
  static const auto real = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "connect"));
  if (t_room_from != 0 && to->sa_family == AF_INET) {
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = t_room_from;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) return -1;
  }
  return real(fd, to, length);
}

namespace bench {
namespace {

// How often a room sends each shape, in hundredths of a percent, by the
// shape's name: a guest browses a page, types a search a letter a key, picks
// songs (every song start asks for its path). A service call is a guest
// asking for the staff, a few times an evening: one request in 2,000 here,
// which with 200 rooms at a request every 50-150 ms is a call a second for
// the whole venue, still many times what guests call.
int Weight(const std::string& shape) {
  static const std::pair<const char*, int> kMix[] = {
      {"singer page", 800},       {"songs of a singer", 1200}, {"type", 1000},
      {"language", 800},          {"pinyin, 1 letter", 1200},  {"pinyin, 3 letters", 1800},
      {"code", 1200},             {"path at song start", 1995}, {"service call", 5},
  };
  for (const auto& [name, w] : kMix)
    if (shape == name) return w;
  return 0;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// One request of the mix, timed; counted when answered within the run.
template <typename Time, typename Fail>
void SendOne(Room& room, const RequestMix& mix, std::mt19937& rng, std::atomic<unsigned long>& variants,
             Time until, RoomRun& run, Fail&& fail) {
  bool is_new = false;
  const Request r = mix.Next(rng, variants, is_new);
  const auto t0 = Clock::now();
  try {
    room.Send(r);
    if (Clock::now() <= until) {
      run.latencies.push_back(Ms(Clock::now() - t0));
      run.new_requests += is_new;
      run.calls += r.via == Via::kCall;
    }
  } catch (const dataset::EDatabaseError& e) {
    fail(e.what());
  }
}

}  // namespace

RequestMix::RequestMix(const std::vector<Shape>& shapes, double new_share)
    : shapes_(shapes), new_share_(new_share), next_(shapes.size()) {
  int total = 0;
  for (const auto& s : shapes_) cumulative_.push_back(total += Weight(s.name));
}

Request RequestMix::Next(std::mt19937& rng, std::atomic<unsigned long>& variants, bool& is_new) const {
  const int pick = std::uniform_int_distribution<int>(0, cumulative_.back() - 1)(rng);
  std::size_t k = 0;
  while (cumulative_[k] <= pick) ++k;
  const Shape& shape = shapes_[k];
  const std::string& text = shape.texts[rng() % shape.texts.size()];
  // A service call is an insert: full work every time.
  is_new = shape.via == Via::kCall || std::uniform_real_distribution<double>(0, 1)(rng) < new_share_;
  if (!is_new || shape.via == Via::kCall) return {shape.via, text};
  // The texts were all sent before the run: a new one is the shape's next
  // value not sent yet where it has one, a new spelling where it has not.
  return {shape.via, FreshText(shape, next_[k]++, variants++, false)};
}

void RequestMix::Warm(Room& room) const {
  for (const auto& s : shapes_)
    if (s.via != Via::kCall)
      for (const auto& t : s.texts) room.Send({s.via, t});
}

RoomRun RunOneRoomBackToBack(const std::string& address, const RequestMix& mix, double seconds,
                             std::atomic<unsigned long>& variants) {
  RoomRun run;
  Room room(address);
  std::mt19937 rng(7);
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < until)
    SendOne(room, mix, rng, variants, until, run, [&](const char* what) {
      if (run.failures++ == 0) std::printf("  first failure: %s\n", what);
    });
  run.possible = static_cast<long>(run.latencies.size()) + run.failures;
  return run;
}

ManyRoomsRun RunManyRooms(const std::string& address, const RequestMix& mix, int rooms, double seconds,
                          std::atomic<unsigned long>& variants, const std::function<void()>& at_steady) {
  struct Mine {
    RoomRun first, steady;
  };
  std::vector<Mine> per(static_cast<std::size_t>(rooms));
  std::vector<std::thread> threads;
  std::atomic<bool> first_failure{true};
  // The first second after every room connects at once, as after a restart
  // of the server: every room's thread and every connection's memory is new
  // on both sides. It is measured apart; then all rooms go on together for
  // the steady run, as rooms that have been open for a while.
  constexpr double kFirstSeconds = 1;
  const auto start = Clock::now();
  const auto first_until = start + std::chrono::duration<double>(kFirstSeconds);
  Clock::time_point steady_start;
  std::barrier all_warm(rooms, [&]() noexcept {
    if (at_steady) at_steady();
    steady_start = Clock::now();
  });
  for (int i = 0; i < rooms; ++i)
    threads.emplace_back([&, i] {
      Mine& mine = per[static_cast<std::size_t>(i)];
      // Requests and pauses drawn apart, so the pauses can be drawn again.
      std::mt19937 rng(1000 + i), pauses(5000 + i);
      std::uniform_int_distribution<int> pause_ms(50, 150);
      // 127.0.1.1 and on: loopback addresses of their own.
      const unsigned n = static_cast<unsigned>(i);
      t_room_from = htonl(127u << 24 | (1 + n / 250) << 8 | (1 + n % 250));
      Room room(address);
      auto fail_in = [&first_failure](RoomRun& run) {
        return [&first_failure, failures = &run.failures](const char* what) {
          ++*failures;
          if (first_failure.exchange(false)) std::printf("  first failure: %s\n", what);
        };
      };
      try {
        room.Connect();
      } catch (const dataset::EDatabaseError& e) {
        fail_in(mine.first)(e.what());
      }
      std::this_thread::sleep_until(start + std::chrono::milliseconds(pause_ms(pauses)));
      while (Clock::now() < first_until) {
        SendOne(room, mix, rng, variants, first_until, mine.first, fail_in(mine.first));
        std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(pauses)));
      }
      all_warm.arrive_and_wait();
      // The steady run: each room at its own point of a pause, as in a venue
      // where the rooms were opened one by one.
      const auto until = steady_start + std::chrono::duration<double>(seconds);
      std::mt19937 steady_pauses(9000 + i);
      const int first_pause = pause_ms(steady_pauses);
      std::this_thread::sleep_until(steady_start + std::chrono::milliseconds(first_pause));
      while (Clock::now() < until) {
        SendOne(room, mix, rng, variants, until, mine.steady, fail_in(mine.steady));
        std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(steady_pauses)));
      }
      // With instant answers the room would have sent one request at the end
      // of each pause that ends within the run.
      std::mt19937 same(9000 + i);
      for (long at = pause_ms(same); at < static_cast<long>(seconds * 1000); at += pause_ms(same))
        ++mine.steady.possible;
    });
  for (auto& t : threads) t.join();
  ManyRoomsRun all;
  auto add = [](RoomRun& to, const RoomRun& r) {
    to.latencies.insert(to.latencies.end(), r.latencies.begin(), r.latencies.end());
    to.failures += r.failures;
    to.possible += r.possible;
    to.new_requests += r.new_requests;
    to.calls += r.calls;
  };
  for (const auto& r : per) {
    add(all.first_second, r.first);
    add(all.steady, r.steady);
  }
  return all;
}

double RoomRun::P(double p) const { return Percentile(latencies, p); }

}  // namespace bench
