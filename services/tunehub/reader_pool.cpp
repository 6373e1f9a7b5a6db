#include "reader_pool.h"

namespace tunehub {

ReaderPool::ReaderPool(std::string database, const Limits& limits, Opener open)
    : database_(std::move(database)), limits_(limits), open_(std::move(open)) {}

std::unique_ptr<CatalogueReader> ReaderPool::OpenReader(std::string& error) {
  return open_ ? open_(error) : CatalogueReader::Open(database_, limits_, error);
}

ReaderPool::~ReaderPool() { Stop(); }

void ReaderPool::Fill(std::size_t most) {
  std::lock_guard guard(lock_);
  most_ = most;
  if (!filler_.joinable() && !stopping_) filler_ = std::thread([this] { FillLoop(); });
  wake_.notify_one();
}

void ReaderPool::FillLoop() {
  std::unique_lock guard(lock_);
  for (;;) {
    wake_.wait(guard, [&] { return stopping_ || kept_.size() + in_use_ < most_; });
    if (stopping_) return;
    guard.unlock();
    std::string error;
    auto reader = OpenReader(error);
    guard.lock();
    // A file that cannot be opened now is the first room's to report; the
    // pool waits for a reader to come back, or a room to open one, before
    // it tries again (readers kept of a file put away do not count).
    if (!reader) {
      const std::uint64_t seen = returns_;
      wake_.wait(guard, [&] { return stopping_ || returns_ != seen; });
      continue;
    }
    kept_.push_back(std::move(reader));
  }
}

std::unique_ptr<CatalogueReader> ReaderPool::Take(std::string& error) {
  std::vector<std::unique_ptr<CatalogueReader>> stale;
  {
    std::lock_guard guard(lock_);
    ++in_use_;
    if (!kept_.empty()) {
      std::unique_ptr<CatalogueReader> reader = std::move(kept_.back());
      kept_.pop_back();
      if (reader->ReadsFileAt(database_)) return reader;
      // The catalogue was replaced: every kept reader reads the old file.
      stale = std::move(kept_);
      kept_.clear();
      stale.push_back(std::move(reader));
    }
  }
  stale.clear();
  auto reader = OpenReader(error);
  std::lock_guard guard(lock_);
  if (!reader) --in_use_;
  if (reader) ++returns_;
  // Readers of the file as it is now take the place of the stale ones.
  wake_.notify_one();
  return reader;
}

void ReaderPool::Give(std::unique_ptr<CatalogueReader> reader) {
  if (!reader) return;
  std::unique_lock guard(lock_);
  --in_use_;
  ++returns_;
  if (!stopping_ && !reader->Interrupted() && kept_.size() + in_use_ < most_)
    kept_.push_back(std::move(reader));
  wake_.notify_one();
  guard.unlock();
  reader.reset();
}

void ReaderPool::Stop() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (filler_.joinable()) filler_.join();
}

std::size_t ReaderPool::kept() {
  std::lock_guard guard(lock_);
  return kept_.size();
}

}  // namespace tunehub
