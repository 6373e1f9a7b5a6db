// Who gets a connection place when a room connects. Rooms keep their
// connection for hours, mostly idle, so idleness alone never costs a room
// its place. While places are free every room gets one, from whatever
// address. When every place is taken, a room from an address that holds
// at least two places fewer than the address holding the most takes one of
// that address's places: the connection that has not finished its hello
// the longest, else the one idle the longest, else the one busy the
// longest is closed. Any other room is turned away with "too many
// connections". So one address, or a few, can fill the server only while
// no one else wants in.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tunehub {

enum class PlaceState { Hello, Idle, Busy };

struct PlaceHolder {
  std::string address;
  PlaceState state = PlaceState::Hello;
  std::chrono::steady_clock::time_point since;  // in this state since
};

struct Admission {
  bool admit = false;
  std::optional<std::size_t> evict;  // index into the holders
};

Admission Admit(const std::vector<PlaceHolder>& holders, const std::string& address,
                std::size_t places);

}  // namespace tunehub
