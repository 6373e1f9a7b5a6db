// The remote control: each hot key runs the handler of the control it
// stands for on the screen that is up, moves the focus over the menu
// buttons, or presses Enter on the focused button; and the focus feedback of
// the menu buttons.
#include "client/main_form.h"
#include "vcl/windows.h"

namespace {

constexpr int kFirstId = 1000;

// Hot-key ids minus 1000.
enum Key {
  kPlay = 0, kPause, kNextSong, kFast, kFastBack, kChannel, kVolup, kVoldown,
  kNum0 = 10, kNum1, kNum2, kNum3, kNum4, kNum5, kNum6, kNum7, kNum8, kNum9,
  kSelected, kPriority, kDelete, kPageup, kPagedown, kAffirm, kReturn, kUp, kDown, kLeft, kRight,
  kVinoserve,
};

using Handler = void (TMainForm::*)(vcl::TObject*);

constexpr Handler kPhotoClicks[6] = {
    &TMainForm::photoImage1Click, &TMainForm::photoImage2Click, &TMainForm::photoImage3Click,
    &TMainForm::photoImage4Click, &TMainForm::photoImage5Click, &TMainForm::photoImage6Click,
};
constexpr Handler kLineClicks[7] = {
    &TMainForm::songlistLabel1Click, &TMainForm::songlistLabel2Click, &TMainForm::songlistLabel3Click,
    &TMainForm::songlistLabel4Click, &TMainForm::songlistLabel5Click, &TMainForm::songlistLabel6Click,
    &TMainForm::songlistLabel7Click,
};
// Index n is key n; key 0 is numImage10.
constexpr Handler kPadKeys[10] = {
    &TMainForm::numImage10Click, &TMainForm::numImage1Click, &TMainForm::numImage2Click,
    &TMainForm::numImage3Click,  &TMainForm::numImage4Click, &TMainForm::numImage5Click,
    &TMainForm::numImage6Click,  &TMainForm::numImage7Click, &TMainForm::numImage8Click,
    &TMainForm::numImage9Click,
};

void Run(TMainForm& form, Handler handler) { (form.*handler)(nullptr); }

}  // namespace

void TMainForm::WndProc(vcl::TMessage& Message) {
  if (Message.Msg == vcl::WM_HOTKEY) {
    WMHotKey(Message);
    return;
  }
  vcl::TForm::WndProc(Message);
}

void TMainForm::WMHotKey(vcl::TMessage& Message) {
  const auto id = static_cast<std::intptr_t>(Message.WParam);
  if (id < kFirstId || id > kFirstId + kVinoserve) return;
  const int key = int(id - kFirstId);
  switch (key) {
    case kPlay: return controlBitBtn1Click(nullptr);
    case kPause: return controlBitBtn2Click(nullptr);
    case kNextSong: return controlBitBtn3Click(nullptr);
    case kFast: return controlBitBtn7Click(nullptr);
    case kFastBack: return controlBitBtn8Click(nullptr);
    case kChannel: return controlBitBtn4Click(nullptr);
    case kVolup: return controlBitBtn5Click(nullptr);
    case kVoldown: return controlBitBtn6Click(nullptr);
    case kNum0:
      if (BMnumPanel->Showing) numImage10Click(nullptr);
      return;
    case kNum1: case kNum2: case kNum3: case kNum4: case kNum5: case kNum6: {
      const int n = key - kNum0;
      if (photoImage1->Visible) return Run(*this, kPhotoClicks[n - 1]);
      if (songlistLabel1->Visible) return Run(*this, kLineClicks[n - 1]);
      if (BMnumPanel->Showing) return Run(*this, kPadKeys[n]);
      return;
    }
    case kNum7:
      if (songlistLabel1->Visible) return songlistLabel7Click(nullptr);
      if (BMnumPanel->Showing) return numImage7Click(nullptr);
      return;
    case kNum8:
    case kNum9:
      if (BMnumPanel->Showing) Run(*this, kPadKeys[key - kNum0]);
      return;
    case kSelected: return selectBitBtn6Click(nullptr);
    case kPriority:
      if (selectedsongBitBtn1->Showing) selectedsongBitBtn1Click(nullptr);
      return;
    case kDelete:
      if (selectedsongBitBtn2->Showing) return selectedsongBitBtn2Click(nullptr);
      if (PYselEdit->Showing) return delpyImageClick(nullptr);
      if (BMnumEdit->Showing) return delnumImageClick(nullptr);
      return;
    case kPageup:
      if (photoprevBitBtn1->Showing) return photoprevBitBtn1Click(nullptr);
      if (songlistprevBitBtn1->Showing) return songlistprevBitBtn1Click(nullptr);
      return;
    case kPagedown:
      if (songlistnextBitBtn2->Showing) return songlistnextBitBtn2Click(nullptr);
      if (photonextBitBtn2->Showing) return photonextBitBtn2Click(nullptr);
      return;
    case kAffirm:
      if (PYselEdit->Showing && !PYselEdit->Text().empty()) return delnumImageClick(nullptr);
      // The Enter key goes to the focused control, which a button takes as
      // a click.
      vcl::keybd_event(vcl::VK_RETURN, 0, 0, 0);
      vcl::keybd_event(vcl::VK_RETURN, 0, vcl::KEYEVENTF_KEYUP, 0);
      return;
    case kReturn:
      if (singerBitBtn1->Showing) return selectBitBtn1Click(nullptr);
      if (songtypeBitBtn1->Showing) return selectBitBtn2Click(nullptr);
      if (LanguageBitBtn1->Showing) return selectBitBtn3Click(nullptr);
      if (PYselBitBtn->Showing) return selectBitBtn4Click(nullptr);
      if (selectedsongBitBtn1->Showing) return selectBitBtn6Click(nullptr);
      return;
    case kUp:
    case kDown:
      // Sent, not posted: the focus has moved when the key's handling ends.
      vcl::SendMessage(Handle, vcl::WM_NEXTDLGCTL, key == kUp ? 1 : 0, 0);
      return;
    case kLeft: return selectBitBtn1->SetFocus();
    case kRight:
      for (vcl::TBitBtn* button : {songtypeBitBtn1, singerBitBtn1, selectedsongBitBtn1, PYselBitBtn, LanguageBitBtn1}) {
        if (button->Showing) return button->SetFocus();
      }
      return;
    case kVinoserve: return selectBitBtn5Click(nullptr);
    default: return;  // 1008 and 1009 are no keys
  }
}

// A focused menu button shows its picture one pixel from its left edge; the
// button that lost the focus shows it centred again.
void TMainForm::aDoOnEnter(vcl::TObject* Sender) {
  if (auto* button = dynamic_cast<vcl::TBitBtn*>(Sender)) button->Margin = 1;
}

void TMainForm::aDoOnExit(vcl::TObject* Sender) {
  if (auto* button = dynamic_cast<vcl::TBitBtn*>(Sender)) button->Margin = -1;
}
