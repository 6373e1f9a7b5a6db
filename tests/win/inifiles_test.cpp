#include "vcl/inifiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "temp_folder.h"
#include "vcl/sysutils.h"

using vcl::TIniFile;

namespace {

TEST(TIniFile, read_integer_takes_decimal_or_hexadecimal_and_else_the_default) {
  struct {
    const char* line;  // nullptr: the key is missing
    int expected;
  } cases[] = {
      {"A=1", 1},     {"A=-1", -1},     {"A=0x10", 16}, {"A=0X1f", 31},  {"A=0", 0},
      {"A= 7 ", 7},   {"A=yes", -5},    {"A=", -5},     {"A=12abc", -5}, {"A=0x", -5},
      {"A=1.5", -5},  {"A=99999999999", -5}, {"A=$10", -5}, {"A=-$10", -5}, {nullptr, -5},
  };
  TempFolder dir;
  TIniFile ini(dir.File("t.ini"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line ? c.line : "missing");
    dir.Write("t.ini", std::string("[S]\r\n") + (c.line ? c.line : "B=1") + "\r\n");
    EXPECT_EQ(ini.ReadInteger("S", "A", -5), c.expected);
    EXPECT_EQ(ini.ReadBool("S", "A", false), c.expected != 0 && c.expected != -5);
  }
}

TEST(TIniFile, write_bool_writes_one_and_zero_and_strings_unchanged) {
  TempFolder dir;
  TIniFile ini(dir.File("t.ini"));
  ini.WriteBool("TunedeskSet", "AutoRun", true);
  ini.WriteString("TunedeskSet", "RoomName", " Room 1 ");
  EXPECT_EQ(ini.ReadString("TunedeskSet", "AutoRun", ""), "1");
  ini.WriteBool("TunedeskSet", "AutoRun", false);
  EXPECT_EQ(TempFolder::Read(ini.FileName()), "[TunedeskSet]\r\nAutoRun=0\r\nRoomName= Room 1 \r\n");
  EXPECT_EQ(ini.ReadString("TunedeskSet", "RoomName", "Room1"), "Room 1");
  EXPECT_EQ(ini.ReadString("TunedeskSet", "Missing", "Room1"), "Room1");
}

TEST(TIniFile, a_failed_write_raises_an_error_naming_the_file) {
  TempFolder dir;
  TIniFile ini(dir.File("Tunecfg.ini"));
  dir.Write("Tunecfg.ini", "[S]\r\nA=1\r\n");
  ASSERT_EQ(chmod(ini.FileName().c_str(), 0444), 0);
  try {
    ini.WriteString("S", "A", "2");
    FAIL() << "no exception";
  } catch (const vcl::EIniFileException& e) {
    EXPECT_NE(e.Message().find(ini.FileName()), std::string::npos) << e.Message();
  }
  EXPECT_THROW(ini.WriteBool("S", "B", true), vcl::EIniFileException);
  EXPECT_EQ(TempFolder::Read(ini.FileName()), "[S]\r\nA=1\r\n");
}

}  // namespace
