// What the server keeps for each room's connection and for each address
// rooms connect from; shared by the acceptor and the request handling.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "catalogue.h"
#include "held_result.h"
#include "places.h"
#include "server.h"

namespace tunehub {

// What the server holds of results, counted in their encoded bytes: for one
// connection (two results of the largest size), for one address, and for all.
constexpr std::size_t kConnectionHeldBytes = 25u << 20;
constexpr std::size_t kAddressHeldBytes = 40u << 20;
constexpr std::size_t kServerHeldBytes = 128u << 20;

struct Server::Address {
  explicit Address(Budget* server) : budget(kAddressHeldBytes, server) {}
  Budget budget;
  std::mutex lock;
  std::condition_variable turn;
  int running = 0;
};

struct Server::Connection {
  Connection(int fd, std::string ip, std::string peer, std::shared_ptr<Address> address)
      : fd(fd),
        ip(std::move(ip)),
        peer(std::move(peer)),
        address(std::move(address)),
        budget(kConnectionHeldBytes, &this->address->budget) {
    Enter(PlaceState::Hello);
  }
  void Enter(PlaceState s) {
    since = std::chrono::steady_clock::now().time_since_epoch().count();
    state = s;
  }
  PlaceHolder Holder() const {
    return {ip, state.load(), std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(since.load()))};
  }

  const int fd;
  const std::string ip;
  const std::string peer;
  const std::shared_ptr<Address> address;
  Budget budget;
  std::thread thread;
  std::atomic<bool> done{false};
  std::atomic<bool> closing{false};
  std::atomic<PlaceState> state{PlaceState::Hello};
  std::atomic<std::chrono::steady_clock::rep> since{0};
  std::mutex reader_lock;
  std::unique_ptr<CatalogueReader> reader;
  // Results the client fetches in packets, by cursor number.
  std::map<std::uint32_t, std::unique_ptr<HeldResult>> cursors;
  std::uint32_t next_cursor = 1;
};

// An error answer of the server's own.
std::string Reply(const std::string& message);

}  // namespace tunehub
