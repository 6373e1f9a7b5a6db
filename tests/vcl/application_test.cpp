// The application object: queue, message filter, Run and closing, timers,
// busy waits, modal boxes and the default error box.
#include <gtest/gtest.h>

#include <stdexcept>

#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"
#include "vcl/testing.h"
#include "vcl/windows.h"
#include "hotkey_form.h"
#include "win/tickcount.h"

using namespace vcl;

namespace {

class App : public ::testing::Test {
 protected:
  test::Session session{1000};
  HotKeyForm* form = nullptr;
  TButton* button = nullptr;
  TTimer* timer = nullptr;
  int ticks = 0;

  void SetUp() override {
    Application->CreateForm(form);
    button = new TButton(form);
    timer = new TTimer(form);
    timer->Interval = 500;
    timer->OnTimer = [this](TObject*) { ++ticks; };
    form->Show();
  }
};

TEST_F(App, the_message_filter_sees_every_message_and_drops_what_it_marks_handled) {
  std::vector<UINT> seen;
  Application->OnMessage = [&](TMsg& msg, bool& handled) {
    seen.push_back(msg.message);
    handled = msg.message == WM_SYSCOMMAND && msg.wParam == SC_SCREENSAVE;
  };
  std::vector<WORD> keys;
  button->SetFocus();
  button->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { keys.push_back(key); };
  test::RequestScreenSaver();
  EXPECT_FALSE(test::Headless().ScreenSaverAllowed());
  test::PressKey('A');
  test::AdvanceClock(500);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_SYSCOMMAND, WM_KEYDOWN, WM_KEYUP, WM_TIMER}));
  EXPECT_EQ(keys, std::vector<WORD>{'A'});
  EXPECT_EQ(ticks, 1);

  // A screen-saver request that nothing drops lets the screen saver start.
  Application->OnMessage = nullptr;
  test::RequestScreenSaver();
  EXPECT_TRUE(test::Headless().ScreenSaverAllowed());
}

TEST_F(App, the_filter_compares_the_whole_parameter) {
  bool screen_saver_seen = false;
  Application->OnMessage = [&](TMsg& msg, bool& handled) {
    handled = msg.message == WM_SYSCOMMAND && msg.wParam == SC_SCREENSAVE;
    screen_saver_seen |= handled;
  };
  PostMessage(form->Handle, WM_SYSCOMMAND, SC_SCREENSAVE | 0x0002, 0);
  test::RunUntilIdle();
  EXPECT_FALSE(screen_saver_seen);
}

TEST_F(App, run_goes_on_until_the_main_form_has_closed_and_on_close_query_can_refuse) {
  int asked = 0;
  form->OnCloseQuery = [&](TObject*, bool& can_close) { can_close = ++asked > 1; };
  test::Schedule(100, [&] { test::RequestClose(form); });
  test::Schedule(2000, [&] { test::RequestClose(form); });
  Application->Run();
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(Application->Terminated);
  EXPECT_EQ(test::Now(), 3000u);
  EXPECT_EQ(ticks, 4) << "the timer ran while the loop waited";
}

TEST_F(App, a_timer_runs_from_its_creation_and_follows_interval_and_enabled) {
  test::AdvanceClock(499);
  EXPECT_EQ(ticks, 0);
  test::AdvanceClock(1);
  EXPECT_EQ(ticks, 1);
  test::AdvanceClock(1000);
  EXPECT_EQ(ticks, 3);
  timer->Enabled = false;
  test::AdvanceClock(2000);
  EXPECT_EQ(ticks, 3);
  timer->Enabled = true;
  timer->Interval = 100;
  test::AdvanceClock(350);
  EXPECT_EQ(ticks, 6);
  EXPECT_EQ(win::GetTickCount(), test::Now()) << "the tick count reads the test clock";
}

TEST_F(App, a_busy_wait_that_processes_messages_sees_time_pass_and_timers_tick) {
  std::uint32_t ended = 0;
  auto wait = [&] {
    std::uint32_t start = win::GetTickCount();
    while (win::GetTickCount() - start < 1000) Application->ProcessMessages();
    ended = win::GetTickCount();
  };
  button->OnClick = [&](TObject*) { wait(); };
  test::Click(button);
  EXPECT_EQ(ended, 2000u);
  EXPECT_EQ(ticks, 2);
  // Called straight from a test, not from a handler, it ends as well.
  wait();
  test::RunUntilIdle();
  EXPECT_EQ(ended, 3000u);
  EXPECT_EQ(ticks, 4);
}

TEST_F(App, a_message_box_runs_a_nested_loop_in_which_timers_hot_keys_and_clicks_are_handled) {
  ASSERT_TRUE(RegisterHotKey(form->Handle, 1020, 0, VK_F5));
  auto* other = new TButton(form);
  other->Left = 100;
  int other_clicks = 0;
  other->OnClick = [&](TObject*) { ++other_clicks; };
  std::vector<std::string> steps;
  test::OnModalBox([&](ModalBox& box) {
    steps.push_back("box " + box.Text);
    test::AdvanceClock(1000);
    test::PressKey(VK_F5);
    test::Click(other);
    test::PressBox();
  });
  button->OnClick = [&](TObject*) {
    ShowMessage("hello");
    steps.push_back("after");
  };
  test::Click(button);
  EXPECT_EQ(steps, (std::vector<std::string>{"box hello", "after"}));
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(form->hot_keys, std::vector<WPARAM>{1020});
  EXPECT_EQ(other_clicks, 1);
  ASSERT_EQ(test::ModalBoxes().size(), 1u);
  EXPECT_EQ(test::ModalBoxes()[0].caption, Application->Title());
  EXPECT_EQ(test::ModalBoxes()[0].icon, 0u);
  EXPECT_EQ(test::ModalBoxes()[0].result, IDOK);
  EXPECT_EQ(test::CurrentBox(), nullptr);
}

TEST_F(App, boxes_that_disable_the_forms_drop_their_clicks_keys_and_close_requests_but_not_timers_or_hot_keys) {
  Application->ModalBoxesDisableForms = true;
  ASSERT_TRUE(RegisterHotKey(form->Handle, 1020, 0, VK_F5));
  auto* edit = new TEdit(form);
  edit->Left = 100;
  std::vector<WORD> keys;
  edit->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { keys.push_back(key); };
  int clicks = 0, closes = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  form->OnCloseQuery = [&](TObject*, bool& can_close) {
    ++closes;
    can_close = false;
  };
  edit->SetFocus();
  test::RunUntilIdle();
  test::OnModalBox([&](ModalBox&) {
    test::Click(button);
    test::Click(edit);
    test::PressKey('A');
    test::RequestClose(form);
    // A key that was queued for the form before the box opened is lost too.
    PostMessage(edit->Handle, WM_KEYDOWN, 'B', 0);
    test::AdvanceClock(1000);
    test::PressKey(VK_F5);
    EXPECT_EQ(clicks, 0);
    test::PressBox();
  });
  ShowMessage("busy");
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(closes, 0);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(form->hot_keys, std::vector<WPARAM>{1020});
  // The box gone, the form takes input again, and the session's end
  // reaches it even under a box.
  test::Click(button);
  test::Click(edit);
  test::PressKey('C');
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(keys, std::vector<WORD>{'C'});
  test::OnModalBox([&](ModalBox&) {
    Application->InputCloseRequest(form->Handle, true);
    test::RunUntilIdle();
    test::PressBox();
  });
  ShowMessage("ending");
  EXPECT_EQ(closes, 1);
}

TEST_F(App, a_box_can_be_pressed_later_from_a_scheduled_action_or_with_enter) {
  test::Schedule(1200, [] { test::PressKey(VK_RETURN); });
  EXPECT_EQ(Application->MessageBox("text", "caption", MB_OK | MB_ICONINFORMATION), IDOK);
  EXPECT_EQ(test::Now(), 2200u);
  EXPECT_EQ(ticks, 2);
  ASSERT_EQ(test::ModalBoxes().size(), 1u);
  EXPECT_FALSE(test::ModalBoxes()[0].unattended);
  EXPECT_EQ(test::ModalBoxes()[0].icon, UINT(MB_ICONINFORMATION));
}

TEST_F(App, a_box_that_nothing_can_press_is_closed_and_recorded_as_unattended) {
  EXPECT_EQ(Application->MessageBox("x", "y", MB_OKCANCEL), IDCANCEL);
  ASSERT_EQ(test::ModalBoxes().size(), 1u);
  EXPECT_TRUE(test::ModalBoxes()[0].unattended);
}

TEST_F(App, an_exception_that_escapes_a_handler_shows_the_error_box_and_the_program_goes_on) {
  struct Case {
    std::function<void()> raise;
    std::string message;
  };
  std::vector<Case> cases{{[] { throw vcl::EConvertError("'x' is not a valid integer value"); },
                           "'x' is not a valid integer value"},
                          {[] { throw std::runtime_error("socket closed"); }, "socket closed"},
                          {[] { throw 42; }, ""}};
  for (const Case& c : cases) {
    int after = 0;
    button->OnClick = [&](TObject*) {
      c.raise();
      ++after;
    };
    test::OnModalBox([](ModalBox& box) { box.Press(); });
    std::size_t before = test::ModalBoxes().size();
    test::Click(button);
    EXPECT_EQ(after, 0);
    ASSERT_EQ(test::ModalBoxes().size(), before + 1);
    const test::BoxRecord& box = test::ModalBoxes().back();
    EXPECT_EQ(box.text, c.message);
    EXPECT_EQ(box.icon, UINT(MB_ICONSTOP));
    EXPECT_EQ(box.caption, Application->Title());
  }
  // The program runs on: the timer ticks and clicks work.
  button->OnClick = [&](TObject*) { ++ticks; };
  test::Click(button);
  EXPECT_EQ(ticks, 1);
}

TEST_F(App, the_title_defaults_to_the_program_name_and_exe_name_is_the_running_program) {
  std::string exe = Application->ExeName;
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(exe.front(), '/');
  EXPECT_NE(exe.find("vcl_application_test"), std::string::npos);
  EXPECT_EQ(Application->Title(), "vcl_application_test");
  Application->Title = "setup";
  EXPECT_EQ(Application->Title(), "setup");
}

TEST_F(App, on_create_runs_once_after_the_constructor_and_the_first_form_is_the_main_form) {
  struct Made : TForm {
    int made_at_create = -1;
    TButton* b;
    explicit Made(TComponent* o) : TForm(o) {
      OnCreate = [this](TObject*) { made_at_create = b ? 1 : 0; };
      b = new TButton(this);
    }
  };
  Made* second = nullptr;
  Application->CreateForm(second);
  EXPECT_EQ(second->made_at_create, 1);
  EXPECT_EQ(Application->MainForm(), form);
}

TEST_F(App, a_message_to_a_freed_window_is_dropped) {
  HWND h = button->Handle;
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  PostMessage(h, WM_KEYDOWN, VK_RETURN, 0);
  delete button;
  test::RunUntilIdle();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(SendMessage(h, WM_KEYDOWN, VK_RETURN, 0), 0);
  EXPECT_FALSE(PostMessage(h, WM_KEYDOWN, VK_RETURN, 0));
}

}  // namespace
