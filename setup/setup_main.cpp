// The setup program's entry: the application, its one form and the message
// loop. An exception that escapes them is shown in the error box, and the
// program still ends with exit code 0.
#include "setup/mainUnit.h"

#include "vcl/sysutils.h"

namespace mainUnit {

int SetupMain() {
  try {
    vcl::Application->Initialize();
    vcl::Application->Title = kTitle;
    vcl::Application->IconFile = vcl::ExtractFilePath(vcl::Application->ExeName()) + "Skin\\tunecfg-48.png";
    vcl::Application->CreateForm(MainForm);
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
