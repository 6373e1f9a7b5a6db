// OK in the setup form: the desktop shortcut, the autostart value, the
// settings file and the computer name, in that order, and the end of the
// program, with the failures of each step.
#include "setup_fixture.h"

#include <sys/stat.h>

#include "vcl/windows.h"
#include "win/shell.h"

namespace {

class Saving : public SetupProgram {
 protected:
  std::string RoomClient() const { return text::Utf8ToGbk(Folder()) + "/Tunedesk.exe"; }
  std::optional<std::string> RunValue() const {
    return win::RegQueryString(win::HKEY_LOCAL_MACHINE, kRunKey, "Tunedesk");
  }
  void PressOk() { vcl::test::Click(Form()->okButton); }
  // The lines OK writes into an empty file, with the form's design values
  // and `keys` in the key boxes.
  static std::vector<std::string> FreshLines(const char* autorun, const std::vector<std::string>& keys) {
    std::vector<std::string> lines{"[TunedeskSet]", "ServerIP=127.0.0.1", "ServerName=o-vra", "RoomName=Room1",
                                   std::string("AutoRun=") + autorun, "[KeyMap]"};
    for (std::size_t i = 0; i < common::kRemoteKeyCount; ++i)
      lines.push_back(std::string(common::kRemoteKeyFunctions[i].setup_key) + "=" + keys[i]);
    return lines;
  }
};

const std::vector<std::string> kNoKeys(common::kRemoteKeyCount, "0");

TEST_F(Saving, both_boxes_checked_on_a_fresh_machine_make_everything_and_end) {
  Start();
  Form()->CheckBox2->Checked = true;
  Focus(Box(1));
  vcl::test::PressKey(vcl::VK_F1);
  Focus(Box(20));
  vcl::test::PressKey('P');
  PressOk();

  auto link = win::ParseShellLink(TempFolder::Read(LinkFile()));
  ASSERT_TRUE(link);
  EXPECT_EQ(link->target, RoomClient());
  EXPECT_EQ(link->description, "澄舟VOD视频点播系统（KTV版）客户端");
  EXPECT_EQ(link->show_command, 5);
  EXPECT_EQ(RunValue(), RoomClient());
  std::vector<std::string> keys = kNoKeys;
  keys[0] = "112";
  keys[19] = "80";
  EXPECT_EQ(Lines(Settings()), FreshLines("1", keys));
  EXPECT_EQ(Hostname(), "Room1\n");
  EXPECT_TRUE(Ended());
  EXPECT_TRUE(vcl::test::ModalBoxes().empty());
}

TEST_F(Saving, the_shortcut_is_replaced_when_chosen_and_left_alone_otherwise) {
  for (bool chosen : {true, false}) {
    vcl::test::Session session;
    temp_.Write("desktop/" + text::GbkToUtf8("澄舟VOD视频点播系统.lnk"), "old link");
    Start();
    Form()->CheckBox1->Checked = chosen;
    PressOk();
    std::string bytes = TempFolder::Read(LinkFile());
    EXPECT_EQ(win::ParseShellLink(bytes).has_value(), chosen);
    if (!chosen) {
      EXPECT_EQ(bytes, "old link");
    }
    EXPECT_TRUE(Ended());
  }
}

TEST_F(Saving, a_shortcut_that_cannot_be_made_is_silent) {
  std::filesystem::remove(Desktop());
  Start();
  PressOk();
  EXPECT_FALSE(std::filesystem::exists(Desktop()));
  EXPECT_EQ(Lines(Settings()), FreshLines("0", kNoKeys));
  EXPECT_TRUE(Ended());
  EXPECT_TRUE(vcl::test::ModalBoxes().empty());
}

TEST_F(Saving, the_run_value_is_replaced_deleted_or_untouched_and_nothing_else_changes) {
  struct Case {
    bool checked;
    std::optional<std::string> before;
    bool expect_value;
  };
  const Case cases[] = {
      {true, "/old/place/Tunedesk.exe", true},
      {false, "/old/place/Tunedesk.exe", false},
      {false, std::nullopt, false},
  };
  for (const Case& c : cases) {
    vcl::test::Session session;
    ASSERT_TRUE(win::RegSetString(win::HKEY_LOCAL_MACHINE, kRunKey, "Other", "/usr/bin/other"));
    ASSERT_TRUE(win::RegSetString(win::HKEY_LOCAL_MACHINE, "Software\\Elsewhere", "Tunedesk", "kept"));
    if (c.before) ASSERT_TRUE(win::RegSetString(win::HKEY_LOCAL_MACHINE, kRunKey, "Tunedesk", *c.before));
    else win::RegDeleteValue(win::HKEY_LOCAL_MACHINE, kRunKey, "Tunedesk");
    std::string registry_before = TempFolder::Read(RegistryFile());
    Start();
    Form()->CheckBox2->Checked = c.checked;
    PressOk();
    EXPECT_EQ(RunValue(), c.expect_value ? std::optional(RoomClient()) : std::nullopt);
    EXPECT_EQ(win::RegQueryString(win::HKEY_LOCAL_MACHINE, kRunKey, "Other"), "/usr/bin/other");
    EXPECT_EQ(win::RegQueryString(win::HKEY_LOCAL_MACHINE, "Software\\Elsewhere", "Tunedesk"), "kept");
    if (!c.checked && !c.before) {
      EXPECT_EQ(TempFolder::Read(RegistryFile()), registry_before);
    }
    EXPECT_EQ(Lines(Settings())[4], c.checked ? "AutoRun=1" : "AutoRun=0");
    EXPECT_TRUE(Ended());
  }
}

TEST_F(Saving, an_existing_file_keeps_every_key_in_place_and_every_other_line) {
  WriteSettings(
      "; room 8\r\n"
      "[KeyMap]\r\n"
      "Vinoserve=123\r\n"
      "Priority=33\r\n"
      "[Extra]\r\n"
      "Note=kept\r\n"
      "[TunedeskSet]\r\n"
      "RoomName=Room8\r\n"
      "ServerIP=10.0.0.2\r\n");
  Start();
  Form()->IPEdit->Text = "10.0.0.3";
  PressOk();
  // Each key present keeps its line; the missing ones are added at the end
  // of their section, in the table's order.
  std::vector<std::string> expected{"; room 8", "[KeyMap]", "Vinoserve=123", "Priority=33"};
  for (const auto& f : common::kRemoteKeyFunctions)
    if (std::string(f.setup_key) != "priority" && std::string(f.setup_key) != "Vinoserve")
      expected.push_back(std::string(f.setup_key) + "=0");
  for (const char* line : {"[Extra]", "Note=kept", "[TunedeskSet]", "RoomName=Room8", "ServerIP=10.0.0.3",
                           "ServerName=o-vra", "AutoRun=0"})
    expected.push_back(line);
  EXPECT_EQ(Lines(Settings()), expected);
}

TEST_F(Saving, a_file_written_by_ok_loads_into_the_same_boxes_and_writes_back_the_same) {
  Start();
  Form()->IPEdit->Text = "192.168.1.20";
  Form()->vodnameEdit->Text = "vod-main";
  Form()->NameEdit->Text = "包厢 8";
  Form()->CheckBox2->Checked = true;
  for (int n = 1; n <= 30; ++n) Box(n)->Text = std::to_string(100 + n);
  std::vector<std::string> entered = Texts();
  PressOk();
  std::string written = Settings();

  vcl::test::Session again;
  Start();
  EXPECT_EQ(Texts(), entered);
  EXPECT_TRUE(Form()->CheckBox2->Checked);
  PressOk();
  EXPECT_EQ(Settings(), written);
}

TEST_F(Saving, the_room_name_is_written_as_entered_and_trimmed_for_the_computer_name) {
  struct Case {
    const char* entered;
    const char* hostname;
  };
  const Case cases[] = {
      {"  Room7 \t", "Room7\n"},
      {"   ", "before\n"},  // an empty name is refused, silently
      {"房间7", "before\n"},
  };
  for (const Case& c : cases) {
    vcl::test::Session session;
    temp_.Write("hostname", "before\n");
    Start();
    Form()->NameEdit->Text = c.entered;
    PressOk();
    EXPECT_EQ(Lines(Settings())[3], std::string("RoomName=") + c.entered) << c.entered;
    EXPECT_EQ(Hostname(), c.hostname) << c.entered;
    EXPECT_TRUE(Ended()) << c.entered;
    EXPECT_TRUE(vcl::test::ModalBoxes().empty()) << c.entered;
  }
}

TEST_F(Saving, a_read_only_settings_file_is_reported_once_and_the_rest_goes_on) {
  WriteSettings("[TunedeskSet]\r\nRoomName=Room3\r\n");
  chmod(SettingsFile().c_str(), 0444);
  Start();
  PressOk();
  ASSERT_EQ(vcl::test::ModalBoxes().size(), 1u);
  const auto& box = vcl::test::ModalBoxes()[0];
  EXPECT_EQ(box.text, "打开配置文件错误，请重新运行程序。");
  EXPECT_EQ(box.caption, mainUnit::kTitle);
  EXPECT_EQ(box.icon, 0u);
  EXPECT_EQ(Settings(), "[TunedeskSet]\r\nRoomName=Room3\r\n");
  EXPECT_EQ(Hostname(), "Room3\n");
  EXPECT_TRUE(Ended());
}

TEST_F(Saving, while_the_failure_message_is_up_the_form_takes_no_click_key_or_close) {
  WriteSettings("[TunedeskSet]\r\nRoomName=Room3\r\n");
  chmod(SettingsFile().c_str(), 0444);
  Start();
  int opened = 0;
  vcl::test::OnModalBox([&](vcl::ModalBox&) {
    if (++opened > 1) return;  // a second box only comes from a second OK
    vcl::test::Click(Form()->okButton);
    vcl::test::Click(Form()->CancelButton);
    vcl::test::RequestClose(Form());
    vcl::test::Click(Box(5));
    vcl::test::PressKey(vcl::VK_F1);
    EXPECT_FALSE(Ended());
    EXPECT_EQ(Hostname(), "before\n") << "the interrupted OK went on";
    vcl::test::PressBox();
  });
  PressOk();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(vcl::test::ModalBoxes().size(), 1u);
  EXPECT_EQ(Box(5)->Text(), "0");
  EXPECT_EQ(Hostname(), "Room3\n");
  EXPECT_TRUE(Ended());
}

TEST_F(Saving, while_the_registry_error_is_up_a_second_ok_saves_nothing) {
  chmod(RegistryFile().c_str(), 0444);
  Start();
  Form()->CheckBox2->Checked = true;
  int opened = 0;
  vcl::test::OnModalBox([&](vcl::ModalBox&) {
    if (++opened > 1) return;
    vcl::test::Click(Form()->CheckBox2);  // autostart off, which would pass
    vcl::test::Click(Form()->okButton);
    EXPECT_EQ(Settings(), "");
    vcl::test::PressBox();
  });
  PressOk();
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(Form()->CheckBox2->Checked);
  EXPECT_EQ(Settings(), "");
  EXPECT_EQ(Hostname(), "before\n");
  EXPECT_FALSE(Ended());
  EXPECT_TRUE(Form()->Showing);
}

TEST_F(Saving, without_rights_on_the_run_key_setting_autostart_fails_with_the_form_open) {
  chmod(RegistryFile().c_str(), 0444);
  Start();
  Form()->CheckBox2->Checked = true;
  PressOk();
  ASSERT_EQ(vcl::test::ModalBoxes().size(), 1u);
  EXPECT_EQ(vcl::test::ModalBoxes()[0].icon, vcl::MB_ICONERROR);
  EXPECT_EQ(vcl::test::ModalBoxes()[0].caption, mainUnit::kTitle);
  EXPECT_FALSE(Ended());
  EXPECT_TRUE(Form()->Showing);
  EXPECT_TRUE(Form()->CheckBox2->Checked);
  EXPECT_EQ(Settings(), "");
  EXPECT_EQ(Hostname(), "before\n");
  EXPECT_TRUE(win::ParseShellLink(TempFolder::Read(LinkFile())));
  EXPECT_FALSE(RunValue());

  // Without autostart the same user passes that step without a message.
  Form()->CheckBox2->Checked = false;
  PressOk();
  EXPECT_EQ(vcl::test::ModalBoxes().size(), 1u);
  EXPECT_EQ(Lines(Settings()), FreshLines("0", kNoKeys));
  EXPECT_TRUE(Ended());
}

TEST_F(Saving, a_missing_run_key_is_not_created_and_setting_autostart_fails) {
  std::filesystem::remove(RegistryFile());
  Start();
  Form()->CheckBox2->Checked = true;
  PressOk();
  ASSERT_EQ(vcl::test::ModalBoxes().size(), 1u);
  EXPECT_EQ(vcl::test::ModalBoxes()[0].icon, vcl::MB_ICONERROR);
  EXPECT_FALSE(win::RegKeyExists(win::HKEY_LOCAL_MACHINE, kRunKey));
  EXPECT_FALSE(Ended());
}

}  // namespace
