// Screen groups, the main menu and the seven song lines.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "client/browse_lines.h"
#include "client/dm.h"
#include "client/main_form.h"

using namespace vcl;

namespace {

constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kBlue = 0xFF0000;
constexpr int kLinesPerPage = 7;

}  // namespace

void TMainForm::ShowGroup(const std::string& name, std::uint8_t flag) {
  if (flag != 0 && flag != 1) return;
  const bool show = flag == 1;
  std::vector<TControl*> group;
  if (name == "singerBitBtn") {
    group = {singerBitBtn1, singerBitBtn2, singerBitBtn3};
  } else if (name == "LanguageBitBtn") {
    group = {LanguageBitBtn1, LanguageBitBtn2, LanguageBitBtn3, LanguageBitBtn4, LanguageBitBtn5};
  } else if (name == "songtypeBitBtn") {
    group = {songtypeBitBtn1, songtypeBitBtn2, songtypeBitBtn3, songtypeBitBtn4,
             songtypeBitBtn5, songtypeBitBtn6, songtypeBitBtn7, songtypeBitBtn8};
  } else if (name == "photocontrol") {
    group = {photoImage1,     photoImage2,     photoImage3,     photoImage4,     photoImage5,
             photoImage6,     photonameLabel1, photonameLabel2, photonameLabel3, photonameLabel4,
             photonameLabel5, photonameLabel6, photoprevBitBtn1, photonextBitBtn2};
  } else if (name == "selectedcontrol") {
    group = {selectedsongBitBtn1, selectedsongBitBtn2};
  } else if (name == "pyselectcontrol") {
    group = {PYselBitBtn, BMselBitBtn};
    if (!show) group.push_back(BMnumPanel);
  } else if (name == "JSControl") {
    group = {jsBitBtn1, jsBitBtn2, jsBitBtn3, jsBitBtn4, jsBitBtn5};
  } else {
    return;
  }
  for (TControl* control : group) control->Visible = show;
  // Closing the pads also forgets what was typed; emptying an edit that
  // held text runs its change handler.
  if (name == "pyselectcontrol" && !show) {
    BMnumEdit->Text = "";
    PYselEdit->Text = "";
  }
}

void TMainForm::ShowSongLines(std::uint8_t flag) {
  if (flag != 0 && flag != 1) return;
  for (TLabel* line : SongLines()) line->Visible = flag == 1;
  songlistprevBitBtn1->Visible = flag == 1;
  songlistnextBitBtn2->Visible = flag == 1;
}

void TMainForm::ClearSongLines() {
  for (TLabel* line : SongLines()) line->Caption = "";
}

void TMainForm::ResetLineColours() {
  for (TLabel* line : SongLines()) line->Font->Color = kWhite;
}

void TMainForm::HighlightLine(unsigned n) {
  if (n < 1 || n > 7) return;
  SongLines()[n - 1]->Font->Color = kBlue;
}

void TMainForm::FillSongLine(unsigned n) {
  if (n < 1 || n > 7) return;
  dataset::TClientDataSet& songs = *DM->songClientDataSet;
  const std::string id = songs.FieldByName("SINGID")->AsString();
  const std::string singer = songs.FieldByName("SINGER")->AsString();
  const std::string title = songs.FieldByName("SINGNAME")->AsString();
  TLabel* line = SongLines()[n - 1];
  line->Caption = id + " " + singer + "." + title;
  const std::string caption = line->Caption;
  for (const std::string& entry : PlayList) {
    if (entry == caption) line->Font->Color = kBlue;
  }
}

void TMainForm::ShowSongPage(const std::string& key) {
  PageSingerName = key;
  dataset::TClientDataSet& songs = *DM->songClientDataSet;
  if (songs.RecordCount() == 0) return;
  ShowSongLines(1);
  ClearSongLines();
  ShowGroup("photocontrol", 0);
  FillResultLines(*this);
}

void TMainForm::SongListPrevPage(int mode) {
  if (mode == 0) {
    DM->songClientDataSet->MoveBy(-2 * kLinesPerPage);
    ResetLineColours();
    ShowSongPage(PageSingerName);
  } else if (mode == 1) {
    if (SelectedPage <= 1) return;
    ResetLineColours();
    SelectedLine = 0;
    ClearSongLines();
    const std::int64_t first = std::int64_t(kLinesPerPage) * SelectedPage - 2 * kLinesPerPage;
    for (std::int64_t i = first; i < first + kLinesPerPage; ++i) {
      if (i >= 0 && i < std::int64_t(PlayList.size())) ShowPlayListLine(int(i));
    }
    --SelectedPage;
  }
}

void TMainForm::SongListNextPage(int mode) {
  if (mode == 0) {
    if (DM->songClientDataSet->Eof()) return;
    ResetLineColours();
    ShowSongPage(PageSingerName);
  } else if (mode == 1) {
    const std::int64_t first = std::int64_t(kLinesPerPage) * SelectedPage;
    const std::int64_t count = std::int64_t(PlayList.size());
    if (count <= first) return;
    ResetLineColours();
    SelectedLine = 0;
    ClearSongLines();
    for (std::int64_t i = first; i < std::min(count, first + kLinesPerPage); ++i) ShowPlayListLine(int(i));
    ++SelectedPage;
  }
}

void TMainForm::songlistprevBitBtn1Click(TObject* Sender) { SongListPrevPage(ShowingSelected == 1 ? 1 : 0); }

void TMainForm::songlistnextBitBtn2Click(TObject* Sender) { SongListNextPage(ShowingSelected == 1 ? 1 : 0); }

// The main-menu buttons. Each switches to its menu in its own order of
// steps; the differences matter: the singer button leaves a photo page up,
// and the pad button blanks the song lines but leaves them (and their page
// buttons) where they were.
void TMainForm::selectBitBtn1Click(TObject* Sender) {
  ShowGroup("selectedcontrol", 0);
  ShowGroup("LanguageBitBtn", 0);
  ShowGroup("songtypeBitBtn", 0);
  ShowGroup("pyselectcontrol", 0);
  ShowGroup("JSControl", 0);
  ClearSongLines();
  ShowSongLines(0);
  ResetLineColours();
  ShowingSelected = 0;
  ShowGroup("singerBitBtn", 1);
}

void TMainForm::selectBitBtn2Click(TObject* Sender) {
  ShowGroup("selectedcontrol", 0);
  ShowGroup("singerBitBtn", 0);
  ShowGroup("photocontrol", 0);
  ShowGroup("LanguageBitBtn", 0);
  ShowGroup("pyselectcontrol", 0);
  ShowGroup("JSControl", 0);
  ShowGroup("songtypeBitBtn", 1);
  ClearSongLines();
  ShowSongLines(0);
  ResetLineColours();
  ShowingSelected = 0;
}

void TMainForm::selectBitBtn3Click(TObject* Sender) {
  ShowGroup("selectedcontrol", 0);
  ShowGroup("photocontrol", 0);
  ShowGroup("singerBitBtn", 0);
  ShowGroup("songtypeBitBtn", 0);
  ShowGroup("pyselectcontrol", 0);
  ShowGroup("JSControl", 0);
  ShowGroup("LanguageBitBtn", 1);
  ClearSongLines();
  ShowSongLines(0);
  ResetLineColours();
  ShowingSelected = 0;
}

void TMainForm::selectBitBtn4Click(TObject* Sender) {
  ShowGroup("selectedcontrol", 0);
  ShowGroup("photocontrol", 0);
  ShowGroup("singerBitBtn", 0);
  ShowGroup("songtypeBitBtn", 0);
  ShowGroup("LanguageBitBtn", 0);
  ShowGroup("JSControl", 0);
  ClearSongLines();
  ResetLineColours();
  ShowingSelected = 0;
  ShowGroup("pyselectcontrol", 1);
}
