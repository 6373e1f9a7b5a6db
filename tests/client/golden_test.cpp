// The room client's screens as painted, against golden images.
#include <gtest/gtest.h>

#include <string>

#include "client_fixture.h"
#include "vcl/paint/golden.h"

using namespace vcl;
using client_test::ClientFixture;

namespace {

class Golden : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::test::OnModalBox([](ModalBox& box) { box.Press(); });
    client_test::Catalogue catalogue;
    const unsigned colours[] = {0xC04040, 0x40A040, 0x4060C0, 0xC0A040, 0x8040C0, 0x40A0A0, 0xA0A0A0};
    const char* names[] = {"周明", "李华", "王强", "陈东", "刘洋", "赵磊", "孙杰"};
    for (int k = 0; k < 7; ++k) {
      const std::string file = "Photo/demo/g" + std::to_string(k) + ".jpg";
      client.WritePicture(file, colours[k]);
      catalogue.singers.push_back({names[k], "男", file});
    }
    const char* titles[] = {"月亮代表我的心", "甜蜜蜜", "小城故事", "我只在乎你", "但愿人长久", "在水一方",
                            "何日君再来", "海韵", "夜来香"};
    for (int k = 0; k < 9; ++k) catalogue.songs.push_back({std::to_string(10001 + k), titles[k], names[0]});
    client.UseCatalogue(catalogue);
    client.StartServer();
    client.WriteSettings();
    form = client.Start();
  }
  void Expect(const std::string& name) {
    const auto result =
        paint::CompareWithGolden(vcl::test::Snapshot(form), std::string(GOLDEN_DIR) + "/" + name + ".png", 24, 40);
    EXPECT_TRUE(result) << result.message;
  }
  ClientFixture client;
  TMainForm* form = nullptr;
};

TEST_F(Golden, a_photo_page) {
  vcl::test::Click(form->selectBitBtn1);
  vcl::test::Click(form->singerBitBtn1);
  Expect("photo-page");
}

TEST_F(Golden, the_songs_of_a_singer_with_one_queued_line) {
  vcl::test::Click(form->selectBitBtn1);
  vcl::test::Click(form->singerBitBtn1);
  vcl::test::Click(form->photoImage1);
  vcl::test::Click(form->songlistLabel3);
  Expect("singer-songs");
}

TEST_F(Golden, the_selected_songs_view_with_a_selected_line) {
  vcl::test::Click(form->selectBitBtn1);
  vcl::test::Click(form->singerBitBtn1);
  vcl::test::Click(form->photoImage1);
  for (TLabel* line : form->SongLines()) vcl::test::Click(line);
  vcl::test::Click(form->selectBitBtn6);
  vcl::test::Click(form->songlistLabel2);
  Expect("selected-songs");
}

TEST_F(Golden, the_letter_pad_opened_after_the_number_pad_with_letters_typed) {
  vcl::test::Click(form->selectBitBtn4);
  vcl::test::Click(form->BMselBitBtn);
  vcl::test::Click(form->PYselBitBtn);
  // Keys 1, 0, 1, 1, 0, 2 type ABD.
  for (TImage* key : {form->numImage1, form->numImage10, form->numImage1, form->numImage1, form->numImage10,
                      form->numImage2})
    vcl::test::Click(key);
  ASSERT_EQ(form->PYselEdit->Text(), "ABD");
  Expect("letter-pad");
}

TEST_F(Golden, the_number_pad_opened_after_the_letter_pad_with_digits_typed) {
  vcl::test::Click(form->selectBitBtn4);
  vcl::test::Click(form->PYselBitBtn);
  vcl::test::Click(form->BMselBitBtn);
  for (TImage* key : {form->numImage1, form->numImage2, form->numImage3, form->numImage10}) vcl::test::Click(key);
  ASSERT_EQ(form->BMnumEdit->Text(), "1230");
  Expect("number-pad");
}

}  // namespace
