// The answer cache against the catalogue file: the server's own service
// calls change nothing a room reads and keep the kept answers; a change by
// anyone else drops them, even when a service call follows it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "catalogue.h"
#include "fixture.h"
#include "result_cache.h"

namespace {

class AnswerCache : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = fixture::TempDir() + "/catalogue.db";
    fixture::MakeCatalogue(db_);
    cache_ = std::make_unique<tunehub::ResultCache>(db_, 1u << 20);
    std::string error;
    writer_ = tunehub::ServiceCallWriter::Open(db_, error, cache_.get());
    ASSERT_TRUE(writer_) << error;
  }
  void Keep(const std::string& statement) {
    const auto stamp = cache_->Take();
    ASSERT_FALSE(cache_->Find(statement, stamp));
    auto answer = std::make_shared<tunehub::CachedAnswer>();
    answer->frame = "answer to " + statement;
    cache_->Put(statement, stamp, std::move(answer));
  }
  bool Kept(const std::string& statement) { return cache_->Find(statement, cache_->Take()) != nullptr; }
  void Call(const std::string& room) {
    std::string error;
    ASSERT_TRUE(writer_->Insert({{"ClientName", room}}, error)) << error;
  }
  void ChangeCatalogue() { fixture::AddSingerFromOutside(db_); }
  std::string db_;
  std::unique_ptr<tunehub::ResultCache> cache_;
  std::unique_ptr<tunehub::ServiceCallWriter> writer_;
};

TEST_F(AnswerCache, keeps_its_answers_across_service_calls) {
  Keep("a");
  Call("Room1");
  Call("Room2");
  EXPECT_TRUE(Kept("a"));
  // An answer computed before a call is as good as one after it.
  const auto before = cache_->Take();
  Call("Room3");
  cache_->Put("b", before, std::make_shared<tunehub::CachedAnswer>());
  EXPECT_TRUE(Kept("b"));
  EXPECT_EQ(fixture::ServiceCallNames(db_), (std::vector<std::string>{"Room1", "Room2", "Room3"}));
}

TEST_F(AnswerCache, drops_its_answers_on_a_change_by_another_connection) {
  Keep("a");
  ChangeCatalogue();
  EXPECT_FALSE(Kept("a"));
  // A change not yet looked at when a call is written is still a change.
  Keep("a");
  ChangeCatalogue();
  Call("Room1");
  EXPECT_FALSE(Kept("a"));
}

TEST_F(AnswerCache, drops_its_answers_on_a_change_that_leaves_sizes_and_times_as_they_were) {
  // A service call of ours, then another program's change within the same
  // tick of a coarse file clock (a jiffy on many kernels), written into
  // room the log already had: the files' sizes and times read as before.
  Call("Room1");
  Keep("a");
  struct stat db_before {}, log_before {};
  ASSERT_EQ(::stat(db_.c_str(), &db_before), 0);
  ASSERT_EQ(::stat((db_ + "-wal").c_str(), &log_before), 0);
  ChangeCatalogue();
  for (const auto& [path, was] : {std::pair{db_, db_before}, std::pair{db_ + "-wal", log_before}}) {
    struct stat now {};
    ASSERT_EQ(::stat(path.c_str(), &now), 0);
    ASSERT_EQ(now.st_size, was.st_size) << path;
    const timespec times[2] = {was.st_atim, was.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  EXPECT_FALSE(Kept("a"));
}

// Another program commits right as the server's own service call ends,
// after the call's commit and before the cache has looked at the files.
class CommitAtTheEnd : public tunehub::OwnWrites {
 public:
  CommitAtTheEnd(tunehub::ResultCache& cache, std::string db) : cache_(cache), db_(std::move(db)) {}
  void Before() override { cache_.Before(); }
  void After(const std::function<bool()>& alone) override {
    if (armed_) fixture::AddSingerFromOutside(db_);
    cache_.After(alone);
  }
  bool armed_ = false;

 private:
  tunehub::ResultCache& cache_;
  std::string db_;
};

TEST_F(AnswerCache, drops_its_answers_on_a_change_that_lands_as_a_service_call_ends) {
  CommitAtTheEnd watch(*cache_, db_);
  std::string error;
  writer_ = tunehub::ServiceCallWriter::Open(db_, error, &watch);
  ASSERT_TRUE(writer_) << error;
  Call("Room1");
  Keep("a");
  watch.armed_ = true;
  Call("Room2");
  EXPECT_FALSE(Kept("a"));
}

}  // namespace
