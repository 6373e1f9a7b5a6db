// Results as the server holds them: encoded rows in one buffer, exactly as
// they go out in data packets, and the bytes of every such buffer counted
// against the budgets of its connection, its room's address and the whole
// server, so that no room can make the server hold more than its share.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/wire.h"

namespace tunehub {

// Bytes held, up to a cap, and counted in the parent's budget too.
class Budget {
 public:
  explicit Budget(std::size_t cap, Budget* parent = nullptr) : cap_(cap), parent_(parent) {}
  Budget(const Budget&) = delete;
  Budget& operator=(const Budget&) = delete;
  // Takes n bytes here and in every parent, or nothing when any would go
  // over its cap.
  bool Take(std::size_t n);
  void Give(std::size_t n);
  std::size_t held() const { return held_; }

 private:
  const std::size_t cap_;
  Budget* const parent_;
  std::atomic<std::size_t> held_{0};
};

// A result's rows encoded as a data packet's cells, row by row, in one
// buffer that starts with the packet's header and column names. Values
// arrive in UTF-8 and are held in GBK.
class HeldResult {
 public:
  HeldResult(Budget& budget, std::size_t cap) : budget_(budget), cap_(cap) {}
  ~HeldResult();
  HeldResult(const HeldResult&) = delete;
  HeldResult& operator=(const HeldResult&) = delete;

  // Each false when the bytes cannot be held: over the result's cap or a budget.
  bool Columns(const std::vector<std::string>& utf8_names);
  // One row's values; nothing of the row is held when it is refused.
  bool AddRow(const std::vector<std::optional<std::string_view>>& utf8);
  // Whether the last refusal came from the result's own cap (else a budget).
  bool OverCap() const { return over_cap_; }

  std::size_t rows() const { return rows_; }
  std::size_t bytes() const { return held_; }
  // The whole result as one data frame with no cursor; the result is spent,
  // but its bytes stay counted until it is destroyed, which is while the
  // frame is being sent.
  std::string TakeFrame();
  // Sends the rows [next, next + count) as one data frame whose cursor is
  // `cursor` when rows remain after them (0 otherwise), straight from the
  // buffer; count < 0 sends every row left. A part of a whole answer that
  // is still being read goes as a DataPart frame. False when the send fails.
  bool SendNext(dataset::wire::Channel& channel, std::int32_t count, std::uint32_t cursor,
                int timeout_ms, dataset::wire::Type type = dataset::wire::Type::Data);
  // Bytes of rows not sent yet.
  std::size_t unsent() const { return buf_.size() - next_at_; }
  bool sent_any() const { return next_row_ > 0; }
  bool Finished() const { return next_row_ == rows_; }

 private:
  bool Reserve(std::size_t more);
  Budget& budget_;
  const std::size_t cap_;
  bool over_cap_ = false;
  std::size_t held_ = 0;  // what the budget counts: the buffer's capacity
  std::string buf_;
  std::size_t cells_at_ = 0;  // where the first row starts
  std::size_t rows_ = 0;
  std::size_t columns_ = 0;
  std::size_t next_row_ = 0;  // rows sent so far
  std::size_t next_at_ = 0;   // where the next row to send starts
};

}  // namespace tunehub
