#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "dataset_bench.h"
#include "text/gbk.h"

namespace bench {
namespace {

const char kGuid[] = "{6EE68EED-0503-48A7-8626-C11D1330E902}";

std::vector<std::string> Column(sqlite3* db, const char* sql) {
  std::vector<std::string> out;
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  while (sqlite3_step(s) == SQLITE_ROW)
    out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  return out;
}

// A text as the client quotes it: double quotes, a double quote inside doubled.
std::string DoubleQuoted(const std::string& v) {
  std::string q = "\"";
  for (char c : v) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + '"';
}

// Starts tunehub on one address; its pid once it says it serves, or -1 when
// it ended (the address is taken).
int StartOn(const std::string& bin, const std::string& database, const std::string& address) {
  int out[2];
  if (pipe(out) != 0) return -1;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execl((bin + "/tunehub").c_str(), "tunehub", "--database", database.c_str(), "--address",
          address.c_str(), "--port", "211", "--max-connections", "400", (char*)nullptr);
    _exit(127);
  }
  close(out[1]);
  std::string said;
  char buf[256];
  pollfd p{out[0], POLLIN, 0};
  while (said.find('\n') == std::string::npos && poll(&p, 1, 30000) > 0) {
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    said.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  if (said.find("serving") != std::string::npos) return pid;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return -1;
}

}  // namespace

std::vector<Shape> RoomShapes(sqlite3* db) {
  const std::string songs = "select SINGID,SINGNAME,SINGER from vodinfo where ";
  std::vector<Shape> shapes;
  auto add = [&](std::string name, Via via, std::vector<std::string> texts) {
    shapes.push_back({std::move(name), via, std::move(texts)});
  };
  add("singer page", Via::kSingers,
      {"select * from singer where SEX=\"男\"", "select * from singer where SEX=\"女\"",
       "select * from singer where SEX=\"组合\""});
  std::vector<std::string> t;
  for (const auto& name : Column(db, "select SINGNAME from singer order by rowid"))
    t.push_back(songs + "SINGER=" + DoubleQuoted(name));
  add("songs of a singer", Via::kSongs, t);
  t.clear();
  for (const auto& v : Column(db, "select distinct TYPE from vodinfo order by 1")) t.push_back(songs + "TYPE='" + v + "'");
  add("type", Via::kSongs, t);
  t.clear();
  for (const auto& v : Column(db, "select distinct SONGLANGUAGE from vodinfo order by 1"))
    t.push_back(songs + "SONGLANGUAGE='" + v + "'");
  add("language", Via::kSongs, t);
  // A guest's search starts with one letter and goes on a letter a key.
  t.clear();
  for (const auto& v : Column(db, "select distinct substr(FIRSTWORD,1,1) from vodinfo order by 1"))
    t.push_back(songs + "FIRSTWORD like \"" + v + "%\"");
  add("pinyin, 1 letter", Via::kSongs, t);
  t.clear();
  for (const auto& v :
       Column(db, "select distinct substr(FIRSTWORD,1,3) from vodinfo where length(FIRSTWORD)>=3"
                  " order by SINGID % 97, 1 limit 50"))
    t.push_back(songs + "FIRSTWORD like \"" + v + "%\"");
  add("pinyin, 3 letters", Via::kSongs, t);
  // A code is typed or picked for a song: any of the catalogue's, each new
  // to the server until it has been asked for.
  const auto codes = Column(db, "select SINGID from vodinfo order by SINGID % 89, SINGID");
  auto by_code = [&](const std::string& head, Via via, const char* name) {
    std::vector<std::string> all;
    for (const auto& c : codes) all.push_back(head + c);
    const auto split = all.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(50, all.size()));
    add(name, via, {all.begin(), split});
    shapes.back().fresh.assign(split, all.end());
  };
  by_code(songs + "SINGID=", Via::kSongs, "code");
  by_code("select PATH1 from vodinfo where SINGID=", Via::kPath, "path at song start");
  add("service call", Via::kCall, {"Room1", "Room2", "Room3"});
  return shapes;
}

std::string NewText(const std::string& utf8, unsigned long variant) {
  std::string out = utf8;
  // The letters of "select", "from" and "where", 15 of them, one bit each.
  unsigned bit = 0;
  for (const char* word : {"select", "from", "where"}) {
    const auto at = out.find(word);
    if (at == std::string::npos) continue;
    for (size_t k = 0; word[k]; ++k, ++bit)
      if (variant >> bit & 1) out[at + k] = static_cast<char>(std::toupper(out[at + k]));
  }
  return out + std::string(variant >> 15, ' ');
}

Hub::Hub(const std::string& bin, const std::string& database) {
  std::mt19937 rng(static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(Clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < 40 && pid_ < 0; ++attempt) {
    address_ = "127.0.0." + std::to_string(std::uniform_int_distribution<int>(2, 254)(rng));
    pid_ = StartOn(bin, database, address_);
  }
  if (pid_ < 0) {
    std::fprintf(stderr, "tunehub did not start on any loopback address\n");
    std::exit(1);
  }
}

namespace {

// Fields of /proc/PID/stat after the name in parentheses, counted from 1.
std::vector<std::string> StatFields(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  std::vector<std::string> fields(1);
  const auto name_end = line.rfind(')');
  if (name_end == std::string::npos) return fields;  // the process is gone
  std::istringstream rest(line.substr(name_end + 1));
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

}  // namespace

double Hub::CpuMs() const {
  const auto f = StatFields(pid_);
  if (f.size() <= 13) return 0;
  // utime and stime
  const double ticks = std::stod(f[12]) + std::stod(f[13]);
  return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long Hub::MinorFaults() const {
  const auto f = StatFields(pid_);
  return f.size() > 8 ? std::stol(f[8]) : 0;
}

Hub::~Hub() {
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

Room::Room(const std::string& address) {
  conn_.Host = address;
  conn_.ServerName = "Tunehub.DM";
  conn_.ServerGUID = kGuid;
  const std::pair<dataset::TClientDataSet*, const char*> sets[] = {
      {&songs_, "songDataSetProvider"}, {&singers_, "singerDataSetProvider"},
      {&play_, "songDataSetProvider"}, {&temp_, "tempDataSetProvider"}};
  for (const auto& [ds, provider] : sets) {
    ds->ProviderName = provider;
    ds->RemoteServer = &conn_;
  }
  play_.PacketRecords = 1;
}

int Room::Send(const Request& r) {
  if (r.via == Via::kCall) {
    if (!temp_.Active()) temp_.Open();
    temp_.Insert();
    temp_.FieldByName("ClientName")->SetAsString(text::Utf8ToGbk(r.utf8));
    temp_.Post();
    return temp_.ApplyUpdates(-1) == 0 ? 1 : 0;
  }
  dataset::TClientDataSet& ds = r.via == Via::kSongs ? songs_ : r.via == Via::kSingers ? singers_ : play_;
  ds.Close();
  ds.CommandText = text::Utf8ToGbk(r.utf8);
  ds.Open();
  if (r.via == Via::kPath) {
    // The song start reads the one field of the first row.
    const bool found = !ds.FieldByName("PATH1")->AsString().empty();
    ds.Close();
    return found ? 1 : 0;
  }
  int rows = 0;
  std::size_t bytes = 0;
  const auto names = ds.FieldNames();
  for (ds.First(); !ds.Eof(); ds.Next()) {
    for (const auto& n : names) bytes += ds.FieldByName(n)->AsString().size();
    ++rows;
  }
  ds.Close();
  volatile std::size_t sink = bytes;  // the reads stay
  (void)sink;
  return rows;
}

std::string FreshText(const Shape& shape, std::size_t k, unsigned long variant, bool from_texts) {
  const std::size_t texts = from_texts ? shape.texts.size() : 0;
  if (k < texts) return shape.texts[k];
  if (k - texts < shape.fresh.size()) return shape.fresh[k - texts];
  return NewText(shape.texts[k % shape.texts.size()], variant);
}

}  // namespace bench

