// What the driver in the room client and the card process say to each
// other. Each request and each answer is one datagram of a SOCK_SEQPACKET
// socket pair, so a message arrives whole or not at all; the driver sends
// one request and waits, for a bounded time, for its one answer.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace reeldrv::card
