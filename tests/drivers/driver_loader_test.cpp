// Loading installable drivers from the registry, with a driver that records
// the messages it gets.
#include <gtest/gtest.h>

#include <vector>

#include "client/fmpapi.h"
#include "driver_registry.h"
#include "probe_driver.h"
#include "win/drivers.h"

namespace {

std::vector<ProbeMessage> Seen() {
  std::vector<ProbeMessage> seen(64);
  seen.resize(std::min<size_t>(ProbeMessages(seen.data(), seen.size()), seen.size()));
  return seen;
}

std::vector<uint32_t> SeenMessages() {
  std::vector<uint32_t> numbers;
  for (const ProbeMessage& m : Seen()) numbers.push_back(m.message);
  return numbers;
}

class DriverLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(drivers_test::UseRegistryWithReeldrv(PROBE_DRIVER_PATH));
    ProbeForget();
  }
};

TEST_F(DriverLoaderTest, open_loads_enables_and_opens_then_messages_reach_the_instance_unchanged) {
  win::HDRVR handle = win::OpenDriver(L"reeldrv", L"Drivers32", 42);
  ASSERT_NE(handle, 0u);
  std::vector<ProbeMessage> seen = Seen();
  ASSERT_EQ(SeenMessages(), (std::vector<uint32_t>{DRV_LOAD, DRV_ENABLE, DRV_OPEN}));
  EXPECT_EQ(seen[2].lparam2, 42);

  // Both parameters are pointer-sized: an address survives the trip.
  static const char name[] = "song.mpg";
  auto address = reinterpret_cast<win::LPARAM>(name);
  win::LPARAM big = win::LPARAM{0x12345678} << 8;
  EXPECT_EQ(win::SendDriverMessage(handle, 0x4001, big, address), big + address);
  ProbeMessage last = Seen().back();
  EXPECT_EQ(last.driver_id, 0x5150u);
  EXPECT_EQ(last.hdrvr, handle);
  EXPECT_EQ(last.lparam1, big);
  EXPECT_EQ(last.lparam2, address);

  ProbeForget();
  win::CloseDriver(handle, 7, 8);
  seen = Seen();
  ASSERT_EQ(SeenMessages(), (std::vector<uint32_t>{DRV_CLOSE, DRV_DISABLE, DRV_FREE}));
  EXPECT_EQ(seen[0].driver_id, 0x5150u);
  EXPECT_EQ(seen[0].lparam1, 7);
  EXPECT_EQ(seen[0].lparam2, 8);

  // A closed handle is dead: nothing reaches the driver any more.
  ProbeForget();
  EXPECT_EQ(win::SendDriverMessage(handle, 0x4001, 1, 2), 0);
  EXPECT_EQ(win::CloseDriver(handle, 0, 0), 0);
  EXPECT_TRUE(Seen().empty());
}

TEST_F(DriverLoaderTest, a_driver_that_cannot_be_opened_gives_handle_0) {
  struct Case {
    const char* what;
    const char* registered;  // nullptr: the value is missing
    win::LPARAM openParameter;
  } cases[] = {
      {"not registered", nullptr, 0},
      {"library missing", "/nonexistent/reeldrv.so", 0},
      {"no driver entry", PROBE_NO_ENTRY_PATH, 0},
      {"another interface version", PROBE_OTHER_VERSION_PATH, 0},
      {"refuses to open", PROBE_DRIVER_PATH, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.registered != nullptr) {
      ASSERT_TRUE(drivers_test::RegisterReeldrv(c.registered));
    } else {
      win::RegDeleteValue(win::HKEY_LOCAL_MACHINE, win::DriverSectionKey("Drivers32"), "reeldrv");
    }
    EXPECT_EQ(win::OpenDriver(L"reeldrv", L"Drivers32", c.openParameter), 0u);
  }
  // The refusing driver was told to disable and free itself again.
  EXPECT_EQ(SeenMessages(), (std::vector<uint32_t>{DRV_LOAD, DRV_ENABLE, DRV_OPEN, DRV_DISABLE, DRV_FREE}));
}

TEST_F(DriverLoaderTest, without_a_driver_the_binding_gets_handle_0_and_every_answer_is_0) {
  win::RegDeleteValue(win::HKEY_LOCAL_MACHINE, win::DriverSectionKey("Drivers32"), "reeldrv");
  EXPECT_EQ(OpenFMPDriver(), 0u);
  EXPECT_EQ(FMPOpen(1, "song.mpg"), 0u);
  for (uint16_t code : {0x213, 0x602, 0x206, 0x503}) EXPECT_EQ(FMPGet(0, code), 0u) << code;
  EXPECT_EQ(FMPPlay(0, 0x300, 0), 0u);
  CloseFMPDriver();
  EXPECT_EQ(FMPDriverHandle, 0u);
  EXPECT_EQ(win::CloseDriver(0, 0, 0), 0);
}

}  // namespace
