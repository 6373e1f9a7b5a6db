// The decoder card played by libmpv, in the card process (card_main.cpp):
// one player.
//
// Settings, read when the card process starts:
//   REELDRV_VIDEO   "window" (a window of its own), "fullscreen" (the card's
//                   TV output) or "none"; default "window" when a display
//                   is set (DISPLAY or WAYLAND_DISPLAY), else "none"
//   REELDRV_SCREEN  the screen number for the window or full screen
//   REELDRV_AUDIO   "system" (default), "none", or "wav:PATH" to write what
//                   is heard to a WAV file instead (for tests: the file has
//                   no gaps for pauses, and a song without video plays
//                   through at once)
#pragma once

#include <mpv/client.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "command.h"

namespace reeldrv {

class MpvCard {
 public:
  using Clock = std::chrono::steady_clock;

  // Nothing when libmpv cannot create or start a player.
  static std::unique_ptr<MpvCard> Create();
  ~MpvCard();

  // For the open command, command.param is the handle of the new stream
  // and name its native file name (nothing: a name that was refused).
  intptr_t Run(const Command& command, const std::optional<std::string>& name);

 private:
  enum class Phase { Idle, Loading, Loaded };

  explicit MpvCard(mpv_handle* mpv);
  void DrainEvents();
  void Observe(const mpv_event_property& property);

  uint32_t Open(uint32_t handle, const std::optional<std::string>& name);
  uint32_t Get(uint16_t code);
  uint32_t Set(uint16_t code, intptr_t value);
  uint32_t Play();
  uint32_t Pause();
  uint32_t Stop();
  uint32_t Seek(uint16_t word, intptr_t target);
  uint32_t SelectAudio(intptr_t track);

  bool IsLoaded();
  bool IsOpen();  // loaded, or still loading
  void Loaded();
  void GiveUpLoading();
  uint32_t Position();
  int AudioTrackCount();
  void ApplyRouting();
  void SetFlag(const char* name, bool on);

  mpv_handle* mpv_;
  std::thread events_;
  std::mutex lock_;
  std::condition_variable changed_;
  bool quit_ = false;
  Phase phase_ = Phase::Idle;
  int64_t entry_ = -1;    // playlist entry of the file the last open loaded
  int64_t started_ = -1;  // playlist entry that mpv started last
  // What a get answers is kept here by the event thread and the open, so
  // that no get waits for the player's core while it decodes.
  std::optional<double> time_;  // time-pos of the open file, once it has one
  std::optional<uint32_t> held_;  // the position while paused
  bool seeking_ = false;        // a seek of ours is under way ...
  bool seekSeen_ = false;       // ... and the player has begun it
  uint32_t seekTarget_ = 0;
  Clock::time_point seekStarted_;
  Clock::time_point opened_;
  uint32_t length_ = 0;
  int audioTracks_ = 0;
  uint32_t volumeLevel_ = kInitialVolumeLevel;
  uint32_t leftSource_ = REELDRV_SOURCE_LEFT;
  uint32_t rightSource_ = REELDRV_SOURCE_RIGHT;
};

}  // namespace reeldrv
