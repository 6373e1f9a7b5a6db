// Installable drivers: a driver is a shared library registered by name
// under a section key of HKEY_LOCAL_MACHINE (for "Drivers32" the key
// "Software\Microsoft\Windows NT\CurrentVersion\Drivers32"), the value named
// by the driver holding the library's path. The interface between loader
// and library is reeldrv_api.h.
//
// A driver that is not registered, does not load, speaks another interface
// version or refuses to open gives handle 0. Every message to handle 0 (or
// to a handle that is not open) answers 0, and closing it is harmless.
//
// The calls are meant for one thread: a handle must not be closed while
// another thread still sends it a message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "win/reeldrv_api.h"
#include "win/types.h"

namespace win {

using HDRVR = std::uint32_t;
using LPCWSTR = const wchar_t*;

// The registry key (under HKEY_LOCAL_MACHINE) that holds a section's drivers.
std::string DriverSectionKey(std::string_view section);

HDRVR OpenDriver(LPCWSTR driverName, LPCWSTR sectionName, LPARAM lParam);
LRESULT SendDriverMessage(HDRVR hdrvr, UINT message, LPARAM lParam1, LPARAM lParam2);
// Sends DRV_CLOSE with both parameters, then DRV_DISABLE and DRV_FREE, and
// unloads the library. Answers DRV_CLOSE's result; 0 for handle 0.
LRESULT CloseDriver(HDRVR hdrvr, LPARAM lParam1, LPARAM lParam2);

}  // namespace win
