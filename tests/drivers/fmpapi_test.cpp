// The binding's packing and the driver's life, against a recording stand-in
// for the platform's driver calls.
#include <gtest/gtest.h>

#include <functional>

#include "client/fmpapi.h"
#include "fake_driver_calls.h"

namespace {

class FmpApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_driver::calls.clear();
    fake_driver::openAnswer = 0;
    fake_driver::sendAnswer = 0;
    FMPDriverHandle = 0;
  }

  const fake_driver::Call& OnlyCall() {
    EXPECT_EQ(fake_driver::calls.size(), 1u);
    return fake_driver::calls.back();
  }
};

TEST_F(FmpApiTest, the_first_parameter_packs_command_stream_and_word_from_the_lowest_byte) {
  struct Case {
    uint8_t command, stream;
    uint16_t word;
    uint32_t packed;
  } cases[] = {
      {9, 3, 0x503, 0x05030309},  // bytes 09 03 03 05
      {10, 0, 0x206, 0x0206000A},
      {0xFF, 0xFF, 0xFFFF, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    fake_driver::calls.clear();
    FMPDriverHandle = 77;
    SendFMPCommand(c.command, c.stream, c.word, 0x640000);
    const fake_driver::Call& call = OnlyCall();
    EXPECT_EQ(call.handle, 77u);
    EXPECT_EQ(call.message, 0x4001u);
    // Unsigned: a word with its top bit set stays in the low 32 bits.
    EXPECT_EQ(call.lParam1, static_cast<win::LPARAM>(c.packed));
    EXPECT_EQ(call.lParam2, 0x640000);
  }
}

TEST_F(FmpApiTest, the_driver_answer_comes_back_unchanged) {
  fake_driver::sendAnswer = 0xFFFFFFFE;
  EXPECT_EQ(FMPGet(1, 0x206), 0xFFFFFFFEu);
  fake_driver::sendAnswer = 0x00C800C8;
  EXPECT_EQ(FMPGet(1, 0x503), 0x00C800C8u);
}

TEST_F(FmpApiTest, open_carries_stream_byte_0_the_mode_in_the_word_and_the_name_address) {
  const char* name = "\\\\server\\ovravod\\01.mpg";
  FMPOpen(1, name);
  const fake_driver::Call& call = OnlyCall();
  EXPECT_EQ(call.lParam1, 0x00010001);
  EXPECT_EQ(call.lParam2, reinterpret_cast<win::LPARAM>(name));
}

TEST_F(FmpApiTest, each_operation_sends_its_command_and_only_the_low_byte_of_a_large_stream_handle) {
  const uint32_t stream = 0x1234;  // the stream byte is 0x34
  struct Case {
    const char* name;
    std::function<void()> send;
    uint8_t command;
    uint16_t word;
    win::LPARAM param;
  } cases[] = {
      {"play", [&] { FMPPlay(stream, 2, 0x200); }, 3, 2, 0x200},
      {"pause", [&] { FMPPause(stream); }, 4, 0, 0},
      {"stop", [&] { FMPStop(stream); }, 5, 0, 0},
      {"seek", [&] { FMPSeek(stream, 0x200, 990); }, 6, 0x200, 990},
      {"select stream", [&] { FMPSelectStream(stream, 0x24, 3); }, 8, 0x24, 3},
      {"set", [&] { FMPSet(stream, 0x503, 254 * 0x10001); }, 9, 0x503, 254 * 0x10001},
      {"get", [&] { FMPGet(stream, 0x213); }, 10, 0x213, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_driver::calls.clear();
    c.send();
    const fake_driver::Call& call = OnlyCall();
    EXPECT_EQ(call.lParam1, static_cast<win::LPARAM>(c.command | 0x34u << 8 | uint32_t{c.word} << 16));
    EXPECT_EQ(call.lParam2, c.param);
  }
}

TEST_F(FmpApiTest, open_asks_for_reeldrv_in_drivers32_and_keeps_the_handle) {
  fake_driver::openAnswer = 5;
  EXPECT_EQ(OpenFMPDriver(), 5u);
  EXPECT_EQ(FMPDriverHandle, 5u);
  const fake_driver::Call& call = OnlyCall();
  EXPECT_EQ(call.what, "open");
  EXPECT_EQ(call.driver, L"reeldrv");
  EXPECT_EQ(call.section, L"Drivers32");
  EXPECT_EQ(call.lParam2, 0);
}

TEST_F(FmpApiTest, close_calls_the_platform_also_for_handle_0_and_leaves_the_handle_0) {
  for (win::HDRVR handle : {5u, 0u}) {
    fake_driver::calls.clear();
    FMPDriverHandle = handle;
    CloseFMPDriver();
    const fake_driver::Call& call = OnlyCall();
    EXPECT_EQ(call.what, "close");
    EXPECT_EQ(call.handle, handle);
    EXPECT_EQ(call.lParam1, 0);
    EXPECT_EQ(call.lParam2, 0);
    EXPECT_EQ(FMPDriverHandle, 0u);
  }
}

}  // namespace
