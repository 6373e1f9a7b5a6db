#include "dataset/wire.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace dataset::wire {
namespace {

void PutU32(char* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<char>(v >> (24 - 8 * i));
}
std::uint32_t GetU32(const char* at) {
  const auto* b = reinterpret_cast<const unsigned char*>(at);
  return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

class Writer {
 public:
  explicit Writer(Type type) {
    buf_.resize(4);
    U8(kVersion);
    U8(static_cast<std::uint8_t>(type));
  }
  void U8(std::uint8_t v) { buf_.push_back(static_cast<char>(v)); }
  void U16(std::uint16_t v) {
    const char b[2] = {static_cast<char>(v >> 8), static_cast<char>(v)};
    buf_.append(b, 2);
  }
  void U32(std::uint32_t v) {
    char b[4];
    PutU32(b, v);
    buf_.append(b, 4);
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void Str(std::string_view s) {
    U32(static_cast<std::uint32_t>(s.size()));
    buf_.append(s);
  }
  void Opt(const Value& v) {
    U8(v ? 1 : 0);
    if (v) Str(*v);
  }
  std::string Finish() {
    Patch(0, static_cast<std::uint32_t>(buf_.size() - 4));
    return std::move(buf_);
  }
  std::size_t Size() const { return buf_.size(); }
  void Patch(std::size_t at, std::uint32_t v) { PutU32(&buf_[at], v); }
  std::string& Buffer() { return buf_; }

 private:
  std::string buf_;
};

// Every read checks the bytes that remain; after the first failure all
// reads fail, so a decoder tests ok() once at the end.
class Reader {
 public:
  explicit Reader(std::string_view p) : p_(p) {}
  bool ok() const { return ok_; }
  bool AtEnd() const { return ok_ && pos_ == p_.size(); }
  std::size_t Left() const { return p_.size() - pos_; }
  std::string_view Rest() const { return ok_ ? p_.substr(pos_) : std::string_view(); }
  std::uint8_t U8() {
    if (!Need(1)) return 0;
    return static_cast<std::uint8_t>(p_[pos_++]);
  }
  std::uint16_t U16() {
    const std::uint16_t hi = U8();
    return static_cast<std::uint16_t>(hi << 8 | U8());
  }
  std::uint32_t U32() {
    const std::uint32_t hi = U16();
    return hi << 16 | U16();
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  std::string_view View() {
    const std::uint32_t n = U32();
    if (!Need(n)) return {};
    const std::string_view s = p_.substr(pos_, n);
    pos_ += n;
    return s;
  }
  std::string Str() { return std::string(View()); }
  Value Opt() {
    const std::uint8_t flag = U8();
    if (flag == 0) return std::nullopt;
    if (flag != 1) {
      ok_ = false;
      return std::nullopt;
    }
    return Str();
  }
  // A count of items each at least min_size bytes long must fit in what is
  // left, so a forged count never drives a large allocation.
  bool Plausible(std::uint64_t count, std::uint64_t min_size) {
    if (count * min_size > Left()) ok_ = false;
    return ok_;
  }

 private:
  bool Need(std::size_t n) {
    if (!ok_ || n > Left()) ok_ = false;
    return ok_;
  }
  std::string_view p_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

template <typename T>
std::optional<T> Done(Reader& r, T value) {
  if (!r.AtEnd()) return std::nullopt;
  return value;
}

}  // namespace

std::string EncodeHello(const Hello& m) {
  Writer w(Type::Hello);
  w.Str(m.server_name);
  w.Str(m.class_id);
  return w.Finish();
}
std::string EncodeHelloOk(std::string_view server_name) {
  Writer w(Type::HelloOk);
  w.Str(server_name);
  return w.Finish();
}
std::string EncodeOpen(const OpenRequest& m) {
  Writer w(Type::Open);
  w.Str(m.provider);
  w.Str(m.command);
  w.I32(m.packet_records);
  return w.Finish();
}
std::string EncodeData(const Packet& m) {
  DataEncoder e(m.columns);
  for (const auto& row : m.rows)
    for (std::size_t i = 0; i < m.columns.size(); ++i) {
      if (i < row.size() && row[i])
        e.Add(row[i]->data(), row[i]->size());
      else
        e.AddNull();
    }
  return e.Finish(m.cursor);
}

DataEncoder::DataEncoder(const std::vector<std::string>& columns) : columns_(columns.size()) {
  Writer w(Type::Data);
  w.U16(static_cast<std::uint16_t>(columns.size()));
  for (const auto& c : columns) w.Str(c);
  rows_at_ = w.Size();
  w.U32(0);
  buf_ = std::move(w.Buffer());
}

void DataEncoder::Add(const char* data, std::size_t length) {
  char head[5] = {1};
  PutU32(head + 1, static_cast<std::uint32_t>(length));
  buf_.append(head, 5);
  buf_.append(data, length);
  ++cells_;
}

void DataEncoder::AddNull() {
  buf_.push_back(0);
  ++cells_;
}

std::string DataEncoder::Finish(std::uint32_t cursor) {
  PutU32(&buf_[rows_at_], columns_ ? static_cast<std::uint32_t>(cells_ / columns_) : 0);
  char tail[4];
  PutU32(tail, cursor);
  buf_.append(tail, 4);
  PutU32(&buf_[0], static_cast<std::uint32_t>(buf_.size() - 4));
  return std::move(buf_);
}
std::string EncodeFetch(const FetchRequest& m) {
  Writer w(Type::Fetch);
  w.U32(m.cursor);
  w.I32(m.count);
  return w.Finish();
}
std::string EncodeCloseCursor(std::uint32_t cursor) {
  Writer w(Type::CloseCursor);
  w.U32(cursor);
  return w.Finish();
}
std::string EncodeApply(const ApplyRequest& m) {
  Writer w(Type::Apply);
  w.Str(m.provider);
  w.U32(static_cast<std::uint32_t>(m.records.size()));
  for (const auto& rec : m.records) {
    w.U16(static_cast<std::uint16_t>(rec.fields.size()));
    for (const auto& [name, value] : rec.fields) {
      w.Str(name);
      w.Opt(value);
    }
  }
  return w.Finish();
}
std::string EncodeApplied(const Applied& m) {
  Writer w(Type::Applied);
  w.U32(m.refused);
  w.U32(static_cast<std::uint32_t>(m.messages.size()));
  for (const auto& s : m.messages) w.Str(s);
  return w.Finish();
}
std::string EncodeError(std::string_view message) {
  Writer w(Type::Error);
  w.Str(message);
  return w.Finish();
}

std::optional<Hello> DecodeHello(std::string_view payload) {
  Reader r(payload);
  Hello m;
  m.server_name = r.Str();
  m.class_id = r.Str();
  return Done(r, std::move(m));
}
std::optional<std::string> DecodeHelloOk(std::string_view payload) {
  Reader r(payload);
  std::string name = r.Str();
  return Done(r, std::move(name));
}
std::optional<OpenRequest> DecodeOpen(std::string_view payload) {
  Reader r(payload);
  OpenRequest m;
  m.provider = r.Str();
  m.command = r.Str();
  m.packet_records = r.I32();
  return Done(r, std::move(m));
}

std::optional<PacketHead> DecodeDataCells(std::string_view payload, std::vector<Cell>& cells) {
  Reader r(payload);
  PacketHead m;
  const std::uint16_t ncols = r.U16();
  if (ncols > kMaxColumns || !r.Plausible(ncols, 4)) return std::nullopt;
  m.columns.reserve(ncols);
  for (std::uint16_t i = 0; i < ncols && r.ok(); ++i) m.columns.push_back(r.View());
  m.rows = r.U32();
  // Each cell takes at least its flag byte; a row without columns is not
  // something the server sends.
  if (!r.ok() || (m.rows > 0 && ncols == 0) || !r.Plausible(std::uint64_t(m.rows) * ncols, 1))
    return std::nullopt;
  const std::size_t count = std::size_t(m.rows) * ncols;
  const std::size_t before = cells.size();
  if (cells.capacity() - before < count) cells.reserve(std::max(before + count, 2 * cells.capacity()));
  // The cells are the bulk of an answer: one pass over their bytes, each
  // length checked against what is left.
  const std::string_view rest = r.Rest();
  const char* p = rest.data();
  const char* const end = p + rest.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (p == end) break;
    const char flag = *p++;
    if (flag == 0) {
      cells.push_back({});
      continue;
    }
    if (flag != 1 || end - p < 4) break;
    const std::uint32_t n = GetU32(p);
    p += 4;
    if (n > static_cast<std::size_t>(end - p)) break;
    cells.push_back({p, n});
    p += n;
  }
  if (cells.size() - before != count || end - p != 4) {
    cells.resize(before);
    return std::nullopt;
  }
  m.cursor = GetU32(p);
  return m;
}

std::optional<Packet> DecodeData(std::string_view payload) {
  std::vector<Cell> cells;
  auto head = DecodeDataCells(payload, cells);
  if (!head) return std::nullopt;
  Packet m;
  m.columns.assign(head->columns.begin(), head->columns.end());
  m.rows.resize(head->rows);
  const std::size_t ncols = head->columns.size();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Cell& c = cells[i];
    m.rows[i / ncols].push_back(c.data ? Value(std::string(c.data, c.length)) : std::nullopt);
  }
  m.cursor = head->cursor;
  return m;
}

std::optional<FetchRequest> DecodeFetch(std::string_view payload) {
  Reader r(payload);
  FetchRequest m;
  m.cursor = r.U32();
  m.count = r.I32();
  return Done(r, m);
}
std::optional<std::uint32_t> DecodeCloseCursor(std::string_view payload) {
  Reader r(payload);
  const std::uint32_t c = r.U32();
  return Done(r, c);
}
std::optional<ApplyRequest> DecodeApply(std::string_view payload) {
  Reader r(payload);
  ApplyRequest m;
  m.provider = r.Str();
  const std::uint32_t nrec = r.U32();
  if (!r.Plausible(nrec, 2)) return std::nullopt;
  m.records.reserve(nrec);
  for (std::uint32_t i = 0; i < nrec && r.ok(); ++i) {
    Record rec;
    const std::uint16_t nf = r.U16();
    if (nf > kMaxColumns || !r.Plausible(nf, 5)) return std::nullopt;
    for (std::uint16_t f = 0; f < nf && r.ok(); ++f) {
      std::string name = r.Str();
      Value v = r.Opt();
      rec.fields.emplace_back(std::move(name), std::move(v));
    }
    m.records.push_back(std::move(rec));
  }
  return Done(r, std::move(m));
}
std::optional<Applied> DecodeApplied(std::string_view payload) {
  Reader r(payload);
  Applied m;
  m.refused = r.U32();
  const std::uint32_t n = r.U32();
  if (!r.Plausible(n, 4)) return std::nullopt;
  for (std::uint32_t i = 0; i < n && r.ok(); ++i) m.messages.push_back(r.Str());
  return Done(r, std::move(m));
}
std::optional<std::string> DecodeError(std::string_view payload) {
  Reader r(payload);
  std::string s = r.Str();
  return Done(r, std::move(s));
}

namespace {

// The payload of a frame read through Tail gets room for all of it when
// the first read brought a fair part of it, and is made ready for reads a
// window at a time, each about as large as what is in: a peer that
// announces a length and sends less makes the reader hold a bounded
// multiple of what it sent.
constexpr std::size_t kTailReserveFactor = 64;
constexpr std::size_t kMinTailWindow = 16u << 10;
constexpr std::size_t kMaxTailWindow = 256u << 10;

// What the first `have` bytes of a frame say: Malformed as soon as a header
// byte that is in is wrong, Frame when the whole frame is in.
FrameReader::Status CheckHeader(const char* at, std::size_t have, std::uint32_t limit,
                                std::uint32_t& length) {
  using Status = FrameReader::Status;
  if (have < 4) return Status::Need;
  const auto* p = reinterpret_cast<const unsigned char*>(at);
  length = GetU32(at);
  if (length < 2 || length > limit) return Status::Malformed;
  if (have >= 5 && p[4] != kVersion) return Status::Malformed;
  if (have >= 6 && (p[5] < static_cast<int>(Type::Hello) || p[5] > static_cast<int>(Type::DataPart)))
    return Status::Malformed;
  return have >= 4 + std::size_t(length) ? Status::Frame : Status::Need;
}

}  // namespace

void FrameReader::Push(const char* data, std::size_t size) {
  if (in_tail_) {
    const std::size_t n = std::min(size, tail_length_ - filled_);
    const std::size_t ready = std::min(n, tail_.payload.size() - filled_);
    std::memcpy(tail_.payload.data() + filled_, data, ready);
    tail_.payload.append(data + ready, n - ready);
    filled_ += n;
    data += n;
    size -= n;
  }
  buffer_.append(data, size);
}

std::span<char> FrameReader::Tail() {
  if (!in_tail_) {
    const std::size_t have = buffer_.size() - start_;
    std::uint32_t len = 0;
    if (have < kHeaderSize || CheckHeader(buffer_.data() + start_, have, limit_, len) != Status::Need)
      return {};
    // An incomplete frame is the last thing in the buffer: it moves out whole.
    tail_.type = static_cast<Type>(buffer_[start_ + 5]);
    tail_length_ = len - 2;
    tail_.payload.reserve(std::min(tail_length_, have * kTailReserveFactor));
    tail_.payload.assign(buffer_, start_ + kHeaderSize);
    filled_ = tail_.payload.size();
    buffer_.clear();
    start_ = 0;
    in_tail_ = true;
  }
  if (tail_.payload.size() == filled_) {
    const std::size_t window = std::clamp(filled_, kMinTailWindow, kMaxTailWindow);
    tail_.payload.resize(filled_ + std::min(tail_length_ - filled_, window));
  }
  return {tail_.payload.data() + filled_, tail_.payload.size() - filled_};
}

FrameReader::Status FrameReader::Pop(Frame& out) {
  if (in_tail_) {
    if (filled_ < tail_length_) return Status::Need;
    out = std::move(tail_);
    tail_ = Frame{};
    in_tail_ = false;
    return Status::Frame;
  }
  const std::size_t have = buffer_.size() - start_;
  std::uint32_t len = 0;
  const Status st = CheckHeader(buffer_.data() + start_, have, limit_, len);
  if (st != Status::Frame) return st;
  out.type = static_cast<Type>(buffer_[start_ + 5]);
  out.payload.assign(buffer_, start_ + kHeaderSize, len - 2);
  start_ += 4 + len;
  // Reclaim the consumed prefix once it dominates the buffer.
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  } else if (start_ > 65536 && start_ * 2 > buffer_.size()) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  return Status::Frame;
}

namespace {

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline, bool unlimited) {
  if (unlimited) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

Channel::Channel(int fd, std::uint32_t limit) : fd_(fd), reader_(limit) {
  const int one = 1;
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

Channel::~Channel() {
  if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<Channel> Channel::Connect(const std::string& host, int port, int timeout_ms,
                                          std::string& error) {
  if (host.empty()) {
    error = "no server address given";
    return nullptr;
  }
  if (port <= 0 || port > 65535) {
    error = "invalid port " + std::to_string(port);
    return nullptr;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
    error = "cannot resolve " + host;
    return nullptr;
  }
  sockaddr_in addr{};
  std::memcpy(&addr, found->ai_addr, sizeof addr);
  freeaddrinfo(found);

  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("cannot create a socket: ") + std::strerror(errno);
    return nullptr;
  }
  auto channel = std::make_unique<Channel>(fd);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (errno != EINPROGRESS) {
      error = std::strerror(errno);
      return nullptr;
    }
    pollfd pfd{fd, POLLOUT, 0};
    int rc;
    do rc = ::poll(&pfd, 1, timeout_ms); while (rc < 0 && errno == EINTR);
    if (rc == 0) {
      error = "no answer within " + std::to_string(timeout_ms) + " ms";
      return nullptr;
    }
    int soerr = 0;
    socklen_t len = sizeof soerr;
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &soerr, &len);
    if (rc < 0 || soerr != 0) {
      error = std::strerror(rc < 0 ? errno : soerr);
      return nullptr;
    }
  }
  return channel;
}

Channel::Status Channel::Send(std::string_view frame, int timeout_ms) {
  return Send({frame}, timeout_ms);
}

Channel::Status Channel::Send(std::initializer_list<std::string_view> pieces, int timeout_ms) {
  const bool unlimited = timeout_ms < 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(unlimited ? 0 : timeout_ms);
  // The pieces go out together, in one call where the socket takes them.
  constexpr std::size_t kMostPieces = 4;
  iovec iov[kMostPieces];
  std::size_t count = 0;
  for (const std::string_view p : pieces) {
    if (p.empty()) continue;
    if (count == kMostPieces) return Status::IoError;
    iov[count++] = {const_cast<char*>(p.data()), p.size()};
  }
  std::size_t first = 0;
  while (first < count) {
    msghdr message{};
    message.msg_iov = iov + first;
    message.msg_iovlen = count - first;
    // Never blocking in the call itself, whatever the socket's own mode: a
    // peer that stops reading must cost at most the timeout, and a server's
    // sockets stay blocking for their receives, which then need no poll.
    const ssize_t n = ::sendmsg(fd_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      // Past what went: whole pieces, then part of the next.
      auto sent = static_cast<std::size_t>(n);
      while (first < count && sent >= iov[first].iov_len) sent -= iov[first++].iov_len;
      if (first < count) {
        iov[first].iov_base = static_cast<char*>(iov[first].iov_base) + sent;
        iov[first].iov_len -= sent;
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd pfd{fd_, POLLOUT, 0};
      const int rc = ::poll(&pfd, 1, RemainingMs(deadline, unlimited));
      if (rc == 0) return Status::Timeout;
      if (rc < 0 && errno != EINTR) return Status::IoError;
      continue;
    }
    return errno == EPIPE || errno == ECONNRESET ? Status::Closed : Status::IoError;
  }
  return Status::Ok;
}

Channel::Status Channel::Receive(Frame& out, int timeout_ms) {
  const bool unlimited = timeout_ms < 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(unlimited ? 0 : timeout_ms);
  char chunk[65536];
  bool wait_before_read = false;
  for (;;) {
    switch (reader_.Pop(out)) {
      case FrameReader::Status::Frame: return Status::Ok;
      case FrameReader::Status::Malformed: return Status::Malformed;
      case FrameReader::Status::Need: break;
    }
    // A wait without limit goes straight to the read (a blocking socket
    // waits there); a bounded one, or a socket that would block, polls.
    if (!unlimited || wait_before_read) {
      pollfd pfd{fd_, POLLIN, 0};
      const int rc = ::poll(&pfd, 1, RemainingMs(deadline, unlimited));
      if (rc == 0) return Status::Timeout;
      if (rc < 0) {
        if (errno == EINTR) continue;
        return Status::IoError;
      }
    }
    // The rest of a frame whose header is in goes straight into its payload.
    const std::span<char> tail = reader_.Tail();
    const ssize_t n = tail.empty() ? ::recv(fd_, chunk, sizeof chunk, 0)
                                   : ::recv(fd_, tail.data(), tail.size(), 0);
    if (n == 0) return Status::Closed;
    if (n < 0) {
      wait_before_read = errno == EAGAIN || errno == EWOULDBLOCK;
      if (errno == EINTR || wait_before_read) continue;
      return errno == ECONNRESET ? Status::Closed : Status::IoError;
    }
    wait_before_read = false;
    if (tail.empty())
      reader_.Push(chunk, static_cast<std::size_t>(n));
    else
      reader_.Wrote(static_cast<std::size_t>(n));
  }
}

}  // namespace dataset::wire
