// What waking up costs on this machine by itself: sleeps in poll() RATE
// times a second for SECONDS and prints the processor time of that loop.
// A program that only wakes this often can use no less; on a busy virtual
// machine this floor alone can be a tenth of a per cent of a core.
//   wake_floor RATE SECONDS   ->   floor_ns=N wakes=W
#include <poll.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {
long long Ns(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  double rate = std::atof(argv[1]);
  double seconds = std::atof(argv[2]);
  if (rate <= 0 || seconds <= 0) return 2;
  int wakes = int(rate * seconds + 0.5);
  int interval_ms = int(1000 / rate);
  poll(nullptr, 0, interval_ms);  // the start-up's work is not counted
  long long cpu = Ns(CLOCK_PROCESS_CPUTIME_ID);
  for (int i = 0; i < wakes; ++i) poll(nullptr, 0, interval_ms);
  std::printf("floor_ns=%lld wakes=%d\n", Ns(CLOCK_PROCESS_CPUTIME_ID) - cpu, wakes);
  return 0;
}
