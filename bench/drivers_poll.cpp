// What one position poll of the half-second tick costs: SendFMPCommand
// through the driver loader to the real driver (and its card process) while
// a song plays, against the same get as a plain call of the driver's entry;
// then the spread of single polls, taken one at a time as the tick takes
// them, while the card decodes the song.
//
// The card shows and plays what its settings say: run it with a display
// and REELDRV_VIDEO=window to poll while real video decodes.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

// <chrono> is left out: this program is built for code page 936, which
// cannot hold the micro sign of its unit names.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "client/fmpapi.h"
#include "win/registry.h"

namespace {

double NowMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

uint16_t stream = 0;
std::string song;
DriverProcFn driverProc = nullptr;
uintptr_t directId = 0;

void DirectStart() {
  intptr_t open = REELDRV_CMD_OPEN | 1 << 16;
  driverProc(directId, 0, REELDRV_COMMAND, open, reinterpret_cast<intptr_t>(song.c_str()));
  driverProc(directId, 0, REELDRV_COMMAND, REELDRV_CMD_PLAY | REELDRV_PLAY_START << 16, 0);
}

void BindingStart() {
  stream = static_cast<uint16_t>(FMPOpen(1, song.c_str()));
  FMPPlay(stream, 0x300, 0);
}

bool StartPlaying(const std::string& registry) {
  setenv("TUNEDESK_REGISTRY", registry.c_str(), 1);
  if (!win::RegSetString(win::HKEY_LOCAL_MACHINE, win::DriverSectionKey("Drivers32"), "reeldrv", MPV_DRIVER_PATH))
    return false;
  if (OpenFMPDriver() == 0) return false;
  song = std::string(MEDIA_DIR) + "/tones-lr.mpg";
  BindingStart();
  return FMPGet(stream, 0x206) != 0;
}

void BM_PositionPollThroughBinding(benchmark::State& state) {
  for (auto _ : state) {
    uint32_t position = FMPGet(stream, 0x206);
    benchmark::DoNotOptimize(position);
    if (position == 0) {
      // The song of a few seconds ended under the benchmark: play it again.
      state.PauseTiming();
      BindingStart();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_PositionPollThroughBinding)->MinTime(0.5);

void BM_PositionPollAsPlainDriverCall(benchmark::State& state) {
  intptr_t packed = REELDRV_CMD_GET | (stream & 0xFF) << 8 | REELDRV_VALUE_POSITION << 16;
  for (auto _ : state) {
    intptr_t position = driverProc(directId, 0, REELDRV_COMMAND, packed, 0);
    benchmark::DoNotOptimize(position);
    if (position == 0) {
      state.PauseTiming();
      DirectStart();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_PositionPollAsPlainDriverCall)->MinTime(0.5);

// Keeps each run's time per poll, to print the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> nanoseconds;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) nanoseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

// Single polls a few milliseconds apart, as the tick makes them (only more
// often, to gather enough of them), each timed on its own.
std::vector<double> SpacedPolls(int count, useconds_t gap) {
  std::vector<double> microseconds;
  microseconds.reserve(count);
  while (static_cast<int>(microseconds.size()) < count) {
    usleep(gap);
    double start = NowMicroseconds();
    uint32_t position = FMPGet(stream, 0x206);
    microseconds.push_back(NowMicroseconds() - start);
    if (position == 0) {
      microseconds.pop_back();  // the song ended under this poll
      BindingStart();
    }
  }
  std::sort(microseconds.begin(), microseconds.end());
  return microseconds;
}

double Quantile(const std::vector<double>& sorted, double q) {
  return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * sorted.size()))];
}

}  // namespace

int main(int argc, char** argv) {
  char folder[] = "/tmp/tunedesk-drivers-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  // The folder holds only this run's registry; it goes with the run.
  struct RemoveFolder {
    std::string path;
    ~RemoveFolder() { std::filesystem::remove_all(path); }
  } remove{folder};

  const char* video = std::getenv("REELDRV_VIDEO");
  std::string what = video != nullptr && std::string(video) != "none" ? "with video" : "without video";
  if (!StartPlaying(std::string(folder) + "/registry")) {
    std::fprintf(stderr, "the driver did not start playing %s/tones-lr.mpg\n", MEDIA_DIR);
    return 1;
  }
  // A second instance of the same driver, called straight through its entry.
  void* library = dlopen(MPV_DRIVER_PATH, RTLD_NOW | RTLD_LOCAL);
  driverProc = library ? reinterpret_cast<DriverProcFn>(dlsym(library, "DriverProc")) : nullptr;
  if (driverProc == nullptr) return 1;
  directId = static_cast<uintptr_t>(driverProc(0, 0, DRV_OPEN, 0, 0));
  DirectStart();

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double binding = reporter.nanoseconds["BM_PositionPollThroughBinding/min_time:0.500"];
  double plain = reporter.nanoseconds["BM_PositionPollAsPlainDriverCall/min_time:0.500"];
  if (binding > 0 && plain > 0) {
    std::printf("position poll through SendFMPCommand: %.0f ns (%.4f ms of the 500 ms tick)\n", binding,
                binding / 1e6);
    std::printf("ratio to a plain call of the driver's entry: %.2f\n", binding / plain);
  }
  // The direct instance's card would decode a second song meanwhile.
  driverProc(directId, 0, DRV_CLOSE, 0, 0);

  const char* count = std::getenv("DRIVERS_POLLS");
  std::vector<double> polls = SpacedPolls(count != nullptr ? std::atoi(count) : 5000, 2000);
  std::printf("single polls %s, 2 ms apart: %zu, p50 %.1f us, p99 %.1f us, max %.1f us\n", what.c_str(),
              polls.size(), Quantile(polls, 0.5), Quantile(polls, 0.99), polls.empty() ? 0 : polls.back());
  CloseFMPDriver();
  benchmark::Shutdown();
  return 0;
}
