// The decoder card played by libmpv: one player per open driver instance.
//
// Settings, read when the driver is opened:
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

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "command.h"

namespace reeldrv {

class MpvCard {
 public:
  // Nothing when libmpv cannot create or start a player.
  static std::unique_ptr<MpvCard> Create();
  ~MpvCard();

  intptr_t Run(const Command& command);

 private:
  enum class Phase { Idle, Loading, Loaded };

  explicit MpvCard(mpv_handle* mpv);
  void DrainEvents();

  uint32_t Open(intptr_t fileName);
  uint32_t Get(uint16_t code);
  uint32_t Set(uint16_t code, intptr_t value);
  uint32_t Play();
  uint32_t Pause();
  uint32_t Stop();
  uint32_t Seek(uint16_t word, intptr_t target);
  uint32_t SelectAudio(intptr_t track);

  bool IsLoaded();
  uint32_t Position();
  uint32_t Length();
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
  uint32_t lastHandle_ = 0;
  uint32_t volumeLevel_ = kInitialVolumeLevel;
  uint32_t leftSource_ = REELDRV_SOURCE_LEFT;
  uint32_t rightSource_ = REELDRV_SOURCE_RIGHT;
};

}  // namespace reeldrv
