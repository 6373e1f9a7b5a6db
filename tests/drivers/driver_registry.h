// A registry of its own for each test program, in a temporary folder, and
// the registration of a driver library in it.
#pragma once

#include <cstdlib>
#include <string>

#include "../win/temp_folder.h"
#include "win/drivers.h"
#include "win/registry.h"

namespace drivers_test {

// Removed with everything in it when the test program ends.
inline std::string TemporaryFolder() {
  static const TempFolder folder;
  return folder.path();
}

inline void UseTemporaryRegistry() {
  setenv("TUNEDESK_REGISTRY", (TemporaryFolder() + "/registry").c_str(), 1);
}

inline bool RegisterReeldrv(const std::string& libraryPath) {
  return win::RegSetString(win::HKEY_LOCAL_MACHINE, win::DriverSectionKey("Drivers32"), "reeldrv", libraryPath);
}

// A fresh registry of the test's own in which "reeldrv" is the library.
inline bool UseRegistryWithReeldrv(const std::string& libraryPath) {
  UseTemporaryRegistry();
  return RegisterReeldrv(libraryPath);
}

}  // namespace drivers_test
