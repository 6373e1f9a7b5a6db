// A form that handles the hot-key message itself, as the room client's does,
// and keeps the ids it was given.
#pragma once

#include <vector>

#include "vcl/forms.h"

class HotKeyForm : public vcl::TForm {
 public:
  using TForm::TForm;
  std::vector<vcl::WPARAM> hot_keys;
  void WndProc(vcl::TMessage& m) override {
    if (m.Msg == vcl::WM_HOTKEY) {
      hot_keys.push_back(m.WParam);
      return;
    }
    TForm::WndProc(m);
  }
};
