#include "vcl/paint/region.h"

#include <gtest/gtest.h>

using vcl::paint::Rect;
using vcl::paint::Region;

TEST(Region, round_rect_of_a_main_menu_button_cuts_its_four_corners_alike) {
  Region r = Region::RoundRect(0, 0, 119, 48, 8, 8);
  EXPECT_EQ(r.Bounds(), (Rect{0, 0, 119, 48}));
  // The very corner pixels are outside, the middle of every edge inside.
  for (auto [x, y] : {std::pair{0, 0}, {118, 0}, {0, 47}, {118, 47}, {1, 0}, {0, 1}})
    EXPECT_FALSE(r.Contains(x, y)) << x << "," << y;
  for (auto [x, y] : {std::pair{59, 0}, {0, 24}, {118, 24}, {59, 47}, {4, 4}, {114, 43}})
    EXPECT_TRUE(r.Contains(x, y)) << x << "," << y;
  // Mirror symmetry: row i and row 47 - i have the same span.
  for (int i = 0; i < 48; ++i) {
    ASSERT_EQ(r.SpansOfRow(i).size(), 1u);
    EXPECT_EQ(r.SpansOfRow(i)[0], r.SpansOfRow(47 - i)[0]);
    EXPECT_EQ(r.SpansOfRow(i)[0].left, 119 - r.SpansOfRow(i)[0].right);
  }
  // Only the four corner rows are cut.
  EXPECT_GT(r.SpansOfRow(0)[0].left, 0);
  EXPECT_EQ(r.SpansOfRow(4)[0], (Region::Span{0, 119}));
}

TEST(Region, round_rect_with_no_ellipse_is_the_rectangle) {
  EXPECT_EQ(Region::RoundRect(2, 3, 12, 13, 0, 0), Region::FromRect({2, 3, 12, 13}));
  EXPECT_TRUE(Region::RoundRect(5, 5, 5, 9, 8, 8).IsEmpty());
}

TEST(Region, offset_and_intersection_keep_only_common_pixels) {
  Region a = Region::RoundRect(0, 0, 67, 39, 8, 8).Offset(100, 200);
  EXPECT_FALSE(a.Contains(100, 200));
  EXPECT_TRUE(a.Contains(133, 219));
  Region cut = a.Intersect(Rect{0, 0, 120, 210});
  EXPECT_EQ(cut.Bounds(), (Rect{100, 200, 120, 210}));
  EXPECT_FALSE(cut.Contains(100, 200));
  EXPECT_TRUE(cut.Contains(119, 209));
  EXPECT_FALSE(cut.Contains(121, 205));
  EXPECT_TRUE(a.Intersect(Rect{0, 0, 10, 10}).IsEmpty());
}
