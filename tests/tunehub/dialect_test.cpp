#include <gtest/gtest.h>

#include "dialect.h"

namespace {

struct Case {
  const char* in;
  const char* out;  // nullptr: refused
};

TEST(Dialect, double_quoted_texts_become_standard_string_literals) {
  const Case cases[] = {
      {"select * from singer where SEX=\"男\"", "select * from singer where SEX='男'"},
      {"where SINGER=\"SEX\"", "where SINGER='SEX'"},
      {"where SINGER=\"小\"\"虎\"\"队\"", "where SINGER='小\"虎\"队'"},
      {"where SINGER=\"it's\"", "where SINGER='it''s'"},
      {"where SINGER=\"\"", "where SINGER=''"},
      {"where FIRSTWORD like \"AB%\"", "where FIRSTWORD like 'AB%'"},
      {"where TYPE='流行'", "where TYPE='流行'"},
      {"where TYPE='say \"hi\"'", "where TYPE='say \"hi\"'"},
      {"where TYPE='it''s'", "where TYPE='it''s'"},
      {"where SINGID=12345 ", "where SINGID=12345 "},
      {"select [SEX] from singer -- \"x\"\n", "select [SEX] from singer -- \"x\"\n"},
      {"select 1 /* \"x\" */", "select 1 /* \"x\" */"},
      {"where SINGER=\"open", nullptr},
      {"where TYPE='open", nullptr},
      {"select 1 /* open", nullptr},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto got = tunehub::TranslateDialect(c.in, error);
    if (c.out) {
      ASSERT_TRUE(got) << c.in << ": " << error;
      EXPECT_EQ(*got, c.out) << c.in;
    } else {
      EXPECT_FALSE(got) << c.in;
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(Dialect, only_blanks_semicolons_and_comments_count_as_nothing_after_a_statement) {
  EXPECT_TRUE(tunehub::OnlyBlanksAndComments(""));
  EXPECT_TRUE(tunehub::OnlyBlanksAndComments(" ;\n; -- done\n/* end */ "));
  EXPECT_FALSE(tunehub::OnlyBlanksAndComments("; delete from singer"));
  EXPECT_FALSE(tunehub::OnlyBlanksAndComments("/* open"));
  EXPECT_FALSE(tunehub::OnlyBlanksAndComments("-"));
}

TEST(Dialect, keywords_count_only_as_words_outside_literals_names_and_comments) {
  const struct {
    const char* sql;
    std::size_t selects;
  } cases[] = {
      {"select * from singer where SEX='男'", 1},
      {"SELECT * from (Select * from singer)", 2},
      {"select * from singer where SINGNAME='select'", 1},
      {"select [select], `select`, \"select\" from singer -- select", 1},
      {"select selected, _select, select_ from singer /* select */", 1},
      {"select 1 union select 2", 2},
      {"select * from singer where SINGNAME='it''s select'", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(tunehub::CountKeyword(c.sql, "select"), c.selects) << c.sql;
}

}  // namespace
