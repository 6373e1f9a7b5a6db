// What the driver in the room client and the card process say to each
// other. Each request and each answer is one datagram of a SOCK_SEQPACKET
// socket pair, so a message arrives whole or not at all; the driver sends
// one request and waits, for a bounded time, for its one answer.
//
// The position, which the room client polls twice a second, is also kept
// by the card process in a page it shares with the driver, so that a poll
// costs no round trip while the card decodes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>

namespace reeldrv::card {

// Raised whenever either side reads a message differently; a card process
// of another version answers its hello with its own number and is not used.
constexpr uint32_t kVersion = 1;

// The hello, sent first to every card process: its answer is kVersion.
constexpr uint8_t kHello = 0;

struct Request {
  uint32_t version;
  uint32_t sequence;
  uint8_t command;  // a card command, or kHello
  uint8_t stream;
  uint16_t word;
  uint32_t nameLength;  // bytes of the file name that follow (open only)
  // The command's value; for the open command the stream handle to give
  // the new stream, whose file name (native, UTF-8) follows the request.
  // An open whose name was refused carries no name.
  int64_t param;
};

struct Answer {
  uint32_t version;
  uint32_t sequence;
  int64_t result;
};

constexpr size_t kMaxName = 4096;
constexpr size_t kMaxRequest = sizeof(Request) + kMaxName;

// The file descriptor on which the card process finds its end of the pair.
constexpr int kSocketFd = 3;

// The shared page: the position as a get of 0x206 answers it, and when it
// was last written (ms of CLOCK_MONOTONIC). The card writes the position
// after every command, before its answer, and at least every kSharedEvery;
// the driver takes it only while it is younger than kSharedFresh, and
// otherwise asks, so a card process that hangs is still found out.
struct Shared {
  std::atomic<uint32_t> position;
  std::atomic<uint64_t> writtenMs;
};
constexpr int kSharedFd = 4;
constexpr size_t kSharedSize = 4096;
constexpr uint64_t kSharedEveryMs = 20;
constexpr uint64_t kSharedFreshMs = 1000;

inline uint64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

}  // namespace reeldrv::card
