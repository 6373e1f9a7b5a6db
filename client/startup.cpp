// Start-up and shutdown of the room client, the screen-saver filter, the
// song share's account and the service call.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "client/dm.h"
#include "client/fmpapi.h"
#include "client/main_form.h"
#include "text/gbk.h"
#include "vcl/windows.h"
#include "win/network.h"
#include "win/system.h"

using namespace vcl;

namespace {

constexpr char kWelcomeText[] = "欢迎使用澄舟KTV视频点播系统  ";
constexpr char kServerFailedText[] = "连接VOD数据服务器失败!请查看网络是否畅通或服务器IP设置是否正确";
constexpr char kDefaultShareUser[] = "ovravod";
constexpr char kDefaultCredentialsFile[] = "/etc/tunedesk/share-credentials";

}  // namespace

TMainForm::TMainForm(TComponent* AOwner) : TForm(AOwner) { CreateControls(); }

TMainForm::~TMainForm() {
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::FormCreate(TObject* Sender) {
  DoubleBuffered = true;
  Application->OnMessage = [this](TMsg& msg, bool& handled) { AppMessage(msg, handled); };
  RegisterMidas();
  SetDisplayMode(800, 600);
  LoadClientSettings();
  for (TBitBtn* button : MenuButtons()) RoundButton(button->Handle, 1);
  for (TBitBtn* button : ControlButtons()) RoundButton(button->Handle, 0);
  RegisterRemoteKeys();

  PageSingerName.clear();
  PlayList.clear();
  ShowingSelected = 0;
  SelectedPage = 1;
  SelectedLine = 0;
  NextLetterPending = 0;
  PlayState = 4;
  ChannelState = 0;
  StreamKind = 0;
  StreamPosition = 0;
  MarqueeText = text::GbkToUtf16(kWelcomeText);
  // The state the tick reads exists from here on.
  mainTimer->Enabled = true;

  OpenFMPDriver();
}

void TMainForm::FormShow(TObject* Sender) {
  LoadShareCredentials();
  std::string remote = SharePath;
  char empty[] = "";
  win::NETRESOURCEA resource;
  resource.dwType = win::RESOURCETYPE_DISK;
  resource.lpLocalName = empty;
  resource.lpRemoteName = remote.data();
  resource.lpProvider = empty;
  win::WNetAddConnection2A(&resource, SharePassword.c_str(), ShareUserName.c_str(),
                           win::CONNECT_UPDATE_PROFILE);

  try {
    DM->SocketConnection->Host = ServerIP;
    DM->SocketConnection->SetConnected(true);
  } catch (const std::exception&) {
    ShowMessage(kServerFailedText);
  }

  // Outside the guard: a failure here goes to the default error box and the
  // datasets after it stay closed.
  try {
    DM->songClientDataSet->Open();
    DM->singerClientDataSet->Open();
    DM->playClientDataSet->Open();
    DM->tempClientDataSet->Open();
  } catch (...) {
    Application->HandleException(this);
  }
}

void TMainForm::FormCloseQuery(TObject* Sender, bool& CanClose) {
  UnregisterRemoteKeys();
  CloseFMPDriver();
  CanClose = true;
}

void TMainForm::AppMessage(TMsg& Msg, bool& Handled) {
  Handled = Msg.message == WM_SYSCOMMAND && Msg.wParam == SC_SCREENSAVE;
}

void TMainForm::RegisterMidas() {
  const std::string command = "regsvr32 -s " + ProgramFolder() + "MIDAS.dll";
  win::WinExec(command.c_str(), win::SW_HIDE);
}

void TMainForm::SetDisplayMode(int Width, int Height) {
  DEVMODEA mode;
  if (!EnumDisplaySettingsA(nullptr, 0, &mode)) return;
  mode.dmBitsPerPel = 24;
  mode.dmPelsWidth = DWORD(Width);
  mode.dmPelsHeight = DWORD(Height);
  ChangeDisplaySettingsA(&mode, 0);
}

void TMainForm::RoundButton(HWND Handle, int Kind) {
  const TBitBtn* row_first = Kind == 1 ? selectBitBtn1 : controlBitBtn1;
  SetWindowRgn(Handle, CreateRoundRectRgn(0, 0, row_first->Width, row_first->Height, 8, 8), TRUE);
}

// The song share's account lies outside the settings file, in a
// credentials file of "username=" and "password=" lines. The file is used
// only when no one but its owner can read it, so a password left readable
// to others is not taken (nor shown, nor logged).
void TMainForm::LoadShareCredentials() {
  ShareUserName = kDefaultShareUser;
  SharePassword.clear();
  const char* env = std::getenv("TUNEDESK_SHARE_CREDENTIALS");
  const std::string path = env && *env ? env : kDefaultCredentialsFile;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (st.st_mode & (S_IRGRP | S_IROTH | S_IWGRP | S_IWOTH)) return;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, eq));
    // The file is UTF-8 like every file an installer writes on Linux.
    const std::string value = text::Utf8ToGbk(line.substr(eq + 1));
    if (key == "username" || key == "user") {
      if (!value.empty()) ShareUserName = value;
    } else if (key == "password") {
      SharePassword = value;
    }
  }
}

void TMainForm::selectBitBtn5Click(TObject* Sender) {
  dataset::TClientDataSet& calls = *DM->tempClientDataSet;
  calls.Insert();
  calls.FieldByName("ClientName")->SetAsString(RoomName);
  calls.Post();
  calls.ApplyUpdates(-1);
}
