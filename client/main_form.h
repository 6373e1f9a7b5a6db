// The room client's one window, MainForm: every control of the screen, every
// handler and routine of the room client, and the state they share.
//
// The class is defined in one file per concern: start-up and shutdown
// (startup.cpp), settings and remote keys (settings_keys.cpp), the layout
// table that builds the controls (main_form_layout.cpp), screen groups and
// song lines (screens.cpp), singer photo pages (singers.cpp), the play list
// (playlist.cpp), playback and the timer (playback.cpp), type and language
// browsing (browse.cpp), the entry pads (pads.cpp) and remote-key dispatch
// (remote_keys.cpp).
//
// The room client's state (play list, play state, message line, settings
// texts...) lives in members of the form rather than in free variables:
// there is exactly one MainForm in a run, so each member is what the room
// client calls a unit-level variable, and a test that starts the client
// again in one process starts from fresh state.
//
// Handlers take the sender and ignore it (apart from aDoOnEnter and
// aDoOnExit); the remote-key dispatch calls them with none.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vcl/buttons.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

class TMainForm : public vcl::TForm {
 public:
  explicit TMainForm(vcl::TComponent* AOwner);
  ~TMainForm() override;

  // ---- Controls (the layout table in main_form_layout.cpp places them) ----
  vcl::TImage* BGImage = nullptr;
  vcl::TLabel* infoLabel = nullptr;

  // Main menu.
  vcl::TBitBtn* selectBitBtn1 = nullptr;
  vcl::TBitBtn* selectBitBtn2 = nullptr;
  vcl::TBitBtn* selectBitBtn3 = nullptr;
  vcl::TBitBtn* selectBitBtn4 = nullptr;
  vcl::TBitBtn* selectBitBtn5 = nullptr;
  vcl::TBitBtn* selectBitBtn6 = nullptr;

  // Sub-menus of the middle column.
  vcl::TBitBtn* singerBitBtn1 = nullptr;
  vcl::TBitBtn* singerBitBtn2 = nullptr;
  vcl::TBitBtn* singerBitBtn3 = nullptr;
  vcl::TBitBtn* LanguageBitBtn1 = nullptr;
  vcl::TBitBtn* LanguageBitBtn2 = nullptr;
  vcl::TBitBtn* LanguageBitBtn3 = nullptr;
  vcl::TBitBtn* LanguageBitBtn4 = nullptr;
  vcl::TBitBtn* LanguageBitBtn5 = nullptr;
  vcl::TBitBtn* songtypeBitBtn1 = nullptr;
  vcl::TBitBtn* songtypeBitBtn2 = nullptr;
  vcl::TBitBtn* songtypeBitBtn3 = nullptr;
  vcl::TBitBtn* songtypeBitBtn4 = nullptr;
  vcl::TBitBtn* songtypeBitBtn5 = nullptr;
  vcl::TBitBtn* songtypeBitBtn6 = nullptr;
  vcl::TBitBtn* songtypeBitBtn7 = nullptr;
  vcl::TBitBtn* songtypeBitBtn8 = nullptr;
  vcl::TBitBtn* selectedsongBitBtn1 = nullptr;
  vcl::TBitBtn* selectedsongBitBtn2 = nullptr;
  vcl::TBitBtn* PYselBitBtn = nullptr;
  vcl::TBitBtn* BMselBitBtn = nullptr;
  vcl::TBitBtn* jsBitBtn1 = nullptr;
  vcl::TBitBtn* jsBitBtn2 = nullptr;
  vcl::TBitBtn* jsBitBtn3 = nullptr;
  vcl::TBitBtn* jsBitBtn4 = nullptr;
  vcl::TBitBtn* jsBitBtn5 = nullptr;

  // Singer photo slots.
  vcl::TImage* photoImage1 = nullptr;
  vcl::TImage* photoImage2 = nullptr;
  vcl::TImage* photoImage3 = nullptr;
  vcl::TImage* photoImage4 = nullptr;
  vcl::TImage* photoImage5 = nullptr;
  vcl::TImage* photoImage6 = nullptr;
  vcl::TLabel* photonameLabel1 = nullptr;
  vcl::TLabel* photonameLabel2 = nullptr;
  vcl::TLabel* photonameLabel3 = nullptr;
  vcl::TLabel* photonameLabel4 = nullptr;
  vcl::TLabel* photonameLabel5 = nullptr;
  vcl::TLabel* photonameLabel6 = nullptr;

  // Song lines.
  vcl::TLabel* songlistLabel1 = nullptr;
  vcl::TLabel* songlistLabel2 = nullptr;
  vcl::TLabel* songlistLabel3 = nullptr;
  vcl::TLabel* songlistLabel4 = nullptr;
  vcl::TLabel* songlistLabel5 = nullptr;
  vcl::TLabel* songlistLabel6 = nullptr;
  vcl::TLabel* songlistLabel7 = nullptr;

  // Page buttons.
  vcl::TBitBtn* photoprevBitBtn1 = nullptr;
  vcl::TBitBtn* photonextBitBtn2 = nullptr;
  vcl::TBitBtn* songlistprevBitBtn1 = nullptr;
  vcl::TBitBtn* songlistnextBitBtn2 = nullptr;

  // The keypad panel and its parts.
  vcl::TPanel* BMnumPanel = nullptr;
  vcl::TImage* BMselImage = nullptr;
  vcl::TImage* PYBGImage = nullptr;
  vcl::TImage* numImage1 = nullptr;
  vcl::TImage* numImage2 = nullptr;
  vcl::TImage* numImage3 = nullptr;
  vcl::TImage* numImage4 = nullptr;
  vcl::TImage* numImage5 = nullptr;
  vcl::TImage* numImage6 = nullptr;
  vcl::TImage* numImage7 = nullptr;
  vcl::TImage* numImage8 = nullptr;
  vcl::TImage* numImage9 = nullptr;
  vcl::TImage* numImage10 = nullptr;
  vcl::TImage* delnumImage = nullptr;
  vcl::TImage* delpyImage = nullptr;
  vcl::TEdit* PYselEdit = nullptr;
  vcl::TEdit* BMnumEdit = nullptr;

  // Control bar.
  vcl::TBitBtn* controlBitBtn1 = nullptr;
  vcl::TBitBtn* controlBitBtn2 = nullptr;
  vcl::TBitBtn* controlBitBtn3 = nullptr;
  vcl::TBitBtn* controlBitBtn4 = nullptr;
  vcl::TBitBtn* controlBitBtn5 = nullptr;
  vcl::TBitBtn* controlBitBtn6 = nullptr;
  vcl::TBitBtn* controlBitBtn7 = nullptr;
  vcl::TBitBtn* controlBitBtn8 = nullptr;

  vcl::TTimer* mainTimer = nullptr;

  // The groups of controls by number, for the routines that walk them.
  std::array<vcl::TLabel*, 7> SongLines() const;          // songlistLabel1..7
  std::array<vcl::TImage*, 6> PhotoImages() const;        // photoImage1..6
  std::array<vcl::TLabel*, 6> PhotoNameLabels() const;    // photonameLabel1..6
  std::array<vcl::TBitBtn*, 6> MenuButtons() const;       // selectBitBtn1..6
  std::array<vcl::TBitBtn*, 8> ControlButtons() const;    // controlBitBtn1..8

  // ---- State shared by the handlers ----
  // Settings read from Tunecfg.ini (settings_keys.cpp); empty until read.
  std::array<std::string, 30> KeyCodes;  // entry n-1 belongs to function n
  std::string ServerIP;
  std::string SharePath;
  std::string RoomName;
  // The song share's account, from the share credentials file (startup.cpp).
  std::string ShareUserName;
  std::string SharePassword;

  // Screens (screens.cpp): the key of the song-result page on screen.
  std::string PageSingerName;
  // Play list (playlist.cpp): entries "SINGID SINGER.SINGNAME", index 0
  // plays next; the view state of the selected-songs view.
  std::vector<std::string> PlayList;
  std::uint8_t ShowingSelected = 0;
  std::int32_t SelectedPage = 1;
  std::int32_t SelectedLine = 0;
  // Letter pad (pads.cpp).
  std::uint8_t NextLetterPending = 0;
  // Playback (playback.cpp).
  std::uint8_t PlayState = 4;
  std::uint16_t StreamHandle = 0;
  std::int32_t SongLength = 0;
  std::int32_t StreamKind = 0;
  std::uint32_t StreamPosition = 0;
  std::int32_t ChannelState = 0;
  std::u16string MarqueeText;

  // ---- Start-up and shutdown (startup.cpp) ----
  void FormCreate(vcl::TObject* Sender);
  void FormShow(vcl::TObject* Sender);
  void FormCloseQuery(vcl::TObject* Sender, bool& CanClose);
  void AppMessage(vcl::TMsg& Msg, bool& Handled);
  void RegisterMidas();
  void SetDisplayMode(int Width, int Height);
  void RoundButton(vcl::HWND Handle, int Kind);
  // The share credentials file's user name and password (startup.cpp).
  void LoadShareCredentials();

  // ---- Settings and remote keys (settings_keys.cpp) ----
  void LoadClientSettings();
  void RegisterRemoteKey(int Id, const std::string& CodeText);
  void UnregisterRemoteKey(int Id);
  void RegisterRemoteKeys();
  void UnregisterRemoteKeys();

  // ---- Service call (startup.cpp) ----
  void selectBitBtn5Click(vcl::TObject* Sender = nullptr);

  // ---- Screen groups, main menu and song lines (screens.cpp) ----
  void ShowGroup(const std::string& name, std::uint8_t flag);
  void ShowSongLines(std::uint8_t flag);
  void ClearSongLines();
  void ResetLineColours();
  void HighlightLine(unsigned n);
  void FillSongLine(unsigned n);
  void ShowSongPage(const std::string& key);
  void SongListPrevPage(int mode);
  void SongListNextPage(int mode);
  void selectBitBtn1Click(vcl::TObject* Sender = nullptr);
  void selectBitBtn2Click(vcl::TObject* Sender = nullptr);
  void selectBitBtn3Click(vcl::TObject* Sender = nullptr);
  void selectBitBtn4Click(vcl::TObject* Sender = nullptr);
  void songlistprevBitBtn1Click(vcl::TObject* Sender = nullptr);
  void songlistnextBitBtn2Click(vcl::TObject* Sender = nullptr);

  // ---- Singer photo pages (singers.cpp) ----
  void singerBitBtn1Click(vcl::TObject* Sender = nullptr);
  void singerBitBtn2Click(vcl::TObject* Sender = nullptr);
  void singerBitBtn3Click(vcl::TObject* Sender = nullptr);
  void photonextBitBtn2Click(vcl::TObject* Sender = nullptr);
  void photoprevBitBtn1Click(vcl::TObject* Sender = nullptr);
  void photoImage1Click(vcl::TObject* Sender = nullptr);
  void photoImage2Click(vcl::TObject* Sender = nullptr);
  void photoImage3Click(vcl::TObject* Sender = nullptr);
  void photoImage4Click(vcl::TObject* Sender = nullptr);
  void photoImage5Click(vcl::TObject* Sender = nullptr);
  void photoImage6Click(vcl::TObject* Sender = nullptr);
  void LoadPhotoSlot(unsigned n);

  // ---- Play list and selected-songs view (playlist.cpp) ----
  void ShowPlayListLine(int i);
  void songlistLabel1Click(vcl::TObject* Sender = nullptr);
  void songlistLabel2Click(vcl::TObject* Sender = nullptr);
  void songlistLabel3Click(vcl::TObject* Sender = nullptr);
  void songlistLabel4Click(vcl::TObject* Sender = nullptr);
  void songlistLabel5Click(vcl::TObject* Sender = nullptr);
  void songlistLabel6Click(vcl::TObject* Sender = nullptr);
  void songlistLabel7Click(vcl::TObject* Sender = nullptr);
  void selectBitBtn6Click(vcl::TObject* Sender = nullptr);
  void selectedsongBitBtn1Click(vcl::TObject* Sender = nullptr);
  void selectedsongBitBtn2Click(vcl::TObject* Sender = nullptr);
  void RefreshPlayListView();

  // ---- Playback and the half-second timer (playback.cpp) ----
  void StartFirstSong();
  void controlBitBtn1Click(vcl::TObject* Sender = nullptr);  // play
  void controlBitBtn2Click(vcl::TObject* Sender = nullptr);  // pause
  void controlBitBtn3Click(vcl::TObject* Sender = nullptr);  // next song
  void controlBitBtn4Click(vcl::TObject* Sender = nullptr);  // audio channel
  void controlBitBtn5Click(vcl::TObject* Sender = nullptr);  // volume up
  void controlBitBtn6Click(vcl::TObject* Sender = nullptr);  // volume down
  void controlBitBtn7Click(vcl::TObject* Sender = nullptr);  // fast forward
  void controlBitBtn8Click(vcl::TObject* Sender = nullptr);  // rewind
  void mainTimerTimer(vcl::TObject* Sender = nullptr);

  // ---- Song-type and language browsing (browse.cpp) ----
  void QueryByType(const std::string& value);
  void QueryByLanguage(const std::string& value);
  void songtypeBitBtn1Click(vcl::TObject* Sender = nullptr);
  void songtypeBitBtn2Click(vcl::TObject* Sender = nullptr);
  void songtypeBitBtn3Click(vcl::TObject* Sender = nullptr);
  void songtypeBitBtn4Click(vcl::TObject* Sender = nullptr);
  void songtypeBitBtn5Click(vcl::TObject* Sender = nullptr);
  void songtypeBitBtn6Click(vcl::TObject* Sender = nullptr);
  void songtypeBitBtn7Click(vcl::TObject* Sender = nullptr);
  void songtypeBitBtn8Click(vcl::TObject* Sender = nullptr);
  void LanguageBitBtn1Click(vcl::TObject* Sender = nullptr);
  void LanguageBitBtn2Click(vcl::TObject* Sender = nullptr);
  void LanguageBitBtn3Click(vcl::TObject* Sender = nullptr);
  void LanguageBitBtn4Click(vcl::TObject* Sender = nullptr);
  void LanguageBitBtn5Click(vcl::TObject* Sender = nullptr);

  // ---- Code and pinyin entry pads (pads.cpp) ----
  void PYselBitBtnClick(vcl::TObject* Sender = nullptr);
  void BMselBitBtnClick(vcl::TObject* Sender = nullptr);
  void numImage1Click(vcl::TObject* Sender = nullptr);
  void numImage2Click(vcl::TObject* Sender = nullptr);
  void numImage3Click(vcl::TObject* Sender = nullptr);
  void numImage4Click(vcl::TObject* Sender = nullptr);
  void numImage5Click(vcl::TObject* Sender = nullptr);
  void numImage6Click(vcl::TObject* Sender = nullptr);
  void numImage7Click(vcl::TObject* Sender = nullptr);
  void numImage8Click(vcl::TObject* Sender = nullptr);
  void numImage9Click(vcl::TObject* Sender = nullptr);
  void numImage10Click(vcl::TObject* Sender = nullptr);
  void delpyImageClick(vcl::TObject* Sender = nullptr);
  void delnumImageClick(vcl::TObject* Sender = nullptr);
  void BMnumEditChange(vcl::TObject* Sender = nullptr);
  void AppendDigit(std::int32_t digit);
  void CycleLetter(char a, char b, char c);

  // ---- Remote-key dispatch and focus feedback (remote_keys.cpp) ----
  void WMHotKey(vcl::TMessage& Message);
  void aDoOnEnter(vcl::TObject* Sender);
  void aDoOnExit(vcl::TObject* Sender);
  // Hands WM_HOTKEY to WMHotKey and every other message to the form.
  void WndProc(vcl::TMessage& Message) override;

  // The program's folder (GBK, ending in its separator).
  static std::string ProgramFolder();

 private:
  // Builds every control from the layout table (main_form_layout.cpp).
  void CreateControls();
};

// The main form of the run (Application->CreateForm stores it here).
extern TMainForm* MainForm;

// Waits the given milliseconds by the tick count while dispatching every
// window message that arrives (pads.cpp).
void Delay(std::uint32_t milliseconds);
