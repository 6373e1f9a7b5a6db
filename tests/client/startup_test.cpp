// Start-up and shutdown of the room client, headless, against a real tunehub
// and the simulated card.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/dm.h"
#include "client/fmpapi.h"
#include "client_fixture.h"
#include "dataset/engine.h"
#include "text/gbk.h"
#include "vcl/backend.h"
#include "vcl/windows.h"
#include "win/reeldrv_api.h"
#include "win/registry.h"

using namespace vcl;
using client_test::ClientFixture;

namespace {

const std::string kServerFailed = "连接VOD数据服务器失败!请查看网络是否畅通或服务器IP设置是否正确";
const std::string kMissingSettings = "遥控器配置文件不存在，请重新运行遥控器配置程序！";

// The names of the form's controls that are visible, for "the screen did
// not change" checks.
std::vector<std::string> VisibleControls(TMainForm* form) {
  std::vector<std::string> names;
  for (int i = 0; i < form->ComponentCount(); ++i) {
    if (auto* c = dynamic_cast<TControl*>(form->Components(i)); c && c->Visible) names.push_back(c->Name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> BoxTexts() {
  std::vector<std::string> texts;
  for (const auto& box : vcl::test::ModalBoxes()) texts.push_back(box.text);
  return texts;
}

class Startup : public ::testing::Test {
 protected:
  void SetUp() override { vcl::test::OnModalBox([](ModalBox& box) { box.Press(); }); }
  ClientFixture client;
};

TEST_F(Startup, a_normal_start_prepares_the_screen_the_state_and_the_four_datasets) {
  client.StartServer();
  client.WriteSettings();
  // The mode is built from the first entry of the mode list (its refresh
  // rate of 75), not from the mode the display is in.
  client.Session().Backend().SetDisplayModes({{1024, 768, 32, 75}, {800, 600, 24, 60}, {800, 600, 24, 75}},
                                             {640, 480, 16, 60});
  TMainForm* form = client.Start();

  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(client.Session().Backend().CurrentDisplayMode(), (DisplayMode{800, 600, 24, 75}));
  EXPECT_TRUE(form->DoubleBuffered);
  EXPECT_EQ(form->PlayState, 4);
  EXPECT_TRUE(form->PlayList.empty());
  EXPECT_EQ(form->MarqueeText, text::GbkToUtf16("欢迎使用澄舟KTV视频点播系统  "));
  EXPECT_EQ(form->MarqueeText.size(), 17u);
  EXPECT_EQ(form->ShowingSelected, 0);
  EXPECT_EQ(form->SelectedPage, 1);
  EXPECT_EQ(form->SelectedLine, 0);
  EXPECT_EQ(form->NextLetterPending, 0);
  EXPECT_EQ(form->ChannelState, 0);
  EXPECT_EQ(form->StreamKind, 0);
  EXPECT_EQ(form->StreamPosition, 0u);
  EXPECT_TRUE(form->PageSingerName.empty());
  EXPECT_TRUE(form->mainTimer->Enabled);
  EXPECT_EQ(unsigned(form->mainTimer->Interval), 500u);
  EXPECT_NE(FMPDriverHandle, 0u);
  std::vector<std::string> expected{"BGImage", "infoLabel", "selectBitBtn1", "selectBitBtn2", "selectBitBtn3",
                                      "selectBitBtn4", "selectBitBtn5", "selectBitBtn6", "BMselImage", "numImage1",
                                      "numImage2", "numImage3", "numImage4", "numImage5", "numImage6",
                                      "numImage7", "numImage8", "numImage9", "numImage10", "delnumImage",
                                      "delpyImage", "PYselEdit", "BMnumEdit", "controlBitBtn1",
                                      "controlBitBtn2", "controlBitBtn3", "controlBitBtn4", "controlBitBtn5",
                                      "controlBitBtn6", "controlBitBtn7", "controlBitBtn8"};
  std::sort(expected.begin(), expected.end());
  // The keypad's own parts are visible, inside the hidden panel.
  EXPECT_EQ(VisibleControls(form), expected);
  EXPECT_FALSE(form->BMnumPanel->Visible);
  for (auto* ds : {DM->songClientDataSet.get(), DM->singerClientDataSet.get(), DM->playClientDataSet.get(),
                   DM->tempClientDataSet.get()}) {
    EXPECT_TRUE(ds->Active()) << ds->ProviderName;
  }
  EXPECT_EQ(DM->SocketConnection->Host, client.ServerAddress());
  EXPECT_EQ(DM->SocketConnection->Port, 211);

  // The first tick finds nothing playing: the welcome text is shown once,
  // scrolled by one character, and the empty-list text takes its place.
  vcl::test::AdvanceClock(500);
  EXPECT_EQ(std::string(form->infoLabel->Caption), "迎使用澄舟KTV视频点播系统  欢");
  EXPECT_EQ(form->MarqueeText, text::GbkToUtf16(" 歌曲列表已空，请添加歌曲！"));
  EXPECT_EQ(form->PlayState, 2);
}

TEST_F(Startup, the_client_registers_the_dataset_engine_in_its_folder_by_itself) {
  client.StartServer();
  client.WriteSettings();
  client.LeaveEngineToTheClient();
  const std::string key = std::string("CLSID\\") + dataset::kEngineClassId + "\\InProcServer32";
  auto registered = [&] { return win::RegQueryString(win::HKEY_CLASSES_ROOT, key, ""); };
  ASSERT_FALSE(registered());
  TMainForm* form = client.Start(false);
  // The registration runs without being waited for: wait for it to land
  // (a minute at most; <chrono> does not build in the client's code page).
  for (int polls = 0; polls < 6000 && !registered(); ++polls) ::usleep(10000);
  ASSERT_TRUE(registered()) << "the engine was not registered";
  EXPECT_EQ(text::GbkPathToNative(*registered()), client.Folder() + "MIDAS.dll");
  form->Show();
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_TRUE(DM->songClientDataSet->Active());
}

TEST_F(Startup, buttons_get_the_rounded_outline_of_their_rows_first_button) {
  client.StartServer();
  client.WriteSettings();
  TMainForm* form = client.Start();
  for (TBitBtn* b : form->MenuButtons()) {
    ASSERT_NE(b->WindowRegion(), nullptr) << b->Name();
    EXPECT_FALSE(b->HitTest(0, 0)) << b->Name();
    EXPECT_TRUE(b->HitTest(59, 24)) << b->Name();
    EXPECT_FALSE(b->HitTest(118, 47)) << b->Name();
  }
  for (TBitBtn* b : form->ControlButtons()) {
    ASSERT_NE(b->WindowRegion(), nullptr) << b->Name();
    EXPECT_FALSE(b->HitTest(66, 38)) << b->Name();
    EXPECT_TRUE(b->HitTest(33, 19)) << b->Name();
  }
  EXPECT_EQ(form->singerBitBtn1->WindowRegion(), nullptr);
}

TEST_F(Startup, a_display_without_the_mode_is_left_as_it_was_without_a_message) {
  client.StartServer();
  client.WriteSettings();
  client.Session().Backend().SetDisplayModes({{1024, 768, 32, 60}}, {1024, 768, 32, 60});
  client.Start();
  EXPECT_EQ(client.Session().Backend().CurrentDisplayMode(), (DisplayMode{1024, 768, 32, 60}));
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(Startup, an_unreachable_server_gives_one_message_then_the_error_of_the_first_open_and_recovers_later) {
  client.WriteSettings();  // names an address where nothing listens yet
  TMainForm* form = client.Start();
  const auto& boxes = vcl::test::ModalBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, kServerFailed);
  EXPECT_EQ(boxes[0].icon, 0u);
  EXPECT_EQ(boxes[1].icon, UINT(MB_ICONERROR));
  EXPECT_NE(boxes[1].text, kServerFailed);
  for (auto* ds : {DM->songClientDataSet.get(), DM->singerClientDataSet.get(), DM->playClientDataSet.get(),
                   DM->tempClientDataSet.get()}) {
    EXPECT_FALSE(ds->Active()) << ds->ProviderName;
  }
  EXPECT_EQ(Application->MainForm(), form);
  EXPECT_TRUE(form->Visible);

  client.UseCatalogue({.songs = {}, .singers = {{"张三"}}});
  client.StartServer();
  vcl::test::Click(form->selectBitBtn1);
  vcl::test::Click(form->singerBitBtn1);
  EXPECT_EQ(client_test::PhotoNames(*form)[0], "张三");
  EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(Startup, a_server_that_accepts_and_never_answers_ends_in_the_message_within_the_bounded_wait) {
  // A listener that takes connections and never says a word.
  const std::string address = client.ServerAddress();
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(211);
  ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  ASSERT_EQ(::listen(fd, 8), 0);
  client.WriteSettings();
  TMainForm* form = client.Start(false);
  DM->SocketConnection->ReplyTimeoutMs = 300;
  form->Show();
  ::close(fd);
  ASSERT_EQ(BoxTexts().size(), 2u);
  EXPECT_EQ(BoxTexts()[0], kServerFailed);
  EXPECT_FALSE(DM->songClientDataSet->Active());
}

TEST_F(Startup, three_service_calls_store_three_records_with_the_room_name_and_show_nothing) {
  client.StartServer();
  client.WriteSettings();
  TMainForm* form = client.Start();
  const auto before = VisibleControls(form);
  for (int i = 0; i < 3; ++i) vcl::test::Click(form->selectBitBtn5);
  EXPECT_EQ(client.ServiceCalls(), (std::vector<std::string>{"Room 8", "Room 8", "Room 8"}));
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(VisibleControls(form), before);
}

TEST_F(Startup, a_service_call_with_the_server_gone_shows_the_layers_error_and_changes_nothing) {
  client.StartServer();
  client.WriteSettings();
  TMainForm* form = client.Start();
  const auto before = VisibleControls(form);
  client.StopServer();
  vcl::test::Click(form->selectBitBtn5);
  ASSERT_EQ(vcl::test::ModalBoxes().size(), 1u);
  EXPECT_EQ(vcl::test::ModalBoxes()[0].icon, UINT(MB_ICONERROR));
  EXPECT_EQ(VisibleControls(form), before);
  EXPECT_TRUE(client.ServiceCalls().empty());
}

TEST_F(Startup, closing_releases_the_keys_and_closes_the_driver_and_leaves_the_song_playing) {
  client.UseCatalogue({.songs = {{"10001", "月亮", "张三", "流行", "国语", "YL", client.Folder() + "song.mpg"}}});
  ReelSimDescribe((client.Folder() + "song.mpg").c_str(), 60000, 2);
  client.StartServer();
  client.WriteSettings("[TunedeskSet]\nServerIP=" + client.ServerAddress() + "\n[KeyMap]\nPlay=65\nNum1=49\n");
  TMainForm* form = client.Start();
  ASSERT_FALSE(HotKeys().Entries().empty());
  form->PlayList = {"10001 张三.月亮"};
  vcl::test::Click(form->controlBitBtn1);
  ASSERT_TRUE(form->PlayList.empty()) << "the song started";
  vcl::test::RequestClose(form);
  EXPECT_TRUE(HotKeys().Entries().empty());
  EXPECT_EQ(FMPDriverHandle, 0u);
  const auto records = client.CardRecords();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().message, UINT(DRV_CLOSE));
  EXPECT_TRUE(std::none_of(records.begin(), records.end(),
                           [](const ReelSimRecord& r) { return r.message == REELDRV_COMMAND && r.command == 5; }));
}

TEST_F(Startup, only_the_screen_saver_request_is_dropped) {
  client.StartServer();
  client.WriteSettings();
  client.Start();
  struct Case {
    UINT message;
    WPARAM wparam;
    bool dropped;
  } cases[] = {
      {WM_SYSCOMMAND, SC_SCREENSAVE, true},      {WM_SYSCOMMAND, SC_SCREENSAVE | 1, false},
      {WM_SYSCOMMAND, SC_SCREENSAVE + 0x10000, false}, {WM_SYSCOMMAND, SC_CLOSE, false},
      {WM_SYSCOMMAND, SC_MONITORPOWER, false},   {WM_TIMER, SC_SCREENSAVE, false},
      {WM_KEYDOWN, VK_RETURN, false},
  };
  for (const Case& c : cases) {
    TMsg msg;
    msg.message = c.message;
    msg.wParam = c.wparam;
    bool handled = !c.dropped;
    Application->OnMessage(msg, handled);
    EXPECT_EQ(handled, c.dropped) << std::hex << c.message << " " << c.wparam;
  }
}

TEST_F(Startup, a_missing_settings_file_shows_its_message_and_the_client_starts_without_keys) {
  client.StartServer();
  bool timer_was_off_during_the_message = false;
  vcl::test::OnModalBox([&](ModalBox& box) {
    if (box.Text == kMissingSettings) {
      timer_was_off_during_the_message = !MainForm->mainTimer->Enabled;
      vcl::test::AdvanceClock(1200);
    }
    box.Press();
  });
  TMainForm* form = client.Start();
  ASSERT_GE(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0], kMissingSettings);
  EXPECT_TRUE(timer_was_off_during_the_message);
  EXPECT_TRUE(HotKeys().Entries().empty());
  EXPECT_TRUE(form->RoomName.empty());
  EXPECT_TRUE(form->ServerIP.empty());
  EXPECT_TRUE(form->SharePath.empty());
  EXPECT_EQ(form->PlayState, 4);
  EXPECT_TRUE(form->mainTimer->Enabled);
  EXPECT_NE(FMPDriverHandle, 0u);
}

TEST_F(Startup, the_song_share_is_connected_with_the_account_of_the_credentials_file) {
  client.StartServer();
  client.WriteSettings();
  TMainForm* form = client.Start();
  struct Case {
    const char* file;  // null: no credentials file
    unsigned mode;
    const char* user;
    const char* password;
  } cases[] = {
      {nullptr, 0600, "ovravod", ""},
      {"username=room8\npassword=p,w=x\n", 0600, "room8", "p,w=x"},
      {"password=only\n", 0400, "ovravod", "only"},
      {"username=room8\npassword=leaked\n", 0644, "ovravod", ""},
      {"username=room8\npassword=leaked\n", 0640, "ovravod", ""},
  };
  for (const Case& c : cases) {
    ::unlink(client.CredentialsPath().c_str());
    if (c.file) {
      FILE* f = std::fopen(client.CredentialsPath().c_str(), "w");
      std::fputs(c.file, f);
      std::fclose(f);
      ::chmod(client.CredentialsPath().c_str(), c.mode);
    }
    form->SharePath = "\\\\hub\\ovravod";
    form->FormShow(nullptr);
    EXPECT_EQ(client.MountRecord(), std::string("args=//hub/ovravod ") + client.SharesFolder() +
                                        "/hub/ovravod\nUSER=" + c.user + "\nPASSWD=" + c.password + "\n")
        << (c.file ? c.file : "no file");
  }
}

}  // namespace
