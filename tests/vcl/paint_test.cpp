// The controls as they are drawn: colours, glyph placement and its clipping,
// transparent and fixed-size labels, stretched images, and repainting only
// what changed.
#include <gtest/gtest.h>

#include "text/gbk.h"
#include "vcl/buttons.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/paint/golden.h"
#include "vcl/stdctrls.h"
#include "vcl/testing.h"
#include "vcl/windows.h"

using namespace vcl;

namespace {

constexpr paint::Pixel kRed = paint::MakePixel(255, 0, 0);
constexpr paint::Pixel kGreen = paint::MakePixel(0, 255, 0);
constexpr paint::Pixel kBlue = paint::MakePixel(0, 0, 255);
constexpr paint::Pixel kBlack = paint::MakePixel(0, 0, 0);

paint::Bitmap Solid(int w, int h, paint::Pixel p) { return paint::Bitmap(w, h, p); }

class Painting : public ::testing::Test {
 protected:
  test::Session session;
  TForm* form = new TForm(Application);

  void SetUp() override {
    form->BorderStyle = bsNone;
    form->SetBounds(0, 0, 200, 150);
    form->Color = clBlack;
  }
  paint::Pixel At(int x, int y) { return test::Snapshot(form).At(x, y); }
  int Count(const paint::Rect& r, paint::Pixel p) {
    const paint::Bitmap& b = test::Snapshot(form);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += b.At(x, y) == p;
    return n;
  }
};

TEST_F(Painting, colour_values_keep_red_in_the_low_byte) {
  auto* panel = new TPanel(form);
  panel->BevelOuter = bvNone;
  panel->SetBounds(0, 0, 10, 10);
  panel->Color = TColor(0xFF0000);
  auto* other = new TPanel(form);
  other->BevelOuter = bvNone;
  other->SetBounds(20, 0, 10, 10);
  other->Color = clRed;
  form->Show();
  EXPECT_EQ(At(5, 5), kBlue);
  EXPECT_EQ(At(25, 5), kRed);
  EXPECT_EQ(At(50, 50), kBlack);
}

TEST_F(Painting, the_glyph_is_centred_for_margin_minus_one_and_at_the_margin_otherwise) {
  auto* button = new TBitBtn(form);
  button->SetBounds(10, 10, 40, 30);
  button->Glyph->Assign(Solid(20, 10, kGreen));
  form->Show();
  // Centred: columns 10..29 of the button, rows 10..19.
  EXPECT_EQ(Count({10 + 10, 10 + 10, 10 + 30, 10 + 20}, kGreen), 200);
  button->Margin = 1;
  EXPECT_EQ(Count({10 + 1, 10 + 10, 10 + 21, 10 + 20}, kGreen), 200);
  EXPECT_NE(At(10 + 21, 10 + 15), kGreen);
  button->Margin = -1;
  EXPECT_EQ(Count({10 + 10, 10 + 10, 10 + 30, 10 + 20}, kGreen), 200);
}

TEST_F(Painting, a_button_is_drawn_only_inside_its_window_region) {
  auto* button = new TBitBtn(form);
  button->SetBounds(10, 10, 67, 39);
  button->Glyph->Assign(Solid(68, 40, kGreen));
  form->Show();
  EXPECT_EQ(At(10, 10), kGreen);
  SetWindowRgn(button->Handle, CreateRoundRectRgn(0, 0, 67, 39, 8, 8), TRUE);
  EXPECT_EQ(At(10, 10), kBlack) << "the cut-off corner shows the form";
  EXPECT_EQ(At(10 + 33, 10 + 19), kGreen);
  EXPECT_EQ(At(10 + 66, 10 + 38), kBlack);
}

TEST_F(Painting, a_transparent_label_draws_only_its_text_over_what_lies_beneath) {
  auto* image = new TImage(form);
  image->SetBounds(0, 0, 200, 150);
  image->Picture->Assign(Solid(200, 150, kBlue));
  auto* label = new TLabel(form);
  label->AutoSize = false;
  label->SetBounds(10, 10, 180, 40);
  label->Font->Color = clWhite;
  label->Font->Height = -24;
  label->Caption = "MMMM";
  label->Color = clRed;
  form->Show();
  paint::Rect r{10, 10, 190, 50};
  EXPECT_GT(Count(r, kRed), 0) << "an opaque label fills its box";
  label->Transparent = true;
  EXPECT_EQ(Count(r, kRed), 0);
  EXPECT_GT(Count(r, kBlue), 0);
  EXPECT_GT(Count(r, paint::MakePixel(255, 255, 255)), 0);
}

TEST_F(Painting, a_fixed_size_label_cuts_its_text_at_its_edges) {
  auto* label = new TLabel(form);
  label->AutoSize = false;
  label->SetBounds(10, 10, 30, 12);
  label->Transparent = true;
  label->Font->Color = clWhite;
  label->Font->Height = -28;
  label->Caption = "WWWWWWWWWW";
  form->Show();
  const paint::Bitmap& b = test::Snapshot(form);
  int inside = 0, outside = 0;
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) {
      if (b.At(x, y) == kBlack) continue;
      (paint::Rect{10, 10, 40, 22}.Contains(x, y) ? inside : outside) += 1;
    }
  }
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
}

TEST_F(Painting, an_auto_sized_label_takes_the_size_of_its_caption) {
  auto* label = new TLabel(form);
  label->Caption = text::Utf8ToGbk("服务器IP地址：");
  int w = label->Width;
  EXPECT_GT(w, 40);
  label->Caption = "IP";
  EXPECT_LT(label->Width, w);
}

TEST_F(Painting, a_stretched_image_fills_its_slot_without_keeping_the_aspect_ratio) {
  auto* image = new TImage(form);
  image->SetBounds(20, 20, 113, 153 / 3);
  image->Picture->Assign(Solid(4, 4, kGreen));
  form->Show();
  EXPECT_EQ(Count({20, 20, 133, 71}, kGreen), 4 * 4);
  image->Stretch = true;
  EXPECT_EQ(Count({20, 20, 133, 71}, kGreen), 113 * 51);
}

TEST_F(Painting, a_caption_change_repaints_only_that_label) {
  auto* label = new TLabel(form);
  label->AutoSize = false;
  label->SetBounds(30, 40, 100, 20);
  auto* other = new TLabel(form);
  other->SetBounds(0, 100, 50, 20);
  form->Show();
  test::RunUntilIdle();
  const auto* window = test::Headless().Window(form->Handle);
  ASSERT_NE(window, nullptr);
  int presents = window->presents;
  label->Caption = "now playing";
  EXPECT_EQ(form->PendingAreas(), (std::vector<TRect>{{30, 40, 130, 60}}));
  test::RunUntilIdle();
  EXPECT_EQ(window->presents, presents + 1);
  EXPECT_EQ(window->last_dirty, (std::vector<TRect>{{30, 40, 130, 60}}));
  test::RunUntilIdle();
  EXPECT_EQ(window->presents, presents + 1) << "nothing changed, nothing presented";
}

TEST_F(Painting, a_small_form_of_every_control_looks_as_it_did) {
  form->BorderStyle = bsSingle;
  form->ClientWidth = 260;
  form->ClientHeight = 150;
  form->Color = clBtnFace;
  form->Font->Name = text::Utf8ToGbk("宋体");
  form->Font->Height = -12;
  auto* group = new TGroupBox(form);
  group->SetBounds(6, 0, 248, 100);
  group->Caption = text::Utf8ToGbk("客户端设置");
  auto* label = new TLabel(group);
  label->SetBounds(8, 22, 0, 0);
  label->Caption = text::Utf8ToGbk("服务器IP地址：");
  auto* edit = new TEdit(group);
  edit->SetBounds(99, 18, 121, 20);
  edit->Color = clLime;
  edit->Font->Color = clRed;
  edit->Text = "127.0.0.1";
  auto* flat = new TEdit(group);
  flat->SetBounds(99, 44, 41, 18);
  flat->Color = clLime;
  flat->Font->Color = clRed;
  flat->Ctl3D = false;
  flat->ReadOnly = true;
  flat->Text = "112";
  auto* check = new TCheckBox(group);
  check->SetBounds(8, 72, 193, 17);
  check->Caption = text::Utf8ToGbk("随系统自动运行VOD客户端");
  check->Checked = true;
  auto* ok = new TButton(form);
  ok->SetBounds(90, 112, 75, 25);
  ok->Caption = text::Utf8ToGbk("确 定");
  auto* cancel = new TButton(form);
  cancel->SetBounds(178, 112, 75, 25);
  cancel->Caption = text::Utf8ToGbk("放 弃");
  form->Show();
  ok->SetFocus();
  paint::GoldenResult result =
      paint::CompareWithGolden(test::Snapshot(form), TUNEDESK_VCL_GOLDEN_DIR "/small_form.png", 24, 40);
  EXPECT_TRUE(result) << result.message;
}

}  // namespace
