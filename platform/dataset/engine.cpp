// The dataset engine, built as the shared library MIDAS.dll: the rows of a
// result as decoded from the server's data packets, and the cursor that the
// client datasets move over them.
#include "dataset/engine.h"

#include <dlfcn.h>

#include <string>
#include <vector>

#include "dataset/wire.h"
#include "text/gbk.h"
#include "win/registry.h"

namespace dataset {
struct DsCursor {
  std::vector<std::string> columns;
  std::vector<dataset::wire::Row> rows;
  bool has_columns = false;
  int index = 0;  // 0-based current row
  bool eof = true;
  bool bof = true;
};
}  // namespace dataset

namespace {

using dataset::DsCursor;
using dataset::wire::DecodeData;

DsCursor* Create() { return new DsCursor; }
void Destroy(DsCursor* c) { delete c; }

int Append(DsCursor* c, const char* payload, std::size_t size, std::uint32_t* server_cursor) {
  auto packet = DecodeData(std::string_view(payload, size));
  if (!packet) return -1;
  if (c->has_columns && packet->columns != c->columns) return -2;
  const bool was_empty = c->rows.empty();
  if (!c->has_columns) {
    c->columns = std::move(packet->columns);
    c->has_columns = true;
  }
  for (auto& row : packet->rows) c->rows.push_back(std::move(row));
  if (server_cursor) *server_cursor = packet->cursor;
  // The first rows of a result put the cursor on row 1 with the end flag
  // clear; later packets extend the result behind the cursor.
  if (was_empty) {
    c->index = 0;
    c->eof = c->rows.empty();
    c->bof = true;
  }
  return 0;
}

int RecordCount(const DsCursor* c) { return static_cast<int>(c->rows.size()); }
int RecNo(const DsCursor* c) { return c->rows.empty() ? 0 : c->index + 1; }
int Eof(const DsCursor* c) { return c->eof ? 1 : 0; }
int Bof(const DsCursor* c) { return c->bof ? 1 : 0; }

void First(DsCursor* c) {
  c->index = 0;
  c->eof = c->rows.empty();
  c->bof = true;
}

// A step forward below the last row moves on; on the last row it keeps the
// row and sets the end flag; with the end flag set it does nothing.
void Next(DsCursor* c) {
  if (c->eof) return;
  if (c->index + 1 < static_cast<int>(c->rows.size())) {
    ++c->index;
    c->bof = false;
  } else {
    c->eof = true;
  }
}

void MoveBy(DsCursor* c, int n) {
  if (n > 0) {
    for (int i = 0; i < n && !c->eof; ++i) Next(c);
    return;
  }
  if (n == 0 || c->rows.empty()) return;
  // Moving back clears the end flag and stops at row 1.
  const long target = static_cast<long>(c->index) + n;
  c->index = target < 0 ? 0 : static_cast<int>(target);
  c->eof = false;
  c->bof = target <= 0;
}

int FieldCount(const DsCursor* c) { return static_cast<int>(c->columns.size()); }

const char* FieldName(const DsCursor* c, int index, std::size_t* length) {
  if (index < 0 || index >= static_cast<int>(c->columns.size())) return nullptr;
  if (length) *length = c->columns[index].size();
  return c->columns[index].data();
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

int FieldIndex(const DsCursor* c, const char* name, std::size_t length) {
  for (std::size_t i = 0; i < c->columns.size(); ++i)
    if (SameName(c->columns[i], std::string_view(name, length))) return static_cast<int>(i);
  return -1;
}

int Value(const DsCursor* c, int index, const char** data, std::size_t* length) {
  if (c->rows.empty() || index < 0 || index >= static_cast<int>(c->columns.size())) return 0;
  const auto& cell = c->rows[c->index][index];
  if (!cell) return 0;
  *data = cell->data();
  *length = cell->size();
  return 1;
}

const dataset::DsEngineApi kApi = {
    dataset::kEngineVersion, Create, Destroy, Append, RecordCount, RecNo, Eof, Bof,
    First, Next, MoveBy, FieldCount, FieldName, FieldIndex, Value,
};

std::string ClassKey() { return std::string("CLSID\\") + dataset::kEngineClassId; }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) const dataset::DsEngineApi* DllGetDataEngine(
    std::uint32_t version) {
  return version == dataset::kEngineVersion ? &kApi : nullptr;
}

// Records where this library lies, so datasets in any program can find it.
__attribute__((visibility("default"))) int DllRegisterServer(void) {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) == 0 || !info.dli_fname)
    return -1;
  const std::string path = text::Utf8ToGbk(info.dli_fname);
  const std::string key = ClassKey();
  if (!win::RegSetString(win::HKEY_CLASSES_ROOT, key, "", "Tunedesk dataset engine")) return -2;
  if (!win::RegSetString(win::HKEY_CLASSES_ROOT, key + "\\InProcServer32", "", path)) return -2;
  win::RegSetString(win::HKEY_CLASSES_ROOT, key + "\\InProcServer32", "ThreadingModel", "Both");
  return 0;
}

__attribute__((visibility("default"))) int DllUnregisterServer(void) {
  return win::RegDeleteValue(win::HKEY_CLASSES_ROOT, ClassKey() + "\\InProcServer32", "") ? 0 : -2;
}

}  // extern "C"
