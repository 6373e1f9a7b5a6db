// Catalogue readers kept open between rooms' connections. Opening one costs
// the engine's reading of the schema and fresh memory for it: alone a
// fraction of a millisecond, but when a whole venue's rooms come back at
// once (after the server restarted) hundreds of opens at once queue behind
// each other for a good part of a second, and every room's first statement
// waits for its own. So readers are opened ahead, one after the other on a
// thread of the pool's own, up to one a place, and a room that leaves gives
// its reader back for the next.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogue.h"

namespace tunehub {

class ReaderPool {
 public:
  // Opens a reader of the catalogue file now at the path; nullptr and a
  // message when it cannot.
  using Opener = std::function<std::unique_ptr<CatalogueReader>(std::string& error)>;
  // Readers are opened with `open`, or plainly when there is none.
  ReaderPool(std::string database, const Limits& limits, Opener open = {});
  ~ReaderPool();
  ReaderPool(const ReaderPool&) = delete;
  ReaderPool& operator=(const ReaderPool&) = delete;

  // Starts opening readers ahead until `most` are open, those in use counted.
  void Fill(std::size_t most);
  // A reader of the catalogue file now at the path: a kept one, else a new
  // one; nullptr and a message when the file cannot be opened. Kept readers
  // of a file that has since been replaced are closed.
  std::unique_ptr<CatalogueReader> Take(std::string& error);
  // Back from a connection that ended. An interrupted reader stops every
  // later statement too, and is closed.
  void Give(std::unique_ptr<CatalogueReader> reader);
  // Stops opening readers ahead; kept ones stay until the pool is destroyed.
  void Stop();
  std::size_t kept();

 private:
  void FillLoop();
  std::unique_ptr<CatalogueReader> OpenReader(std::string& error);

  const std::string database_;
  const Limits limits_;
  const Opener open_;
  // Counts readers given back and opened by rooms: the filler waits for
  // one before it tries a file again that could not be opened.
  std::uint64_t returns_ = 0;
  std::mutex lock_;
  std::condition_variable wake_;
  std::vector<std::unique_ptr<CatalogueReader>> kept_;
  std::size_t in_use_ = 0;
  std::size_t most_ = 0;
  bool stopping_ = false;
  std::thread filler_;
};

}  // namespace tunehub
