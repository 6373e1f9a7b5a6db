#include "shared_map.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace tunehub {
namespace {

// --- Where the mappings lie, readable from the signal handler -------------

constexpr int kSlots = 64;
struct Slot {
  std::atomic<std::uintptr_t> base{0};
  std::atomic<std::size_t> size{0};
  // A page of zeros was put in: the mapping no longer follows the file.
  std::atomic<bool> damaged{false};
};
Slot g_slots[kSlots];
std::uintptr_t g_page_mask = 0;
struct sigaction g_previous_bus {};

Slot* SlotOf(std::uintptr_t at) {
  for (auto& slot : g_slots) {
    const std::uintptr_t base = slot.base.load(std::memory_order_acquire);
    if (base != 0 && at >= base && at - base < slot.size.load(std::memory_order_relaxed))
      return &slot;
  }
  return nullptr;
}

// A read past the end of a file that was cut short after it was mapped: the
// page becomes a page of zeros and the read goes on, so the engine finds a
// damaged page and says so; the file's pages are read from then on, so
// whatever is written to it later is seen. Any other bus error is handled
// as before.
void OnBusError(int signal, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  Slot* const slot = SlotOf(at);
  if (slot) slot->damaged.store(true, std::memory_order_relaxed);
  if (slot && mmap(reinterpret_cast<void*>(at & g_page_mask), ~g_page_mask + 1, PROT_READ,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED)
    return;
  if ((g_previous_bus.sa_flags & SA_SIGINFO) && g_previous_bus.sa_sigaction) {
    g_previous_bus.sa_sigaction(signal, info, context);
    return;
  }
  if (g_previous_bus.sa_handler != SIG_DFL && g_previous_bus.sa_handler != SIG_IGN) {
    g_previous_bus.sa_handler(signal);
    return;
  }
  // The faulting read runs again and ends the process as it would have.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigaction(SIGBUS, &fallback, nullptr);
}

void WatchBusErrors() {
  g_page_mask = ~(static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)) - 1);
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &g_previous_bus);
}

// --- The mappings ---------------------------------------------------------

struct Mapping {
  dev_t dev = 0;
  ino_t ino = 0;
  const char* base = nullptr;
  std::size_t size = 0;
  int slot = -1;

  bool Damaged() const { return g_slots[slot].damaged.load(std::memory_order_relaxed); }

  ~Mapping() {
    if (slot >= 0) {
      // The place is free once its base is cleared, and a new mapping may
      // take it at once: its base goes last.
      g_slots[slot].damaged.store(false, std::memory_order_relaxed);
      g_slots[slot].size.store(0, std::memory_order_relaxed);
      g_slots[slot].base.store(0, std::memory_order_release);
    }
    munmap(const_cast<char*>(base), size);
  }
};

std::mutex g_lock;
std::map<std::pair<dev_t, ino_t>, std::weak_ptr<Mapping>> g_maps;
std::atomic<int> g_in_use{0};

// The mapping of the open file `fd`: the one its readers share, or a new one
// when there is none yet or the file has grown past it; nothing when the
// file cannot be mapped. The descriptor is the engine's own: the process
// never opens and closes one of its own on the file, which would drop every
// lock the engine holds on it (the locks belong to the process and the file,
// not to a descriptor), and another program could then take the file's
// write-ahead log away from under the server's writer.
std::shared_ptr<Mapping> MapFile(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return nullptr;
  std::lock_guard guard(g_lock);
  const auto key = std::make_pair(st.st_dev, st.st_ino);
  // A file grows a page at a time as calls are logged into it, pages the
  // readers never read; a mapping is made anew only when most of what was
  // added could be the catalogue's own.
  const auto size = static_cast<std::size_t>(st.st_size);
  if (auto known = g_maps[key].lock();
      known && !known->Damaged() && known->size >= size - size / 8)
    return known;
  int slot = -1;
  for (int i = 0; i < kSlots && slot < 0; ++i)
    if (g_slots[i].base.load(std::memory_order_relaxed) == 0) slot = i;
  void* base = slot < 0 ? MAP_FAILED
                        : mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
  if (base == MAP_FAILED) return nullptr;
  auto map = std::shared_ptr<Mapping>(new Mapping, [](Mapping* m) {
    delete m;
    g_in_use.fetch_sub(1);
  });
  g_in_use.fetch_add(1);
  map->dev = st.st_dev;
  map->ino = st.st_ino;
  map->base = static_cast<const char*>(base);
  map->size = size;
  map->slot = slot;
  g_slots[slot].size.store(size, std::memory_order_relaxed);
  g_slots[slot].base.store(reinterpret_cast<std::uintptr_t>(base), std::memory_order_release);
  g_maps[key] = map;
  for (auto it = g_maps.begin(); it != g_maps.end();)
    it = it->second.expired() ? g_maps.erase(it) : std::next(it);
  return map;
}

// --- The engine's descriptor of a file it opens for a reader -------------

using OpenCall = int (*)(const char*, int, int);
OpenCall g_open = nullptr;
thread_local bool t_capture = false;
thread_local int t_captured = -1;

int CapturingOpen(const char* path, int flags, int mode) {
  const int fd = g_open(path, flags, mode);
  if (t_capture) t_captured = fd;
  return fd;
}

// --- The file: the engine's own, with its pages fetched from the mapping --

struct File {
  sqlite3_file base;
  std::shared_ptr<Mapping>* map;  // null: every page is read
};

sqlite3_file* Inner(sqlite3_file* f) {
  return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(File));
}

#define FORWARD(method, ...) \
  (Inner(f)->pMethods->method ? Inner(f)->pMethods->method(Inner(f), ##__VA_ARGS__) : SQLITE_OK)

int Close(sqlite3_file* f) {
  auto* file = reinterpret_cast<File*>(f);
  const int rc = FORWARD(xClose);
  delete file->map;
  file->map = nullptr;
  return rc;
}

// Where n bytes at `at` lie in the file's mapping; null when it has none,
// they lie past its end, or a page of it is no longer the file's.
const char* Mapped(sqlite3_file* f, sqlite3_int64 at, int n) {
  const auto* file = reinterpret_cast<File*>(f);
  if (!file->map || at < 0 || n < 0) return nullptr;
  const Mapping& m = **file->map;
  if (static_cast<std::uint64_t>(at) + static_cast<std::uint64_t>(n) > m.size || m.Damaged())
    return nullptr;
  return m.base + at;
}

// The pages the engine reads rather than fetches (the first, which it
// reads anew after every change of the catalogue) are copied from the
// mapping too, as the engine's own file does from a mapping of its own.
int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
  if (const char* mapped = Mapped(f, at, n)) {
    std::memcpy(p, mapped, static_cast<std::size_t>(n));
    return SQLITE_OK;
  }
  return FORWARD(xRead, p, n, at);
}
int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
  return FORWARD(xWrite, p, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return FORWARD(xTruncate, size); }
int Sync(sqlite3_file* f, int flags) { return FORWARD(xSync, flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return FORWARD(xFileSize, size); }
int Lock(sqlite3_file* f, int level) { return FORWARD(xLock, level); }
int Unlock(sqlite3_file* f, int level) { return FORWARD(xUnlock, level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return FORWARD(xCheckReservedLock, out); }
int FileControl(sqlite3_file* f, int op, void* arg) {
  // The engine's size limit for its mapping only switches its fetches on:
  // the file underneath never maps anything of its own.
  if (op == SQLITE_FCNTL_MMAP_SIZE) return SQLITE_OK;
  return Inner(f)->pMethods->xFileControl(Inner(f), op, arg);
}
int SectorSize(sqlite3_file* f) { return Inner(f)->pMethods->xSectorSize(Inner(f)); }
int DeviceCharacteristics(sqlite3_file* f) {
  return Inner(f)->pMethods->xDeviceCharacteristics(Inner(f));
}
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p) {
  return FORWARD(xShmMap, region, size, extend, p);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return FORWARD(xShmLock, offset, n, flags); }
void ShmBarrier(sqlite3_file* f) {
  if (Inner(f)->pMethods->xShmBarrier) Inner(f)->pMethods->xShmBarrier(Inner(f));
}
int ShmUnmap(sqlite3_file* f, int drop) { return FORWARD(xShmUnmap, drop); }

int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** p) {
  *p = const_cast<char*>(Mapped(f, at, n));
  return SQLITE_OK;
}
// Pages stay mapped until the file's last reader closes.
int Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

#undef FORWARD

const sqlite3_io_methods kMethods = {
    3,        Close,       Read,        Write,       Truncate,   Sync,
    FileSize, Lock,        Unlock,      CheckReservedLock,       FileControl,
    SectorSize,            DeviceCharacteristics,    ShmMap,     ShmLock,
    ShmBarrier,            ShmUnmap,    Fetch,       Unfetch,
};

// --- The layer: the default one's calls, with the catalogue's opens ------

sqlite3_vfs* Root(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
  sqlite3_vfs* const root = Root(vfs);
  if (!(flags & SQLITE_OPEN_MAIN_DB) || !(flags & SQLITE_OPEN_READONLY) || !name)
    return root->xOpen(root, name, f, flags, out);
  auto* file = reinterpret_cast<File*>(f);
  file->base.pMethods = nullptr;
  file->map = nullptr;
  // The descriptor the engine opens the file with is mapped. When it takes
  // one it already had open for the file instead, its pages are read.
  t_capture = true;
  t_captured = -1;
  const int rc = root->xOpen(root, name, Inner(f), flags, out);
  t_capture = false;
  if (rc != SQLITE_OK) {
    if (Inner(f)->pMethods) Inner(f)->pMethods->xClose(Inner(f));
    return rc;
  }
  if (t_captured >= 0)
    if (auto map = MapFile(t_captured)) file->map = new std::shared_ptr<Mapping>(std::move(map));
  file->base.pMethods = &kMethods;
  return SQLITE_OK;
}

int Delete(sqlite3_vfs* v, const char* name, int sync) { return Root(v)->xDelete(Root(v), name, sync); }
int Access(sqlite3_vfs* v, const char* name, int flags, int* out) {
  return Root(v)->xAccess(Root(v), name, flags, out);
}
int FullPathname(sqlite3_vfs* v, const char* name, int n, char* out) {
  return Root(v)->xFullPathname(Root(v), name, n, out);
}
void* DlOpen(sqlite3_vfs* v, const char* name) { return Root(v)->xDlOpen(Root(v), name); }
void DlError(sqlite3_vfs* v, int n, char* out) { Root(v)->xDlError(Root(v), n, out); }
void (*DlSym(sqlite3_vfs* v, void* lib, const char* sym))(void) {
  return Root(v)->xDlSym(Root(v), lib, sym);
}
void DlClose(sqlite3_vfs* v, void* lib) { Root(v)->xDlClose(Root(v), lib); }
int Randomness(sqlite3_vfs* v, int n, char* out) { return Root(v)->xRandomness(Root(v), n, out); }
int Sleep(sqlite3_vfs* v, int us) { return Root(v)->xSleep(Root(v), us); }
int CurrentTime(sqlite3_vfs* v, double* out) { return Root(v)->xCurrentTime(Root(v), out); }
int GetLastError(sqlite3_vfs* v, int n, char* out) {
  return Root(v)->xGetLastError ? Root(v)->xGetLastError(Root(v), n, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs* v, sqlite3_int64* out) {
  return Root(v)->xCurrentTimeInt64(Root(v), out);
}

constexpr const char* kName = "tunehub-shared-map";

}  // namespace

const char* SharedMapVfs() {
  static const bool registered = [] {
    sqlite3_vfs* root = sqlite3_vfs_find(nullptr);
    if (!root || root->iVersion < 3 || !root->xCurrentTimeInt64 || !root->xSetSystemCall)
      return false;
    g_open = reinterpret_cast<OpenCall>(root->xGetSystemCall(root, "open"));
    if (!g_open ||
        root->xSetSystemCall(root, "open", reinterpret_cast<sqlite3_syscall_ptr>(CapturingOpen)) !=
            SQLITE_OK)
      return false;
    static sqlite3_vfs vfs{};
    vfs.iVersion = 2;
    vfs.szOsFile = static_cast<int>(sizeof(File)) + root->szOsFile;
    vfs.mxPathname = root->mxPathname;
    vfs.zName = kName;
    vfs.pAppData = root;
    vfs.xOpen = Open;
    vfs.xDelete = Delete;
    vfs.xAccess = Access;
    vfs.xFullPathname = FullPathname;
    vfs.xDlOpen = DlOpen;
    vfs.xDlError = DlError;
    vfs.xDlSym = DlSym;
    vfs.xDlClose = DlClose;
    vfs.xRandomness = Randomness;
    vfs.xSleep = Sleep;
    vfs.xCurrentTime = CurrentTime;
    vfs.xGetLastError = GetLastError;
    vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    WatchBusErrors();
    return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
  }();
  return registered ? kName : nullptr;
}

int SharedMapsInUse() { return g_in_use.load(); }

}  // namespace tunehub
