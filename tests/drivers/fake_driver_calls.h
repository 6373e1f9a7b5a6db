// A stand-in for the platform's driver calls that records what the binding
// asks of it.
#pragma once

#include <string>
#include <vector>

#include "win/drivers.h"

namespace fake_driver {

struct Call {
  std::string what;  // "open", "send" or "close"
  win::HDRVR handle;
  win::UINT message;
  win::LPARAM lParam1;
  win::LPARAM lParam2;
  std::wstring driver;
  std::wstring section;
};

extern std::vector<Call> calls;
extern win::HDRVR openAnswer;
extern win::LRESULT sendAnswer;

}  // namespace fake_driver
