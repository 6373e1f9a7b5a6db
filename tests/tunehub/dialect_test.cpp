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

TEST(Dialect, a_shape_takes_out_only_the_values_a_where_clause_compares_by_equals) {
  const struct {
    const char* sql;
    const char* shape;  // nullptr: no shape, the statement runs as it stands
    std::vector<std::string> values;  // "#n" for an integer
  } cases[] = {
      {"select SINGID,SINGNAME,SINGER from vodinfo where SINGID=12345",
       "select SINGID,SINGNAME,SINGER from vodinfo where SINGID=?", {"#12345"}},
      {"select * from singer where SEX = '男'", "select * from singer where SEX = ?", {"男"}},
      {"select * from singer where SINGNAME=='it''s' and SEX='女'",
       "select * from singer where SINGNAME==? and SEX=?", {"it's", "女"}},
      {"SELECT * FROM singer WHERE SEX='x' COLLATE nocase -- SEX='y'\n",
       "SELECT * FROM singer WHERE SEX=? COLLATE nocase -- SEX='y'\n", {"x"}},
      {"select * from vodinfo where SINGID=007 order by SINGID=1, 2 limit 5",
       "select * from vodinfo where SINGID=? order by SINGID=?, 2 limit 5", {"#7", "#1"}},
      // Values before the WHERE name their columns, or are not compared by `=`.
      {"select 'a'='a', SINGER=5 from vodinfo where SINGID=1",
       "select 'a'='a', SINGER=5 from vodinfo where SINGID=?", {"#1"}},
      {"select [where]='x' from singer", nullptr, {}},
      {"select * from vodinfo where FIRSTWORD like 'AB%'", nullptr, {}},
      {"select * from vodinfo where SINGID>=5 or SINGID!=6 or SINGID<>7 or SINGID<5", nullptr, {}},
      // Numbers that are not plain integers, and values that are not values.
      {"select * from vodinfo where SINGID=1.5 or SINGID=1e3 or SINGID=0x10", nullptr, {}},
      {"select * from vodinfo where SINGID=99999999999999999999", nullptr, {}},
      {"select * from vodinfo where SINGID=-5 or SINGID=(6) or PATH1=x'00'", nullptr, {}},
      {"select * from vodinfo where SINGID=SINGID or TYPE=[TYPE]", nullptr, {}},
      // Parameters of the statement's own.
      {"select * from singer where SEX=? and SINGNAME='x'", nullptr, {}},
      {"select * from singer where SEX=:sex and SINGNAME='x'", nullptr, {}},
      {"select * from singer where SEX=$sex and SINGNAME='x'", nullptr, {}},
      {"select * from singer where SEX=@sex and SINGNAME='x'", nullptr, {}},
      {"select * from singer where SEX='?' and SINGNAME=\"x\"", "select * from singer where SEX=? and SINGNAME=\"x\"", {"?"}},
      {"select * from singer where SEX='open", nullptr, {}},
  };
  for (const auto& c : cases) {
    const auto got = tunehub::ShapeOf(c.sql);
    if (!c.shape) {
      EXPECT_FALSE(got) << c.sql << " -> " << got->text;
      continue;
    }
    ASSERT_TRUE(got) << c.sql;
    EXPECT_EQ(got->text, c.shape) << c.sql;
    std::vector<std::string> values;
    for (const auto& v : got->values)
      values.push_back(v.integer ? "#" + std::to_string(v.number) : v.text);
    EXPECT_EQ(values, c.values) << c.sql;
  }
  // A zero byte ends the text for the engine: such a statement keeps its
  // values, and runs or fails as the engine reads it.
  EXPECT_FALSE(tunehub::ShapeOf(std::string("select * from singer where SEX='a\0'", 35)));
}

}  // namespace

