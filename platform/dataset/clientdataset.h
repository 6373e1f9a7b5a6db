// The remote-dataset layer: a socket connection to a remote data module on
// the catalogue server, and client datasets bound to that module's named
// providers. Every call is synchronous; every failure raises EDatabaseError,
// whose message the default error box shows. All texts are GBK bytes.
//
// Usage, as the room client's data module does it:
//
//   dataset::TSocketConnection conn;
//   conn.ServerName = "Tunehub.DM";
//   conn.ServerGUID = "{6EE68EED-0503-48A7-8626-C11D1330E902}";
//   conn.Host = "127.0.0.1";             // Port stays 211 unless set
//   conn.SetConnected(true);             // throws EDatabaseError naming host:port
//
//   dataset::TClientDataSet songs;
//   songs.ProviderName = "songDataSetProvider";
//   songs.RemoteServer = &conn;
//   songs.PacketRecords = -1;            // 1: one row per request
//   songs.Close();
//   songs.CommandText = "select SINGID,SINGNAME,SINGER from vodinfo where TYPE='...'";
//   songs.Open();                        // connects first when not connected
//   songs.First();
//   while (!songs.Eof()) { songs.FieldByName("SINGNAME")->AsString(); songs.Next(); }
//
//   temp.Insert();
//   temp.FieldByName("ClientName")->SetAsString(room);
//   temp.Post();
//   temp.ApplyUpdates(-1);               // returns the number of records the server refused
//
// The cursor: opening puts it on row 1 (end flag set when there are no
// rows); Next on the last row keeps the row and sets the end flag; Next with
// the end flag set does nothing; MoveBy(-k) clears the end flag and goes to
// max(1, r - k) (nothing on an empty result); a column of an empty result or
// a NULL value reads as ""; a closed dataset reports Eof() true.
//
// The datasets need the dataset engine (MIDAS.dll in the program folder,
// registered by regsvr32): the first Open loads it through its registration
// and fails with EDatabaseError when it is missing or not registered.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dataset/wire.h"
#include "vcl/sysutils.h"

namespace dataset {

// The layer's exception. It derives from the class library's exception so the
// default error box shows its message.
class EDatabaseError : public vcl::Exception {
  using vcl::Exception::Exception;
};


class TSocketConnection {
 public:
  TSocketConnection();
  ~TSocketConnection();
  TSocketConnection(const TSocketConnection&) = delete;
  TSocketConnection& operator=(const TSocketConnection&) = delete;

  std::string Host;        // IPv4 address or host name
  int Port = 211;
  std::string ServerName;  // programmatic name of the remote data module
  std::string ServerGUID;  // its class id, "{...}"

  // Bounds on connecting and on waiting for each answer, so that an
  // unreachable or hung server ends in an error, never in a frozen screen.
  int ConnectTimeoutMs = 3000;
  int ReplyTimeoutMs = 5000;

  bool Connected() const;
  // true connects (no-op when connected), false disconnects. A failure
  // throws EDatabaseError and leaves the connection closed.
  void SetConnected(bool value);
  void Open() { SetConnected(true); }
  void Close() { SetConnected(false); }

  // Used by the datasets: sends one request frame and waits for its answer.
  // An Error answer raises EDatabaseError with the server's message; a
  // transport failure also closes the connection. A request that may be
  // repeated (retry true) is sent once more on a fresh connection when a
  // kept connection turns out to have been dropped by the server.
  wire::Frame Request(const std::string& frame, wire::Type answer, bool retry);
  // The next frame of an answer that came in parts (a DataPart, or the
  // closing Data), with the same errors as Request.
  wire::Frame NextPart();
  // Sends a frame that has no answer; failures are ignored.
  void Notify(const std::string& frame);
  // Grows by one on every new connection, so a dataset knows whether its
  // server-side cursor still exists.
  unsigned Generation() const { return generation_; }

 private:
  std::string Where() const;
  [[noreturn]] void Fail(const std::string& message);
  [[noreturn]] void FailOn(wire::Channel::Status status);
  // The answer itself, or the server's error raised.
  wire::Frame Checked(wire::Frame reply, wire::Type answer);
  std::unique_ptr<wire::Channel> channel_;
  unsigned generation_ = 0;
};

class TClientDataSet;

// One column of the current record (or of the record being inserted).
class TField {
 public:
  const std::string& FieldName() const { return name_; }
  // The value as text; a NULL value or a column of an empty result reads "".
  std::string AsString() const;
  bool IsNull() const;
  // Only while the dataset is inserting a record (between Insert and Post).
  void SetAsString(const std::string& value);

 private:
  friend class TClientDataSet;
  TField(TClientDataSet* owner, int index, std::string name)
      : owner_(owner), index_(index), name_(std::move(name)) {}
  TClientDataSet* owner_;
  int index_;
  std::string name_;
  bool found_as_spelled_ = false;  // asking for name_ itself finds this column
};

class TClientDataSet {
 public:
  TClientDataSet();
  ~TClientDataSet();
  TClientDataSet(const TClientDataSet&) = delete;
  TClientDataSet& operator=(const TClientDataSet&) = delete;

  std::string ProviderName;
  TSocketConnection* RemoteServer = nullptr;
  std::string CommandText;  // empty: the provider's default result
  int PacketRecords = -1;   // -1: the whole result at once; n > 0: n rows a request

  bool Active() const;
  void SetActive(bool value);  // true opens, false closes
  void Open();
  void Close();

  void First();
  void Next();
  // Positive n steps forward n times; negative n moves back (cursor rule 5).
  void MoveBy(int n);
  bool Eof() const;
  bool Bof() const;
  // Rows held so far: the whole result when PacketRecords is -1.
  int RecordCount() const;
  int RecNo() const;  // 1-based current row, 0 when empty or closed

  // Raises EDatabaseError naming the field when the result has no such
  // column, or when the dataset is closed.
  TField* FieldByName(const std::string& name);
  std::vector<std::string> FieldNames() const;

  // Insert starts a new record with the result's columns, all NULL; Post
  // keeps it among the pending changes (only the fields that were set are
  // sent); ApplyUpdates sends the pending records and returns how many the
  // server refused. Once the server has answered, the records are no longer
  // pending; when it could not be reached they stay, for the next apply. The server applies each record on its own,
  // so maxErrors (-1: no limit) does not hold back the others.
  void Insert();
  void Post();
  void Cancel();
  int ApplyUpdates(int maxErrors);
  int ChangeCount() const;

 private:
  friend class TField;
  struct State;
  void RequireActive(const char* what) const;
  void FetchMore();
  bool NeedsMore() const;
  std::unique_ptr<State> s_;
};

}  // namespace dataset
