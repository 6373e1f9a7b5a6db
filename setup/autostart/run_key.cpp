// Starts the programs of the machine's Run key at log-on, as Windows does:
// the XDG autostart entry of the installation runs this once per desktop
// session. Each value under HKEY_LOCAL_MACHINE
// "\Software\Microsoft\Windows\CurrentVersion\Run" is a command line: a
// program path (in double quotes when it holds blanks) and its arguments.
// Programs are started without a shell and without waiting for them.
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "text/gbk.h"
#include "win/registry.h"
#include "win/spawn.h"

namespace {

constexpr char kRunKey[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

bool IsFile(const std::string& native) {
  struct stat st;
  return stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string> SplitBlanks(const std::string& s) {
  std::vector<std::string> words;
  std::string word;
  for (char c : s) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// The program and its arguments (argv[0] is the program). An unquoted
// command line that names a file as a whole is that file, blanks and all;
// otherwise its first word is the program.
std::vector<std::string> ParseCommandLine(const std::string& utf8) {
  std::string line = utf8;
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.erase(0, 1);
  if (!line.empty() && line.front() == '"') {
    std::size_t close = line.find('"', 1);
    std::string program = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    std::vector<std::string> argv{program};
    if (close != std::string::npos)
      for (auto& a : SplitBlanks(line.substr(close + 1))) argv.push_back(std::move(a));
    return argv;
  }
  std::string whole = line;
  while (!whole.empty() && (whole.back() == ' ' || whole.back() == '\t')) whole.pop_back();
  if (IsFile(whole)) return {whole};
  return SplitBlanks(line);
}

}  // namespace

int main() {
  int failures = 0;
  for (const std::string& name : win::RegValueNames(win::HKEY_LOCAL_MACHINE, kRunKey)) {
    auto data = win::RegQueryString(win::HKEY_LOCAL_MACHINE, kRunKey, name);
    if (!data) continue;
    // Windows paths use backslashes; ours name the same files with slashes.
    std::vector<std::string> argv = ParseCommandLine(text::GbkPathToNative(*data));
    if (argv.empty() || argv[0].empty()) continue;
    if (!win::spawn::StartDetached(argv[0], argv)) {
      std::fprintf(stderr, "tunedesk-autostart: cannot start %s\n", argv[0].c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
