// Key capture in the setup form: a key box shows the last key's code and
// nothing else happens; Tab moves the focus along the form's tab order;
// Cancel and closing the window end the program without writing.
#include "setup_fixture.h"

#include "vcl/windows.h"

namespace {

using vcl::WORD;

class KeyCapture : public SetupProgram {};

TEST_F(KeyCapture, f1_in_the_first_box_shows_112_and_changes_nothing_else) {
  Start();
  ASSERT_EQ(Focused(), Box(1));
  std::vector<std::string> before = Texts();
  vcl::test::PressKey(vcl::VK_F1);
  std::vector<std::string> expected = before;
  expected[3] = "112";
  EXPECT_EQ(Texts(), expected);
  EXPECT_EQ(Focused(), Box(1));
  EXPECT_FALSE(Ended());
  EXPECT_TRUE(vcl::test::ModalBoxes().empty());
}

TEST_F(KeyCapture, each_key_shows_its_own_code_whatever_the_modifiers) {
  struct Case {
    WORD key;
    std::initializer_list<WORD> modifiers;
    const char* shown;
  };
  const Case cases[] = {
      {'A', {}, "65"},
      {'A', {vcl::VK_SHIFT}, "65"},
      {'1', {}, "49"},
      {vcl::VK_NUMPAD1, {}, "97"},
      {'C', {vcl::VK_CONTROL}, "67"},
      {vcl::VK_TAB, {vcl::VK_CONTROL}, "9"},
      {vcl::VK_RETURN, {}, "13"},
      {vcl::VK_ESCAPE, {}, "27"},
      {vcl::VK_LEFT, {}, "37"},
      {vcl::VK_UP, {}, "38"},
      {vcl::VK_RIGHT, {}, "39"},
      {vcl::VK_DOWN, {}, "40"},
      {vcl::VK_SHIFT, {}, "16"},
  };
  Start();
  Focus(Box(5));
  for (const Case& c : cases) {
    vcl::test::PressKey(c.key, c.modifiers);
    EXPECT_EQ(Box(5)->Text(), c.shown) << "key " << c.key;
    EXPECT_EQ(Focused(), Box(5)) << "key " << c.key;
  }
  // Neither Enter nor Escape clicked a button or closed the window.
  EXPECT_FALSE(Ended());
  EXPECT_TRUE(Form()->Showing);
  EXPECT_TRUE(vcl::test::ModalBoxes().empty());
}

TEST_F(KeyCapture, a_combination_leaves_the_code_of_the_last_key_pressed_down) {
  Start();
  vcl::test::KeyDown(vcl::VK_CONTROL);
  EXPECT_EQ(Box(1)->Text(), "17");
  vcl::test::KeyDown('C');
  EXPECT_EQ(Box(1)->Text(), "67");
  vcl::test::KeyDown('C');  // held: the key repeats
  vcl::test::KeyUp('C');
  vcl::test::KeyUp(vcl::VK_CONTROL);
  EXPECT_EQ(Box(1)->Text(), "67");
}

TEST_F(KeyCapture, typed_characters_never_enter_a_box) {
  Start();
  vcl::test::PressKey('A');
  vcl::test::TypeText("abc");
  vcl::test::PressKey('B');
  vcl::test::TypeText(reinterpret_cast<const char*>(u8"点播"));
  EXPECT_EQ(Box(1)->Text(), "66");
}

TEST_F(KeyCapture, one_key_in_two_boxes_shows_in_both_without_a_message) {
  Start();
  Focus(Box(3));
  vcl::test::PressKey(vcl::VK_F5);
  Focus(Box(7));
  vcl::test::PressKey(vcl::VK_F5);
  EXPECT_EQ(Box(3)->Text(), "116");
  EXPECT_EQ(Box(7)->Text(), "116");
  EXPECT_TRUE(vcl::test::ModalBoxes().empty());
}

TEST_F(KeyCapture, tab_walks_the_boxes_by_column_then_the_buttons_then_the_settings) {
  Start();
  std::vector<std::string> expected;
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 15, 14, 13, 12, 11, 10, 17, 18, 19, 20, 21, 22, 23, 24,
                25, 26, 27, 28, 29, 30})
    expected.push_back("Edit" + std::to_string(n));
  for (const char* name : {"okButton", "CancelButton", "IPEdit", "NameEdit", "CheckBox1", "CheckBox2",
                           "vodnameEdit", "Edit1"})
    expected.push_back(name);
  std::vector<std::string> visited{Focused()->Name()};
  for (std::size_t i = 1; i < expected.size(); ++i) {
    vcl::test::PressKey(vcl::VK_TAB);
    visited.push_back(Focused()->Name());
  }
  EXPECT_EQ(visited, expected);
  // Tab is not captured: every box still shows its design value.
  for (auto* box : Form()->KeyEdits) EXPECT_EQ(box->Text(), "0") << box->Name();
  vcl::test::PressKey(vcl::VK_TAB, {vcl::VK_SHIFT});
  EXPECT_EQ(Focused()->Name(), "vodnameEdit");
}

TEST_F(KeyCapture, cancel_or_closing_the_window_ends_the_program_and_writes_nothing) {
  std::string link_before = "old link";
  temp_.Write("desktop/" + text::GbkToUtf8("澄舟VOD视频点播系统.lnk"), link_before);
  for (bool by_cancel : {true, false}) {
    vcl::test::Session session;
    Start();
    Form()->CheckBox2->Checked = true;
    vcl::test::PressKey(vcl::VK_F2);
    if (by_cancel)
      vcl::test::Click(Form()->CancelButton);
    else
      vcl::test::RequestClose(Form());
    EXPECT_TRUE(Ended() || !Form()->Showing) << by_cancel;
    EXPECT_EQ(Settings(), "") << by_cancel;  // created empty while loading
    EXPECT_EQ(TempFolder::Read(LinkFile()), link_before);
    EXPECT_FALSE(win::RegQueryString(win::HKEY_LOCAL_MACHINE, kRunKey, "Tunedesk"));
    EXPECT_EQ(Hostname(), "before\n");
  }
}

TEST_F(KeyCapture, the_program_runs_its_form_until_cancel_and_exits_with_0) {
  vcl::test::Schedule(10, [] {
    vcl::test::PressKey(vcl::VK_F3);
    vcl::test::Click(mainUnit::MainForm->CancelButton);
  });
  EXPECT_EQ(mainUnit::SetupMain(), 0);
  EXPECT_EQ(vcl::Application->Title(), mainUnit::kTitle);
  EXPECT_EQ(Box(1)->Text(), "114");
  EXPECT_TRUE(Ended());
  EXPECT_EQ(Settings(), "");
  EXPECT_TRUE(vcl::test::ModalBoxes().empty());
}

}  // namespace
