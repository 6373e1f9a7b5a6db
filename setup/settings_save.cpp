// Saving: OK makes the desktop shortcut, sets or removes the autostart
// value, writes the settings file, gives the computer the room's name and
// ends the program.
#include "setup/mainUnit.h"

#include "text/gbk.h"
#include "vcl/inifiles.h"
#include "vcl/registry.h"
#include "vcl/sysutils.h"
#include "win/shell.h"

namespace mainUnit {

namespace {

constexpr char kRoomClientFileName[] = "Tunedesk.exe";
constexpr char kRunKey[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kRunValueName[] = "Tunedesk";
constexpr char kLinkName[] = "澄舟VOD视频点播系统";
constexpr char kLinkDescription[] = "澄舟VOD视频点播系统（KTV版）客户端";
constexpr char kSettingsFileError[] = "打开配置文件错误，请重新运行程序。";

// The autostart value. Setting it needs the existing Run key opened with full
// access: when that fails no key is open, and the write raises the registry
// error, which leaves okButtonClick for the error box. The key is never
// created. Removing it is silent whatever happens.
void SetAutostart(bool wanted, const std::string& room_client) {
  vcl::TRegistry reg(win::KEY_ALL_ACCESS);
  reg.RootKey = win::HKEY_LOCAL_MACHINE;
  if (wanted) {
    reg.OpenKey(kRunKey, false);
    reg.WriteString(kRunValueName, room_client);
  } else if (reg.OpenKey(kRunKey, false) && reg.ValueExists(kRunValueName)) {
    reg.DeleteValue(kRunValueName);
  }
  reg.CloseKey();
}

}  // namespace

void CreateDesktopShortcut(const std::string& target, const std::string& link_name,
                           const std::string& description) {
  win::IMalloc* shell_malloc = nullptr;
  if (win::FAILED(win::SHGetMalloc(&shell_malloc))) return;
  win::ITEMIDLIST* desktop = nullptr;
  if (win::FAILED(win::SHGetSpecialFolderLocation(nullptr, win::CSIDL_DESKTOPDIRECTORY, &desktop))) {
    shell_malloc->Release();
    return;
  }
  char desktop_path[win::MAX_PATH];
  bool have_path = win::SHGetPathFromIDListA(desktop, desktop_path);
  shell_malloc->Free(desktop);
  shell_malloc->Release();
  if (!have_path) return;

  if (win::FAILED(win::CoInitialize(nullptr))) return;
  win::IShellLinkA* link = nullptr;
  if (win::FAILED(win::CoCreateInstance(win::CLSID_ShellLink, nullptr, win::CLSCTX_INPROC_SERVER,
                                        win::IID_IShellLinkA, reinterpret_cast<void**>(&link)))) {
    win::CoUninitialize();
    return;
  }
  link->SetPath(target.c_str());
  link->SetDescription(description.c_str());
  link->SetShowCmd(5);  // SW_SHOW
  win::IPersistFile* file = nullptr;
  if (win::FAILED(link->QueryInterface(win::IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    link->Release();
    win::CoUninitialize();
    return;
  }
  std::u16string file_name = text::GbkToUtf16(std::string(desktop_path) + "\\" + link_name + ".lnk");
  file->Save(file_name.c_str(), 1);
  file->Release();
  link->Release();
  win::CoUninitialize();
}

void TMainForm::okButtonClick(vcl::TObject* Sender) {
  std::string room_client = vcl::ExtractFilePath(vcl::Application->ExeName()) + kRoomClientFileName;
  if (CheckBox1->Checked) CreateDesktopShortcut(room_client, kLinkName, kLinkDescription);
  SetAutostart(CheckBox2->Checked, room_client);

  // The values go one write each, in this order; the first failure skips
  // the rest and is reported once.
  try {
    vcl::TIniFile ini(SettingsFilePath);
    ini.WriteString(common::kSettingsSection, common::kServerIPKey, IPEdit->Text());
    ini.WriteString(common::kSettingsSection, common::kServerNameKey, vodnameEdit->Text());
    ini.WriteString(common::kSettingsSection, common::kRoomNameKey, NameEdit->Text());
    ini.WriteBool(common::kSettingsSection, common::kAutoRunKey, CheckBox2->Checked);
    for (std::size_t i = 0; i < common::kRemoteKeyCount; ++i)
      ini.WriteString(common::kKeyMapSection, common::kRemoteKeyFunctions[i].setup_key, KeyEdits[i]->Text());
  } catch (...) {
    vcl::ShowMessage(kSettingsFileError);
  }

  // A name the system refuses leaves the computer name as it was, silently.
  win::SetComputerNameA(vcl::Trim(NameEdit->Text()).c_str());
  vcl::Application->Terminate();
}

}  // namespace mainUnit
