// The answer cache against the catalogue file: the server's own service
// calls change nothing a room reads and keep the kept answers; a change by
// anyone else drops them, even when a service call follows it.
#include <gtest/gtest.h>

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

}  // namespace
