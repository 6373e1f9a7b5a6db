// Which control takes a click at a point.
#include <gtest/gtest.h>

#include "vcl/buttons.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"
#include "vcl/testing.h"
#include "vcl/windows.h"

using namespace vcl;

namespace {

class HitTest : public ::testing::Test {
 protected:
  test::Session session;
  TForm* form = new TForm(Application);
  TImage* background = new TImage(form);
  TLabel* line = new TLabel(form);
  TBitBtn* button = new TBitBtn(form);
  TPanel* panel = new TPanel(form);
  TImage* key = new TImage(panel);
  std::vector<std::string> clicks;

  void SetUp() override {
    form->BorderStyle = bsNone;
    form->SetBounds(0, 0, 400, 300);
    background->SetBounds(0, 0, 400, 300);
    line->AutoSize = false;
    line->SetBounds(10, 10, 200, 30);
    // The button is created after the label but lies over it wherever they
    // overlap: windowed controls lie above the graphic controls.
    button->SetBounds(50, 20, 67, 39);
    panel->SetBounds(200, 100, 150, 100);
    key->SetBounds(10, 10, 35, 36);  // a click area without a picture
    for (TControl* c : std::vector<TControl*>{background, line, button, panel, key}) {
      c->OnClick = [this, c](TObject*) { clicks.push_back(c == background ? "background"
                                                         : c == line     ? "line"
                                                         : c == button   ? "button"
                                                         : c == panel    ? "panel"
                                                                         : "key"); };
    }
    form->Show();
  }

  std::string ClickAt(int x, int y) {
    clicks.clear();
    test::ClickAt(form, x, y);
    return clicks.empty() ? "" : clicks.back();
  }
};

TEST_F(HitTest, the_topmost_control_at_a_point_takes_the_click) {
  struct Case {
    int x, y;
    const char* expected;
  };
  for (const Case& c : std::vector<Case>{{5, 5, "background"},
                                          {20, 15, "line"},
                                          {60, 25, "button"},  // over the label too
                                          {220, 120, "key"},
                                          {300, 180, "panel"},
                                          {399, 299, "background"}}) {
    EXPECT_EQ(ClickAt(c.x, c.y), c.expected) << c.x << "," << c.y;
  }
}

TEST_F(HitTest, hidden_and_disabled_controls_take_no_clicks) {
  button->Visible = false;
  EXPECT_EQ(ClickAt(60, 25), "line");
  line->Enabled = false;
  EXPECT_EQ(ClickAt(60, 25), "background");
  key->Visible = false;
  EXPECT_EQ(ClickAt(220, 120), "panel");
  panel->Enabled = false;
  EXPECT_EQ(ClickAt(220, 120), "") << "a disabled window swallows the click";
  panel->Enabled = true;
  panel->Visible = false;
  EXPECT_EQ(ClickAt(220, 120), "background");
}

TEST_F(HitTest, a_window_region_limits_where_a_button_takes_clicks) {
  SetWindowRgn(button->Handle, CreateRoundRectRgn(0, 0, 67, 39, 8, 8), TRUE);
  EXPECT_EQ(ClickAt(50, 20), "line") << "the cut-off corner belongs to what lies beneath";
  EXPECT_EQ(ClickAt(53, 23), "button");
  EXPECT_EQ(ClickAt(116, 58), "background");
  EXPECT_EQ(ClickAt(83, 39), "button");
}

TEST_F(HitTest, the_pointer_takes_the_cursor_of_the_control_beneath_it) {
  key->Cursor = crHandPoint;
  test::MouseMove(form, 220, 120);
  EXPECT_EQ(test::Headless().Window(form->Handle)->cursor, crHandPoint);
  test::MouseMove(form, 300, 180);
  EXPECT_EQ(test::Headless().Window(form->Handle)->cursor, crDefault);
}

TEST_F(HitTest, a_click_needs_press_and_release_over_the_same_control) {
  clicks.clear();
  test::MouseDown(form, 60, 25);
  test::MouseUp(form, 220, 120);
  EXPECT_TRUE(clicks.empty());
  test::MouseDown(form, 220, 120);
  test::MouseUp(form, 222, 122);
  EXPECT_EQ(clicks, std::vector<std::string>{"key"});
}

TEST_F(HitTest, a_control_freed_by_its_own_click_handler_is_not_touched_again) {
  button->OnClick = [this](TObject*) { delete button; button = nullptr; };
  test::ClickAt(form, 60, 25);
  EXPECT_EQ(button, nullptr);
  EXPECT_EQ(ClickAt(60, 25), "line");
}

}  // namespace
