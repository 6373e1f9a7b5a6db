#include "result_cache.h"

#include <sys/stat.h>

namespace tunehub {

std::string ResultCache::Stamp() const {
  std::string stamp;
  for (const char* suffix : {"", "-wal"}) {
    struct stat st {};
    if (stat((database_ + suffix).c_str(), &st) != 0) {
      stamp += "-;";
      continue;
    }
    stamp += std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
             std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ";";
  }
  return stamp;
}

void ResultCache::ClearIfChanged(const std::string& stamp) {
  if (stamp == stamp_) return;
  entries_.clear();
  order_.clear();
  bytes_ = 0;
  stamp_ = stamp;
}

std::shared_ptr<const CachedAnswer> ResultCache::Find(const std::string& statement,
                                                     const std::string& stamp) {
  std::lock_guard guard(lock_);
  ClearIfChanged(stamp);
  auto it = entries_.find(statement);
  return it == entries_.end() ? nullptr : it->second;
}

void ResultCache::Put(const std::string& statement, const std::string& stamp,
                      std::shared_ptr<const CachedAnswer> frame) {
  const std::size_t size = frame->frame.size() + statement.size();
  if (size > max_bytes_ / 4) return;
  std::lock_guard guard(lock_);
  // An answer computed before a change is not kept.
  if (stamp != stamp_ || entries_.count(statement)) return;
  while (bytes_ + size > max_bytes_ && !order_.empty()) {
    auto victim = entries_.find(order_.front());
    bytes_ -= victim->second->frame.size() + victim->first.size();
    entries_.erase(victim);
    order_.pop_front();
  }
  entries_.emplace(statement, std::move(frame));
  order_.push_back(statement);
  bytes_ += size;
}

}  // namespace tunehub
