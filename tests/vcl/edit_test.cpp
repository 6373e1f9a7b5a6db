// The edit: text, change events, read-only, typing limits, typed text.
#include <gtest/gtest.h>

#include "text/gbk.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"
#include "vcl/testing.h"

using namespace vcl;

namespace {

class Edit : public ::testing::Test {
 protected:
  test::Session session;
  TForm* form = new TForm(Application);
  TEdit* edit = new TEdit(form);
  std::vector<std::string> changes;

  void SetUp() override {
    edit->OnChange = [this](TObject*) { changes.push_back(edit->Text); };
    form->Show();
    edit->SetFocus();
  }
};

TEST_F(Edit, on_change_runs_only_when_the_text_really_changes) {
  edit->Text = "12";
  edit->Text = "12";
  edit->Text = "";
  edit->Text = "";
  EXPECT_EQ(changes, (std::vector<std::string>{"12", ""}));
}

TEST_F(Edit, typed_text_arrives_as_gbk_and_respects_the_byte_limit) {
  edit->MaxLength = 5;
  test::TypeText("ab男女c");
  // "ab" and "男" fill four bytes; "女" would not fit whole and is refused,
  // "c" still fits.
  EXPECT_EQ(edit->Text(), "ab" + text::Utf8ToGbk("男") + "c");
  EXPECT_EQ(changes.size(), 4u);
}

TEST_F(Edit, the_limit_does_not_cut_a_text_set_by_code) {
  edit->MaxLength = 6;
  edit->Text = "12345678";
  EXPECT_EQ(edit->Text(), "12345678");
  test::TypeText("9");
  EXPECT_EQ(edit->Text(), "12345678");
}

TEST_F(Edit, a_read_only_edit_takes_no_typing_but_its_text_can_be_set) {
  edit->ReadOnly = true;
  edit->Text = "0";
  test::TypeText("abc");
  test::PressKey(VK_BACK);
  test::PressKey(VK_DELETE);
  EXPECT_EQ(edit->Text(), "0");
  EXPECT_EQ(changes, std::vector<std::string>{"0"});
}

TEST_F(Edit, backspace_removes_a_whole_two_byte_character) {
  test::TypeText("a男");
  test::PressKey(VK_BACK);
  EXPECT_EQ(edit->Text(), "a");
  test::PressKey(VK_LEFT);
  test::TypeText("男");
  EXPECT_EQ(edit->Text(), text::Utf8ToGbk("男") + "a");
}

TEST_F(Edit, on_key_down_gets_the_virtual_key_and_can_keep_it_from_the_edit) {
  std::vector<std::pair<WORD, bool>> keys;
  edit->OnKeyDown = [&](TObject*, WORD& key, TShiftState shift) {
    keys.push_back({key, shift.Contains(ssShift)});
    if (key == VK_BACK) key = 0;
  };
  test::TypeText("x");
  test::PressKey(VK_F1);
  test::PressKey('A', {VK_SHIFT});
  test::PressKey(VK_RETURN);
  test::PressKey(VK_ESCAPE);
  test::PressKey(VK_BACK);
  EXPECT_EQ(edit->Text(), "x") << "a key set to 0 is not handled by the edit";
  std::vector<std::pair<WORD, bool>> expected{{VK_F1, false}, {VK_SHIFT, true}, {'A', true},
                                              {VK_RETURN, false}, {VK_ESCAPE, false}, {VK_BACK, false}};
  EXPECT_EQ(keys, expected);
}

}  // namespace
