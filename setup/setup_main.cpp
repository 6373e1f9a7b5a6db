// The setup program's entry: the application, its one form and the message
// loop. An exception that escapes them is shown in the error box, and the
// program still ends with exit code 0.
#include "setup/mainUnit.h"

#include "vcl/sysutils.h"

namespace mainUnit {

void StartProgram() {
  vcl::Application->Initialize();
  vcl::Application->Title = kTitle;
  vcl::Application->IconFile = vcl::ExtractFilePath(vcl::Application->ExeName()) + "Skin\\tunecfg-48.png";
  // While a box is up the form takes no input: a second OK or a Cancel
  // could otherwise run inside a save that the box interrupted.
  vcl::Application->ModalBoxesDisableForms = true;
  vcl::Application->CreateForm(MainForm);
}

int SetupMain() {
  try {
    StartProgram();
    vcl::Application->Run();
  } catch (const vcl::Exception& e) {
    vcl::Application->ShowException(e);
  } catch (...) {
    // Only the class library's exceptions carry a message meant for the box.
    vcl::Application->ShowException(vcl::Exception(""));
  }
  return 0;
}

}  // namespace mainUnit
