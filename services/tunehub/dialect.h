// The SQL dialect the room clients send, made standard before SQLite sees
// it: a text between double quotes is a string value (a doubled double
// quote inside stands for one), so it becomes a single-quoted literal.
// Single-quoted literals, comments and bracketed or back-quoted names pass
// unchanged. The input is UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tunehub {

// nullopt (and a message in error) when a quote or comment is not closed.
std::optional<std::string> TranslateDialect(std::string_view sql, std::string& error);

// True when the text holds nothing but blanks, semicolons and comments.
bool OnlyBlanksAndComments(std::string_view sql);

// How often a keyword (ASCII, any letter case) stands as a word of its own
// in a standard statement, outside literals, quoted names and comments.
std::size_t CountKeyword(std::string_view sql, std::string_view keyword);

// A statement's shape: its text with each value a WHERE clause compares by
// `=` made a parameter (`?`), and those values in order. The rooms send a
// handful of shapes with ever new values (a song's code, a singer's name),
// so one statement prepared for a shape serves them all.
//
// Only those values are taken out, because there a parameter means just
// what the value did: a value in the result columns names its column, a
// number after ORDER BY or GROUP BY is a column's place, and the engine
// prepares a LIKE again for each new pattern bound to it.
struct ShapeValue {
  bool integer = false;   // a decimal integer, in `number`; else a text
  std::string text;       // the text as the literal stands for it
  std::int64_t number = 0;
};
struct Shape {
  std::string text;
  std::vector<ShapeValue> values;
};

// nullopt when no value is taken out, or when the statement has parameters
// of its own. The input is a standard statement (TranslateDialect's).
std::optional<Shape> ShapeOf(std::string_view sql);

}  // namespace tunehub
