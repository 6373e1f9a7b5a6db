// tunehub's network side: it listens for room clients, creates the remote
// data module "Tunehub.DM" for each connection, and answers the providers'
// requests from the catalogue.
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "catalogue.h"
#include "result_cache.h"

namespace tunehub {

constexpr const char* kModuleName = "Tunehub.DM";
constexpr const char* kModuleClassId = "{6EE68EED-0503-48A7-8626-C11D1330E902}";

struct ServerOptions {
  std::string database;
  std::string address = "0.0.0.0";
  int port = 211;
  std::string log_path;  // empty: no request log
  int max_connections = 256;
  int hello_timeout_ms = 5000;
  Limits limits;
};

// One line a request: time, client address, provider, statement, and the
// number of rows or the error. Each line is one append to the file, so the
// connections write side by side without waiting for each other.
class RequestLog {
 public:
  bool Open(const std::string& path, std::string& error);
  void Write(const std::string& client, const std::string& provider, const std::string& what,
             const std::string& outcome);
  ~RequestLog();

 private:
  int fd_ = -1;
};

class Server {
 public:
  // Binds and listens, then serves on its own threads; nullptr and a message
  // when the database or the address cannot be used.
  static std::unique_ptr<Server> Start(const ServerOptions& options, std::string& error);
  ~Server();
  void Stop();
  int port() const { return port_; }
  std::string address() const { return options_.address; }

 private:
  struct Connection;
  explicit Server(const ServerOptions& options);
  void AcceptLoop();
  void Serve(Connection& c);
  void Reap(bool all);

  ServerOptions options_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::unique_ptr<ServiceCallWriter> writer_;
  RequestLog log_;
  ResultCache cache_;
  std::thread acceptor_;
  std::mutex connections_lock_;
  std::list<std::unique_ptr<Connection>> connections_;
  int active_ = 0;
};

}  // namespace tunehub
