// Remote-key dispatch and focus feedback.
#include "client/main_form.h"

void TMainForm::WndProc(vcl::TMessage& Message) {
  if (Message.Msg == vcl::WM_HOTKEY) {
    WMHotKey(Message);
    return;
  }
  vcl::TForm::WndProc(Message);
}

void TMainForm::WMHotKey(vcl::TMessage&) {}
void TMainForm::aDoOnEnter(vcl::TObject*) {}
void TMainForm::aDoOnExit(vcl::TObject*) {}
