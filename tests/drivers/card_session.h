// The room client's use of the real card, as the driver tests drive it
// through the binding: its song start and its position poll.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "client/fmpapi.h"

namespace drivers_test {

// Polls the position until `done` holds for it or the time is up; answers
// the last position read.
inline uint32_t PollPosition(uint16_t stream, const std::function<bool(uint32_t)>& done,
                             std::chrono::milliseconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  uint32_t position = FMPGet(stream, 0x206);
  while (!done(position) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    position = FMPGet(stream, 0x206);
  }
  return position;
}

struct StartedSong {
  uint16_t stream;
  int32_t length;
  int32_t kind;
};

// The room client's song start. `beforePlay` runs between the gets and the
// play command, while the new stream is still paused at its start.
inline StartedSong StartSong(const std::string& path, const std::function<void(uint16_t)>& beforePlay = {}) {
  StartedSong song{};
  song.stream = static_cast<uint16_t>(FMPOpen(1, path.c_str()));
  song.length = static_cast<int32_t>(FMPGet(song.stream, 0x213));
  song.kind = static_cast<int32_t>(FMPGet(song.stream, 0x602));
  if (beforePlay) beforePlay(song.stream);
  FMPPlay(song.stream, 0x300, 0);
  FMPSeek(song.stream, 0x202, 100);
  return song;
}

}  // namespace drivers_test
