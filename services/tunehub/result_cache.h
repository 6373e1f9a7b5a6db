// Answers to repeated statements. The rooms send the same few dozen
// statements over and over (a song type, a language, a singer kind), and the
// clients cannot change the catalogue, so an encoded answer is kept and sent
// again while the catalogue stays as it was. Any change to its files by
// anyone else (the operator updating the catalogue) empties the cache; the
// server's own service calls change only their table, which no room's
// statement reads, and keep it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "catalogue.h"

namespace tunehub {

struct CachedAnswer {
  std::string frame;  // the whole Data frame
  std::size_t rows = 0;
};

// The state of the database file and its write-ahead log.
struct FileStamp {
  struct File {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    std::int64_t mtime_ns = 0;
    bool operator==(const File&) const = default;
  };
  File db, wal;
  bool operator==(const FileStamp&) const = default;
};

class ResultCache : public OwnWrites {
 public:
  ResultCache(std::string database, std::size_t max_bytes)
      : database_(std::move(database)), wal_(database_ + "-wal"), max_bytes_(max_bytes) {}

  // The state of the database files, taken before a statement runs.
  FileStamp Take() const;
  // The answer kept for a statement, when the catalogue is still as at `stamp`.
  std::shared_ptr<const CachedAnswer> Find(const std::string& statement, const FileStamp& stamp);
  void Put(const std::string& statement, const FileStamp& stamp,
           std::shared_ptr<const CachedAnswer> frame);

  void Before() override;
  void After(bool alone) override;

 private:
  bool Known(const FileStamp& stamp) const;
  const std::string database_, wal_;
  const std::size_t max_bytes_;
  std::mutex lock_;
  // States of the files that all show the catalogue the kept answers were
  // read from: the latest after the server's own writes, and a few before.
  std::deque<FileStamp> known_;
  int writing_ = 0;
  FileStamp before_write_;
  std::unordered_map<std::string, std::shared_ptr<const CachedAnswer>> entries_;
  std::list<std::string> order_;  // oldest first
  std::size_t bytes_ = 0;
};

}  // namespace tunehub
