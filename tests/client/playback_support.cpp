#include "playback_support.h"

#include <sqlite3.h>

#include "text/gbk.h"
#include "vcl/windows.h"
#include "win/drivers.h"
#include "win/registry.h"

namespace playback_test {

const std::string kSong = "12345 歌手.歌名";
const std::string kOther = "12346 歌手.别的歌";
const std::string kNoPath = "12347 歌手.没有路径";
const std::string kEmptyPath = "12349 歌手.空路径";

namespace {

const char kSongFile[] = "/media/12345.mpg";
const char kOtherFile[] = "/media/12346.mpg";

client_test::Song Numbered(int code, const std::string& type, const std::string& language) {
  return {std::to_string(code), "歌" + std::to_string(code), "歌星", type, language, "Q",
          "/media/" + std::to_string(code) + ".mpg"};
}

// Eight songs that share the code 77777. The catalogue server's schema
// keeps codes unique, so its index is dropped in the test's copy to let the
// code search meet a code with more than a page of songs.
void AddSongsSharingOneCode(const std::string& database) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
  std::string sql = "drop index vodinfo_singid;";
  for (int i = 1; i <= 8; ++i) {
    sql += "insert into vodinfo values(77777,'同号" + std::to_string(i) +
           "','歌星','流行','国语','TH','/media/77777.mpg');";
  }
  char* error = nullptr;
  const std::string utf8 = text::GbkToUtf8(sql);
  EXPECT_EQ(sqlite3_exec(db, utf8.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Cmd& c) {
  return out << "{cmd " << int(c.command) << ", word 0x" << std::hex << c.word << ", param 0x" << c.param
             << std::dec << "}";
}

client_test::Catalogue TestCatalogue() {
  client_test::Catalogue catalogue;
  auto& songs = catalogue.songs;
  songs.push_back({"12345", "歌名", "歌手", "流行", "国语", "AB", std::string(kSongFile)});
  songs.push_back({"12346", "别的歌", "歌手", "流行", "国语", "ABC", std::string(kOtherFile)});
  songs.push_back({"12347", "没有路径", "歌手", "流行", "国语", "ABD", std::nullopt});
  songs.push_back({"12349", "空路径", "歌手", "流行", "国语", "ABE", std::string()});
  // Three songs of one type, exactly seven of another, none of 戏曲; 其他
  // once as a type and once as a language.
  for (int code = 40001; code <= 40003; ++code) songs.push_back(Numbered(code, "怀旧", "粤语"));
  for (int code = 40011; code <= 40017; ++code) songs.push_back(Numbered(code, "民歌", "闽南"));
  songs.push_back(Numbered(40021, "其他", "英语"));
  songs.push_back(Numbered(40022, "情歌", "其他"));
  // Two singers for a photo page; their photos fall back to the placeholder.
  catalogue.singers.push_back({"歌手", "男", std::string("Photo\\a.jpg")});
  catalogue.singers.push_back({"歌星", "男", std::string("Photo\\b.jpg")});
  return catalogue;
}

void PlaybackFixture::Restart(const Card& card, const client_test::Catalogue* catalogue) {
  form_ = nullptr;
  client_.reset();
  client_ = std::make_unique<client_test::ClientFixture>();
  client_->UseCatalogue(catalogue ? *catalogue : TestCatalogue());
  // The fixture keeps its catalogue beside the program folder.
  if (!catalogue) AddSongsSharingOneCode(client_->Folder() + "../catalogue.db");
  client_->StartServer();
  client_->WriteSettings();
  const std::string drivers = win::DriverSectionKey("Drivers32");
  if (card.kind == Card::Missing) {
    ASSERT_TRUE(win::RegDeleteValue(win::HKEY_LOCAL_MACHINE, drivers, "reeldrv"));
  } else if (card.kind == Card::Library) {
    ASSERT_TRUE(win::RegSetString(win::HKEY_LOCAL_MACHINE, drivers, "reeldrv", card.library));
  }
  form_ = client_->Start();
  ASSERT_NE(form_, nullptr);
  ReelSimForgetDescriptions();
  DescribeSong(kSongFile, 100000, 2);
  DescribeSong(kOtherFile, 100000, 2);
  sent_mark_ = 0;
  ClearSent();
}

void PlaybackFixture::Tick(int ticks) { Clock(std::uint32_t(ticks) * 500u); }

void PlaybackFixture::Clock(std::uint32_t ms) { vcl::test::AdvanceClock(ms); }

std::vector<Cmd> PlaybackFixture::Sent() const {
  std::vector<Cmd> sent;
  const auto records = client_->CardRecords();
  for (std::size_t i = sent_mark_; i < records.size(); ++i) {
    const ReelSimRecord& r = records[i];
    if (r.message != REELDRV_COMMAND) continue;
    sent.push_back({r.command, r.word, r.param, r.stream});
  }
  return sent;
}

void PlaybackFixture::ClearSent() { sent_mark_ = client_->CardRecords().size(); }

std::string PlaybackFixture::OpenedFile() const {
  std::string file;
  for (const ReelSimRecord& r : client_->CardRecords()) {
    if (r.message == REELDRV_COMMAND && r.command == REELDRV_CMD_OPEN) file = r.file;
  }
  return file;
}

std::int64_t PlaybackFixture::LastOpenHandle() const {
  std::int64_t handle = 0;
  for (const ReelSimRecord& r : client_->CardRecords()) {
    if (r.message == REELDRV_COMMAND && r.command == REELDRV_CMD_OPEN) handle = r.result;
  }
  return handle;
}

void PlaybackFixture::SetCardVolume(std::uint32_t level) { ReelSimSetVolume(level); }

void PlaybackFixture::DescribeSong(const std::string& path, std::int32_t length_ms, std::int32_t kind) {
  ReelSimDescribe(path.c_str(), length_ms, kind);
}

void PlaybackFixture::Hot(int id) {
  vcl::PostMessage(form_->Handle, vcl::WM_HOTKEY, vcl::WPARAM(id), 0);
  vcl::test::RunUntilIdle();
}

}  // namespace playback_test
