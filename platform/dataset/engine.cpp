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
// The packets are kept as they came, and the cells point into them, so a
// result costs no copy of its bytes and no allocation a value.
struct DsCursor {
  struct Packet {
    void* owner;
    void (*release)(void*);
  };
  ~DsCursor() {
    for (const Packet& p : packets) p.release(p.owner);
  }
  std::vector<std::string> columns;
  std::vector<Packet> packets;
  std::vector<wire::Cell> cells;  // row by row
  int row_count = 0;
  bool has_columns = false;
  int index = 0;  // 0-based current row
  bool eof = true;
  bool bof = true;
};
}  // namespace dataset

namespace {

using dataset::DsCursor;

// The cells of the last result closed on this thread, kept for the next
// one opened: a room opens result after result, and a large result's cells
// would otherwise be fresh memory each time, faulted in page by page and
// copied as it grows with each part of the answer. Up to 4 MiB is kept.
constexpr std::size_t kKeptCells = (4u << 20) / sizeof(dataset::wire::Cell);
thread_local std::vector<dataset::wire::Cell> t_kept_cells;

DsCursor* Create() {
  auto* c = new DsCursor;
  c->cells.swap(t_kept_cells);
  return c;
}

void Destroy(DsCursor* c) {
  if (c->cells.capacity() <= kKeptCells && c->cells.capacity() > t_kept_cells.capacity()) {
    c->cells.clear();
    c->cells.swap(t_kept_cells);
  }
  delete c;
}

int AppendAdopted(DsCursor* c, const char* payload, std::size_t size, void* owner,
                  void (*release)(void*), std::uint32_t* server_cursor) {
  // The caller's bytes go back on every way out but the one that keeps them.
  struct Release {
    void* owner;
    void (*release)(void*);
    ~Release() {
      if (owner) release(owner);
    }
  } unless_kept{owner, release};
  c->packets.reserve(c->packets.size() + 1);
  const std::size_t cells_before = c->cells.size();
  auto packet = dataset::wire::DecodeDataCells(std::string_view(payload, size), c->cells);
  if (!packet) return -1;
  if (c->has_columns) {
    bool same = packet->columns.size() == c->columns.size();
    for (std::size_t i = 0; same && i < c->columns.size(); ++i) same = packet->columns[i] == c->columns[i];
    if (!same) {
      c->cells.resize(cells_before);
      return -2;
    }
  } else {
    try {
      c->columns.assign(packet->columns.begin(), packet->columns.end());
    } catch (...) {
      c->cells.resize(cells_before);
      throw;
    }
    c->has_columns = true;
  }
  c->packets.push_back({owner, release});
  unless_kept.owner = nullptr;
  const bool was_empty = c->row_count == 0;
  c->row_count += static_cast<int>(packet->rows);
  if (server_cursor) *server_cursor = packet->cursor;
  // The first rows of a result put the cursor on row 1 with the end flag
  // clear; later packets extend the result behind the cursor.
  if (was_empty) {
    c->index = 0;
    c->eof = c->row_count == 0;
    c->bof = true;
  }
  return 0;
}

void DeleteString(void* s) { delete static_cast<std::string*>(s); }

int Append(DsCursor* c, const char* payload, std::size_t size, std::uint32_t* server_cursor) {
  auto* bytes = new std::string(payload, size);
  return AppendAdopted(c, bytes->data(), bytes->size(), bytes, DeleteString, server_cursor);
}

int RecordCount(const DsCursor* c) { return c->row_count; }
int RecNo(const DsCursor* c) { return c->row_count == 0 ? 0 : c->index + 1; }
int Eof(const DsCursor* c) { return c->eof ? 1 : 0; }
int Bof(const DsCursor* c) { return c->bof ? 1 : 0; }

void First(DsCursor* c) {
  c->index = 0;
  c->eof = c->row_count == 0;
  c->bof = true;
}

// A step forward below the last row moves on; on the last row it keeps the
// row and sets the end flag; with the end flag set it does nothing.
void Next(DsCursor* c) {
  if (c->eof) return;
  if (c->index + 1 < c->row_count) {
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
  if (n == 0 || c->row_count == 0) return;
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
  const int ncols = static_cast<int>(c->columns.size());
  if (c->row_count == 0 || index < 0 || index >= ncols) return 0;
  const auto& cell = c->cells[static_cast<std::size_t>(c->index) * ncols + index];
  if (!cell.data) return 0;
  *data = cell.data;
  *length = cell.length;
  return 1;
}

const dataset::DsEngineApi kApi = {
    dataset::kEngineVersion, Create, Destroy, Append, RecordCount, RecNo, Eof, Bof,
    First, Next, MoveBy, FieldCount, FieldName, FieldIndex, Value, AppendAdopted,
};

std::string ClassKey() { return std::string("CLSID\\") + dataset::kEngineClassId; }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) const dataset::DsEngineApi* DllGetDataEngine(
    std::uint32_t version) {
  return version >= 1 && version <= dataset::kEngineVersion ? &kApi : nullptr;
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
