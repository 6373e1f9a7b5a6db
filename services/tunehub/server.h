// tunehub's network side: it listens for room clients, creates the remote
// data module "Tunehub.DM" for each connection, and answers the providers'
// requests from the catalogue.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "catalogue.h"
#include "held_result.h"
#include "reader_pool.h"
#include "request_log.h"
#include "result_cache.h"

namespace tunehub {

constexpr const char* kModuleName = "Tunehub.DM";
constexpr const char* kModuleClassId = "{6EE68EED-0503-48A7-8626-C11D1330E902}";

// The longest room name a service call may carry, in GBK bytes: the room
// client reads at most this much of the name from its settings file.
constexpr std::size_t kMaxRoomNameBytes = 2047;
// A room sends one call a press, and the few it could not send while the
// server was away.
constexpr std::size_t kMaxApplyRecords = 64;
// Descriptors one room's connection may use: its socket twice, the catalogue
// file with its write-ahead log and index, and a sort's temporary files.
constexpr int kDescriptorsPerConnection = 8;

struct ServerOptions {
  std::string database;
  std::string address = "0.0.0.0";
  int port = 211;
  std::string log_path;  // empty: no request log
  int max_connections = 256;
  int hello_timeout_ms = 5000;
  Limits limits;
};

class Server {
 public:
  // Binds and listens, then serves on its own threads; nullptr and a message
  // when the database or the address cannot be used. When the open-file
  // limit cannot be raised far enough for every place, there are fewer
  // places, and the server says so on its error output.
  static std::unique_ptr<Server> Start(const ServerOptions& options, std::string& error);
  ~Server();
  // Stops taking rooms, interrupts every running statement and closes every
  // connection. True when every connection's thread has ended within
  // `grace`; the others are left to end on their own (the process is about
  // to exit). Everything acknowledged is already on disk.
  bool Stop(std::chrono::milliseconds grace = std::chrono::hours(24));
  int port() const { return port_; }
  std::string address() const { return options_.address; }
  int places() const { return options_.max_connections; }

 private:
  struct Connection;
  struct Address;
  explicit Server(const ServerOptions& options);
  void AcceptLoop();
  void AcceptOne();
  void Accept(int fd, const std::string& ip, const std::string& peer);
  void Refuse(int fd, const std::string& peer);
  void Serve(Connection& c);
  void Requests(Connection& c, dataset::wire::Channel& channel);
  bool Open(Connection& c, dataset::wire::Channel& channel, const std::string& payload);
  bool Apply(Connection& c, dataset::wire::Channel& channel, const std::string& payload);
  void Close(Connection& c);
  void Reap();

  ServerOptions options_;
  int listen_fd_ = -1;
  int spare_fd_ = -1;  // given up to turn a room away when descriptors run out
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::unique_ptr<ServiceCallWriter> writer_;
  RequestLog log_;
  ResultCache cache_;
  ReaderPool readers_;
  Budget held_;  // bytes of results held, all connections together
  std::thread acceptor_;
  std::mutex connections_lock_;
  std::condition_variable connection_ended_;
  std::list<std::unique_ptr<Connection>> connections_;
  std::map<std::string, std::weak_ptr<Address>> addresses_;
};

}  // namespace tunehub
