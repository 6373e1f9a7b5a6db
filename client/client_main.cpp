#include "client/client_main.h"

#include "client/dm.h"
#include "client/main_form.h"
#include "vcl/forms.h"
#include "vcl/sysutils.h"

namespace {
std::string g_program_folder;
}

void SetProgramFolder(const std::string& folder) { g_program_folder = folder; }

std::string TMainForm::ProgramFolder() {
  if (!g_program_folder.empty()) return g_program_folder;
  return vcl::ExtractFilePath(vcl::Application->ExeName());
}

void CreateClient() {
  vcl::Application->Initialize();
  vcl::Application->CreateForm(MainForm);
  DM = new TDM(vcl::Application);
}

int ClientMain() {
  CreateClient();
  vcl::Application->Run();
  return 0;
}
