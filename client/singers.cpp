// Singer browsing: the singer kinds, the photo pages and the songs of the
// singer under a photo.
#include <optional>
#include <string>

#include "client/dm.h"
#include "client/main_form.h"
#include "client/sql_text.h"
#include "win/file_names.h"

using namespace vcl;

namespace {

constexpr char kPlaceholderPhoto[] = "Photo\\NONAME.BMP";
constexpr int kSlots = 6;

void QuerySingers(dataset::TClientDataSet& singers, const std::string& kind) {
  singers.Close();
  singers.CommandText = "select * from singer where SEX=\"" + kind + "\"";
  singers.Open();
  singers.First();
}

}  // namespace

void TMainForm::LoadPhotoSlot(unsigned n) {
  if (n < 1 || n > kSlots) return;
  dataset::TClientDataSet& singers = *DM->singerClientDataSet;
  TImage* photo = PhotoImages()[n - 1];
  const std::string folder = ProgramFolder();
  // The photo is a file inside the program folder, found as Windows finds
  // it: a path that would leave the folder (a ".." part, a drive) is
  // refused, so a catalogue entry cannot make the room client read files
  // elsewhere.
  const std::optional<std::string> file = win::FindFileInFolder(folder, singers.FieldByName("Path")->AsString());
  bool loaded = false;
  if (file) {
    try {
      photo->Picture->LoadFromFile(*file);
      loaded = true;
    } catch (const std::exception&) {
    }
  }
  // Without its own photo the slot shows the placeholder; when that cannot
  // be loaded either, the error ends the page at this slot.
  if (!loaded) photo->Picture->LoadFromFile(win::FindFileInFolder(folder, kPlaceholderPhoto).value());
  PhotoNameLabels()[n - 1]->Caption = singers.FieldByName("SINGNAME")->AsString();
}

namespace {

// A singer kind's first page fills all six slots without looking at the end
// flag: a short result repeats its last singer in the slots after it.
void FirstPhotoPage(TMainForm& form, const std::string& kind) {
  form.ShowGroup("LanguageBitBtn", 0);
  form.ShowGroup("songtypeBitBtn", 0);
  form.ShowGroup("singerBitBtn", 1);
  form.ShowGroup("photocontrol", 1);
  form.ClearSongLines();
  form.ResetLineColours();
  form.ShowSongLines(0);
  dataset::TClientDataSet& singers = *DM->singerClientDataSet;
  QuerySingers(singers, kind);
  for (unsigned n = 1; n <= kSlots; ++n) {
    form.LoadPhotoSlot(n);
    singers.Next();
  }
}

}  // namespace

void TMainForm::singerBitBtn1Click(TObject* Sender) { FirstPhotoPage(*this, "男"); }
void TMainForm::singerBitBtn2Click(TObject* Sender) { FirstPhotoPage(*this, "女"); }
void TMainForm::singerBitBtn3Click(TObject* Sender) { FirstPhotoPage(*this, "组合"); }

void TMainForm::photonextBitBtn2Click(TObject* Sender) {
  dataset::TClientDataSet& singers = *DM->singerClientDataSet;
  for (unsigned n = 1; n <= kSlots; ++n) {
    if (singers.Eof()) break;
    LoadPhotoSlot(n);
    singers.Next();
  }
}

void TMainForm::photoprevBitBtn1Click(TObject* Sender) {
  dataset::TClientDataSet& singers = *DM->singerClientDataSet;
  singers.MoveBy(-2 * kSlots);
  for (unsigned n = 1; n <= kSlots; ++n) {
    LoadPhotoSlot(n);
    singers.Next();
  }
}

namespace {

// The songs of the singer named under photo n.
void SongsOfSlot(TMainForm& form, unsigned n) {
  const std::string name = form.PhotoNameLabels()[n - 1]->Caption;
  dataset::TClientDataSet& songs = *DM->songClientDataSet;
  songs.Close();
  songs.CommandText = "select SINGID,SINGNAME,SINGER from vodinfo where SINGER=" + QuotedSqlText(name, '"');
  songs.Open();
  form.ShowSongPage(name);
}

}  // namespace

void TMainForm::photoImage1Click(TObject* Sender) { SongsOfSlot(*this, 1); }
void TMainForm::photoImage2Click(TObject* Sender) { SongsOfSlot(*this, 2); }
void TMainForm::photoImage3Click(TObject* Sender) { SongsOfSlot(*this, 3); }
void TMainForm::photoImage4Click(TObject* Sender) { SongsOfSlot(*this, 4); }
void TMainForm::photoImage5Click(TObject* Sender) { SongsOfSlot(*this, 5); }
void TMainForm::photoImage6Click(TObject* Sender) { SongsOfSlot(*this, 6); }
