// The wire protocol between the remote-dataset layer and the catalogue
// server, over TCP.
//
// Every message is one frame:
//
//   u32 length    number of bytes after this field (big-endian), 2..kMaxFrame
//   u8  version   kVersion
//   u8  type      Type below
//   ...           payload of that type
//
// Payload fields are u8, u16, u32, i32 (big-endian) and str (u32 byte
// count, then the bytes; texts are GBK). An optional text is a u8 flag
// (0 NULL, 1 present) followed, when present, by a str.
//
//   Hello        str server name, str class id             client -> server
//   HelloOk      str server name                           server -> client
//   Open         str provider, str command text, i32 packet records (-1 all)
//   Data         packet: u16 columns, columns x str name, u32 rows,
//                rows x columns x optional text, u32 cursor (0: no more rows)
//   DataPart     a packet as in Data, cursor 0: the first rows of a whole
//                answer that the server is still reading; more DataPart
//                frames and then one Data (or an Error, which voids the
//                parts before it) follow for the same request
//   Fetch        u32 cursor, i32 rows wanted (-1 all)      answered by Data
//   CloseCursor  u32 cursor                                no answer
//   Apply        str provider, u32 records, each: u16 fields, each: str name,
//                optional text value                        answered by Applied
//   Applied      u32 refused, u32 messages, messages x str
//   Error        str message                               answer to any request
//
// A reader checks every length and count against the bytes that are really
// there before it allocates anything; a frame that is too long, truncated,
// of another version or malformed ends that connection and nothing else.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dataset::wire {

constexpr std::uint8_t kVersion = 1;
constexpr std::uint32_t kMaxFrame = 16u << 20;
// What a server accepts from a client: requests are small (a statement of a
// few kilobytes, a few service calls), and a room's connection must not make
// the server hold much memory.
constexpr std::uint32_t kMaxRequestFrame = 256u << 10;
constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kMaxColumns = 1024;

enum class Type : std::uint8_t {
  Hello = 1,
  HelloOk = 2,
  Open = 3,
  Data = 4,
  Fetch = 5,
  CloseCursor = 6,
  Apply = 7,
  Applied = 8,
  Error = 9,
  DataPart = 10,
};

struct Frame {
  Type type{};
  std::string payload;
};

using Value = std::optional<std::string>;
using Row = std::vector<Value>;

struct Hello {
  std::string server_name;
  std::string class_id;
};
struct OpenRequest {
  std::string provider;
  std::string command;
  std::int32_t packet_records = -1;
};
struct Packet {
  std::vector<std::string> columns;
  std::vector<Row> rows;
  std::uint32_t cursor = 0;
};
// A data packet read in place: names and values point into the payload,
// which must outlive them. Cells are row by row; a NULL has no data.
struct Cell {
  const char* data = nullptr;
  std::uint32_t length = 0;
};
struct PacketHead {
  std::vector<std::string_view> columns;
  std::uint32_t rows = 0;
  std::uint32_t cursor = 0;
};
struct FetchRequest {
  std::uint32_t cursor = 0;
  std::int32_t count = -1;
};
struct Record {
  std::vector<std::pair<std::string, Value>> fields;
};
struct ApplyRequest {
  std::string provider;
  std::vector<Record> records;
};
struct Applied {
  std::uint32_t refused = 0;
  std::vector<std::string> messages;
};

// Whole frames, header included, ready to send.
std::string EncodeHello(const Hello& m);
std::string EncodeHelloOk(std::string_view server_name);
std::string EncodeOpen(const OpenRequest& m);
std::string EncodeData(const Packet& m);
std::string EncodeFetch(const FetchRequest& m);
std::string EncodeCloseCursor(std::uint32_t cursor);
std::string EncodeApply(const ApplyRequest& m);
std::string EncodeApplied(const Applied& m);
std::string EncodeError(std::string_view message);

// A Data frame written row by row, for answers too large to hold twice.
class DataEncoder {
 public:
  explicit DataEncoder(const std::vector<std::string>& columns);
  void Add(const char* data, std::size_t length);  // one cell, row by row
  void AddNull();
  std::size_t Size() const { return buf_.size(); }
  // The whole frame; the encoder is spent afterwards.
  std::string Finish(std::uint32_t cursor);

 private:
  std::string buf_;
  std::size_t rows_at_ = 0;
  std::size_t columns_ = 0;
  std::size_t cells_ = 0;
};

// Payload decoders: nullopt when the payload is malformed or has bytes left
// over.
std::optional<Hello> DecodeHello(std::string_view payload);
std::optional<std::string> DecodeHelloOk(std::string_view payload);
std::optional<OpenRequest> DecodeOpen(std::string_view payload);
std::optional<Packet> DecodeData(std::string_view payload);
// Reads a data packet in place and appends its cells to `cells`, so that a
// result of many packets keeps one vector; on failure `cells` is as it was.
std::optional<PacketHead> DecodeDataCells(std::string_view payload, std::vector<Cell>& cells);
std::optional<FetchRequest> DecodeFetch(std::string_view payload);
std::optional<std::uint32_t> DecodeCloseCursor(std::string_view payload);
std::optional<ApplyRequest> DecodeApply(std::string_view payload);
std::optional<Applied> DecodeApplied(std::string_view payload);
std::optional<std::string> DecodeError(std::string_view payload);

// Incremental frame assembly from a byte stream, for the transport and the
// fuzzer: Push bytes, then Pop frames until it answers Need. Malformed is
// final.
//
// Once the header of a frame is in and the rest is not, the rest may be
// written straight into that frame's payload instead of pushed: Tail says
// where and how much (empty when no such frame is waiting), Wrote how much
// was put there. A large answer then lands in its final buffer, never
// copied.
class FrameReader {
 public:
  enum class Status { Frame, Need, Malformed };
  explicit FrameReader(std::uint32_t limit = kMaxFrame) : limit_(limit) {}
  void Push(const char* data, std::size_t size);
  Status Pop(Frame& out);
  bool Empty() const { return buffer_.size() == start_ && !in_tail_; }
  std::span<char> Tail();
  void Wrote(std::size_t n) { filled_ += n; }

 private:
  std::uint32_t limit_;
  std::string buffer_;
  std::size_t start_ = 0;
  // The frame being written through Tail: filled_ bytes of tail_length_
  // are in, and its payload is ready for more up to its size.
  bool in_tail_ = false;
  Frame tail_;
  std::size_t tail_length_ = 0;
  std::size_t filled_ = 0;
};

// One TCP connection carrying frames, with bounded waits.
class Channel {
 public:
  enum class Status { Ok, Closed, Timeout, Malformed, IoError };

  // Frames longer than `limit` that arrive are malformed.
  explicit Channel(int fd, std::uint32_t limit = kMaxFrame);
  ~Channel();
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  // nullptr and a message on failure (timeout_ms bounds the whole attempt).
  static std::unique_ptr<Channel> Connect(const std::string& host, int port, int timeout_ms,
                                          std::string& error);
  // timeout_ms < 0 waits without limit.
  Status Send(std::string_view frame, int timeout_ms);
  // A frame in up to four pieces, sent as one (no copy joins them).
  Status Send(std::initializer_list<std::string_view> pieces, int timeout_ms);
  Status Receive(Frame& out, int timeout_ms);
  int fd() const { return fd_; }

 private:
  int fd_;
  FrameReader reader_;
};

}  // namespace dataset::wire
