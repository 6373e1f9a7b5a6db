// Hot keys: registration, refusal of keys already taken, WM_HOTKEY.
#include <gtest/gtest.h>

#include "vcl/forms.h"
#include "vcl/stdctrls.h"
#include "vcl/testing.h"
#include "vcl/windows.h"
#include "hotkey_form.h"

using namespace vcl;

namespace {

class HotKeys : public ::testing::Test {
 protected:
  test::Session session;
  HotKeyForm* form = new HotKeyForm(Application);
  TEdit* edit = new TEdit(form);
  std::vector<WORD> typed;

  void SetUp() override {
    edit->OnKeyDown = [this](TObject*, WORD& key, TShiftState) { typed.push_back(key); };
    form->Show();
  }
};

TEST_F(HotKeys, a_registered_key_arrives_as_wm_hotkey_with_its_id_and_not_as_a_key) {
  ASSERT_TRUE(RegisterHotKey(form->Handle, 1000, 0, VK_F2));
  test::PressKey(VK_F2);
  test::PressKey(VK_F3);
  EXPECT_EQ(form->hot_keys, std::vector<WPARAM>{1000});
  EXPECT_EQ(typed, std::vector<WORD>{VK_F3});
}

TEST_F(HotKeys, a_key_taken_before_is_refused_and_the_later_id_never_fires) {
  auto* second = new HotKeyForm(Application);
  struct Case {
    HWND window;
    int id;
    UINT vk;
    BOOL registered;
  };
  std::vector<Case> cases{{form->Handle, 1000, 'P', TRUE},
                          {form->Handle, 1001, 'P', FALSE},    // an earlier id holds it
                          {second->Handle, 7, 'P', FALSE},     // another window
                          {form->Handle, 1002, 'Q', TRUE},
                          {form->Handle, 1003, 0, TRUE},       // code 0 is taken like any other
                          {form->Handle, 1004, 0, FALSE},
                          {nullptr, 1005, 'R', FALSE},         // no window
                          {form->Handle, 1006, 'S', FALSE}};   // another program holds it
  test::Headless().HoldKeyElsewhere('S');
  for (const Case& c : cases) {
    EXPECT_EQ(RegisterHotKey(c.window, c.id, 0, c.vk), c.registered) << c.id;
  }
  for (WORD k : {WORD('P'), WORD('Q'), WORD(0), WORD('S')}) test::PressKey(k);
  EXPECT_EQ(form->hot_keys, (std::vector<WPARAM>{1000, 1002}));
  EXPECT_TRUE(second->hot_keys.empty());
}

TEST_F(HotKeys, an_unregistered_key_is_free_again) {
  ASSERT_TRUE(RegisterHotKey(form->Handle, 1000, 0, VK_F2));
  EXPECT_EQ(test::Headless().GrabCount(VK_F2), 1);
  EXPECT_TRUE(UnregisterHotKey(form->Handle, 1000));
  EXPECT_FALSE(UnregisterHotKey(form->Handle, 1000));
  EXPECT_EQ(test::Headless().GrabCount(VK_F2), 0);
  test::PressKey(VK_F2);
  EXPECT_TRUE(form->hot_keys.empty());
  EXPECT_EQ(typed, std::vector<WORD>{VK_F2});
  EXPECT_TRUE(RegisterHotKey(form->Handle, 1001, 0, VK_F2));
}

TEST_F(HotKeys, a_freed_window_gives_its_keys_back) {
  auto* second = new HotKeyForm(Application);
  ASSERT_TRUE(RegisterHotKey(second->Handle, 1, 0, VK_F9));
  delete second;
  EXPECT_EQ(test::Headless().GrabCount(VK_F9), 0);
  EXPECT_TRUE(RegisterHotKey(form->Handle, 2, 0, VK_F9));
}

}  // namespace
