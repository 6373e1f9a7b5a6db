// Answers to repeated statements. The rooms send the same few dozen
// statements over and over (a song type, a language, a singer kind), and the
// clients cannot change the catalogue, so an encoded answer is kept and sent
// again while the catalogue stays as it was. Any change to its files by
// anyone else (the operator updating the catalogue) empties the cache; the
// server's own service calls change only their table, which no room's
// statement reads, and keep it.
#pragma once

#include <sys/types.h>

#include <array>
#include <atomic>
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

// The state of the database file and its write-ahead log. A commit into
// room the log already has leaves both files' sizes as they were, and a
// coarse file clock can leave their times too: the head of the log's shared
// index, which every commit rewrites (its last frame and checksums), tells
// such commits apart, and stands for the log's file where it can be read.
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
  std::array<unsigned char, 48> log_index{};
  bool operator==(const FileStamp&) const = default;
};

class ResultCache : public OwnWrites {
 public:
  ResultCache(std::string database, std::size_t max_bytes)
      : database_(std::move(database)), wal_(database_ + "-wal"), shm_(database_ + "-shm"),
        max_bytes_(max_bytes) {}
  ~ResultCache() override;
  ResultCache(const ResultCache&) = delete;
  ResultCache& operator=(const ResultCache&) = delete;

  // The state of the database files, taken before a statement runs.
  FileStamp Take() const;
  // The answer kept for a statement, when the catalogue is still as at `stamp`.
  std::shared_ptr<const CachedAnswer> Find(const std::string& statement, const FileStamp& stamp);
  void Put(const std::string& statement, const FileStamp& stamp,
           std::shared_ptr<const CachedAnswer> frame);

  void Before() override;
  void After(const std::function<bool()>& alone) override;
  void LogMoved() override;

 private:
  bool Known(const FileStamp& stamp) const;
  int LogIndexFile() const;
  const std::string database_, wal_, shm_;
  // Opened once it exists; the server's own connections keep it in being
  // while it runs, so the name keeps naming this file until the writer
  // moves to another file put at the path.
  mutable std::atomic<int> shm_fd_{-1};
  mutable std::mutex shm_open_lock_;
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
