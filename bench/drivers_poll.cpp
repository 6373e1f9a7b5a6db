// What one position poll of the half-second tick costs: SendFMPCommand
// through the driver loader to the real driver while a song plays, against
// the same get as a plain call of the driver's entry.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "client/fmpapi.h"
#include "win/registry.h"

namespace {

uint16_t stream = 0;
std::string song;
DriverProcFn driverProc = nullptr;
uintptr_t directId = 0;

void DirectStart() {
  intptr_t open = REELDRV_CMD_OPEN | 1 << 16;
  driverProc(directId, 0, REELDRV_COMMAND, open, reinterpret_cast<intptr_t>(song.c_str()));
  driverProc(directId, 0, REELDRV_COMMAND, REELDRV_CMD_PLAY | REELDRV_PLAY_START << 16, 0);
}

bool StartPlaying() {
  char folder[] = "/tmp/tunedesk-drivers-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return false;
  setenv("TUNEDESK_REGISTRY", folder, 1);
  setenv("REELDRV_VIDEO", "none", 1);
  setenv("REELDRV_AUDIO", "none", 1);
  if (!win::RegSetString(win::HKEY_LOCAL_MACHINE, win::DriverSectionKey("Drivers32"), "reeldrv", MPV_DRIVER_PATH))
    return false;
  if (OpenFMPDriver() == 0) return false;
  song = std::string(MEDIA_DIR) + "/tones-lr.mpg";
  stream = static_cast<uint16_t>(FMPOpen(1, song.c_str()));
  FMPPlay(stream, 0x300, 0);
  return FMPGet(stream, 0x206) != 0;
}


void BM_PositionPollThroughBinding(benchmark::State& state) {
  for (auto _ : state) {
    uint32_t position = FMPGet(stream, 0x206);
    benchmark::DoNotOptimize(position);
    if (position == 0) {
      // The song of a few seconds ended under the benchmark: play it again.
      state.PauseTiming();
      stream = static_cast<uint16_t>(FMPOpen(1, song.c_str()));
      FMPPlay(stream, 0x300, 0);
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

}  // namespace

int main(int argc, char** argv) {
  if (!StartPlaying()) {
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
  driverProc(directId, 0, DRV_CLOSE, 0, 0);
  CloseFMPDriver();
  benchmark::Shutdown();
  return 0;
}
