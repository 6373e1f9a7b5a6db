// The play list and the selected-songs view.
#include <algorithm>
#include <cstdint>
#include <string>

#include "client/main_form.h"

using namespace vcl;

namespace {

constexpr TColor kWhite = 0xFFFFFF;
constexpr int kLinesPerPage = 7;

// The play-list index of the selected line of the view.
std::int64_t SelectedIndex(const TMainForm& form) {
  return std::int64_t(kLinesPerPage) * (form.SelectedPage - 1) + form.SelectedLine - 1;
}

// A press on song line n: in result mode a white line with text is queued;
// in the view it becomes the selection. Either way it turns blue.
void PressLine(TMainForm& form, unsigned n) {
  TLabel* line = form.SongLines()[n - 1];
  const std::string caption = line->Caption;
  if (TColor(line->Font->Color) == kWhite && form.ShowingSelected == 0 && !caption.empty())
    form.PlayList.push_back(caption);
  if (form.ShowingSelected == 1) {
    form.ResetLineColours();
    form.SelectedLine = std::int32_t(n);
  }
  form.HighlightLine(n);
}

}  // namespace

void TMainForm::ShowPlayListLine(int i) {
  if (i < 0 || std::size_t(i) >= PlayList.size()) return;
  SongLines()[std::size_t(i % kLinesPerPage)]->Caption = PlayList[std::size_t(i)];
}

void TMainForm::songlistLabel1Click(TObject* Sender) { PressLine(*this, 1); }
void TMainForm::songlistLabel2Click(TObject* Sender) { PressLine(*this, 2); }
void TMainForm::songlistLabel3Click(TObject* Sender) { PressLine(*this, 3); }
void TMainForm::songlistLabel4Click(TObject* Sender) { PressLine(*this, 4); }
void TMainForm::songlistLabel5Click(TObject* Sender) { PressLine(*this, 5); }
void TMainForm::songlistLabel6Click(TObject* Sender) { PressLine(*this, 6); }
void TMainForm::songlistLabel7Click(TObject* Sender) { PressLine(*this, 7); }

void TMainForm::selectBitBtn6Click(TObject* Sender) {
  SelectedPage = 1;
  SelectedLine = 0;
  ShowingSelected = 1;
  ResetLineColours();
  ShowGroup("singerBitBtn", 0);
  ShowGroup("photocontrol", 0);
  ShowGroup("LanguageBitBtn", 0);
  ShowGroup("JSControl", 0);
  ShowGroup("songtypeBitBtn", 0);
  ShowGroup("pyselectcontrol", 0);
  ShowGroup("selectedcontrol", 1);
  ClearSongLines();
  if (PlayList.empty()) return;
  ShowSongLines(1);
  const int shown = int(std::min<std::size_t>(kLinesPerPage, PlayList.size()));
  for (int i = 0; i < shown; ++i) ShowPlayListLine(i);
}

void TMainForm::RefreshPlayListView() {
  if (SelectedPage > 1) {
    SongListPrevPage(1);
    SongListNextPage(1);
  }
  if (SelectedPage == 1) selectBitBtn6Click(nullptr);
}

// Priority and delete act on the selected entry only. A selected line that
// shows no entry (past the end of the list) leaves the list as it is; the
// press still clears the selection and shows the page again, as every
// priority and delete does.
void TMainForm::selectedsongBitBtn1Click(TObject* Sender) {
  if (SelectedLine == 0 || PlayList.empty()) return;
  ResetLineColours();
  const std::int64_t k = SelectedIndex(*this);
  if (k >= 0 && k < std::int64_t(PlayList.size()))
    std::rotate(PlayList.begin(), PlayList.begin() + k, PlayList.begin() + k + 1);
  RefreshPlayListView();
  SelectedLine = 0;
}

void TMainForm::selectedsongBitBtn2Click(TObject* Sender) {
  if (SelectedLine == 0 || PlayList.empty()) return;
  ResetLineColours();
  const std::int64_t k = SelectedIndex(*this);
  if (k >= 0 && k < std::int64_t(PlayList.size())) {
    PlayList.erase(PlayList.begin() + k);
    // Line 1 of a full last page removed: that page is empty now.
    if (SelectedLine == 1 && SelectedPage > 1 &&
        std::int64_t(PlayList.size()) == std::int64_t(kLinesPerPage) * SelectedPage - 1)
      --SelectedPage;
  }
  RefreshPlayListView();
  SelectedLine = 0;
}
