// The room runs of the dataset benchmark: one room back to back, and many
// rooms pausing between requests as guests do.
#pragma once

#include <atomic>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "dataset_bench.h"

namespace bench {

// Requests drawn as rooms send them: each shape at its share, a given share
// of the statements made new texts (a service call always does full work).
class RequestMix {
 public:
  RequestMix(const std::vector<Shape>& shapes, double new_share);
  Request Next(std::mt19937& rng, std::atomic<unsigned long>& variants, bool& is_new) const;
  // Every repeated text sent once, so the server has seen each.
  void Warm(Room& room) const;

 private:
  std::vector<Shape> shapes_;
  double new_share_;
  std::vector<int> cumulative_;
  // The next fresh value of each shape, handed out to every room in turn.
  mutable std::vector<std::atomic<std::size_t>> next_;
};

struct RoomRun {
  std::vector<double> latencies;  // ms of each request answered within the run
  long failures = 0;
  long possible = 0;  // requests that instant answers would have allowed
  long new_requests = 0;
  long calls = 0;  // service calls answered within the run
  double P(double p) const;
};

RoomRun RunOneRoomBackToBack(const std::string& address, const RequestMix& mix, double seconds,
                             std::atomic<unsigned long>& variants);
// Many rooms: the first second after all of them connect at once, and then
// `seconds` of all of them going on, each from its own point of a pause;
// `at_steady` is called as that run begins.
struct ManyRoomsRun {
  RoomRun first_second;
  RoomRun steady;
};
ManyRoomsRun RunManyRooms(const std::string& address, const RequestMix& mix, int rooms, double seconds,
                          std::atomic<unsigned long>& variants,
                          const std::function<void()>& at_steady = {});

}  // namespace bench
