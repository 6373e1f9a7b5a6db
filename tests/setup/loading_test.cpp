// Loading the settings file into the setup form.
#include "setup_fixture.h"


namespace {

class Loading : public SetupProgram {};

const std::vector<std::string> kDesignTexts = [] {
  std::vector<std::string> t{"127.0.0.1", "o-vra", "Room1"};
  t.resize(33, "0");
  return t;
}();

TEST_F(Loading, a_missing_file_is_created_empty_and_the_form_keeps_its_design_values) {
  Start();
  EXPECT_EQ(mainUnit::SettingsFilePath, text::Utf8ToGbk(SettingsFile()));
  ASSERT_TRUE(std::filesystem::is_regular_file(SettingsFile()));
  EXPECT_EQ(Settings(), "");
  EXPECT_EQ(Texts(), kDesignTexts);
  EXPECT_TRUE(Form()->CheckBox1->Checked);
  EXPECT_FALSE(Form()->CheckBox2->Checked);
  EXPECT_TRUE(vcl::test::ModalBoxes().empty());
}

TEST_F(Loading, a_settings_file_that_cannot_be_made_leaves_the_design_values_silently) {
  std::filesystem::create_directory(SettingsFile());  // a folder in the file's place
  Start();
  EXPECT_TRUE(std::filesystem::is_directory(SettingsFile()));
  EXPECT_EQ(Texts(), kDesignTexts);
  EXPECT_TRUE(vcl::test::ModalBoxes().empty());
}

TEST_F(Loading, files_without_the_values_show_the_design_values_and_stay_as_they_are) {
  for (const char* bytes : {"", "\r\n", "; nothing here\n[Other]\nServerIP=10.0.0.9\n"}) {
    vcl::test::Session session;
    WriteSettings(bytes);
    Start();
    EXPECT_EQ(Texts(), kDesignTexts) << bytes;
    EXPECT_FALSE(Form()->CheckBox2->Checked) << bytes;
    EXPECT_EQ(Settings(), bytes);
  }
}

TEST_F(Loading, autorun_checks_the_box_for_any_whole_number_but_zero) {
  struct Case {
    const char* line;
    bool checked;
  };
  const Case cases[] = {
      {"AutoRun=1", true},    {"AutoRun=-1", true},  {"AutoRun=0x10", true}, {"AutoRun=0X1", true},
      {"AutoRun=0", false},   {"AutoRun=yes", false}, {"AutoRun=", false},    {"AutoRun=1.5", false},
      {"Other=1", false},
  };
  for (const Case& c : cases) {
    vcl::test::Session session;
    WriteSettings(std::string("[TunedeskSet]\r\n") + c.line + "\r\n");
    Start();
    EXPECT_EQ(Form()->CheckBox2->Checked, c.checked) << c.line;
    EXPECT_TRUE(Form()->CheckBox1->Checked) << c.line;
  }
}

TEST_F(Loading, values_are_shown_as_read_into_their_own_controls) {
  WriteSettings(
      "[tunedeskset]\r\n"
      "ServerIP=\r\n"
      "servername=  ktv-server  \r\n"
      "RoomName=包厢8\r\n"
      "[KeyMap]\r\n"
      "Play=abc\r\n"
      "Selected=45\r\n"
      "Priority=33\r\n"
      "DELETE=46\r\n"
      "up=38\r\n"
      "Vinoserve=123\r\n");
  Start();
  EXPECT_EQ(Form()->IPEdit->Text(), "");  // present and empty: not the default
  EXPECT_EQ(Form()->vodnameEdit->Text(), "ktv-server");
  EXPECT_EQ(Form()->NameEdit->Text(), "包厢8");
  EXPECT_EQ(Box(1)->Text(), "abc");
  EXPECT_EQ(Box(19)->Text(), "45");
  EXPECT_EQ(Box(20)->Text(), "33");
  EXPECT_EQ(Box(21)->Text(), "46");
  EXPECT_EQ(Box(26)->Text(), "38");
  EXPECT_EQ(Box(30)->Text(), "123");
  EXPECT_EQ(Box(2)->Text(), "0");
}

TEST_F(Loading, a_long_value_shows_its_first_2047_bytes) {
  std::string name(3000, 'n');
  WriteSettings("[TunedeskSet]\r\nServerName=" + name + "\r\n");
  Start();
  EXPECT_EQ(Form()->vodnameEdit->Text(), name.substr(0, 2047));
}

TEST_F(Loading, the_form_has_its_title_size_and_controls_in_place) {
  Start();
  EXPECT_EQ(Form()->Caption(), mainUnit::kTitle);
  EXPECT_EQ(Form()->Width(), 497);
  EXPECT_EQ(Form()->Height(), 449);
  EXPECT_EQ(Form()->KeyLabels[22]->Caption(), "下页");
  EXPECT_EQ(Form()->KeyLabels[21]->Caption(), "上页");
  struct Placed {
    const char* name;
    int left, top, width, height;
  };
  const Placed placed[] = {
      {"GroupBox1", 6, 0, 475, 105},   {"mainGroupBox", 6, 112, 475, 273}, {"vodnameEdit", 99, 18, 121, 20},
      {"IPEdit", 99, 45, 121, 20},     {"NameEdit", 337, 44, 121, 20},     {"CheckBox1", 8, 76, 193, 17},
      {"CheckBox2", 257, 75, 177, 17}, {"infoLabel", 9, 20, 456, 13},      {"Panel", 3, 40, 468, 2},
      {"Panel3", 364, 44, 2, 227},     {"Edit1", 56, 48, 41, 18},          {"Edit16", 183, 244, 41, 18},
      {"Edit30", 423, 192, 41, 18},    {"okButton", 318, 394, 75, 25},     {"CancelButton", 406, 393, 75, 25},
  };
  for (const Placed& p : placed) {
    auto* c = dynamic_cast<vcl::TControl*>(vcl::test::Find(Form(), p.name));
    ASSERT_TRUE(c) << p.name;
    EXPECT_EQ(c->BoundsRect(), vcl::Rect(p.left, p.top, p.left + p.width, p.top + p.height)) << p.name;
  }
  for (auto* box : Form()->KeyEdits) {
    EXPECT_TRUE(box->ReadOnly) << box->Name();
    EXPECT_EQ(box->Color(), vcl::clLime) << box->Name();
    EXPECT_EQ(box->Font->Color(), vcl::clRed) << box->Name();
    EXPECT_EQ(box->Font->Name(), "宋体") << box->Name();
  }
}

}  // namespace
