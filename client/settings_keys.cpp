// The client settings file and the remote keys registered as hot keys.
#include <sys/stat.h>

#include <string>

#include "common/client_settings.h"
#include "client/main_form.h"
#include "text/gbk.h"
#include "vcl/inifiles.h"
#include "vcl/windows.h"

using namespace vcl;

namespace {

constexpr char kMissingSettingsText[] = "遥控器配置文件不存在，请重新运行遥控器配置程序！";

bool FileExists(const std::string& gbk_path) {
  struct stat st {};
  return ::stat(text::GbkPathToNative(gbk_path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

void TMainForm::LoadClientSettings() {
  const std::string path = ProgramFolder() + common::kSettingsFileName;
  if (!FileExists(path)) {
    ShowMessage(kMissingSettingsText);
    return;
  }
  const TIniFile ini(path);
  RoomName = ini.ReadString(common::kSettingsSection, common::kRoomNameKey, "Room1");
  SharePath = "\\\\" + ini.ReadString(common::kSettingsSection, common::kServerNameKey, "ovravod") +
              "\\ovravod";
  ServerIP = ini.ReadString(common::kSettingsSection, common::kServerIPKey, "127.0.0.1");
  for (std::size_t n = 0; n < common::kRemoteKeyCount; ++n) {
    KeyCodes[n] = ini.ReadString(common::kKeyMapSection, common::kRemoteKeyFunctions[n].client_key,
                                 common::kNoKeyCode);
  }
}

// A key code that is not a decimal integer (empty when the settings file
// is missing, or any other text) leaves its function without a key; the
// other functions keep theirs.
void TMainForm::RegisterRemoteKey(int Id, const std::string& CodeText) {
  int code = 0;
  try {
    code = StrToInt(CodeText);
  } catch (const EConvertError&) {
    return;
  }
  RegisterHotKey(Handle, Id, 0, UINT(code));
}

void TMainForm::UnregisterRemoteKey(int Id) { UnregisterHotKey(Handle, Id); }

void TMainForm::RegisterRemoteKeys() {
  for (std::size_t n = 0; n < common::kRemoteKeyCount; ++n)
    RegisterRemoteKey(common::kRemoteKeyFunctions[n].hot_key_id, KeyCodes[n]);
}

void TMainForm::UnregisterRemoteKeys() {
  for (std::size_t n = 0; n < common::kRemoteKeyCount; ++n)
    UnregisterRemoteKey(common::kRemoteKeyFunctions[n].hot_key_id);
}
