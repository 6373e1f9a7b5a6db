// Singer browsing: the photo pages by the cursor rules, the placeholder
// photo, and the songs of the singer under a photo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/dm.h"
#include "client_fixture.h"

using namespace vcl;
using client_test::ClientFixture;
using client_test::LineCaptions;
using client_test::PhotoNames;

namespace {

constexpr unsigned kPlaceholder = 0x808080;

// Singer k's name and the colour of his photo.
std::string Name(int k) { return "S" + std::to_string(k); }
unsigned Colour(int k) { return 0x102030u + unsigned(k) * 0x010101u; }

// The colour in the middle of a photo slot, 0xRRGGBB.
unsigned PhotoColour(TImage* photo) {
  const auto& pixels = photo->Picture->Pixels();
  if (pixels.IsEmpty()) return 0;
  return pixels.At(pixels.Width() / 2, pixels.Height() / 2) & 0xFFFFFFu;
}

class Singers : public ::testing::Test {
 protected:
  void SetUp() override { vcl::test::OnModalBox([](ModalBox& box) { box.Press(); }); }

  // Male singers S1..Sn with their photos, female singer F with one song.
  TMainForm* StartWithSingers(int n, std::vector<client_test::Singer> extra = {},
                              std::vector<client_test::Song> songs = {}) {
    client_test::Catalogue catalogue;
    for (int k = 1; k <= n; ++k) {
      const std::string path = "Photo\\demo\\s" + std::to_string(k) + (k % 2 ? ".jpg" : ".BMP");
      catalogue.singers.push_back({Name(k), "男", path});
      client.WritePicture("Photo/demo/s" + std::to_string(k) + (k % 2 ? ".jpg" : ".BMP"), Colour(k));
    }
    for (auto& s : extra) catalogue.singers.push_back(s);
    catalogue.songs = std::move(songs);
    client.UseCatalogue(catalogue);
    client.StartServer();
    client.WriteSettings();
    form = client.Start();
    vcl::test::Click(form->selectBitBtn1);
    return form;
  }
  // The names the six slots show, as singer numbers (0: empty name).
  std::vector<int> Slots() {
    std::vector<int> out;
    for (const std::string& name : PhotoNames(*form)) out.push_back(name.empty() ? 0 : std::stoi(name.substr(1)));
    return out;
  }

  ClientFixture client;
  TMainForm* form = nullptr;
};

TEST_F(Singers, the_kind_buttons_send_their_statements) {
  StartWithSingers(1);
  const struct {
    TBitBtn* button;
    std::string text;
  } cases[] = {{form->singerBitBtn1, "select * from singer where SEX=\"男\""},
               {form->singerBitBtn2, "select * from singer where SEX=\"女\""},
               {form->singerBitBtn3, "select * from singer where SEX=\"组合\""}};
  for (const auto& c : cases) {
    vcl::test::Click(c.button);
    EXPECT_EQ(DM->singerClientDataSet->CommandText, c.text);
  }
  EXPECT_EQ(cases[0].text.size(), 35u);
  EXPECT_EQ(cases[2].text.size(), 37u);
}

// The worked examples: slots after each press, and where the cursor stands.
enum Step { kKind, kNext, kPrev };
struct PageStep {
  Step step;
  std::vector<int> slots;
  int row;
  bool end;
};
struct PageCase {
  int singers;
  std::vector<PageStep> steps;
};

class PhotoPages : public Singers, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PhotoPages, follow_the_cursor_rules) {
  const PageCase& c = GetParam();
  StartWithSingers(c.singers);
  for (const PageStep& s : c.steps) {
    TBitBtn* button = s.step == kKind ? form->singerBitBtn1 : s.step == kNext ? form->photonextBitBtn2
                                                                              : form->photoprevBitBtn1;
    vcl::test::Click(button);
    const char* what = s.step == kKind ? "kind" : s.step == kNext ? "next" : "previous";
    EXPECT_EQ(Slots(), s.slots) << what;
    EXPECT_EQ(DM->singerClientDataSet->RecNo(), s.row) << what;
    EXPECT_EQ(DM->singerClientDataSet->Eof(), s.end) << what;
    for (std::size_t i = 0; i < 6; ++i) {
      const int k = s.slots[i];
      EXPECT_EQ(PhotoColour(form->PhotoImages()[i]), k ? Colour(k) : kPlaceholder) << what << " slot " << i + 1;
    }
  }
  EXPECT_TRUE(vcl::test::ModalBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Singers, PhotoPages,
    ::testing::Values(
        PageCase{8,
                 {{kKind, {1, 2, 3, 4, 5, 6}, 7, false},
                  {kNext, {7, 8, 3, 4, 5, 6}, 8, true},
                  {kNext, {7, 8, 3, 4, 5, 6}, 8, true},
                  {kPrev, {1, 2, 3, 4, 5, 6}, 7, false}}},
        PageCase{13,
                 {{kKind, {1, 2, 3, 4, 5, 6}, 7, false},
                  {kNext, {7, 8, 9, 10, 11, 12}, 13, false},
                  {kNext, {13, 8, 9, 10, 11, 12}, 13, true},
                  {kPrev, {1, 2, 3, 4, 5, 6}, 7, false},
                  {kNext, {7, 8, 9, 10, 11, 12}, 13, false}}},
        PageCase{18,
                 {{kKind, {1, 2, 3, 4, 5, 6}, 7, false},
                  {kNext, {7, 8, 9, 10, 11, 12}, 13, false},
                  {kNext, {13, 14, 15, 16, 17, 18}, 18, true},
                  {kPrev, {6, 7, 8, 9, 10, 11}, 12, false},
                  {kNext, {12, 13, 14, 15, 16, 17}, 18, false},
                  {kNext, {18, 13, 14, 15, 16, 17}, 18, true}}},
        PageCase{4,
                 {{kKind, {1, 2, 3, 4, 4, 4}, 4, true},
                  {kNext, {1, 2, 3, 4, 4, 4}, 4, true},
                  {kPrev, {1, 2, 3, 4, 4, 4}, 4, true}}},
        PageCase{6,
                 {{kKind, {1, 2, 3, 4, 5, 6}, 6, true},
                  {kNext, {1, 2, 3, 4, 5, 6}, 6, true},
                  {kPrev, {1, 2, 3, 4, 5, 6}, 6, true}}},
        PageCase{7, {{kKind, {1, 2, 3, 4, 5, 6}, 7, false}, {kNext, {7, 2, 3, 4, 5, 6}, 7, true}}},
        PageCase{0,
                 {{kKind, {0, 0, 0, 0, 0, 0}, 0, true},
                  {kNext, {0, 0, 0, 0, 0, 0}, 0, true},
                  {kPrev, {0, 0, 0, 0, 0, 0}, 0, true}}}),
    [](const ::testing::TestParamInfo<PageCase>& info) {
      return "with_" + std::to_string(info.param.singers) + "_singers";
    });

TEST_F(Singers, a_kind_button_on_a_later_page_starts_afresh) {
  StartWithSingers(13);
  vcl::test::Click(form->singerBitBtn1);
  vcl::test::Click(form->photonextBitBtn2);
  vcl::test::Click(form->singerBitBtn1);
  EXPECT_EQ(Slots(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(DM->singerClientDataSet->RecNo(), 7);
}

TEST_F(Singers, a_repeated_last_singer_and_a_later_slot_list_their_own_songs) {
  StartWithSingers(7, {}, {{"10001", "A", "S4"}, {"10002", "B", "S4"}, {"10003", "C", "S7"}});
  vcl::test::Click(form->singerBitBtn1);
  vcl::test::Click(form->photonextBitBtn2);
  vcl::test::Click(form->photoImage4);
  EXPECT_EQ(LineCaptions(*form), (std::vector<std::string>{"10001 S4.A", "10002 S4.B", "", "", "", "", ""}));
  EXPECT_FALSE(form->photoImage1->Visible);
  EXPECT_TRUE(form->singerBitBtn1->Visible && form->songlistnextBitBtn2->Visible);
  EXPECT_EQ(DM->songClientDataSet->CommandText, "select SINGID,SINGNAME,SINGER from vodinfo where SINGER=\"S4\"");
}

TEST_F(Singers, a_singer_without_songs_changes_nothing_on_screen) {
  StartWithSingers(2);
  vcl::test::Click(form->singerBitBtn1);
  vcl::test::Click(form->photoImage2);
  EXPECT_TRUE(form->photoImage1->Visible);
  EXPECT_FALSE(form->songlistLabel1->Visible);
  EXPECT_TRUE(vcl::test::ModalBoxes().empty());
}

TEST_F(Singers, a_photo_that_cannot_be_used_shows_the_placeholder_under_the_singers_name) {
  client.WriteFile("Photo/damaged.jpg", "not a picture");
  client.WriteFile("Photo/noext", "x");
  client.WritePicture("outside.bmp", 0x00FF00);  // beside the program folder's files, reached by ".."
  client.WritePicture("Photo/fine.bmp", 0x0000FF);
  StartWithSingers(0,
                   {{"empty", "男", ""},
                    {"null", "男", std::nullopt},
                    {"noext", "男", "Photo\\noext"},
                    {"damaged", "男", "Photo\\damaged.jpg"},
                    {"climbs", "男", "Photo\\..\\..\\program\\outside.bmp"},
                    {"absolute", "男", client.Folder() + "outside.bmp"}},
                   {{"10001", "A", "noext"}});
  vcl::test::Click(form->singerBitBtn1);
  EXPECT_EQ(PhotoNames(*form), (std::vector<std::string>{"empty", "null", "noext", "damaged", "climbs", "absolute"}));
  for (TImage* photo : form->PhotoImages()) EXPECT_EQ(PhotoColour(photo), kPlaceholder) << photo->Name();
  EXPECT_TRUE(vcl::test::ModalBoxes().empty());
  vcl::test::Click(form->photoImage3);
  EXPECT_EQ(LineCaptions(*form)[0], "10001 noext.A");
}

TEST_F(Singers, photos_are_found_as_on_windows_and_paths_that_leave_the_folder_stay_refused) {
  client.WritePicture("Photo/a.bmp", 0x0000FF);
  client.WritePicture("Photo/Demo/Mixed.bmp", 0x00FF00);
  client.WritePicture("../outside.bmp", 0xFF0000);  // beside the program folder
  struct Case {
    const char* path;
    unsigned colour;
  };
  const Case found[] = {
      {"\\Photo\\a.bmp", 0x0000FF},          // a leading separator meets the folder's
      {"/Photo/a.bmp", 0x0000FF},
      {"\\\\Photo\\\\a.bmp", 0x0000FF},     // doubled separators count as one
      {"Photo/\\a.bmp", 0x0000FF},
      {"Photo\\A.BMP", 0x0000FF},              // letter case does not matter
      {"PHOTO\\DEMO\\mixed.BMP", 0x00FF00},   // in every part
  };
  const Case refused[] = {
      {"..\\outside.bmp", kPlaceholder},       {"\\..\\outside.bmp", kPlaceholder},
      {"Photo\\..\\..\\outside.bmp", kPlaceholder}, {"C:\\Photo\\a.bmp", kPlaceholder},
      {"\\C:\\Photo\\a.bmp", kPlaceholder},  {"Photo\\a.bmp\\", kPlaceholder},
  };
  std::vector<client_test::Singer> singers;
  for (const Case& c : found) singers.push_back({c.path, "男", std::string(c.path)});
  for (const Case& c : refused) singers.push_back({c.path, "女", std::string(c.path)});
  StartWithSingers(0, singers);
  for (auto [button, cases] : {std::pair{form->singerBitBtn1, found}, std::pair{form->singerBitBtn2, refused}}) {
    vcl::test::Click(button);
    for (int n = 0; n < 6; ++n) {
      EXPECT_EQ(PhotoNames(*form)[n], cases[n].path);
      EXPECT_EQ(PhotoColour(form->PhotoImages()[n]), cases[n].colour) << cases[n].path;
    }
  }
  EXPECT_TRUE(vcl::test::ModalBoxes().empty());
}

TEST_F(Singers, without_the_placeholder_one_unreadable_photo_stops_the_page_at_its_slot) {
  StartWithSingers(3, {{"broken", "男", "Photo\\missing.jpg"}, {"S5", "男", "Photo\\demo\\s1.jpg"}});
  vcl::test::Click(form->singerBitBtn1);
  ASSERT_EQ(PhotoNames(*form), (std::vector<std::string>{"S1", "S2", "S3", "broken", "S5", "S5"}));
  EXPECT_EQ(PhotoColour(form->photoImage4), kPlaceholder);
  vcl::test::Click(form->singerBitBtn2);  // no female singers: six placeholders, empty names
  client.RemovePlaceholder();
  vcl::test::Click(form->singerBitBtn1);
  ASSERT_EQ(vcl::test::ModalBoxes().size(), 1u);
  EXPECT_EQ(vcl::test::ModalBoxes()[0].icon, UINT(MB_ICONERROR));
  // Slots 4 to 6 keep what they showed; the cursor stays on the broken row.
  EXPECT_EQ(PhotoNames(*form), (std::vector<std::string>{"S1", "S2", "S3", "", "", ""}));
  EXPECT_EQ(PhotoColour(form->photoImage1), Colour(1));
  EXPECT_EQ(PhotoColour(form->photoImage4), kPlaceholder);
  EXPECT_EQ(DM->singerClientDataSet->RecNo(), 4);
}

TEST_F(Singers, a_name_with_double_quotes_selects_exactly_that_singers_songs) {
  const std::string odd = "A\"B\" or \"1\"=\"1";
  StartWithSingers(0, {{odd}}, {{"10001", "mine", odd}, {"10002", "other", "A"}, {"10003", "x", "B"}});
  vcl::test::Click(form->singerBitBtn1);
  vcl::test::Click(form->photoImage1);
  EXPECT_EQ(LineCaptions(*form), (std::vector<std::string>{"10001 " + odd + ".mine", "", "", "", "", "", ""}));
}

TEST_F(Singers, a_long_name_is_kept_whole_for_the_click) {
  const std::string longname = "非常非常非常长的歌手名字";
  StartWithSingers(0, {{longname}}, {{"10001", "A", longname}});
  vcl::test::Click(form->singerBitBtn1);
  EXPECT_EQ(PhotoNames(*form)[0], longname);
  vcl::test::Click(form->photoImage1);
  EXPECT_EQ(LineCaptions(*form)[0], "10001 " + longname + ".A");
}

TEST_F(Singers, a_failed_singer_query_reports_once_and_the_page_buttons_behave) {
  StartWithSingers(8);
  vcl::test::Click(form->singerBitBtn1);
  client.StopServer();
  vcl::test::Click(form->singerBitBtn2);
  ASSERT_EQ(vcl::test::ModalBoxes().size(), 1u);
  EXPECT_EQ(Slots(), (std::vector<int>{1, 2, 3, 4, 5, 6})) << "the slots keep what they showed";
  vcl::test::Click(form->photonextBitBtn2);
  EXPECT_EQ(vcl::test::ModalBoxes().size(), 1u) << "next changes nothing";
  vcl::test::Click(form->photoprevBitBtn1);
  EXPECT_EQ(vcl::test::ModalBoxes().size(), 2u) << "previous ends in the error box";
  EXPECT_EQ(Slots(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

}  // namespace
