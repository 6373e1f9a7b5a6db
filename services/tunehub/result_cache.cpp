#include "result_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace tunehub {

namespace {

FileStamp::File StampOf(const std::string& path) {
  struct stat st {};
  FileStamp::File f;
  if (stat(path.c_str(), &st) != 0) return f;
  f.exists = true;
  f.dev = st.st_dev;
  f.ino = st.st_ino;
  f.size = st.st_size;
  f.mtime_ns = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return f;
}

// States of the files kept as equal to the latest: enough for the answers
// of the statements that ran across a few service calls.
constexpr std::size_t kKnownStamps = 8;

}  // namespace

ResultCache::~ResultCache() {
  if (const int fd = shm_fd_.load(); fd >= 0) ::close(fd);
}

int ResultCache::LogIndexFile() const {
  int fd = shm_fd_.load(std::memory_order_acquire);
  if (fd >= 0) return fd;
  std::lock_guard guard(shm_open_lock_);
  fd = shm_fd_.load(std::memory_order_relaxed);
  if (fd < 0) {
    fd = ::open(shm_.c_str(), O_RDONLY | O_CLOEXEC);
    shm_fd_.store(fd, std::memory_order_release);
  }
  return fd;
}

void ResultCache::LogMoved() {
  // A stamp read meanwhile from the index let go is only one not known.
  std::lock_guard guard(shm_open_lock_);
  if (const int fd = shm_fd_.exchange(-1); fd >= 0) ::close(fd);
}

FileStamp ResultCache::Take() const {
  FileStamp stamp;
  stamp.db = StampOf(database_);
  // Every commit, restart and truncation of the log rewrites the head of
  // its index, so the log's own file need not be looked at as well; only
  // when the index cannot be read is it. Read while a commit writes it, the
  // head comes out as neither state: an unknown stamp, which only empties
  // the cache once more than needed.
  const int fd = LogIndexFile();
  if (fd < 0 || ::pread(fd, stamp.log_index.data(), stamp.log_index.size(), 0) !=
                    static_cast<ssize_t>(stamp.log_index.size())) {
    stamp.log_index.fill(0);
    stamp.wal = StampOf(wal_);
  }
  return stamp;
}

bool ResultCache::Known(const FileStamp& stamp) const {
  return std::find(known_.begin(), known_.end(), stamp) != known_.end();
}

std::shared_ptr<const CachedAnswer> ResultCache::Find(const std::string& statement,
                                                     const FileStamp& stamp) {
  std::lock_guard guard(lock_);
  if (!Known(stamp)) {
    // Mid-way through a service call of ours the files are in a state not
    // yet known to be ours: nothing is answered from the cache, and nothing
    // is dropped on its account.
    if (writing_) return nullptr;
    entries_.clear();
    order_.clear();
    bytes_ = 0;
    known_.assign(1, stamp);
    return nullptr;
  }
  auto it = entries_.find(statement);
  return it == entries_.end() ? nullptr : it->second;
}

void ResultCache::Put(const std::string& statement, const FileStamp& stamp,
                      std::shared_ptr<const CachedAnswer> frame) {
  const std::size_t size = frame->frame.size() + statement.size();
  if (size > max_bytes_ / 4) return;
  std::lock_guard guard(lock_);
  // An answer computed before a change is not kept.
  if (!Known(stamp) || entries_.count(statement)) return;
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

void ResultCache::Before() {
  const FileStamp stamp = Take();
  std::lock_guard guard(lock_);
  ++writing_;
  before_write_ = stamp;
}

void ResultCache::After(const std::function<bool()>& alone_since_before) {
  const FileStamp stamp = Take();
  const bool alone = alone_since_before();
  std::lock_guard guard(lock_);
  --writing_;
  // Only when the files were as known just before the write, and nobody
  // else committed since, is the new state the same catalogue.
  if (!alone || !Known(before_write_)) return;
  known_.push_back(stamp);
  if (known_.size() > kKnownStamps) known_.pop_front();
}

}  // namespace tunehub
