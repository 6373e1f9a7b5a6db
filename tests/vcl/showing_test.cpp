// Visible is a control's own flag; Showing follows the class library: it is
// updated only while the parent shows, and a control whose window was never
// created does not show.
#include <gtest/gtest.h>

#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"
#include "vcl/testing.h"

using namespace vcl;

namespace {

struct PadForm {
  TForm* form = new TForm(Application);
  TPanel* panel = new TPanel(form);
  TEdit* letters = new TEdit(panel);
  TEdit* digits = new TEdit(panel);
  TButton* button = new TButton(form);

  PadForm() {
    panel->Visible = false;
    letters->Visible = false;
    form->SetBounds(0, 0, 300, 200);
  }
};

}  // namespace

TEST(Showing, controls_in_a_panel_that_was_never_shown_do_not_count_as_showing) {
  test::Session session;
  PadForm f;
  f.form->Show();
  EXPECT_TRUE(f.button->Showing);
  EXPECT_FALSE(f.panel->Showing);
  EXPECT_TRUE(f.digits->Visible);
  EXPECT_FALSE(f.digits->Showing);
  EXPECT_FALSE(f.digits->HandleAllocated());
}

TEST(Showing, hiding_a_panel_leaves_its_childrens_showing_state_as_it_last_was) {
  test::Session session;
  PadForm f;
  f.form->Show();
  // The letter pad: its edit made visible, the digit edit hidden.
  f.letters->Visible = true;
  f.digits->Visible = false;
  f.panel->Visible = true;
  EXPECT_TRUE(f.letters->Showing);
  EXPECT_FALSE(f.digits->Showing);

  f.panel->Visible = false;
  EXPECT_FALSE(f.panel->Showing);
  EXPECT_TRUE(f.letters->Showing) << "the panel's hiding does not reach its children";
  EXPECT_FALSE(f.digits->Showing);

  // Changes made while the panel is hidden wait until it shows again.
  f.letters->Visible = false;
  f.digits->Visible = true;
  EXPECT_TRUE(f.letters->Showing);
  EXPECT_FALSE(f.digits->Showing);
  f.panel->Visible = true;
  EXPECT_FALSE(f.letters->Showing);
  EXPECT_TRUE(f.digits->Showing);
}

TEST(Showing, a_window_is_created_on_the_first_request_for_its_handle) {
  test::Session session;
  PadForm f;
  EXPECT_FALSE(f.button->HandleAllocated());
  EXPECT_FALSE(f.form->HandleAllocated());
  HWND h = f.button->Handle;
  EXPECT_NE(h, nullptr);
  EXPECT_TRUE(f.form->HandleAllocated()) << "the parent's window comes first";
  EXPECT_EQ(HWND(f.button->Handle), h);
  EXPECT_FALSE(f.button->Showing) << "a window of a form not yet shown does not show";
}

TEST(Showing, a_control_placed_on_a_showing_parent_shows_at_once) {
  test::Session session;
  PadForm f;
  f.form->Show();
  auto* late = new TButton(f.form);
  EXPECT_TRUE(late->Showing);
  auto* hidden = new TButton(f.form);
  hidden->Visible = false;
  EXPECT_FALSE(hidden->Showing);
  hidden->Visible = true;
  EXPECT_TRUE(hidden->Showing);
}

TEST(Showing, a_form_shows_when_shown_and_its_controls_with_it) {
  test::Session session;
  PadForm f;
  EXPECT_FALSE(f.form->Visible);
  int shows = 0;
  f.form->OnShow = [&](TObject*) {
    ++shows;
    EXPECT_TRUE(f.button->Showing) << "the controls show before OnShow runs";
  };
  f.form->Show();
  EXPECT_EQ(shows, 1);
  EXPECT_TRUE(f.form->Showing);
  f.form->Hide();
  EXPECT_FALSE(f.form->Showing);
  EXPECT_TRUE(f.button->Showing);
}
