#include "fake_driver_calls.h"

namespace fake_driver {
std::vector<Call> calls;
win::HDRVR openAnswer = 0;
win::LRESULT sendAnswer = 0;
}  // namespace fake_driver

namespace win {

HDRVR OpenDriver(LPCWSTR driverName, LPCWSTR sectionName, LPARAM lParam) {
  fake_driver::calls.push_back({"open", 0, 0, 0, lParam, driverName, sectionName});
  return fake_driver::openAnswer;
}

LRESULT SendDriverMessage(HDRVR hdrvr, UINT message, LPARAM lParam1, LPARAM lParam2) {
  fake_driver::calls.push_back({"send", hdrvr, message, lParam1, lParam2, {}, {}});
  return fake_driver::sendAnswer;
}

LRESULT CloseDriver(HDRVR hdrvr, LPARAM lParam1, LPARAM lParam2) {
  fake_driver::calls.push_back({"close", hdrvr, 0, lParam1, lParam2, {}, {}});
  return 0;
}

}  // namespace win
