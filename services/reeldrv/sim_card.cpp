// The simulated decoder card: records every message and answers from file
// descriptions and a test clock.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "reeldrv_sim.h"
#include "song_path.h"
#include "text/gbk.h"

#define REELDRV_EXPORT __attribute__((visibility("default")))

namespace {

struct Description {
  uint32_t length = 0;
  uint32_t kind = 0;
};

// The records kept: a room on the simulated card is polled twice a second
// for as long as it runs, so only the latest are.
constexpr size_t kKeptRecords = 4096;

// One record as kept: only an open has a file name.
struct Kept {
  uint32_t message;
  uint8_t command, stream;
  uint16_t word;
  int64_t param, result;
  std::string file;
};

// What the card holds for all its open instances, as one card would.
struct SimState {
  std::mutex lock;
  std::deque<Kept> records;
  std::map<std::string, Description> described;
  uint32_t (*clock)(void) = nullptr;
  uint32_t volume = reeldrv::kInitialVolumeLevel;
};

SimState& State() {
  static SimState state;
  return state;
}

uint32_t Now(SimState& state) {
  if (state.clock != nullptr) return state.clock();
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

Description Describe(SimState& state, const std::string& path) {
  auto found = state.described.find(path);
  if (found != state.described.end()) return found->second;
  Description description;
  std::ifstream sidecar(path + ".reelsim");
  if (sidecar) {
    std::string line;
    while (std::getline(sidecar, line)) {
      if (line.rfind("length=", 0) == 0) description.length = std::strtoul(line.c_str() + 7, nullptr, 10);
      if (line.rfind("kind=", 0) == 0) description.kind = std::strtoul(line.c_str() + 5, nullptr, 10);
    }
    return description;
  }
  struct stat info;
  if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) description = {10000, 2};
  return description;
}

void Record(SimState& state, const ReelSimRecord& record) {
  if (state.records.size() == kKeptRecords) state.records.pop_front();
  state.records.push_back(
      {record.message, record.command, record.stream, record.word, record.param, record.result, record.file});
  const char* logPath = std::getenv("REELDRV_SIM_LOG");
  if (logPath == nullptr || *logPath == 0) return;
  FILE* log = std::fopen(logPath, "a");
  if (log == nullptr) return;
  if (record.message == DRV_OPEN || record.message == DRV_CLOSE) {
    std::fprintf(log, "driver=%s\n", record.message == DRV_OPEN ? "open" : "close");
  } else {
    std::fprintf(log, "cmd=%u stream=%u word=0x%04x param=%lld result=%lld", unsigned{record.command},
                 unsigned{record.stream}, unsigned{record.word}, static_cast<long long>(record.param),
                 static_cast<long long>(record.result));
    if (record.command == REELDRV_CMD_OPEN) std::fprintf(log, " file=%s", record.file);
    std::fputc('\n', log);
  }
  std::fclose(log);
}

class SimCard {
 public:
  intptr_t Run(SimState& state, const reeldrv::Command& command, std::string* sentName);

 private:
  // Where the stream is, or nothing once it is over (or was never opened).
  std::optional<uint32_t> Where(SimState& state);
  uint32_t Position(SimState& state);

  uint32_t lastHandle_ = 0;
  bool loaded_ = false;
  bool playing_ = false;
  Description song_;
  uint32_t basePosition_ = 0;  // position when the clock was last read as a base
  uint32_t baseClock_ = 0;
};

std::optional<uint32_t> SimCard::Where(SimState& state) {
  if (!loaded_) return std::nullopt;
  uint32_t position = basePosition_ + (playing_ ? Now(state) - baseClock_ : 0);
  if (position >= song_.length) {
    loaded_ = playing_ = false;
    return std::nullopt;
  }
  return position;
}

uint32_t SimCard::Position(SimState& state) {
  std::optional<uint32_t> where = Where(state);
  return where ? std::max<uint32_t>(*where, 1) : 0;
}

intptr_t SimCard::Run(SimState& state, const reeldrv::Command& command, std::string* sentName) {
  switch (command.command) {
    case REELDRV_CMD_OPEN: {
      lastHandle_ = reeldrv::NextStreamHandle(lastHandle_);
      std::string gbk = command.param != 0 ? reinterpret_cast<const char*>(command.param) : "";
      *sentName = text::GbkToUtf8(gbk);
      auto path = reeldrv::SongPathToNative(gbk);
      song_ = path ? Describe(state, *path) : Description{};
      loaded_ = song_.length > 0;
      playing_ = false;
      basePosition_ = 0;
      return lastHandle_;
    }
    case REELDRV_CMD_PLAY: {
      std::optional<uint32_t> where = Where(state);
      if (!where) return 0;
      if (!playing_) {
        basePosition_ = *where;
        baseClock_ = Now(state);
        playing_ = true;
      }
      return 1;
    }
    case REELDRV_CMD_PAUSE: {
      std::optional<uint32_t> where = Where(state);
      if (!where) return 0;
      basePosition_ = *where;
      playing_ = false;
      return 1;
    }
    case REELDRV_CMD_STOP:
      loaded_ = playing_ = false;
      return 1;
    case REELDRV_CMD_SEEK:
      if (command.word == REELDRV_SEEK_START_HINT) return 1;
      if (command.word != REELDRV_SEEK_TO || !loaded_) return 0;
      basePosition_ = static_cast<uint32_t>(command.param);
      baseClock_ = Now(state);
      return 1;
    case REELDRV_CMD_SELECT_STREAM:
      return command.word == REELDRV_SELECT_AUDIO && command.param >= 1 && command.param <= song_.kind ? 1 : 0;
    case REELDRV_CMD_SET:
      if (command.word == REELDRV_VALUE_VOLUME) {
        state.volume = std::min<uint32_t>(static_cast<uint32_t>(command.param) & 0xFFFF, 255);
        return 1;
      }
      return command.word == REELDRV_VALUE_LEFT_SOURCE || command.word == REELDRV_VALUE_RIGHT_SOURCE ? 1 : 0;
    case REELDRV_CMD_GET:
      switch (command.word) {
        case REELDRV_VALUE_POSITION: return Position(state);
        case REELDRV_VALUE_LENGTH: return loaded_ ? song_.length : 0;
        case REELDRV_VALUE_STREAM_KIND: return loaded_ ? song_.kind : 0;
        case REELDRV_VALUE_VOLUME: return state.volume * 0x10001u;
        default: return 0;
      }
    default:
      return 0;
  }
}

}  // namespace

extern "C" {

REELDRV_EXPORT uint32_t DriverInterfaceVersion(void) { return DRIVER_INTERFACE_VERSION; }

REELDRV_EXPORT intptr_t DriverProc(uintptr_t driverId, uint32_t hdrvr, uint32_t message, intptr_t lparam1,
                                   intptr_t lparam2) {
  SimState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  auto* card = reinterpret_cast<SimCard*>(driverId);
  ReelSimRecord record{};
  record.message = message;
  intptr_t result = 1;
  switch (message) {
    case DRV_OPEN:
      result = reinterpret_cast<intptr_t>(new SimCard);
      break;
    case DRV_CLOSE:
      delete card;
      break;
    case REELDRV_COMMAND: {
      reeldrv::Command command = reeldrv::UnpackCommand(lparam1, lparam2);
      std::string sentName;
      result = card != nullptr ? card->Run(state, command, &sentName) : 0;
      record.command = command.command;
      record.stream = command.stream;
      record.word = command.word;
      record.param = command.command == REELDRV_CMD_OPEN ? 0 : command.param;
      std::snprintf(record.file, sizeof record.file, "%s", sentName.c_str());
      break;
    }
    case DRV_LOAD:
    case DRV_ENABLE:
    case DRV_DISABLE:
    case DRV_FREE:
      return 1;
    default:
      return 0;
  }
  record.result = result;
  Record(state, record);
  return result;
}

REELDRV_EXPORT size_t ReelSimRecords(ReelSimRecord* out, size_t max) {
  SimState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  size_t count = out != nullptr ? std::min(max, state.records.size()) : 0;
  for (size_t i = 0; i < count; ++i) {
    const Kept& kept = state.records[i];
    out[i] = ReelSimRecord{kept.message, kept.command, kept.stream, kept.word, kept.param, kept.result, {}};
    std::snprintf(out[i].file, sizeof out[i].file, "%s", kept.file.c_str());
  }
  return state.records.size();
}

REELDRV_EXPORT void ReelSimClearRecords(void) {
  SimState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.records.clear();
}

REELDRV_EXPORT void ReelSimDescribe(const char* path, int32_t length_ms, int32_t kind) {
  SimState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.described[path] = Description{static_cast<uint32_t>(std::max(length_ms, 0)),
                                      static_cast<uint32_t>(std::max(kind, 0))};
}

REELDRV_EXPORT void ReelSimForgetDescriptions(void) {
  SimState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.described.clear();
}

REELDRV_EXPORT void ReelSimSetClock(uint32_t (*now_ms)(void)) {
  SimState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.clock = now_ms;
}

REELDRV_EXPORT void ReelSimSetVolume(uint32_t level) {
  SimState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.volume = std::min<uint32_t>(level, 255);
}

}  // extern "C"
