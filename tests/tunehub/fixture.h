// Shared by the dataset and tunehub tests: a small catalogue with the rows
// the edge cases need, a temporary folder, a loopback address of its own for
// each test, and the real tunehub program started on it.
#pragma once

#include <sys/types.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fixture {

// A fresh folder under /tmp for the running test, removed at exit.
std::string TempDir();
// The folder of the built programs and MIDAS.dll.
std::string BinDir();
// 127.x.y.z picked from the running test's name, so tests run side by side.
std::string LoopbackAddress();

// The catalogue (UTF-8 inside):
//  - singers 男: "王伟" and 7 more, "SEX" (a name equal to a column); 女: 13
//    singers; 组合: "小\"虎\"队" (quotes) and "小" (a prefix of it); one
//    female singer with a NULL Path;
//  - songs: 17 of 王伟 (codes 20001-20017, FIRSTWORD "WW" + letter, type 流行,
//    language 国语), 2 of 小"虎"队, 1 of 小, 1 of SEX, 12345 ("AB", PATH1
//    "/songs/12345.mpg"), 12346 ("ABC"), 12347 ("ABD", PATH1 NULL), 12348
//    ("XYZ", type 民歌, language 英语 with a single quote in its title).
// `encoding` names the file's text encoding when it is not UTF-8 ("UTF-16le").
void MakeCatalogue(const std::string& path, const char* encoding = nullptr);
int CountRows(const std::string& db, const std::string& table);
std::vector<std::string> ServiceCallNames(const std::string& db);
// Adds a female singer to the catalogue from a connection of its own, as the
// operator's tools change it behind the server's back.
void AddSingerFromOutside(const std::string& db);

// Limits the program starts under (0: as the test runs).
struct ProcessLimits {
  unsigned long open_files = 0;
  unsigned long address_space = 0;
};

class Tunehub {
 public:
  // Starts the program and waits until it accepts connections.
  Tunehub(const std::string& database, const std::string& address,
          const std::vector<std::string>& extra = {}, int port = 211,
          ProcessLimits limits = {});
  ~Tunehub();
  void Kill(int signal = 9);
  bool Running() const { return pid_ > 0; }
  // Whether the process is still there (it has not ended or been killed).
  bool Alive();
  pid_t pid() const { return pid_; }
  const std::string& log() const { return log_; }
  // What the program wrote to its standard and error output so far.
  std::string Output() const;

 private:
  pid_t pid_ = -1;
  std::string log_;
};

// Runs a program to the end: exit code, with stdout+stderr in `output`.
int Run(const std::vector<std::string>& argv, std::string& output);

// Connects a plain TCP socket (for raw-frame tests); -1 on failure. With
// `from`, the socket is bound to that local address first, so a test can
// play rooms of several addresses.
int RawConnect(const std::string& address, int port = 211, const std::string& from = "");

// A test against a server of its own: a fresh catalogue, and a loopback
// address of the test's own for the server.
class ServedCatalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = TempDir() + "/catalogue.db";
    MakeCatalogue(db_);
    address_ = LoopbackAddress();
  }
  std::string db_, address_;
};

}  // namespace fixture
