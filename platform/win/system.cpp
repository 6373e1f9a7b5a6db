#include "win/system.h"

#include <string>
#include <vector>

#include "text/gbk.h"
#include "win/spawn.h"

namespace win {

namespace {

// The program part of a command line: up to the first blank, or between
// double quotes when it starts with one (backslashes are plain there).
std::string TakeProgram(const std::string& line, std::size_t& pos) {
  std::string out;
  if (pos < line.size() && line[pos] == '"') {
    ++pos;
    while (pos < line.size() && line[pos] != '"') out += line[pos++];
    if (pos < line.size()) ++pos;
  } else {
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') out += line[pos++];
  }
  return out;
}

// The arguments after the program, as the C runtime of Windows splits them.
std::vector<std::string> SplitArguments(const std::string& line, std::size_t pos) {
  std::vector<std::string> args;
  for (;;) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    if (pos >= line.size()) break;
    std::string arg;
    bool quoted = false;
    while (pos < line.size() && (quoted || (line[pos] != ' ' && line[pos] != '\t'))) {
      std::size_t slashes = 0;
      while (pos < line.size() && line[pos] == '\\') {
        ++slashes;
        ++pos;
      }
      if (pos < line.size() && line[pos] == '"') {
        arg.append(slashes / 2, '\\');
        if (slashes % 2) {
          arg += '"';
        } else if (quoted && pos + 1 < line.size() && line[pos + 1] == '"') {
          arg += '"';
          ++pos;
        } else {
          quoted = !quoted;
        }
        ++pos;
      } else {
        arg.append(slashes, '\\');
        if (pos < line.size() && (quoted || (line[pos] != ' ' && line[pos] != '\t'))) arg += line[pos++];
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

}  // namespace

UINT WinExec(LPCSTR lpCmdLine, UINT uCmdShow) {
  if (!lpCmdLine) return ERROR_BAD_FORMAT;
  // Split after converting: a GBK trail byte can be a backslash.
  const std::string line = text::GbkToUtf8(lpCmdLine);
  std::size_t pos = 0;
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  const std::string name = TakeProgram(line, pos);
  if (name.empty()) return ERROR_BAD_FORMAT;
  const std::string native = text::GbkPathToNative(text::Utf8ToGbk(name));
  std::optional<std::string> program = spawn::FindProgram(native);
  if (!program) program = spawn::FindProgram(native + ".exe");
  if (!program) return ERROR_FILE_NOT_FOUND;
  std::vector<std::string> argv{name};
  for (std::string& a : SplitArguments(line, pos)) argv.push_back(std::move(a));
  return spawn::StartDetached(*program, argv) ? 33 : ERROR_FILE_NOT_FOUND;
}

}  // namespace win
