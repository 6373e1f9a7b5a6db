#include <gtest/gtest.h>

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
  }
}

}  // namespace
