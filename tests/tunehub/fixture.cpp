#include "fixture.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "../win/temp_folder.h"
#include "catalogue.h"

namespace fixture {

std::string TempDir() {
  static const TempFolder dir;
  return dir.path();
}

std::string BinDir() { return TUNEDESK_TEST_BIN_DIR; }

std::string LoopbackAddress() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
  std::uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return "127." + std::to_string(10 + h % 200) + "." + std::to_string((h >> 8) % 250 + 1) + "." +
         std::to_string((h >> 16) % 250 + 2);
}

namespace {

void Exec(sqlite3* db, const std::string& sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << (msg ? msg : "?");
    sqlite3_free(msg);
  }
}

std::string Q(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

std::string Song(int code, const std::string& title, const std::string& singer,
                 const std::string& type, const std::string& language, const std::string& first,
                 const std::string& path) {
  return "insert into vodinfo values(" + std::to_string(code) + "," + Q(title) + "," + Q(singer) +
         "," + Q(type) + "," + Q(language) + "," + Q(first) + "," +
         (path.empty() ? "NULL" : Q(path)) + ");";
}

}  // namespace

void MakeCatalogue(const std::string& path, const char* encoding) {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix, ec);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  if (encoding) Exec(db, std::string("pragma encoding='") + encoding + "'");
  std::string error;
  ASSERT_TRUE(tunehub::CreateCatalogue(db, error)) << error;
  std::string sql = "begin;";
  const char* male[] = {"王伟", "李强", "张磊", "刘军", "陈勇", "杨杰", "黄涛", "赵斌", "SEX"};
  for (const char* m : male)
    sql += "insert into singer values(" + Q(m) + ",'男'," + Q(std::string("Photo\\") + m + ".jpg") +
           ");";
  for (int i = 1; i <= 13; ++i)
    sql += "insert into singer values(" + Q("女歌手" + std::to_string(i)) + ",'女'," +
           (i == 5 ? std::string("NULL") : Q("Photo\\f" + std::to_string(i) + ".jpg")) + ");";
  sql += "insert into singer values('小\"虎\"队','组合','Photo\\tiger.jpg');";
  sql += "insert into singer values('小','组合','Photo\\small.jpg');";
  for (int i = 1; i <= 17; ++i)
    sql += Song(20000 + i, "歌" + std::to_string(i), "王伟", "流行", "国语",
                std::string("WW") + char('A' + i - 1), "/songs/" + std::to_string(20000 + i) + ".mpg");
  sql += Song(30001, "恋曲", "小\"虎\"队", "情歌", "国语", "LQ", "/songs/30001.mpg");
  sql += Song(30002, "青苹果乐园", "小\"虎\"队", "流行", "国语", "QPGLY", "/songs/30002.mpg");
  sql += Song(30003, "小小", "小", "少儿", "国语", "XX", "/songs/30003.mpg");
  sql += Song(30004, "列名", "SEX", "其他", "粤语", "LM", "/songs/30004.mpg");
  sql += Song(12345, "爱你", "李强", "流行", "粤语", "AB", "/songs/12345.mpg");
  sql += Song(12346, "爱不释手", "李强", "怀旧", "闽南", "ABC", "/songs/12346.mpg");
  sql += Song(12347, "爱别离", "张磊", "军旅", "其他", "ABD", "");
  sql += Song(12348, "Rock 'n' Roll", "刘军", "民歌", "英语", "XYZ", "/songs/12348.mpg");
  sql += "commit;";
  Exec(db, sql);
  sqlite3_close(db);
}

int CountRows(const std::string& path, const std::string& table) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  int n = -1;
  if (sqlite3_prepare_v2(db, ("select count(*) from " + table).c_str(), -1, &s, nullptr) ==
          SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW)
    n = sqlite3_column_int(s, 0);
  sqlite3_finalize(s);
  sqlite3_close(db);
  return n;
}

std::vector<std::string> ServiceCallNames(const std::string& path) {
  std::vector<std::string> names;
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "select ClientName, CallTime from servicecall order by rowid", -1, &s,
                         nullptr) == SQLITE_OK)
    while (sqlite3_step(s) == SQLITE_ROW) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      EXPECT_NE(sqlite3_column_text(s, 1), nullptr);  // the server sets the time
      names.push_back(t ? t : "<null>");
    }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return names;
}

int RawConnect(const std::string& address, int port, const std::string& from) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (!from.empty()) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      ::close(fd);
      return -1;
    }
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

namespace {

pid_t Spawn(const std::vector<std::string>& argv, const std::string& out_path,
            ProcessLimits limits = {}) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (limits.open_files) {
      const rlimit files{limits.open_files, limits.open_files};
      setrlimit(RLIMIT_NOFILE, &files);
    }
    if (limits.address_space) {
      const rlimit space{limits.address_space, limits.address_space};
      setrlimit(RLIMIT_AS, &space);
    }
    FILE* out = std::fopen(out_path.c_str(), "w");
    if (out) {
      dup2(fileno(out), 1);
      dup2(fileno(out), 2);
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

}  // namespace

int Run(const std::vector<std::string>& argv, std::string& output) {
  static int serial = 0;
  const std::string out = TempDir() + "/run" + std::to_string(++serial) + ".out";
  const pid_t pid = Spawn(argv, out);
  int status = 0;
  // A program that does not end within a minute is a fault to report, not a
  // reason for the test run to hang.
  int waited = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (++waited > 6000) {
      ADD_FAILURE() << argv[0] << " did not end within a minute";
      ::kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  output.clear();
  if (FILE* f = std::fopen(out.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) output.append(buf, n);
    std::fclose(f);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

Tunehub::Tunehub(const std::string& database, const std::string& address,
                 const std::vector<std::string>& extra, int port, ProcessLimits limits) {
  static int serial = 0;
  log_ = TempDir() + "/tunehub" + std::to_string(++serial) + ".log";
  std::vector<std::string> argv = {BinDir() + "/tunehub", "--database", database, "--address",
                                   address, "--port", std::to_string(port), "--log", log_};
  argv.insert(argv.end(), extra.begin(), extra.end());
  pid_ = Spawn(argv, log_ + ".out", limits);
  for (int i = 0; i < 200; ++i) {
    const int fd = RawConnect(address, port);
    if (fd >= 0) {
      ::close(fd);
      return;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      ADD_FAILURE() << "tunehub ended at start";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ADD_FAILURE() << "tunehub did not start listening on " << address;
}

Tunehub::~Tunehub() { Kill(SIGTERM); }

bool Tunehub::Alive() {
  if (pid_ <= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

std::string Tunehub::Output() const {
  std::string out;
  if (FILE* f = std::fopen((log_ + ".out").c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

void Tunehub::Kill(int signal) {
  if (pid_ <= 0) return;
  ::kill(pid_, signal);
  int status = 0;
  // A server that does not stop within ten seconds is a fault of its own,
  // not a reason for the test run to hang.
  for (int i = 0; i < 1000 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (waitpid(pid_, &status, WNOHANG) == 0) {
    ADD_FAILURE() << "tunehub did not stop on signal " << signal;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  pid_ = -1;
}

void AddSingerFromOutside(const std::string& db) {
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
  sqlite3_busy_timeout(handle, 2000);
  EXPECT_EQ(sqlite3_exec(handle, "insert into singer values('新人','女',NULL)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(handle);
}

}  // namespace fixture
