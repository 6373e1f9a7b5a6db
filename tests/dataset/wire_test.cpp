#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "dataset/wire.h"

namespace {

using namespace dataset::wire;

std::string PayloadOf(const std::string& frame) { return frame.substr(kHeaderSize); }

TEST(Wire, every_message_survives_a_round_trip) {
  const Packet packet{{"SINGID", "PATH1"},
                      {{std::string("12345"), std::nullopt}, {std::string(""), std::string("\xb0\xae")}},
                      3};
  auto data = DecodeData(PayloadOf(EncodeData(packet)));
  ASSERT_TRUE(data);
  EXPECT_EQ(data->columns, packet.columns);
  EXPECT_EQ(data->rows, packet.rows);
  EXPECT_EQ(data->cursor, 3u);

  auto hello = DecodeHello(PayloadOf(EncodeHello({"Tunehub.DM", "{X}"})));
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->class_id, "{X}");
  auto open = DecodeOpen(PayloadOf(EncodeOpen({"p", "select 1", 1})));
  ASSERT_TRUE(open);
  EXPECT_EQ(open->packet_records, 1);
  ApplyRequest apply{"tempDataSetProvider", {{{{"ClientName", std::string("Room1")}}}, {}}};
  auto applied = DecodeApply(PayloadOf(EncodeApply(apply)));
  ASSERT_TRUE(applied);
  ASSERT_EQ(applied->records.size(), 2u);
  EXPECT_EQ(applied->records[0].fields[0].second, std::string("Room1"));
  EXPECT_EQ(DecodeFetch(PayloadOf(EncodeFetch({7, -1})))->cursor, 7u);
  EXPECT_EQ(*DecodeError(PayloadOf(EncodeError("bad"))), "bad");
  EXPECT_EQ(DecodeApplied(PayloadOf(EncodeApplied({2, {"a", "b"}})))->refused, 2u);
}

TEST(Wire, malformed_payloads_are_refused_before_anything_is_allocated) {
  const std::string good = PayloadOf(EncodeData({{"A"}, {{std::string("x")}}, 0}));
  const std::string cases[] = {
      good.substr(0, good.size() - 1),                          // truncated
      good + "x",                                               // bytes left over
      std::string("\x00\x01\xff\xff\xff\xff", 6),               // column name longer than the frame
      std::string("\xff\xff", 2),                               // too many columns
      std::string("\x00\x01\x00\x00\x00\x01" "A" "\x7f\xff\xff\xff", 11),  // forged row count
      std::string("\x00\x01\x00\x00\x00\x01" "A" "\x00\x00\x00\x01\x02", 12),  // bad NULL flag
      std::string("\x00\x00\x00\x00\x00\x05\x00\x00\x00\x00", 10),  // rows without columns
  };
  for (const auto& c : cases) EXPECT_FALSE(DecodeData(c)) << testing::PrintToString(c);
  EXPECT_FALSE(DecodeApply(std::string("\x00\x00\x00\x00\xff\xff\xff\xff", 8)));
  EXPECT_FALSE(DecodeApplied(std::string("\x00\x00\x00\x00\xff\xff\xff\xff", 8)));
  EXPECT_FALSE(DecodeHello(""));
}

TEST(Wire, frames_are_assembled_across_reads_and_bad_headers_are_final) {
  const std::string a = EncodeError("one"), b = EncodeHelloOk("two");
  const std::string stream = a + b;
  FrameReader reader;
  Frame f;
  for (char c : stream.substr(0, a.size() - 1)) reader.Push(&c, 1);
  EXPECT_EQ(reader.Pop(f), FrameReader::Status::Need);
  reader.Push(stream.data() + a.size() - 1, stream.size() - a.size() + 1);
  ASSERT_EQ(reader.Pop(f), FrameReader::Status::Frame);
  EXPECT_EQ(f.type, Type::Error);
  ASSERT_EQ(reader.Pop(f), FrameReader::Status::Frame);
  EXPECT_EQ(*DecodeHelloOk(f.payload), "two");
  EXPECT_EQ(reader.Pop(f), FrameReader::Status::Need);

  const std::string bad[] = {
      std::string("\x7f\xff\xff\xff", 4),          // longer than the limit
      std::string("\x00\x00\x00\x01\x01", 5),      // shorter than a header
      std::string("\x00\x00\x00\x02\x02\x01", 6),  // another version
      std::string("\x00\x00\x00\x02\x01\x63", 6),  // unknown type
  };
  for (const auto& h : bad) {
    FrameReader r;
    r.Push(h.data(), h.size());
    EXPECT_EQ(r.Pop(f), FrameReader::Status::Malformed) << testing::PrintToString(h);
    EXPECT_TRUE(r.Tail().empty());
  }

  // A peer that announces the largest frame and sends a few bytes of it
  // gets a small place to write into, not the whole length.
  FrameReader r;
  const std::string start("\x00\xff\xff\xff\x01\x04" "abc", 9);
  r.Push(start.data(), start.size());
  EXPECT_EQ(r.Pop(f), FrameReader::Status::Need);
  EXPECT_GT(r.Tail().size(), 0u);
  EXPECT_LE(r.Tail().size(), 64u << 10);
}

// A peer's bytes as the transport meets them: the first piece cut at every
// byte, the rest in two pieces, each read by a wait that gives up at once,
// so that a frame's header, its tail and the next frame arrive apart.
TEST(Wire, a_channel_takes_frames_cut_at_every_byte_and_resumes_after_a_timeout) {
  const Packet packet{{"SINGID", "SINGNAME"},
                      {{std::string("10001"), std::string("\xc4\xe3\xba\xc3")},
                       {std::nullopt, std::string("x")}},
                      5};
  const std::string data = EncodeData(packet), next = EncodeError("next");
  const std::string stream = data + next;
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    Channel channel(fds[0]);
    std::vector<Frame> got;
    const std::size_t rest = stream.size() - cut;
    const std::size_t pieces[] = {0, cut, cut + rest / 2, stream.size()};
    for (int i = 1; i < 4; ++i) {
      ASSERT_EQ(write(fds[1], stream.data() + pieces[i - 1], pieces[i] - pieces[i - 1]),
                static_cast<ssize_t>(pieces[i] - pieces[i - 1]));
      Frame f;
      Channel::Status st;
      while ((st = channel.Receive(f, 0)) == Channel::Status::Ok) got.push_back(f);
      ASSERT_EQ(st, Channel::Status::Timeout) << "cut at " << cut;
    }
    ASSERT_EQ(got.size(), 2u) << "cut at " << cut;
    EXPECT_EQ(got[0].type, Type::Data);
    EXPECT_EQ(got[0].payload, PayloadOf(data)) << "cut at " << cut;
    EXPECT_EQ(*DecodeError(got[1].payload), "next");
    close(fds[1]);
  }
}

TEST(Wire, a_channel_takes_a_large_answer_written_in_uneven_pieces) {
  Packet packet{{"SINGID", "SINGNAME", "SINGER"}, {}, 0};
  for (int i = 0; i < 20000; ++i)
    packet.rows.push_back({std::to_string(10001 + i), std::string(1 + i % 23, 'a' + i % 26), std::nullopt});
  const std::string stream = EncodeData(packet) + EncodeHelloOk("after");
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  std::thread peer([&] {
    for (std::size_t at = 0, piece = 1; at < stream.size(); piece = piece * 7 % 100003 + 1) {
      const std::size_t n = std::min(piece, stream.size() - at);
      if (write(fds[1], stream.data() + at, n) != static_cast<ssize_t>(n)) break;
      at += n;
    }
  });
  Channel channel(fds[0]);
  Frame f;
  ASSERT_EQ(channel.Receive(f, -1), Channel::Status::Ok);
  const auto data = DecodeData(f.payload);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->rows, packet.rows);
  ASSERT_EQ(channel.Receive(f, -1), Channel::Status::Ok);
  EXPECT_EQ(*DecodeHelloOk(f.payload), "after");
  peer.join();
  close(fds[1]);
}

// A frame sent in pieces through a socket that takes a little at a time: the
// pieces arrive whole and in order, each cut wherever the socket cut it.
TEST(Wire, a_frame_sent_in_pieces_arrives_whole_through_a_socket_that_takes_a_little_at_a_time) {
  Packet packet{{"SINGID", "SINGNAME"}, {}, 0};
  for (int i = 0; i < 30000; ++i) packet.rows.push_back({std::to_string(10001 + i), std::string(1 + i % 17, 'a' + i % 26)});
  const std::string frame = EncodeData(packet);
  const std::string_view all(frame);
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0);
  const int small = 4096;
  setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  setsockopt(fds[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  std::thread sender([&] {
    Channel out(fds[0]);
    // A head, the bulk, an empty piece and a tail of three bytes.
    const std::size_t head = 7, tail = 3;
    EXPECT_EQ(out.Send({all.substr(0, head), all.substr(head, all.size() - head - tail), {},
                        all.substr(all.size() - tail)},
                       10000),
              Channel::Status::Ok);
    EXPECT_EQ(out.Send({EncodeHelloOk("after")}, 10000), Channel::Status::Ok);
  });
  Channel in(fds[1]);
  Frame first, second;
  const auto got_first = in.Receive(first, 10000);
  const auto got_second = got_first == Channel::Status::Ok ? in.Receive(second, 10000) : got_first;
  sender.join();
  ASSERT_EQ(got_first, Channel::Status::Ok);
  const auto data = DecodeData(first.payload);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->rows, packet.rows);
  ASSERT_EQ(got_second, Channel::Status::Ok);
  EXPECT_EQ(DecodeHelloOk(second.payload), std::optional<std::string>("after"));
}

}  // namespace
