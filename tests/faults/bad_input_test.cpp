// Bad input the room client meets on its own PC and in the catalogue: a
// decoder-card driver that does not load, damaged settings files, damaged
// photos and placeholder, and catalogue rows with NULLs and quotes in every
// text column. Headless, with a real catalogue server.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/dm.h"
#include "client/fmpapi.h"
#include "client/main_form.h"
#include "playback_support.h"
#include "text/gbk.h"
#include "vcl/backend.h"
#include "vcl/windows.h"

using client_test::LineCaptions;
using client_test::LineIsBlue;
using client_test::PhotoNames;
using playback_test::Card;
using playback_test::kOther;
using playback_test::kSong;
using vcl::test::Click;

using namespace std::string_literals;

namespace {

const std::u16string kEmptyList = u" 歌曲列表已空，请添加歌曲！";
const std::string kMissingSettings = "遥控器配置文件不存在，请重新运行遥控器配置程序！";

// A folder of its own for files the test makes outside any program folder.
std::string Scratch() {
  char pattern[] = "/tmp/tunedesk-faults-XXXXXX";
  const char* dir = ::mkdtemp(pattern);
  if (!dir) throw std::runtime_error("no temporary folder");
  return dir;
}

unsigned PhotoColour(vcl::TImage* photo) {
  const auto& pixels = photo->Picture->Pixels();
  if (pixels.IsEmpty()) return 0;
  return pixels.At(pixels.Width() / 2, pixels.Height() / 2) & 0xFFFFFFu;
}

class BadInput : public playback_test::PlaybackFixture {};

// A client of its own, for the tests that write files before it starts.
class BadFiles : public ::testing::Test {
 protected:
  void SetUp() override { vcl::test::OnModalBox([](vcl::ModalBox& box) { box.Press(); }); }
  std::string Read(const std::string& relative) {
    std::ifstream in(client.Folder() + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  client_test::ClientFixture client;
};

TEST_F(BadInput, a_driver_that_does_not_load_leaves_the_client_running_and_each_entry_started_and_dropped) {
  const std::string scratch = Scratch();
  const std::string not_a_library = scratch + "/reeldrv.so";
  std::ofstream(not_a_library) << "\x7f" "ELF but not really, just some text";
  struct Case {
    const char* what;
    std::string library;
  } cases[] = {
      {"the library is missing", scratch + "/nowhere/reeldrv.so"},
      {"the file is not a library", not_a_library},
      {"the library has no driver entry", PROBE_NO_ENTRY_PATH},
      {"the library speaks another interface version", PROBE_OTHER_VERSION_PATH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart({Card::Library, c.library});
    TMainForm& f = Form();
    EXPECT_EQ(FMPDriverHandle, 0u);
    EXPECT_EQ(Boxes(), 0u);
    f.PlayList = {kSong, kOther, kSong};
    Tick();
    for (std::size_t left : {2u, 1u, 0u}) {
      Tick();
      EXPECT_EQ(f.PlayList.size(), left);
    }
    Tick(4);
    EXPECT_EQ(f.PlayState, 2);
    EXPECT_EQ(f.MarqueeText, kEmptyList);
    EXPECT_EQ(Boxes(), 0u);
  }
  std::filesystem::remove_all(scratch);
}

// Bytes from a fixed seed, with no "[" so that no section can start.
std::string Noise(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t x = 12345;
  for (char& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = char(x >> 16);
    if (b == '[') b = '(';
  }
  return bytes;
}

TEST_F(BadFiles, a_damaged_settings_file_is_read_for_what_it_holds_and_the_client_starts) {
  const std::string megabyte(1 << 20, 'r');
  struct Case {
    const char* what;
    std::string ini;
    std::string room, server_ip, play_key;
  } cases[] = {
      {"noise without a section", Noise(64 << 10), "Room1", "127.0.0.1", "0"},
      {"noise after the sections", "[TunedeskSet]\r\nRoomName=Room 9\r\n[KeyMap]\r\nPlay=65\r\n" + Noise(4096),
       "Room 9", "127.0.0.1", "65"},
      {"a NUL byte ends a value", "[TunedeskSet]\r\nRoomName=Ro\0om\r\nServerIP=10.0.0.9\r\n"s,
       "Ro", "10.0.0.9", "0"},
      {"the last line cut short", "[TunedeskSet]\r\nRoomName=Room 9\r\nServerIP=10.0", "Room 9", "10.0", "0"},
      {"the last key cut before its equals sign", "[TunedeskSet]\r\nRoomName=Room 9\r\nServerI", "Room 9",
       "127.0.0.1", "0"},
      {"a value of a megabyte", "[TunedeskSet]\r\nRoomName=" + megabyte + "\r\n", std::string(2047, 'r'),
       "127.0.0.1", "0"},
      {"lines without an equals sign and a key without a name",
       "[TunedeskSet]\r\ngarbage line\r\n=x\r\nRoomName=Room 9\r\n[KeyMap]\r\nPlay\r\nPlay=66\r\n", "Room 9",
       "127.0.0.1", "66"},
      {"line feeds alone and tabs", "[TunedeskSet]\nRoomName=\tRoom 9\t\nServerIP = 10.0.0.9\n", "Room 9",
       "10.0.0.9", "0"},
      {"a key code too large for an integer", "[KeyMap]\r\nPlay=99999999999999999999\r\n", "Room1", "127.0.0.1",
       "99999999999999999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    client.WriteSettings(c.ini);
    TMainForm form(vcl::Application);
    form.LoadClientSettings();
    EXPECT_EQ(form.RoomName, c.room);
    EXPECT_EQ(form.ServerIP, c.server_ip);
    EXPECT_EQ(form.KeyCodes[0], c.play_key);
    EXPECT_TRUE(vcl::test::ModalBoxes().empty());
  }
}

TEST_F(BadFiles, a_client_started_on_damaged_settings_runs_and_leaves_bad_codes_without_a_key) {
  client.UseCatalogue({.songs = {}, .singers = {{"张三"}}});
  client.StartServer();
  client.WriteSettings("[TunedeskSet]\r\nServerIP=" + client.ServerAddress() + "\r\n" + Noise(8192) +
                       "\r\n[KeyMap]\r\nPlay=99999999999999999999\r\nPause=\x01\x02\r\nNextSong=114\r\n");
  TMainForm* form = client.Start();
  EXPECT_TRUE(vcl::test::ModalBoxes().empty());
  std::map<int, int> keys;
  for (const auto& e : vcl::HotKeys().Entries())
    if (e.window == form->Handle()) keys[e.id] = e.vk;
  EXPECT_EQ(keys.count(1000) + keys.count(1001), 0u);
  EXPECT_EQ(keys.at(1002), 114);
  Click(form->selectBitBtn1);
  Click(form->singerBitBtn1);
  EXPECT_EQ(PhotoNames(*form)[0], "张三");
}

TEST_F(BadFiles, a_folder_in_place_of_the_settings_file_counts_as_missing) {
  std::filesystem::create_directory(client.Folder() + "Tunecfg.ini");
  client.Start();
  ASSERT_FALSE(vcl::test::ModalBoxes().empty());
  EXPECT_EQ(vcl::test::ModalBoxes()[0].text, kMissingSettings);
}

TEST_F(BadFiles, damaged_photos_show_the_placeholder_and_a_damaged_placeholder_stops_the_page_at_its_slot) {
  client.WritePicture("Photo/good.jpg", 0x3060A0);
  client.WritePicture("Photo/good.bmp", 0xA06030);
  const std::string jpeg = Read("Photo/good.jpg"), bmp = Read("Photo/good.bmp");
  client.WriteFile("Photo/cut.jpg", jpeg.substr(0, 40));   // inside its headers
  client.WriteFile("Photo/cut.bmp", bmp.substr(0, 80));    // header, then a few pixels
  std::string huge = bmp;  // a header that claims 30000 x 30000 pixels
  for (int at : {18, 22}) {
    const std::uint32_t v = 30000;
    for (int i = 0; i < 4; ++i) huge[std::size_t(at + i)] = char((v >> (8 * i)) & 0xFF);
  }
  client.WriteFile("Photo/huge.bmp", huge);
  client.WriteFile("Photo/empty.jpg", "");
  std::filesystem::create_directories(client.Folder() + "Photo/folder.jpg");
  client.UseCatalogue({.songs = {},
                       .singers = {{"cut jpeg", "男", "Photo\\cut.jpg"},
                                   {"cut bmp", "男", "Photo\\cut.bmp"},
                                   {"huge", "男", "Photo\\huge.bmp"},
                                   {"empty", "男", "Photo\\empty.jpg"},
                                   {"folder", "男", "Photo\\folder.jpg"},
                                   {"good", "男", "Photo\\good.jpg"}}});
  client.StartServer();
  client.WriteSettings();
  TMainForm* form = client.Start();
  Click(form->selectBitBtn1);
  Click(form->singerBitBtn1);
  EXPECT_EQ(PhotoNames(*form), (std::vector<std::string>{"cut jpeg", "cut bmp", "huge", "empty", "folder", "good"}));
  const auto photos = form->PhotoImages();
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(PhotoColour(photos[i]), 0x808080u) << photos[i]->Name();
  EXPECT_NEAR(double(PhotoColour(photos[5]) >> 16), 0x30, 4);
  EXPECT_TRUE(vcl::test::ModalBoxes().empty());

  // The placeholder itself damaged: the page ends at the first bad photo
  // with the platform's error, as when it is missing.
  client.WriteFile("Photo/NONAME.BMP", bmp.substr(0, 30));
  Click(form->singerBitBtn2);  // away, so that the next press starts afresh
  const std::size_t before = vcl::test::ModalBoxes().size();
  Click(form->singerBitBtn1);
  ASSERT_EQ(vcl::test::ModalBoxes().size(), before + 1);
  EXPECT_EQ(vcl::test::ModalBoxes().back().icon, vcl::UINT(vcl::MB_ICONERROR));
  EXPECT_EQ(DM->singerClientDataSet->RecNo(), 1);
  EXPECT_TRUE(form->Visible);
}

void Exec(const std::string& database, const std::string& gbk_sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, text::GbkToUtf8(gbk_sql).c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

TEST_F(BadFiles, nulls_and_quotes_in_every_text_column_are_shown_queued_and_played_as_they_are) {
  // A venue's own catalogue need not forbid NULLs: the tables are made
  // again without that rule.
  client.UseCatalogue({});
  const std::string db = client.Folder() + "../catalogue.db";
  Exec(db,
       "drop table vodinfo; drop table singer;"
       "create table vodinfo(SINGID, SINGNAME, SINGER, TYPE, SONGLANGUAGE, FIRSTWORD collate nocase, PATH1);"
       "create table singer(SINGNAME, SEX, Path);"
       "insert into vodinfo values(NULL, NULL, NULL, '流行', NULL, NULL, NULL);"
       "insert into vodinfo values(50001, 'say \"hi\" & ''bye''', 'O''Neil \"Jr\"', '流行', '国\"语''', 'A''B\"',"
       " '/media/it''s \"here\".mpg');"
       "insert into singer values(NULL, '男', NULL);"
       "insert into singer values('O''Neil \"Jr\"', '男', 'Photo\\it''s \"me\".bmp');"
       "insert into singer values(NULL, NULL, NULL);");
  client.WritePicture("Photo/it's \"me\".bmp", 0x00AA00);
  client.StartServer();
  client.WriteSettings();
  TMainForm& f = *client.Start();
  const std::string singer = "O'Neil \"Jr\"";

  Click(f.selectBitBtn1);
  Click(f.singerBitBtn1);
  EXPECT_EQ(PhotoNames(f), (std::vector<std::string>{"", singer, singer, singer, singer, singer}));
  EXPECT_EQ(PhotoColour(f.photoImage1), 0x808080u);
  EXPECT_EQ(PhotoColour(f.photoImage2), 0x00AA00u);
  Click(f.photoImage2);
  const std::string line = "50001 " + singer + ".say \"hi\" & 'bye'";
  EXPECT_EQ(LineCaptions(f), (std::vector<std::string>{line, "", "", "", "", "", ""}));
  Click(f.photoImage1);  // the singer without a name has no songs: nothing changes
  EXPECT_EQ(LineCaptions(f)[0], line);
  Click(f.songlistLabel1);
  EXPECT_TRUE(LineIsBlue(f, 1));
  Click(f.controlBitBtn1);
  std::string opened;
  for (const ReelSimRecord& r : client.CardRecords())
    if (r.message == REELDRV_COMMAND && r.command == REELDRV_CMD_OPEN) opened = r.file;
  EXPECT_EQ(opened, "/media/it's \"here\".mpg");
  EXPECT_TRUE(vcl::test::ModalBoxes().empty());

  // The song without a code: its line is a blank and a dot, no statement
  // can be built from it, and it stays at the head of the list as a song
  // without a path does.
  Click(f.selectBitBtn2);
  Click(f.songtypeBitBtn1);
  EXPECT_EQ(LineCaptions(f), (std::vector<std::string>{" .", line, "", "", "", "", ""}));
  Click(f.songlistLabel1);
  EXPECT_EQ(f.PlayList, std::vector<std::string>{" ."});
  Click(f.controlBitBtn3);  // next song
  EXPECT_EQ(f.MarqueeText, u"找不到歌曲歌曲！");
  EXPECT_EQ(f.PlayList, std::vector<std::string>{" ."});
  EXPECT_TRUE(vcl::test::ModalBoxes().empty());
  EXPECT_TRUE(f.Visible);
}

}  // namespace
