// Loading: the form shows the settings stored beside the program, or, when
// there are none yet, starts an empty settings file and keeps its design
// values. Loading reports nothing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "setup/mainUnit.h"
#include "text/gbk.h"
#include "vcl/inifiles.h"
#include "vcl/sysutils.h"

namespace mainUnit {

std::string SettingsFilePath;

namespace {

bool FileExists(const std::string& gbk_path) {
  struct stat st;
  return stat(text::GbkPathToNative(gbk_path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A file that appeared since the check is left as it is rather than
// emptied; a file that cannot be created is no error here, as saving meets
// the same failure and reports it.
void CreateEmptyFile(const std::string& gbk_path) {
  int fd = open(text::GbkPathToNative(gbk_path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) close(fd);
}

}  // namespace

void TMainForm::FormCreate(vcl::TObject* Sender) {
  SettingsFilePath = vcl::ExtractFilePath(vcl::Application->ExeName()) + common::kSettingsFileName;
  if (!FileExists(SettingsFilePath)) {
    CreateEmptyFile(SettingsFilePath);
    return;
  }
  vcl::TIniFile ini(SettingsFilePath);
  IPEdit->Text = ini.ReadString(common::kSettingsSection, common::kServerIPKey, "127.0.0.1");
  vodnameEdit->Text = ini.ReadString(common::kSettingsSection, common::kServerNameKey, "o-vra");
  NameEdit->Text = ini.ReadString(common::kSettingsSection, common::kRoomNameKey, "Room1");
  CheckBox2->Checked = ini.ReadInteger(common::kSettingsSection, common::kAutoRunKey, 0) != 0;
  for (std::size_t i = 0; i < common::kRemoteKeyCount; ++i)
    KeyEdits[i]->Text =
        ini.ReadString(common::kKeyMapSection, common::kRemoteKeyFunctions[i].setup_key, common::kNoKeyCode);
}

}  // namespace mainUnit
