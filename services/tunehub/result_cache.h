// Answers to repeated statements. The rooms send the same few dozen
// statements over and over (a song type, a language, a singer kind), and the
// clients cannot change the catalogue, so an encoded answer is kept and sent
// again while the database files stay as they were. Any change to them (the
// operator updating the catalogue, a service call being recorded) empties
// the cache.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tunehub {

struct CachedAnswer {
  std::string frame;  // the whole Data frame
  std::size_t rows = 0;
};

class ResultCache {
 public:
  ResultCache(std::string database, std::size_t max_bytes)
      : database_(std::move(database)), max_bytes_(max_bytes) {}

  // The state of the database files, taken before a statement runs.
  std::string Stamp() const;
  // The answer kept for a statement, when the files are still as `stamp`.
  std::shared_ptr<const CachedAnswer> Find(const std::string& statement, const std::string& stamp);
  void Put(const std::string& statement, const std::string& stamp,
           std::shared_ptr<const CachedAnswer> frame);

 private:
  void ClearIfChanged(const std::string& stamp);
  const std::string database_;
  const std::size_t max_bytes_;
  std::mutex lock_;
  std::string stamp_;
  std::unordered_map<std::string, std::shared_ptr<const CachedAnswer>> entries_;
  std::list<std::string> order_;  // oldest first
  std::size_t bytes_ = 0;
};

}  // namespace tunehub
