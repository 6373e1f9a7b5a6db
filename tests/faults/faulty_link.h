// A loopback link between a room and its catalogue server that can be told
// to spoil the server's answers: silence, garbage, a frame over the size
// limit, an answer of the wrong kind, a data packet whose counts lie, or an
// answer cut short by a closed connection. Everything the room sends goes
// through unchanged, so the server really runs each request.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace faults {

enum class Spoil { None, Silence, Garbage, OversizedFrame, WrongAnswer, LyingPacket, CutShort };

class FaultyLink {
 public:
  // Listens on listen_address:211 and forwards to upstream_address:211.
  // Throws std::runtime_error when it cannot listen.
  FaultyLink(const std::string& listen_address, const std::string& upstream_address);
  ~FaultyLink();
  FaultyLink(const FaultyLink&) = delete;
  FaultyLink& operator=(const FaultyLink&) = delete;

  // Applies to answers that arrive from now on.
  void Set(Spoil spoil) { spoil_ = spoil; }

 private:
  void Run();
  int listener_ = -1;
  std::string upstream_;
  std::atomic<Spoil> spoil_{Spoil::None};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace faults
