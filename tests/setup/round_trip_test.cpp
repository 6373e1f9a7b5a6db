// What the setup program writes is what the room client reads at its next
// start: its server, its room and its remote keys, the four differently
// spelled keys included.
#include "setup_fixture.h"

#include "client/main_form.h"
#include "vcl/backend.h"
#include "vcl/windows.h"

namespace {

class RoundTrip : public SetupProgram {};

TEST_F(RoundTrip, the_room_client_starts_with_the_server_room_and_keys_set_up) {
  Start();
  Form()->IPEdit->Text = "192.168.8.1";
  Form()->vodnameEdit->Text = " vodsrv ";
  Form()->NameEdit->Text = "包厢 8";
  for (int n = 1; n <= 30; ++n) {
    Focus(Box(n));
    vcl::test::PressKey(vcl::WORD(n <= 26 ? 'A' + n - 1 : vcl::VK_F1 + n - 27));
  }
  vcl::test::Click(Form()->okButton);
  ASSERT_TRUE(Ended());

  auto* client = new ::TMainForm(vcl::Application);
  client->LoadClientSettings();
  EXPECT_EQ(client->ServerIP, "192.168.8.1");
  EXPECT_EQ(client->SharePath, "\\\\vodsrv\\ovravod");
  EXPECT_EQ(client->RoomName, "包厢 8");
  for (std::size_t i = 0; i < common::kRemoteKeyCount; ++i)
    EXPECT_EQ(client->KeyCodes[i], Box(int(i + 1))->Text()) << common::kRemoteKeyFunctions[i].client_key;

  client->RegisterRemoteKeys();
  const auto& entries = vcl::HotKeys().Entries();
  ASSERT_EQ(entries.size(), common::kRemoteKeyCount);
  for (std::size_t i = 0; i < common::kRemoteKeyCount; ++i) {
    EXPECT_EQ(entries[i].id, common::kRemoteKeyFunctions[i].hot_key_id);
    EXPECT_EQ(std::to_string(entries[i].vk), Box(int(i + 1))->Text());
  }
  client->UnregisterRemoteKeys();
}

}  // namespace
