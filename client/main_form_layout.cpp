// The main form's layout: every control with its place, size, look, tab
// order and bound handlers, as tables to read against the screen.
// Coordinates are pixels of the form's client area (the keypad's parts:
// of the panel). Behaviour lives in the handlers.
#include <string>

#include "artwork_names.h"
#include "client/artwork.h"
#include "client/main_form.h"

using namespace vcl;

TMainForm* MainForm = nullptr;

namespace {

using Handler = void (TMainForm::*)(TObject*);

enum Feedback : bool { NoFeedback = false, FocusFeedback = true };

struct ButtonSpec {
  TBitBtn* TMainForm::*member;
  const char* name;
  int left, top, width, height;
  bool visible;
  int tab_order;
  bool tab_stop;
  const char* glyph;  // artwork file name (artwork_names.h)
  Handler click;      // null: no click action
  Feedback feedback;  // aDoOnEnter / aDoOnExit
};

#define BTN(n) &TMainForm::n, #n
const ButtonSpec kButtons[] = {
    // Main menu (left column), 119x48 with 120x49 pictures.
    {BTN(selectBitBtn1), 40, 82, 119, 48, true, 0, true, artwork::kMainMenu[0], &TMainForm::selectBitBtn1Click, FocusFeedback},
    {BTN(selectBitBtn2), 40, 144, 119, 48, true, 1, true, artwork::kMainMenu[1], &TMainForm::selectBitBtn2Click, FocusFeedback},
    {BTN(selectBitBtn3), 40, 209, 119, 48, true, 2, true, artwork::kMainMenu[2], &TMainForm::selectBitBtn3Click, FocusFeedback},
    {BTN(selectBitBtn4), 40, 272, 119, 48, true, 3, true, artwork::kMainMenu[3], &TMainForm::selectBitBtn4Click, FocusFeedback},
    {BTN(selectBitBtn5), 40, 336, 119, 48, true, 4, true, artwork::kMainMenu[4], &TMainForm::selectBitBtn5Click, FocusFeedback},
    {BTN(selectBitBtn6), 40, 400, 119, 48, true, 5, false, artwork::kMainMenu[5], &TMainForm::selectBitBtn6Click, NoFeedback},
    // Singer kinds (middle column).
    {BTN(singerBitBtn1), 204, 96, 67, 39, false, 14, true, artwork::kSingerKinds[0], &TMainForm::singerBitBtn1Click, FocusFeedback},
    {BTN(singerBitBtn2), 204, 245, 67, 39, false, 15, true, artwork::kSingerKinds[1], &TMainForm::singerBitBtn2Click, FocusFeedback},
    {BTN(singerBitBtn3), 204, 384, 67, 39, false, 16, true, artwork::kSingerKinds[2], &TMainForm::singerBitBtn3Click, FocusFeedback},
    // Languages.
    {BTN(LanguageBitBtn1), 204, 104, 67, 39, false, 17, true, artwork::kLanguages[0], &TMainForm::LanguageBitBtn1Click, FocusFeedback},
    {BTN(LanguageBitBtn2), 204, 168, 67, 39, false, 18, true, artwork::kLanguages[1], &TMainForm::LanguageBitBtn2Click, FocusFeedback},
    {BTN(LanguageBitBtn3), 204, 240, 67, 39, false, 19, true, artwork::kLanguages[2], &TMainForm::LanguageBitBtn3Click, FocusFeedback},
    {BTN(LanguageBitBtn4), 204, 312, 67, 39, false, 20, true, artwork::kLanguages[3], &TMainForm::LanguageBitBtn4Click, FocusFeedback},
    {BTN(LanguageBitBtn5), 204, 376, 67, 39, false, 21, true, artwork::kLanguages[4], &TMainForm::LanguageBitBtn5Click, FocusFeedback},
    // Song types.
    {BTN(songtypeBitBtn1), 204, 54, 67, 39, false, 22, true, artwork::kSongTypes[0], &TMainForm::songtypeBitBtn1Click, FocusFeedback},
    {BTN(songtypeBitBtn2), 204, 106, 67, 39, false, 23, true, artwork::kSongTypes[1], &TMainForm::songtypeBitBtn2Click, FocusFeedback},
    {BTN(songtypeBitBtn3), 204, 154, 67, 39, false, 24, true, artwork::kSongTypes[2], &TMainForm::songtypeBitBtn3Click, FocusFeedback},
    {BTN(songtypeBitBtn4), 204, 210, 67, 39, false, 25, true, artwork::kSongTypes[3], &TMainForm::songtypeBitBtn4Click, FocusFeedback},
    {BTN(songtypeBitBtn5), 204, 266, 67, 39, false, 26, true, artwork::kSongTypes[4], &TMainForm::songtypeBitBtn5Click, FocusFeedback},
    {BTN(songtypeBitBtn6), 204, 322, 67, 39, false, 27, true, artwork::kSongTypes[5], &TMainForm::songtypeBitBtn6Click, FocusFeedback},
    {BTN(songtypeBitBtn7), 204, 378, 67, 39, false, 28, true, artwork::kSongTypes[6], &TMainForm::songtypeBitBtn7Click, FocusFeedback},
    {BTN(songtypeBitBtn8), 204, 434, 67, 39, false, 29, true, artwork::kSongTypes[7], &TMainForm::songtypeBitBtn8Click, FocusFeedback},
    // Page buttons of the photos and of the song lines (one place, never both).
    {BTN(photoprevBitBtn1), 604, 452, 67, 37, false, 30, true, artwork::kPrevPage, &TMainForm::photoprevBitBtn1Click, NoFeedback},
    {BTN(photonextBitBtn2), 700, 453, 67, 37, false, 31, true, artwork::kNextPage, &TMainForm::photonextBitBtn2Click, NoFeedback},
    {BTN(songlistprevBitBtn1), 605, 452, 67, 37, false, 32, true, artwork::kPrevPage, &TMainForm::songlistprevBitBtn1Click, NoFeedback},
    {BTN(songlistnextBitBtn2), 700, 453, 67, 37, false, 33, true, artwork::kNextPage, &TMainForm::songlistnextBitBtn2Click, NoFeedback},
    // Selected-songs view.
    {BTN(selectedsongBitBtn1), 204, 114, 67, 39, false, 34, true, artwork::kSelectedSongs[0], &TMainForm::selectedsongBitBtn1Click, NoFeedback},
    {BTN(selectedsongBitBtn2), 204, 373, 67, 39, false, 35, true, artwork::kSelectedSongs[1], &TMainForm::selectedsongBitBtn2Click, NoFeedback},
    // The two pads.
    {BTN(PYselBitBtn), 204, 114, 67, 39, false, 36, true, artwork::kPinyinButton, &TMainForm::PYselBitBtnClick, FocusFeedback},
    {BTN(BMselBitBtn), 204, 373, 67, 39, false, 37, true, artwork::kCodeButton, &TMainForm::BMselBitBtnClick, FocusFeedback},
    // Drinks buttons: never shown and without a click action.
    {BTN(jsBitBtn1), 204, 104, 67, 39, false, 39, true, artwork::kDrinks[0], nullptr, FocusFeedback},
    {BTN(jsBitBtn2), 204, 167, 67, 39, false, 40, true, artwork::kDrinks[1], nullptr, FocusFeedback},
    {BTN(jsBitBtn3), 204, 240, 67, 39, false, 41, true, artwork::kDrinks[2], nullptr, FocusFeedback},
    {BTN(jsBitBtn4), 204, 311, 67, 39, false, 42, true, artwork::kDrinks[3], nullptr, FocusFeedback},
    {BTN(jsBitBtn5), 204, 376, 67, 39, false, 43, true, artwork::kDrinks[4], nullptr, FocusFeedback},
    // Control bar (bottom), without tab stops.
    {BTN(controlBitBtn1), 51, 515, 67, 39, true, 6, false, artwork::kControlBar[0], &TMainForm::controlBitBtn1Click, NoFeedback},
    {BTN(controlBitBtn2), 143, 515, 67, 39, true, 7, false, artwork::kControlBar[1], &TMainForm::controlBitBtn2Click, NoFeedback},
    {BTN(controlBitBtn3), 234, 515, 67, 39, true, 8, false, artwork::kControlBar[2], &TMainForm::controlBitBtn3Click, NoFeedback},
    {BTN(controlBitBtn4), 509, 515, 67, 39, true, 11, false, artwork::kControlBar[3], &TMainForm::controlBitBtn4Click, NoFeedback},
    {BTN(controlBitBtn5), 597, 515, 67, 39, true, 12, false, artwork::kControlBar[4], &TMainForm::controlBitBtn5Click, NoFeedback},
    {BTN(controlBitBtn6), 683, 515, 67, 39, true, 13, false, artwork::kControlBar[5], &TMainForm::controlBitBtn6Click, NoFeedback},
    {BTN(controlBitBtn7), 327, 515, 67, 39, true, 9, false, artwork::kControlBar[6], &TMainForm::controlBitBtn7Click, NoFeedback},
    {BTN(controlBitBtn8), 418, 515, 67, 39, true, 10, false, artwork::kControlBar[7], &TMainForm::controlBitBtn8Click, NoFeedback},
};
#undef BTN

struct LabelSpec {
  TLabel* TMainForm::*member;
  const char* name;
  int left, top, width, height;
  bool visible;
  TAlignment alignment;
  int char_height;  // "宋体" bold, white, transparent, fixed size
  Handler click;
};

#define LBL(n) &TMainForm::n, #n
const LabelSpec kLabels[] = {
    {LBL(infoLabel), 300, 25, 381, 22, true, taCenter, 21, nullptr},
    {LBL(photonameLabel1), 314, 210, 111, 27, false, taCenter, 24, nullptr},
    {LBL(photonameLabel2), 474, 210, 111, 27, false, taCenter, 24, nullptr},
    {LBL(photonameLabel3), 626, 210, 111, 27, false, taCenter, 24, nullptr},
    {LBL(photonameLabel4), 314, 418, 111, 27, false, taCenter, 24, nullptr},
    {LBL(photonameLabel5), 482, 418, 111, 27, false, taCenter, 24, nullptr},
    {LBL(photonameLabel6), 634, 418, 111, 27, false, taCenter, 24, nullptr},
    {LBL(songlistLabel1), 297, 75, 477, 35, false, taLeftJustify, 28, &TMainForm::songlistLabel1Click},
    {LBL(songlistLabel2), 297, 131, 477, 35, false, taLeftJustify, 28, &TMainForm::songlistLabel2Click},
    {LBL(songlistLabel3), 297, 187, 477, 35, false, taLeftJustify, 28, &TMainForm::songlistLabel3Click},
    {LBL(songlistLabel4), 297, 243, 477, 35, false, taLeftJustify, 28, &TMainForm::songlistLabel4Click},
    {LBL(songlistLabel5), 297, 299, 477, 35, false, taLeftJustify, 28, &TMainForm::songlistLabel5Click},
    {LBL(songlistLabel6), 297, 355, 477, 35, false, taLeftJustify, 28, &TMainForm::songlistLabel6Click},
    {LBL(songlistLabel7), 297, 411, 477, 35, false, taLeftJustify, 28, &TMainForm::songlistLabel7Click},
};
#undef LBL

enum class On { Form, Panel };

struct ImageSpec {
  TImage* TMainForm::*member;
  const char* name;
  On parent;
  int left, top, width, height;
  bool visible;
  bool stretch;
  const char* picture;  // artwork file name; null: none (a click area)
  Handler click;
};

#define IMG(n) &TMainForm::n, #n
// Pictures first, so that the click areas lie above them.
const ImageSpec kImages[] = {
    {IMG(BGImage), On::Form, 0, 0, 800, 600, true, false, artwork::kBackground, nullptr},
    {IMG(photoImage1), On::Form, 312, 53, 113, 153, false, true, nullptr, &TMainForm::photoImage1Click},
    {IMG(photoImage2), On::Form, 472, 53, 113, 153, false, true, nullptr, &TMainForm::photoImage2Click},
    {IMG(photoImage3), On::Form, 624, 53, 113, 153, false, true, nullptr, &TMainForm::photoImage3Click},
    {IMG(photoImage4), On::Form, 312, 259, 113, 153, false, true, nullptr, &TMainForm::photoImage4Click},
    {IMG(photoImage5), On::Form, 480, 259, 113, 153, false, true, nullptr, &TMainForm::photoImage5Click},
    {IMG(photoImage6), On::Form, 632, 259, 113, 153, false, true, nullptr, &TMainForm::photoImage6Click},
    {IMG(BMselImage), On::Panel, 1, 1, 250, 148, true, false, artwork::kNumberPad, nullptr},
    {IMG(PYBGImage), On::Panel, 1, 1, 250, 148, false, false, artwork::kLetterPad, nullptr},
    {IMG(numImage1), On::Panel, 11, 13, 35, 36, true, false, nullptr, &TMainForm::numImage1Click},
    {IMG(numImage2), On::Panel, 59, 13, 35, 36, true, false, nullptr, &TMainForm::numImage2Click},
    {IMG(numImage3), On::Panel, 108, 13, 35, 36, true, false, nullptr, &TMainForm::numImage3Click},
    {IMG(numImage4), On::Panel, 156, 13, 35, 36, true, false, nullptr, &TMainForm::numImage4Click},
    {IMG(numImage5), On::Panel, 204, 13, 35, 36, true, false, nullptr, &TMainForm::numImage5Click},
    {IMG(numImage6), On::Panel, 12, 65, 35, 36, true, false, nullptr, &TMainForm::numImage6Click},
    {IMG(numImage7), On::Panel, 61, 65, 35, 36, true, false, nullptr, &TMainForm::numImage7Click},
    {IMG(numImage8), On::Panel, 109, 65, 35, 36, true, false, nullptr, &TMainForm::numImage8Click},
    {IMG(numImage9), On::Panel, 157, 66, 35, 36, true, false, nullptr, &TMainForm::numImage9Click},
    {IMG(numImage10), On::Panel, 205, 65, 35, 36, true, false, nullptr, &TMainForm::numImage10Click},
    {IMG(delnumImage), On::Panel, 211, 117, 24, 25, true, false, nullptr, &TMainForm::delnumImageClick},
    {IMG(delpyImage), On::Panel, 177, 116, 25, 25, true, false, nullptr, &TMainForm::delpyImageClick},
};
#undef IMG

struct EditSpec {
  TEdit* TMainForm::*member;
  const char* name;
  int left, top, width, height;
  int char_height;
  int max_length;
};

// The pad's edits: read-only, black, white bold "宋体", no tab stops; both
// run the code search's change handler.
const EditSpec kEdits[] = {
    {&TMainForm::PYselEdit, "PYselEdit", 56, 115, 117, 27, 25, 8},
    {&TMainForm::BMnumEdit, "BMnumEdit", 101, 115, 82, 27, 27, 6},
};

constexpr char kSongTi[] = "宋体";

void Bind(TNotifyEvent& event, TMainForm* form, Handler handler) {
  if (handler) event = [form, handler](TObject* sender) { (form->*handler)(sender); };
}

void SetBoldWhite(TFont* font, int char_height) {
  font->Name = kSongTi;
  font->Height = -char_height;
  font->Style = TFontStyles{fsBold};
  font->Color = clWhite;
  font->Charset = GB2312_CHARSET;
}

}  // namespace

void TMainForm::CreateControls() {
  Name = "MainForm";
  Caption = "澄舟VOD客户端";
  BorderStyle = bsNone;
  FormStyle = fsStayOnTop;
  WindowState = wsMaximized;
  Color = clBtnFace;
  Font->Name = "MS Sans Serif";
  Font->Height = -11;
  ClientWidth = 790;
  ClientHeight = 564;
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnCloseQuery = [this](TObject* s, bool& can_close) { FormCloseQuery(s, can_close); };

  const std::string folder = ProgramFolder();

  // The keypad panel; its parts are placed below with the other pictures.
  BMnumPanel = new TPanel(this);
  BMnumPanel->Name = "BMnumPanel";
  BMnumPanel->Parent = this;
  BMnumPanel->SetBounds(300, 57, 252, 150);
  BMnumPanel->BevelOuter = bvRaised;
  BMnumPanel->TabOrder = 38;
  BMnumPanel->TabStop = false;
  BMnumPanel->Visible = false;

  for (const ImageSpec& s : kImages) {
    auto* image = new TImage(this);
    image->Name = s.name;
    image->Parent = s.parent == On::Panel ? static_cast<TWinControl*>(BMnumPanel) : this;
    image->SetBounds(s.left, s.top, s.width, s.height);
    image->Stretch = s.stretch;
    image->Visible = s.visible;
    if (s.picture) art::LoadPicture(*image->Picture, folder, s.picture);
    if (s.click) {
      image->Cursor = crHandPoint;
      Bind(image->OnClick, this, s.click);
    }
    this->*s.member = image;
  }

  for (const LabelSpec& s : kLabels) {
    auto* label = new TLabel(this);
    label->Name = s.name;
    label->Parent = this;
    label->AutoSize = false;
    label->SetBounds(s.left, s.top, s.width, s.height);
    label->Alignment = s.alignment;
    label->Transparent = true;
    label->Caption = "";
    SetBoldWhite(label->Font, s.char_height);
    label->Visible = s.visible;
    if (s.click) {
      label->Cursor = crHandPoint;
      Bind(label->OnClick, this, s.click);
    }
    this->*s.member = label;
  }

  for (const ButtonSpec& s : kButtons) {
    auto* button = new TBitBtn(this);
    button->Name = s.name;
    button->Parent = this;
    button->SetBounds(s.left, s.top, s.width, s.height);
    button->Caption = "";
    button->Cursor = crHandPoint;
    button->TabOrder = s.tab_order;
    button->TabStop = s.tab_stop;
    button->Visible = s.visible;
    art::LoadGlyph(*button->Glyph, folder, s.glyph);
    Bind(button->OnClick, this, s.click);
    if (s.feedback) {
      button->OnEnter = [this](TObject* sender) { aDoOnEnter(sender); };
      button->OnExit = [this](TObject* sender) { aDoOnExit(sender); };
    }
    this->*s.member = button;
  }

  for (const EditSpec& s : kEdits) {
    auto* edit = new TEdit(this);
    edit->Name = s.name;
    edit->Parent = BMnumPanel;
    edit->AutoSize = false;
    edit->SetBounds(s.left, s.top, s.width, s.height);
    edit->ReadOnly = true;
    edit->Color = clBlack;
    SetBoldWhite(edit->Font, s.char_height);
    edit->MaxLength = s.max_length;
    edit->TabStop = false;
    edit->OnChange = [this](TObject* sender) { BMnumEditChange(sender); };
    this->*s.member = edit;
  }
  // The code's 27-pixel digits fill the box: a flat frame of one pixel
  // leaves them clear of it, where the sunken frame's two would touch them.
  BMnumEdit->Ctl3D = false;

  // The half-second timer. It is switched on by FormCreate once the state
  // its tick reads exists, so that no tick runs before that, not even from
  // the nested loop of a message box that start-up shows.
  mainTimer = new TTimer(this);
  mainTimer->Name = "mainTimer";
  mainTimer->Enabled = false;
  mainTimer->Interval = 500;
  mainTimer->OnTimer = [this](TObject* s) { mainTimerTimer(s); };
}

std::array<TLabel*, 7> TMainForm::SongLines() const {
  return {songlistLabel1, songlistLabel2, songlistLabel3, songlistLabel4,
          songlistLabel5, songlistLabel6, songlistLabel7};
}

std::array<TImage*, 6> TMainForm::PhotoImages() const {
  return {photoImage1, photoImage2, photoImage3, photoImage4, photoImage5, photoImage6};
}

std::array<TLabel*, 6> TMainForm::PhotoNameLabels() const {
  return {photonameLabel1, photonameLabel2, photonameLabel3,
          photonameLabel4, photonameLabel5, photonameLabel6};
}

std::array<TBitBtn*, 6> TMainForm::MenuButtons() const {
  return {selectBitBtn1, selectBitBtn2, selectBitBtn3, selectBitBtn4, selectBitBtn5, selectBitBtn6};
}

std::array<TBitBtn*, 8> TMainForm::ControlButtons() const {
  return {controlBitBtn1, controlBitBtn2, controlBitBtn3, controlBitBtn4,
          controlBitBtn5, controlBitBtn6, controlBitBtn7, controlBitBtn8};
}
