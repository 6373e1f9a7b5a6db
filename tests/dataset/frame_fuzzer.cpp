// Fuzz harness for the wire protocol's frame reader and message decoders: the
// bytes are a stream from a peer, fed in uneven pieces, some pushed and some
// written straight into the tail of a frame whose header is in, as the
// transport does; every frame that comes out is decoded as each message
// kind, and a decoded message must encode back to the same payload.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dataset/wire.h"

using namespace dataset::wire;

namespace {

template <typename Decoded, typename Encode>
void RoundTrip(const Frame& f, const Decoded& m, Encode encode) {
  if (!m) return;
  if (encode(*m).substr(kHeaderSize) != f.payload) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FrameReader reader;
  const char* p = reinterpret_cast<const char*>(data);
  std::size_t offset = 0, piece = 1;
  while (offset < size) {
    std::size_t n = piece < size - offset ? piece : size - offset;
    const std::span<char> tail = reader.Tail();
    if (!tail.empty() && piece % 2 == 0) {
      n = n < tail.size() ? n : tail.size();
      std::memcpy(tail.data(), p + offset, n);
      reader.Wrote(n);
    } else {
      reader.Push(p + offset, n);
    }
    offset += n;
    piece = piece * 3 % 61 + 1;
    Frame f;
    FrameReader::Status st;
    while ((st = reader.Pop(f)) == FrameReader::Status::Frame) {
      RoundTrip(f, DecodeHello(f.payload), EncodeHello);
      RoundTrip(f, DecodeOpen(f.payload), EncodeOpen);
      RoundTrip(f, DecodeData(f.payload), EncodeData);
      RoundTrip(f, DecodeFetch(f.payload), EncodeFetch);
      RoundTrip(f, DecodeApply(f.payload), EncodeApply);
      RoundTrip(f, DecodeApplied(f.payload), EncodeApplied);
      RoundTrip(f, DecodeError(f.payload), [](const std::string& s) { return EncodeError(s); });
      RoundTrip(f, DecodeHelloOk(f.payload), [](const std::string& s) { return EncodeHelloOk(s); });
      RoundTrip(f, DecodeCloseCursor(f.payload), EncodeCloseCursor);
    }
    if (st == FrameReader::Status::Malformed) return 0;
  }
  return 0;
}
