// The decoder card's command message as a driver receives it.
#pragma once

#include <cstdint>

#include "win/reeldrv_api.h"

namespace reeldrv {

struct Command {
  uint8_t command;
  uint8_t stream;
  uint16_t word;
  intptr_t param;
};

inline Command UnpackCommand(intptr_t lparam1, intptr_t lparam2) {
  auto packed = static_cast<uint32_t>(lparam1);
  return Command{static_cast<uint8_t>(packed & 0xFF), static_cast<uint8_t>((packed >> 8) & 0xFF),
                 static_cast<uint16_t>(packed >> 16), lparam2};
}

// Stream handles count up and skip every value whose low 16 bits are 0,
// since the room client keeps only those bits and reads 0 as no stream.
inline uint32_t NextStreamHandle(uint32_t last) {
  uint32_t next = last + 1;
  if ((next & 0xFFFF) == 0) ++next;
  return next;
}

// A volume level (0-255, as the room client steps it) as an mpv volume.
// Each level step changes the loudness by the same number of decibels over
// a 40 dB range, level 255 being full volume and 0 silence. mpv's volume v
// gives the gain (v/100)^3, that is 60 * log10(v/100) dB.
double LevelToMpvVolume(uint32_t level);

constexpr uint32_t kInitialVolumeLevel = 200;

}  // namespace reeldrv
