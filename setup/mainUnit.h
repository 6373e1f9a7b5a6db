// The setup program's one form: the client settings, the remote's 30 key
// boxes and the OK and Cancel buttons. The layout is a table in
// main_form_layout.cpp; the handlers live in one file per concern (key
// capture, loading, saving).
#pragma once

#include <array>
#include <string>

#include "common/client_settings.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

namespace mainUnit {

// The key boxes' handlers, one per box, as the form binds them.
#define TUNECFG_KEY_BOXES(X)                                                                        \
  X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15) X(16) X(17) X(18) \
  X(19) X(20) X(21) X(22) X(23) X(24) X(25) X(26) X(27) X(28) X(29) X(30)

class TMainForm : public vcl::TForm {
 public:
  explicit TMainForm(vcl::TComponent* Owner);

  vcl::TGroupBox* GroupBox1;
  vcl::TLabel* Label33;
  vcl::TEdit* vodnameEdit;
  vcl::TLabel* Label31;
  vcl::TEdit* IPEdit;
  vcl::TLabel* Label32;
  vcl::TEdit* NameEdit;
  vcl::TCheckBox* CheckBox1;
  vcl::TCheckBox* CheckBox2;

  vcl::TGroupBox* mainGroupBox;
  vcl::TLabel* infoLabel;
  vcl::TPanel* Panel;
  vcl::TPanel* Panel1;
  vcl::TPanel* Panel2;
  vcl::TPanel* Panel3;
  // Label1-Label30 and Edit1-Edit30: entry n - 1 is row n, the box of
  // function n of the remote-key function list.
  std::array<vcl::TLabel*, common::kRemoteKeyCount> KeyLabels{};
  std::array<vcl::TEdit*, common::kRemoteKeyCount> KeyEdits{};

  vcl::TButton* okButton;
  vcl::TButton* CancelButton;

  void okButtonClick(vcl::TObject* Sender);
  void FormCreate(vcl::TObject* Sender);
#define TUNECFG_DECLARE_KEY_DOWN(n) void Edit##n##KeyDown(vcl::TObject* Sender, vcl::WORD& Key, vcl::TShiftState Shift);
  TUNECFG_KEY_BOXES(TUNECFG_DECLARE_KEY_DOWN)
#undef TUNECFG_DECLARE_KEY_DOWN
  void CancelButtonClick(vcl::TObject* Sender);

 private:
  // What every key box's handler does for its own box.
  void CaptureKey(vcl::TEdit* box, vcl::WORD Key);
};

extern TMainForm* MainForm;

// The full path of the client settings file, set by FormCreate.
extern std::string SettingsFilePath;

// The program's title: the form's caption and the caption of its boxes.
inline constexpr char kTitle[] = "VOD遥控器和客户端设置程序";

// Makes a shell link named `link_name` on the user's desktop; every failure
// is silent.
void CreateDesktopShortcut(const std::string& target, const std::string& link_name,
                           const std::string& description);

// The program up to its message loop: the application object with its
// title, icon and boxes, and the main form (which loads the settings).
void StartProgram();
// The program: StartProgram, then the message loop; returns the exit code.
int SetupMain();

}  // namespace mainUnit
