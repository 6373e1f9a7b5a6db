#include <cmath>

#include "command.h"

namespace reeldrv {

double LevelToMpvVolume(uint32_t level) {
  if (level == 0) return 0.0;
  if (level > 255) level = 255;
  double decibels = -40.0 * (1.0 - level / 255.0);
  return 100.0 * std::pow(10.0, decibels / 60.0);
}

}  // namespace reeldrv
