// The SQL dialect the room clients send, made standard before SQLite sees
// it: a text between double quotes is a string value (a doubled double
// quote inside stands for one), so it becomes a single-quoted literal.
// Single-quoted literals, comments and bracketed or back-quoted names pass
// unchanged. The input is UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tunehub {

// nullopt (and a message in error) when a quote or comment is not closed.
std::optional<std::string> TranslateDialect(std::string_view sql, std::string& error);

// True when the text holds nothing but blanks, semicolons and comments.
bool OnlyBlanksAndComments(std::string_view sql);

// How often a keyword (ASCII, any letter case) stands as a word of its own
// in a standard statement, outside literals, quoted names and comments.
std::size_t CountKeyword(std::string_view sql, std::string_view keyword);

}  // namespace tunehub
