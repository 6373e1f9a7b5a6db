// Focus: tab order, WM_NEXTDLGCTL, Tab and Shift+Tab, Enter on a button,
// synthetic keys, OnEnter and OnExit.
#include <gtest/gtest.h>

#include "vcl/buttons.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"
#include "vcl/testing.h"
#include "vcl/windows.h"

using namespace vcl;

namespace {

class Focus : public ::testing::Test {
 protected:
  test::Session session;
  TForm* form = new TForm(Application);
  TBitBtn* menu1 = new TBitBtn(form);
  TBitBtn* menu2 = new TBitBtn(form);
  TBitBtn* menu3 = new TBitBtn(form);
  TBitBtn* no_stop = new TBitBtn(form);
  TPanel* panel = new TPanel(form);
  TEdit* edit = new TEdit(panel);
  TBitBtn* sub1 = new TBitBtn(form);
  TBitBtn* sub2 = new TBitBtn(form);
  std::vector<std::string> log;

  void SetUp() override {
    form->SetBounds(0, 0, 400, 400);
    int top = 0;
    for (TBitBtn* b : {menu1, menu2, menu3, no_stop, sub1, sub2}) b->SetBounds(0, top += 40, 60, 30);
    panel->SetBounds(100, 0, 200, 100);
    edit->TabStop = false;
    no_stop->TabStop = false;
    // Tab order given out of creation order: the numbers decide.
    sub2->TabOrder = 12;
    sub1->TabOrder = 11;
    menu1->TabOrder = 0;
    menu2->TabOrder = 1;
    menu3->TabOrder = 2;
    sub1->Visible = false;
    sub2->Visible = false;
    for (TBitBtn* b : {menu1, menu2, menu3, sub1, sub2}) {
      b->OnEnter = [this](TObject* s) {
        static_cast<TBitBtn*>(s)->Margin = 1;
        log.push_back("enter " + Name(s));
      };
      b->OnExit = [this](TObject* s) {
        static_cast<TBitBtn*>(s)->Margin = -1;
        log.push_back("exit " + Name(s));
      };
    }
    form->Show();
  }

  std::string Name(TObject* s) const {
    return s == menu1 ? "menu1" : s == menu2 ? "menu2" : s == menu3 ? "menu3" : s == sub1 ? "sub1" : "sub2";
  }

  std::string Focused() const {
    TWinControl* c = form->ActiveControl;
    return c ? Name(c) : "none";
  }

  void Move(int previous) { SendMessage(form->Handle, WM_NEXTDLGCTL, WPARAM(previous), 0); }
};

TEST_F(Focus, a_shown_form_focuses_its_first_tab_stop) {
  EXPECT_EQ(Focused(), "menu1");
  EXPECT_EQ(menu1->Margin, 1);
  EXPECT_EQ(log, std::vector<std::string>{"enter menu1"});
}

TEST_F(Focus, next_and_previous_skip_hidden_controls_and_wrap_at_both_ends) {
  Move(0);
  EXPECT_EQ(Focused(), "menu2");
  Move(0);
  Move(0);
  EXPECT_EQ(Focused(), "menu1") << "past the last showing tab stop the focus wraps to the first";
  Move(1);
  EXPECT_EQ(Focused(), "menu3") << "before the first it wraps to the last";
  sub1->Visible = true;
  sub2->Visible = true;
  Move(0);
  EXPECT_EQ(Focused(), "sub1");
  sub2->Enabled = false;
  Move(0);
  EXPECT_EQ(Focused(), "menu1");
  EXPECT_EQ(menu3->Margin, -1);
  EXPECT_EQ(sub1->Margin, -1);
}

TEST_F(Focus, exit_runs_before_enter) {
  log.clear();
  Move(0);
  EXPECT_EQ(log, (std::vector<std::string>{"exit menu1", "enter menu2"}));
}

TEST_F(Focus, tab_moves_the_focus_and_does_not_reach_the_control_but_ctrl_tab_does) {
  std::vector<WORD> seen;
  for (TBitBtn* b : {menu1, menu2, menu3}) {
    b->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { seen.push_back(key); };
  }
  test::PressKey(VK_TAB);
  EXPECT_EQ(Focused(), "menu2");
  test::PressKey(VK_TAB, {VK_SHIFT});
  test::PressKey(VK_TAB, {VK_SHIFT});
  EXPECT_EQ(Focused(), "menu3");
  test::PressKey(VK_TAB, {VK_CONTROL});
  EXPECT_EQ(Focused(), "menu3");
  // The modifiers reach the control on their own press; Tab only with Ctrl.
  EXPECT_EQ(seen, (std::vector<WORD>{VK_SHIFT, VK_SHIFT, VK_CONTROL, VK_TAB}));
}

TEST_F(Focus, enter_on_the_focused_button_clicks_it) {
  int clicks1 = 0, clicks2 = 0;
  menu1->OnClick = [&](TObject*) { ++clicks1; };
  menu2->OnClick = [&](TObject*) { ++clicks2; };
  Move(0);
  test::PressKey(VK_RETURN);
  EXPECT_EQ(clicks1, 0);
  EXPECT_EQ(clicks2, 1);
}

TEST_F(Focus, a_synthetic_key_goes_to_the_focused_control_through_the_queue) {
  int clicks = 0;
  menu2->OnClick = [&](TObject*) { ++clicks; };
  Move(0);
  keybd_event(VK_RETURN, 0, 0, 0);
  keybd_event(VK_RETURN, 0, KEYEVENTF_KEYUP, 0);
  EXPECT_EQ(clicks, 0) << "nothing runs before the queue does";
  test::RunUntilIdle();
  EXPECT_EQ(clicks, 1);
}

TEST_F(Focus, a_synthetic_key_is_not_taken_as_a_hot_key) {
  ASSERT_TRUE(RegisterHotKey(form->Handle, 1025, 0, VK_RETURN));
  int clicks = 0;
  menu1->OnClick = [&](TObject*) { ++clicks; };
  keybd_event(VK_RETURN, 0, 0, 0);
  test::RunUntilIdle();
  EXPECT_EQ(clicks, 1);
}

TEST_F(Focus, hiding_the_focused_control_takes_the_focus_away) {
  Move(0);
  menu2->Visible = false;
  EXPECT_EQ(Focused(), "none");
  EXPECT_EQ(menu2->Margin, -1);
  Move(0);
  EXPECT_EQ(Focused(), "menu1");
}

TEST_F(Focus, a_control_that_cannot_take_the_focus_refuses_it) {
  EXPECT_THROW(sub1->SetFocus(), vcl::Exception);
  EXPECT_EQ(Focused(), "menu1");
  menu3->SetFocus();
  EXPECT_EQ(Focused(), "menu3");
  EXPECT_TRUE(menu3->Focused());
}

TEST(FocusBeforeShow, a_form_not_yet_shown_keeps_the_control_that_takes_the_focus_when_it_shows) {
  test::Session session;
  auto* form = new TForm(Application);
  auto* first = new TButton(form);
  auto* chosen = new TButton(form);
  (void)first;
  chosen->SetFocus();
  EXPECT_FALSE(chosen->Focused());
  form->Show();
  EXPECT_TRUE(chosen->Focused());
}

TEST_F(Focus, a_click_on_a_button_gives_it_the_focus) {
  test::Click(menu3);
  EXPECT_EQ(Focused(), "menu3");
  EXPECT_EQ(menu3->Margin, 1);
}

}  // namespace
