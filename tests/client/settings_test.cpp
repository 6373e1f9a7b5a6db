// The client settings file as the room client reads it, and the remote
// keys it registers from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "client_fixture.h"
#include "text/gbk.h"
#include "vcl/backend.h"

using namespace vcl;
using client_test::ClientFixture;

namespace {

// The settings text (GBK) as Notepad saves it as "Unicode", and as UTF-8
// with its mark.
std::string Utf16File(const std::string& gbk) {
  std::string out = "\xFF\xFE";
  for (char16_t u : text::GbkToUtf16(gbk)) {
    out += char(u & 0xFF);
    out += char(u >> 8);
  }
  return out;
}
std::string Utf8File(const std::string& gbk) { return "\xEF\xBB\xBF" + text::GbkToUtf8(gbk); }

const std::string kTypedByHand = "[TunedeskSet]\r\nServerName=hub\r\nServerIP=10.0.0.5\r\nRoomName=包厢 8\r\n"
                                 "[KeyMap]\r\nPlay=65\r\n";

class Settings : public ::testing::Test {
 protected:
  void SetUp() override { vcl::test::OnModalBox([](ModalBox& box) { box.Press(); }); }
  // Starts the client on the settings text (the server may well be
  // unreachable: these tests look at what was read and registered).
  TMainForm* StartWith(const std::string& ini) {
    client.WriteSettings(ini);
    return client.Start(false);
  }
  // Hot-key id -> key code, as registered for the main window.
  std::map<int, int> Registered(TMainForm* form) {
    std::map<int, int> keys;
    for (const auto& e : HotKeys().Entries()) {
      if (e.window == form->Handle()) keys[e.id] = e.vk;
    }
    return keys;
  }
  ClientFixture client;
};

TEST_F(Settings, values_and_defaults_are_read_as_the_file_gives_them) {
  struct Case {
    const char* what;
    std::string ini;
    std::string room, server_ip, share_path;
    std::map<int, std::string> codes;  // KeyCodes index -> text; the rest "0"
  } cases[] = {
      {"empty file", "", "Room1", "127.0.0.1", "\\\\ovravod\\ovravod", {}},
      {"no TunedeskSet", "[KeyMap]\r\nPlay=65\r\nVinoserve=66\r\n", "Room1", "127.0.0.1",
       "\\\\ovravod\\ovravod", {{0, "65"}, {29, "66"}}},
      {"blanks around the server name",
       "[TunedeskSet]\r\nServerName=  hub  \r\nServerIP= 10.0.0.5 \r\nRoomName=包厢 8\r\n", "包厢 8",
       "10.0.0.5", "\\\\hub\\ovravod", {}},
      {"the setup program's spellings",
       "[keymap]\r\npriority=80\r\ndelete=68\r\nUp=38\r\nDown=40\r\nNUM7=55\r\n", "Room1", "127.0.0.1",
       "\\\\ovravod\\ovravod", {{19, "80"}, {20, "68"}, {25, "38"}, {26, "40"}, {15, "55"}}},
      {"saved as Unicode", Utf16File(kTypedByHand), "包厢 8", "10.0.0.5", "\\\\hub\\ovravod", {{0, "65"}}},
      {"saved as UTF-8 with its mark", Utf8File(kTypedByHand), "包厢 8", "10.0.0.5", "\\\\hub\\ovravod",
       {{0, "65"}}},
      {"old-Mac line ends", "[TunedeskSet]\rServerName=hub\rServerIP=10.0.0.5\rRoomName=包厢 8\r[KeyMap]\rPlay=65",
       "包厢 8", "10.0.0.5", "\\\\hub\\ovravod", {{0, "65"}}},
      {"values in double quotes", "[TunedeskSet]\r\nRoomName=\"包房1\"\r\nServerName=\" hub \"\r\n", "包房1",
       "127.0.0.1", "\\\\ hub \\ovravod", {}},
      {"values taken as they come", "[TunedeskSet]\r\nRoomName=\r\n[KeyMap]\r\nPlay=abc\r\nPause=\r\n", "",
       "127.0.0.1", "\\\\ovravod\\ovravod", {{0, "abc"}, {1, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMainForm form(Application);
    client.WriteSettings(c.ini);
    form.LoadClientSettings();
    EXPECT_EQ(form.RoomName, c.room);
    EXPECT_EQ(form.ServerIP, c.server_ip);
    EXPECT_EQ(form.SharePath, c.share_path);
    for (std::size_t n = 0; n < 30; ++n) {
      const auto it = c.codes.find(int(n));
      EXPECT_EQ(form.KeyCodes[n], it == c.codes.end() ? "0" : it->second) << "function " << n + 1;
    }
  }
}

TEST_F(Settings, thirty_distinct_codes_register_ids_1000_to_1007_and_1010_to_1031) {
  const char* names[] = {"Play", "Pause", "NextSong", "Fast", "FastBack", "Channel", "Volup", "Voldown",
                         "Num0", "Num1", "Num2", "Num3", "Num4", "Num5", "Num6", "Num7", "Num8", "Num9",
                         "Selected", "Priority", "Delete", "Pageup", "Pagedown", "Affirm", "Return", "up",
                         "down", "Left", "Right", "Vinoserve"};
  std::string ini = "[KeyMap]\r\n";
  for (int n = 0; n < 30; ++n) ini += std::string(names[n]) + "=" + std::to_string(65 + n) + "\r\n";
  TMainForm* form = StartWith(ini);
  std::map<int, int> expected;
  for (int n = 0; n < 30; ++n) expected[n < 8 ? 1000 + n : 1010 + n - 8] = 65 + n;
  EXPECT_EQ(Registered(form), expected);
  EXPECT_EQ(Registered(form).count(1008) + Registered(form).count(1009), 0u);
}

TEST_F(Settings, a_shared_code_goes_to_the_earlier_function_and_bad_codes_leave_theirs_without_a_key) {
  TMainForm* form =
      StartWith("[KeyMap]\r\nPlay=70\r\nPause=70\r\nNextSong=x1\r\nFast=\r\nFastBack=300\r\nChannel=71\r\n");
  const auto keys = Registered(form);
  EXPECT_EQ(keys.at(1000), 70);
  EXPECT_EQ(keys.count(1001), 0u) << "the later function never fires";
  EXPECT_EQ(keys.count(1002), 0u) << "not a number";
  EXPECT_EQ(keys.count(1003), 0u) << "empty";
  EXPECT_EQ(keys.count(1004), 0u) << "no such key";
  EXPECT_EQ(keys.at(1005), 71);
  // Code 0 is registered like any other (by the first function that has it)
  // and never fires.
  EXPECT_EQ(keys.at(1006), 0);
  EXPECT_EQ(HotKeys().Find(0), nullptr);
  ASSERT_NE(HotKeys().Find(71), nullptr);
  EXPECT_EQ(HotKeys().Find(71)->id, 1005);
}

TEST_F(Settings, a_key_another_program_holds_is_not_taken_and_the_rest_are) {
  client.Session().Backend().HoldKeyElsewhere(80);
  TMainForm* form = StartWith("[KeyMap]\r\nPlay=80\r\nPause=81\r\n");
  const auto keys = Registered(form);
  EXPECT_EQ(keys.count(1000), 0u);
  EXPECT_EQ(keys.at(1001), 81);
}

}  // namespace
