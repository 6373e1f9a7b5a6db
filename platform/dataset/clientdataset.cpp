#include "dataset/clientdataset.h"

#include "dataset/engine.h"

namespace dataset {
namespace {

void DeletePayload(void* bytes) { delete static_cast<std::string*>(bytes); }

// A data answer's bytes go to the cursor as they are, without a copy.
int AppendAnswer(const DsEngineApi& api, DsCursor* cursor, wire::Frame& answer, std::uint32_t* more) {
  auto* bytes = new std::string(std::move(answer.payload));
  return api.AppendAdopted(cursor, bytes->data(), bytes->size(), bytes, DeletePayload, more);
}

}  // namespace

struct TClientDataSet::State {
  const DsEngineApi* api = nullptr;
  DsCursor* cursor = nullptr;
  std::uint32_t server_cursor = 0;  // nonzero while the server holds more rows
  unsigned generation = 0;          // of the connection the server cursor lives on
  std::vector<std::unique_ptr<TField>> fields;
  bool inserting = false;
  std::vector<wire::Value> record;
  std::vector<bool> assigned;
  std::vector<wire::Record> pending;

  ~State() {
    if (cursor) api->Destroy(cursor);
  }
};

TClientDataSet::TClientDataSet() : s_(std::make_unique<State>()) {}
TClientDataSet::~TClientDataSet() = default;

bool TClientDataSet::Active() const { return s_->cursor != nullptr; }

void TClientDataSet::SetActive(bool value) {
  if (value)
    Open();
  else
    Close();
}

void TClientDataSet::RequireActive(const char* what) const {
  if (!Active())
    throw EDatabaseError(std::string("Cannot ") + what + " a closed dataset (" + ProviderName + ")");
}

void TClientDataSet::Open() {
  if (Active()) return;
  if (!RemoteServer) throw EDatabaseError("The dataset " + ProviderName + " has no remote server");
  const DsEngineApi& api = LoadEngine();
  wire::Frame reply = RemoteServer->Request(
      wire::EncodeOpen({ProviderName, CommandText, PacketRecords <= 0 ? -1 : PacketRecords}),
      wire::Type::Data, true);
  DsCursor* cursor = api.Create();
  std::uint32_t more = 0;
  // A whole answer may come in parts, each appended as it arrives; an error
  // after some parts voids them.
  for (;;) {
    if (AppendAnswer(api, cursor, reply, &more) != 0) {
      api.Destroy(cursor);
      if (reply.type == wire::Type::DataPart) RemoteServer->Close();
      else RemoteServer->Notify(wire::EncodeCloseCursor(more));
      throw EDatabaseError("Malformed data packet from the server for " + ProviderName);
    }
    if (reply.type != wire::Type::DataPart) break;
    try {
      reply = RemoteServer->NextPart();
    } catch (...) {
      api.Destroy(cursor);
      throw;
    }
  }
  s_->api = &api;
  s_->cursor = cursor;
  s_->server_cursor = more;
  s_->generation = RemoteServer->Generation();
  const int n = api.FieldCount(cursor);
  for (int i = 0; i < n; ++i) {
    std::size_t len = 0;
    const char* name = api.FieldName(cursor, i, &len);
    s_->fields.emplace_back(new TField(this, i, std::string(name, len)));
    s_->fields.back()->found_as_spelled_ = api.FieldIndex(cursor, name, len) == i;
  }
}

void TClientDataSet::Close() {
  if (!Active()) return;
  if (s_->server_cursor && RemoteServer && RemoteServer->Connected() &&
      RemoteServer->Generation() == s_->generation)
    RemoteServer->Notify(wire::EncodeCloseCursor(s_->server_cursor));
  s_->api->Destroy(s_->cursor);
  s_->cursor = nullptr;
  s_->server_cursor = 0;
  s_->fields.clear();
  s_->inserting = false;
  s_->pending.clear();
}

bool TClientDataSet::NeedsMore() const {
  const auto& a = *s_->api;
  return s_->server_cursor != 0 && !a.Eof(s_->cursor) &&
         a.RecNo(s_->cursor) == a.RecordCount(s_->cursor);
}

void TClientDataSet::FetchMore() {
  if (!RemoteServer || RemoteServer->Generation() != s_->generation || !RemoteServer->Connected()) {
    s_->server_cursor = 0;
    throw EDatabaseError("The connection to the server was lost; the rest of the result of " +
                         ProviderName + " is not available");
  }
  wire::Frame reply = RemoteServer->Request(
      wire::EncodeFetch({s_->server_cursor, PacketRecords <= 0 ? -1 : PacketRecords}),
      wire::Type::Data, false);
  std::uint32_t more = 0;
  if (AppendAnswer(*s_->api, s_->cursor, reply, &more) != 0) {
    s_->server_cursor = 0;
    throw EDatabaseError("Malformed data packet from the server for " + ProviderName);
  }
  s_->server_cursor = more;
}

void TClientDataSet::First() {
  RequireActive("move in");
  s_->api->First(s_->cursor);
}

void TClientDataSet::Next() {
  RequireActive("move in");
  if (NeedsMore()) FetchMore();
  s_->api->Next(s_->cursor);
}

void TClientDataSet::MoveBy(int n) {
  RequireActive("move in");
  if (n <= 0) {
    s_->api->MoveBy(s_->cursor, n);
    return;
  }
  for (int i = 0; i < n && !Eof(); ++i) Next();
}

bool TClientDataSet::Eof() const { return !Active() || s_->api->Eof(s_->cursor) != 0; }
bool TClientDataSet::Bof() const { return !Active() || s_->api->Bof(s_->cursor) != 0; }
int TClientDataSet::RecordCount() const { return Active() ? s_->api->RecordCount(s_->cursor) : 0; }
int TClientDataSet::RecNo() const { return Active() ? s_->api->RecNo(s_->cursor) : 0; }

TField* TClientDataSet::FieldByName(const std::string& name) {
  RequireActive("read a field of");
  // Programs ask for a column by its own spelling, once a value read: an
  // exact match needs no folding of letter case.
  for (const auto& f : s_->fields)
    if (f->found_as_spelled_ && f->name_ == name) return f.get();
  const int i = s_->api->FieldIndex(s_->cursor, name.data(), name.size());
  if (i < 0) throw EDatabaseError(ProviderName + ": Field '" + name + "' not found");
  return s_->fields[i].get();
}

std::vector<std::string> TClientDataSet::FieldNames() const {
  std::vector<std::string> names;
  if (Active())
    for (const auto& f : s_->fields) names.push_back(f->FieldName());
  return names;
}

void TClientDataSet::Insert() {
  RequireActive("insert into");
  if (s_->inserting) Post();
  s_->inserting = true;
  s_->record.assign(s_->fields.size(), std::nullopt);
  s_->assigned.assign(s_->fields.size(), false);
}

void TClientDataSet::Post() {
  RequireActive("post to");
  if (!s_->inserting) throw EDatabaseError("Dataset " + ProviderName + " is not in insert mode");
  wire::Record rec;
  for (std::size_t i = 0; i < s_->fields.size(); ++i)
    if (s_->assigned[i]) rec.fields.emplace_back(s_->fields[i]->FieldName(), s_->record[i]);
  s_->pending.push_back(std::move(rec));
  s_->inserting = false;
}

void TClientDataSet::Cancel() { s_->inserting = false; }

int TClientDataSet::ChangeCount() const { return static_cast<int>(s_->pending.size()); }

int TClientDataSet::ApplyUpdates(int maxErrors) {
  RequireActive("apply the updates of");
  if (s_->inserting) Post();
  if (s_->pending.empty()) return 0;
  wire::ApplyRequest request{ProviderName, s_->pending};
  // Not repeated on a fresh connection, as the server may have applied it;
  // records that got no answer stay pending and go with the next apply.
  const wire::Frame reply =
      RemoteServer->Request(wire::EncodeApply(request), wire::Type::Applied, false);
  s_->pending.clear();
  auto applied = wire::DecodeApplied(reply.payload);
  if (!applied) throw EDatabaseError("Malformed answer to the updates of " + ProviderName);
  return static_cast<int>(applied->refused);
}

std::string TField::AsString() const {
  auto& s = *owner_->s_;
  if (!owner_->Active()) throw EDatabaseError("Cannot read a field of a closed dataset");
  if (s.inserting) return s.record[index_].value_or(std::string());
  const char* data = nullptr;
  std::size_t len = 0;
  if (!s.api->Value(s.cursor, index_, &data, &len)) return {};
  return std::string(data, len);
}

bool TField::IsNull() const {
  auto& s = *owner_->s_;
  if (!owner_->Active()) return true;
  if (s.inserting) return !s.record[index_].has_value();
  const char* data = nullptr;
  std::size_t len = 0;
  return !s.api->Value(s.cursor, index_, &data, &len);
}

void TField::SetAsString(const std::string& value) {
  auto& s = *owner_->s_;
  if (!owner_->Active() || !s.inserting)
    throw EDatabaseError("Dataset " + owner_->ProviderName + " is not in insert mode");
  s.record[index_] = value;
  s.assigned[index_] = true;
}

}  // namespace dataset
