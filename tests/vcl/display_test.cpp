// Display modes and window regions through the window calls.
#include <gtest/gtest.h>

#include "vcl/buttons.h"
#include "vcl/forms.h"
#include "vcl/testing.h"
#include "vcl/windows.h"

using namespace vcl;

namespace {

TEST(DisplayModes, entry_zero_is_the_first_of_the_list_not_the_current_mode) {
  test::Session session;
  test::Headless().SetDisplayModes({{1280, 1024, 32, 75}, {800, 600, 24, 75}, {800, 600, 24, 60}},
                                   {1024, 768, 16, 60});
  DEVMODEA dm;
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, 0, &dm));
  EXPECT_EQ(dm.dmPelsWidth, 1280u);
  EXPECT_EQ(dm.dmDisplayFrequency, 75u);
  EXPECT_NE(dm.dmFields & DM_BITSPERPEL, 0u);
  EXPECT_FALSE(EnumDisplaySettingsA(nullptr, 3, &dm));
  EXPECT_FALSE(EnumDisplaySettingsA("\\\\.\\DISPLAY2", 0, &dm));
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &dm));
  EXPECT_EQ(dm.dmPelsWidth, 1024u);
}

TEST(DisplayModes, a_change_takes_a_mode_of_the_list_and_refuses_others) {
  struct Case {
    DWORD width, height, bits, frequency;
    LONG result;
  };
  for (const Case& c : std::vector<Case>{{800, 600, 24, 75, DISP_CHANGE_SUCCESSFUL},
                                         {800, 600, 24, 85, DISP_CHANGE_BADMODE},
                                         {800, 600, 16, 75, DISP_CHANGE_BADMODE},
                                         {640, 480, 24, 75, DISP_CHANGE_BADMODE}}) {
    test::Session session;
    test::Headless().SetDisplayModes({{1280, 1024, 32, 75}, {800, 600, 24, 75}}, {1280, 1024, 32, 75});
    DEVMODEA dm;
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, 0, &dm));
    dm.dmPelsWidth = c.width;
    dm.dmPelsHeight = c.height;
    dm.dmBitsPerPel = c.bits;
    dm.dmDisplayFrequency = c.frequency;
    EXPECT_EQ(ChangeDisplaySettingsA(&dm, 0), c.result) << c.width << "x" << c.height << "x" << c.bits;
    DisplayMode now = test::Headless().CurrentDisplayMode();
    if (c.result == DISP_CHANGE_SUCCESSFUL) {
      EXPECT_EQ(now, (DisplayMode{int(c.width), int(c.height), int(c.bits), int(c.frequency)}));
    } else {
      EXPECT_EQ(now, (DisplayMode{1280, 1024, 32, 75})) << "a refused change leaves the mode as it was";
    }
  }
}

TEST(DisplayModes, a_maximised_form_without_a_border_covers_the_screen) {
  test::Session session;
  auto* form = new TForm(Application);
  form->BorderStyle = bsNone;
  form->WindowState = wsMaximized;
  form->FormStyle = fsStayOnTop;
  form->Show();
  EXPECT_EQ(form->ClientWidth, 800);
  EXPECT_EQ(form->ClientHeight, 600);
  const auto* window = test::Headless().Window(form->Handle);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->shown);
  EXPECT_FALSE(window->spec.bordered);
  EXPECT_TRUE(window->spec.stay_on_top);
  EXPECT_TRUE(window->spec.maximized);
}

}  // namespace
