// A temporary folder for one test, removed with everything in it afterwards
// (its mode is restored first, for tests that take its write bits away).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

class TempFolder {
 public:
  TempFolder() {
    char tmpl[] = "/tmp/tunedesk-test-XXXXXX";
    const char* made = mkdtemp(tmpl);
    if (made == nullptr) {
      std::perror("no temporary folder");
      std::abort();
    }
    path_ = made;
  }
  ~TempFolder() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ec))
      if (entry.is_directory()) chmod(entry.path().c_str(), 0755);
    chmod(path_.c_str(), 0755);
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(File(name), std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The names in the folder other than `name`: what a write left behind.
  std::string OthersThan(const std::string& name) const {
    std::string others;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      if (entry.path().filename() != name) others += entry.path().filename().string() + " ";
    return others;
  }

 private:
  std::string path_;
};
