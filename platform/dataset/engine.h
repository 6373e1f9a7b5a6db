// The dataset engine's boundary: a small C interface that the shared library
// MIDAS.dll exports and the client datasets call. The engine decodes the
// server's data packets and keeps the rows and the cursor over them; the
// datasets do the talking to the server.
//
// The library also exports DllRegisterServer/DllUnregisterServer, which
// regsvr32 calls: they record (or remove) the library's own path under
// HKEY_CLASSES_ROOT\CLSID\<kEngineClassId>\InProcServer32, where the
// datasets look for it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dataset {

constexpr const char* kEngineClassId = "{9E3B6C2A-41D7-4B8E-A5F0-7C2D18E4B936}";
// Version 2 added AppendAdopted; a caller of version 1 gets the same table
// and reads only the entries it knows.
constexpr std::uint32_t kEngineVersion = 2;

extern "C" {

// Opaque engine cursor.
typedef struct DsCursor DsCursor;

struct DsEngineApi {
  std::uint32_t version;
  DsCursor* (*Create)(void);
  void (*Destroy)(DsCursor*);
  // Decodes one data packet (the payload of a Data frame) and appends its
  // rows; the first packet sets the columns, a later one must have the same.
  // Returns 0, or a negative number when the packet is malformed or its
  // columns differ. *server_cursor receives the packet's cursor (0: no more).
  int (*Append)(DsCursor*, const char* payload, std::size_t size, std::uint32_t* server_cursor);
  int (*RecordCount)(const DsCursor*);
  // 1-based current row; 0 when there are no rows.
  int (*RecNo)(const DsCursor*);
  int (*Eof)(const DsCursor*);
  int (*Bof)(const DsCursor*);
  void (*First)(DsCursor*);
  void (*Next)(DsCursor*);
  // Moves back by -n rows (n < 0) or forward n steps (n > 0).
  void (*MoveBy)(DsCursor*, int n);
  int (*FieldCount)(const DsCursor*);
  const char* (*FieldName)(const DsCursor*, int index, std::size_t* length);
  // Column index for a name (ASCII letter case ignored), or -1.
  int (*FieldIndex)(const DsCursor*, const char* name, std::size_t length);
  // The current row's value of a column: 1 with *data/*length set, 0 when
  // NULL, when there is no row or when the index is out of range.
  int (*Value)(const DsCursor*, int index, const char** data, std::size_t* length);
  // Append without a copy: the cursor reads the caller's bytes in place and
  // calls release(owner) once it no longer needs them (at once when the
  // packet is refused, else when the cursor is destroyed).
  int (*AppendAdopted)(DsCursor*, const char* payload, std::size_t size, void* owner,
                       void (*release)(void* owner), std::uint32_t* server_cursor);
};

typedef const DsEngineApi* (*DllGetDataEngineFn)(std::uint32_t version);
typedef int (*DllRegisterServerFn)(void);

}  // extern "C"

// Finds the registered engine and loads it once; raises EDatabaseError when
// it is not registered or cannot be loaded (a later call tries again).
const DsEngineApi& LoadEngine();

}  // namespace dataset
