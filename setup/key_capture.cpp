// Key capture: a key box shows the virtual-key code of the last key pressed
// in it. The boxes are read-only, so the character a key types never enters
// them; Tab and Shift+Tab move the focus before a box sees them; and no
// button is the form's default or cancel button, so Enter and Escape are
// captured like any other key.
#include "setup/mainUnit.h"

#include "vcl/sysutils.h"

namespace mainUnit {

// The key is left as it is, so the box's own handling of it still runs.
void TMainForm::CaptureKey(vcl::TEdit* box, vcl::WORD Key) { box->Text = vcl::IntToStr(Key); }

#define TUNECFG_DEFINE_KEY_DOWN(n)                                                              \
  void TMainForm::Edit##n##KeyDown(vcl::TObject* Sender, vcl::WORD& Key, vcl::TShiftState Shift) { \
    CaptureKey(KeyEdits[n - 1], Key);                                                           \
  }
TUNECFG_KEY_BOXES(TUNECFG_DEFINE_KEY_DOWN)
#undef TUNECFG_DEFINE_KEY_DOWN

// Ends the program without writing anything.
void TMainForm::CancelButtonClick(vcl::TObject* Sender) { vcl::Application->Terminate(); }

}  // namespace mainUnit
