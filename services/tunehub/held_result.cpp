#include "held_result.h"

#include <algorithm>
#include <cstring>

#include "text/gbk.h"

namespace tunehub {

namespace wire = dataset::wire;

namespace {

void PutU32(char* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<char>(v >> (24 - 8 * i));
}

std::uint32_t GetU32(const char* at) {
  const auto* p = reinterpret_cast<const unsigned char*>(at);
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

void AppendU32(std::string& s, std::uint32_t v) {
  char b[4];
  PutU32(b, v);
  s.append(b, 4);
}

bool Ascii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

bool Budget::Take(std::size_t n) {
  if (held_.fetch_add(n) + n > cap_) {
    held_.fetch_sub(n);
    return false;
  }
  if (parent_ && !parent_->Take(n)) {
    held_.fetch_sub(n);
    return false;
  }
  return true;
}

void Budget::Give(std::size_t n) {
  held_.fetch_sub(n);
  if (parent_) parent_->Give(n);
}

HeldResult::~HeldResult() { budget_.Give(held_); }

bool HeldResult::Reserve(std::size_t more) {
  const std::size_t need = buf_.size() + more;
  if (need <= held_) return true;
  over_cap_ = need > cap_;
  if (over_cap_) return false;
  // Grown by doubling, as a string would, but counted at the size asked for.
  const std::size_t want = std::min(cap_, std::max(need, held_ * 2));
  if (!budget_.Take(want - held_)) {
    if (!budget_.Take(need - held_)) return false;
    buf_.reserve(need);
    held_ = need;
    return true;
  }
  buf_.reserve(want);
  held_ = want;
  return true;
}

bool HeldResult::Columns(const std::vector<std::string>& utf8_names) {
  std::vector<std::string> names;
  std::size_t size = wire::kHeaderSize + 2 + 4;
  for (const auto& n : utf8_names) {
    names.push_back(text::Utf8ToGbk(n));
    size += 4 + names.back().size();
  }
  if (!Reserve(size)) return false;
  buf_.resize(wire::kHeaderSize);
  buf_[4] = static_cast<char>(wire::kVersion);
  buf_[5] = static_cast<char>(wire::Type::Data);
  buf_.push_back(static_cast<char>(names.size() >> 8));
  buf_.push_back(static_cast<char>(names.size()));
  for (const auto& n : names) {
    AppendU32(buf_, static_cast<std::uint32_t>(n.size()));
    buf_.append(n);
  }
  AppendU32(buf_, 0);  // the row count, known at the end
  cells_at_ = next_at_ = buf_.size();
  columns_ = names.size();
  return true;
}

bool HeldResult::AddRow(const std::vector<std::optional<std::string_view>>& utf8) {
  // A value takes no more bytes in GBK than in UTF-8, so the row's room is
  // known before anything is converted, and it is written in place.
  std::size_t most = 0;
  for (const auto& v : utf8) most += v ? 5 + v->size() : 1;
  if (!Reserve(most)) return false;
  const std::size_t start = buf_.size();
  buf_.resize(start + most);
  char* const begin = buf_.data();
  char* at = begin + start;
  for (const auto& v : utf8) {
    if (!v) {
      *at++ = 0;
      continue;
    }
    *at = 1;
    char* const value = at + 5;
    // Most values (codes, letters, paths) are ASCII and go in as they are.
    char* const end =
        Ascii(*v) ? static_cast<char*>(std::memcpy(value, v->data(), v->size())) + v->size()
                  : text::Utf8ToGbkAt(*v, value);
    PutU32(at + 1, static_cast<std::uint32_t>(end - value));
    at = end;
  }
  buf_.resize(static_cast<std::size_t>(at - begin));
  ++rows_;
  return true;
}

std::string HeldResult::TakeFrame() {
  PutU32(&buf_[cells_at_ - 4], static_cast<std::uint32_t>(rows_));
  AppendU32(buf_, 0);
  PutU32(&buf_[0], static_cast<std::uint32_t>(buf_.size() - 4));
  next_row_ = rows_;
  return std::move(buf_);
}

bool HeldResult::SendNext(wire::Channel& channel, std::int32_t count, std::uint32_t cursor,
                          int timeout_ms, wire::Type type) {
  const std::size_t left = rows_ - next_row_;
  const std::size_t n = count < 0 ? left : std::min<std::size_t>(left, std::size_t(count));
  // The rest of the rows ends where the buffer does; fewer are found by
  // walking their cells: a flag byte, and for a value its length and bytes.
  std::size_t end = next_at_;
  if (n == left)
    end = buf_.size();
  else
    for (std::size_t cell = 0; cell < n * columns_; ++cell)
      end += buf_[end] ? 5 + GetU32(&buf_[end + 1]) : 1;
  const bool more = next_row_ + n < rows_;
  const std::size_t head = cells_at_;
  std::string prefix(buf_, 0, head);
  char tail[4];
  PutU32(tail, more ? cursor : 0);
  PutU32(&prefix[0], static_cast<std::uint32_t>(head - 4 + (end - next_at_) + 4));
  PutU32(&prefix[head - 4], static_cast<std::uint32_t>(n));
  prefix[5] = static_cast<char>(type);
  const std::string_view rows = std::string_view(buf_).substr(next_at_, end - next_at_);
  // Head, rows and tail in one sending, the rows from where they are kept.
  const bool ok = channel.Send({prefix, rows, std::string_view(tail, 4)}, timeout_ms) ==
                  wire::Channel::Status::Ok;
  next_row_ += n;
  next_at_ = end;
  return ok;
}

}  // namespace tunehub
