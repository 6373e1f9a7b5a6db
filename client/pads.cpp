// The code and pinyin entry pads on the keypad panel: opening them, their
// keys, the multi-tap letters, the two searches and the one-second wait.
#include <cstdint>
#include <string>

#include "client/browse_lines.h"
#include "client/dm.h"
#include "client/main_form.h"
#include "win/tickcount.h"

namespace {

// The search statements; the code search puts the five digits in unquoted,
// the pinyin search the letters and "%" in double quotes. Only the pad's own
// keys write either edit, so they hold nothing but digits or A to Z.
constexpr const char* kCodeSearch = "select SINGID,SINGNAME,SINGER from vodinfo where SINGID=";
constexpr const char* kLetterSearch = "select SINGID,SINGNAME,SINGER from vodinfo where FIRSTWORD like ";

// Runs a search on the song dataset; true when it found songs.
bool Search(const std::string& statement) {
  auto& songs = *DM->songClientDataSet;
  songs.Close();
  songs.CommandText = statement;
  songs.Open();
  songs.First();
  return songs.RecordCount() > 0;
}

std::string WithoutLast(std::string text) {
  if (!text.empty()) text.pop_back();
  return text;
}

}  // namespace

void Delay(std::uint32_t milliseconds) {
  const std::uint32_t start = win::GetTickCount();
  while (std::uint32_t(win::GetTickCount() - start) < milliseconds) {
    vcl::Application->ProcessMessages();
    // Between passes the program sleeps until the next message or the end
    // of the pause, instead of polling the queue for the whole second.
    std::uint32_t waited = win::GetTickCount() - start;
    if (waited < milliseconds) vcl::Application->WaitForMessage(milliseconds - waited);
  }
}

void TMainForm::PYselBitBtnClick(vcl::TObject*) {
  ClearSongLines();
  ResetLineColours();
  ShowSongLines(0);
  PYselEdit->Text = "";
  PYselEdit->Visible = true;
  BMnumEdit->Text = "";
  BMnumEdit->Visible = false;
  BMnumPanel->Visible = true;
  delpyImage->Visible = true;
  PYBGImage->Visible = true;
  BMselImage->Visible = false;
}

void TMainForm::BMselBitBtnClick(vcl::TObject*) {
  ClearSongLines();
  ResetLineColours();
  ShowSongLines(0);
  PYBGImage->Visible = false;
  BMselImage->Visible = true;
  PYselEdit->Text = "";
  PYselEdit->Visible = false;
  BMnumEdit->Text = "";
  BMnumEdit->Visible = true;
  BMnumPanel->Visible = true;
  delpyImage->Visible = false;
}

// The ten keys serve both pads; the letter edit showing means the letter pad
// is the open one.
void TMainForm::numImage1Click(vcl::TObject*) { PYselEdit->Showing ? CycleLetter('A', 'B', 'C') : AppendDigit(1); }
void TMainForm::numImage2Click(vcl::TObject*) { PYselEdit->Showing ? CycleLetter('D', 'E', 'F') : AppendDigit(2); }
void TMainForm::numImage3Click(vcl::TObject*) { PYselEdit->Showing ? CycleLetter('G', 'H', 'I') : AppendDigit(3); }
void TMainForm::numImage4Click(vcl::TObject*) { PYselEdit->Showing ? CycleLetter('J', 'K', 'L') : AppendDigit(4); }
void TMainForm::numImage5Click(vcl::TObject*) { PYselEdit->Showing ? CycleLetter('M', 'N', 'O') : AppendDigit(5); }
void TMainForm::numImage6Click(vcl::TObject*) { PYselEdit->Showing ? CycleLetter('P', 'Q', 'R') : AppendDigit(6); }
void TMainForm::numImage7Click(vcl::TObject*) { PYselEdit->Showing ? CycleLetter('S', 'T', 'U') : AppendDigit(7); }
void TMainForm::numImage8Click(vcl::TObject*) { PYselEdit->Showing ? CycleLetter('V', 'W', 'X') : AppendDigit(8); }
// Key 9 has two letters: Y and Z alternate, and any other last letter
// becomes Y, which is the three-letter rule with Y standing in for the third.
void TMainForm::numImage9Click(vcl::TObject*) { PYselEdit->Showing ? CycleLetter('Y', 'Z', 'Y') : AppendDigit(9); }

void TMainForm::numImage10Click(vcl::TObject*) {
  if (PYselEdit->Showing) {
    NextLetterPending = 1;
  } else {
    AppendDigit(0);
  }
}

void TMainForm::AppendDigit(std::int32_t digit) {
  BMnumEdit->Text = BMnumEdit->Text + std::string(1, char('0' + digit));
}

void TMainForm::CycleLetter(char a, char b, char c) {
  std::string letters = PYselEdit->Text;
  if (letters.empty()) {
    letters = std::string(1, a);
  } else if (NextLetterPending == 1) {
    letters += a;
    NextLetterPending = 0;
  } else {
    char& last = letters.back();
    last = last == a ? b : last == b ? c : a;
  }
  PYselEdit->Text = letters;
}

void TMainForm::delpyImageClick(vcl::TObject*) {
  NextLetterPending = 0;
  PYselEdit->Text = WithoutLast(PYselEdit->Text);
}

void TMainForm::delnumImageClick(vcl::TObject*) {
  if (!PYselEdit->Showing) {
    BMnumEdit->Text = WithoutLast(BMnumEdit->Text);
    return;
  }
  const std::string letters = PYselEdit->Text;
  if (letters.empty()) return;
  if (!Search(std::string(kLetterSearch) + "\"" + letters + "%\"")) {
    PYselEdit->Text = "";
    return;
  }
  ShowSongLines(1);
  ClearSongLines();
  BMnumPanel->Visible = false;
  PYselEdit->Text = "";
  FillResultLines(*this);
}

void TMainForm::BMnumEditChange(vcl::TObject*) {
  const std::string code = BMnumEdit->Text;
  if (code.size() != 5) return;
  if (!Search(kCodeSearch + code)) {
    Delay(1000);
    BMnumEdit->Text = "";
    return;
  }
  ShowSongLines(1);
  ClearSongLines();
  BMnumPanel->Visible = false;
  if (FillResultLines(*this) < 7) return;
  Delay(1000);
  BMnumEdit->Text = "";
}
