// The setup form as painted, against a golden image: group boxes, the lime
// edits with red text, the check boxes, the 30 key boxes and the buttons.
#include "setup_fixture.h"

#include "vcl/paint/golden.h"

namespace {

class SetupGolden : public SetupProgram {};

TEST_F(SetupGolden, the_form_with_a_loaded_settings_file_and_one_captured_key) {
  WriteSettings("[TunedeskSet]\r\nServerIP=192.0.2.10\r\nServerName=ktv-server\r\nRoomName=Room 8\r\n"
                "AutoRun=1\r\n[KeyMap]\r\nPlay=112\r\nPause=113\r\n");
  Start();
  vcl::test::PressKey(vcl::VK_F5);
  const auto result = vcl::paint::CompareWithGolden(vcl::test::Snapshot(Form()),
                                                    std::string(GOLDEN_DIR) + "/setup-form.png", 24, 40);
  EXPECT_TRUE(result) << result.message;
}

}  // namespace
