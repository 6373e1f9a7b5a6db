// Pieces of the dataset benchmark (bench/dataset_bench.cpp): tunehub run as
// its own process, rooms that talk to it as the room client does, the
// statement shapes the client sends, and the two baselines that do the same
// work in-process (SQLite) and through libpq (PostgreSQL).
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "catalogue.h"
#include "dataset/clientdataset.h"

namespace bench {

using Clock = std::chrono::steady_clock;
inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// What one request of a room is, and which of the client's datasets sends it.
enum class Via {
  kSongs,    // songClientDataSet, the whole answer at once
  kSingers,  // singerClientDataSet
  kPath,     // playClientDataSet, one row a packet, at every song start
  kCall,     // tempClientDataSet: one inserted record, ApplyUpdates
};

struct Request {
  Via via;
  std::string utf8;  // the statement, or the room's name for a service call
  // Sent to tunehub after a change of the catalogue by another program, as
  // a room's text seen before is new to the server again then.
  bool after_change = false;
};

// One kind of statement as the room client writes it, with the values it
// puts in drawn from the catalogue (a singer who exists, a code that exists).
struct Shape {
  std::string name;
  Via via;
  std::vector<std::string> texts;  // one statement for each value, UTF-8
  // More statements of the shape, with values a room sends that `texts`
  // does not hold (the codes of the rest of the catalogue).
  std::vector<std::string> fresh = {};
};

std::vector<Shape> RoomShapes(sqlite3* catalogue);

// The same statement as a text the server has never seen: the letters of its
// key words in another mix of capitals (SQL does not care), then blanks.
std::string NewText(const std::string& utf8, unsigned long variant);

// The k-th of a shape's texts new to the server, as a room makes one: a
// value not sent before, first those of its texts, then its fresh ones;
// once every value has gone, one of them again as a text never seen
// (NewText). `from_texts` false begins at the fresh ones (the texts were
// sent already).
std::string FreshText(const Shape& shape, std::size_t k, unsigned long variant, bool from_texts = true);

// tunehub on its own loopback address (127.0.0.N, tried until one is free),
// stopped when this goes.
class Hub {
 public:
  Hub(const std::string& bin, const std::string& database);
  ~Hub();
  const std::string& address() const { return address_; }
  int pid() const { return pid_; }
  // CPU time tunehub has used so far (user and system), in ms.
  double CpuMs() const;
  // Pages tunehub has faulted in so far (minor faults).
  long MinorFaults() const;

 private:
  int pid_ = -1;
  std::string address_;
};

// A room's connection and the four datasets of its data module.
class Room {
 public:
  explicit Room(const std::string& address);
  void Connect() { conn_.SetConnected(true); }
  // Sends the request and reads every row of the answer as the client does;
  // the number of rows.
  int Send(const Request& r);

 private:
  dataset::TSocketConnection conn_;
  dataset::TClientDataSet songs_, singers_, play_, temp_;
};

// The baselines: each request's full work, the answer's values read as GBK.
class LocalSqlite {
 public:
  explicit LocalSqlite(const std::string& database);
  ~LocalSqlite();
  int Send(const Request& r);

 private:
  sqlite3* db_ = nullptr;
};

// Another program's commit to the catalogue file that leaves every row a
// room reads as it was: tunehub takes the catalogue for changed and answers
// each statement anew, as after an operator's change.
class CatalogueChange {
 public:
  explicit CatalogueChange(const std::string& database);
  void Make();

 private:
  tunehub::Database db_;
};

class Postgres {
 public:
  // Connects, copies the catalogue's rows in and makes the same indexes;
  // ok() false (and a message) when that could not be done.
  Postgres(const std::string& conninfo, const std::string& database, int pin_cpu);
  ~Postgres();
  bool ok() const { return ok_; }
  const std::string& message() const { return message_; }
  // A text sent as it is: parsed, planned and run.
  int Send(const Request& r);
  // The same text run as a statement prepared on its first sending: what
  // PostgreSQL does for a text it has been sent before.
  int SendPrepared(const Request& r);
  // Another session's commit, to a table no statement reads: the same
  // moment as CatalogueChange::Make for the catalogue file.
  void Change();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool ok_ = false;
  std::string message_;
};

// What no server across a socket can go below on this machine, measured
// beside the figures: one round trip of a small message over loopback TCP
// to an echo in a process of its own (no server work at all), and one
// durable 4 KiB write that overwrites a block of a file in the work folder
// (a database log filled ahead, as PostgreSQL's is, writes so).
class Floor {
 public:
  explicit Floor(const std::string& folder);
  ~Floor();
  Floor(const Floor&) = delete;
  Floor& operator=(const Floor&) = delete;
  // Each 1 when done, 0 when it failed.
  int RoundTrip();
  int DurableWrite();

 private:
  int listener_ = -1, client_ = -1, file_ = -1;
  std::string path_;
  int echo_ = -1;  // the echo's process
};

}  // namespace bench
