// Song-type and language browsing: each of the thirteen buttons asks the
// catalogue for the songs of its category and shows the first seven.
#include <string>

#include "client/dm.h"
#include "client/main_form.h"
#include "client/browse_lines.h"

namespace {

// A text as an SQL string literal: in single quotes, with every single
// quote inside doubled, so that no value can change the statement. A GBK
// trail byte is never 0x27, so the bytes can be scanned as they are.
std::string QuotedLiteral(const std::string& value) {
  std::string quoted = "'";
  for (char c : value) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  quoted += '\'';
  return quoted;
}

void QueryByColumn(TMainForm& form, const char* select, const std::string& value) {
  form.ClearSongLines();
  form.ResetLineColours();
  form.ShowSongLines(0);
  auto& songs = *DM->songClientDataSet;
  songs.Close();
  songs.CommandText = select + QuotedLiteral(value);
  songs.Open();
  songs.First();
  if (songs.RecordCount() == 0) return;
  form.ShowSongLines(1);
  FillResultLines(form);
}

}  // namespace

void TMainForm::QueryByType(const std::string& value) {
  QueryByColumn(*this, "select SINGID,SINGNAME,SINGER from vodinfo where TYPE=", value);
}

void TMainForm::QueryByLanguage(const std::string& value) {
  QueryByColumn(*this, "select SINGID,SINGNAME,SINGER from vodinfo where SONGLANGUAGE=", value);
}

void TMainForm::songtypeBitBtn1Click(vcl::TObject*) { QueryByType("流行"); }
void TMainForm::songtypeBitBtn2Click(vcl::TObject*) { QueryByType("怀旧"); }
void TMainForm::songtypeBitBtn3Click(vcl::TObject*) { QueryByType("民歌"); }
void TMainForm::songtypeBitBtn4Click(vcl::TObject*) { QueryByType("少儿"); }
void TMainForm::songtypeBitBtn5Click(vcl::TObject*) { QueryByType("情歌"); }
void TMainForm::songtypeBitBtn6Click(vcl::TObject*) { QueryByType("军旅"); }
void TMainForm::songtypeBitBtn7Click(vcl::TObject*) { QueryByType("戏曲"); }
void TMainForm::songtypeBitBtn8Click(vcl::TObject*) { QueryByType("其他"); }

void TMainForm::LanguageBitBtn1Click(vcl::TObject*) { QueryByLanguage("国语"); }
void TMainForm::LanguageBitBtn2Click(vcl::TObject*) { QueryByLanguage("粤语"); }
void TMainForm::LanguageBitBtn3Click(vcl::TObject*) { QueryByLanguage("英语"); }
void TMainForm::LanguageBitBtn4Click(vcl::TObject*) { QueryByLanguage("闽南"); }
void TMainForm::LanguageBitBtn5Click(vcl::TObject*) { QueryByLanguage("其他"); }

int FillResultLines(TMainForm& form) {
  auto& songs = *DM->songClientDataSet;
  int filled = 0;
  for (unsigned n = 1; n <= 7; ++n) {
    if (songs.Eof()) break;
    form.FillSongLine(n);
    songs.Next();
    ++filled;
  }
  return filled;
}
