#include "win/shell.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text/gbk.h"
#include "win/profile_store.h"

namespace win {

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IMalloc = {0x00000002, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IShellLinkA = {0x000214EE, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const CLSID CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

// XDG_DESKTOP_DIR from user-dirs.dirs, whose lines read
// XDG_DESKTOP_DIR="$HOME/Desktop" or hold an absolute path.
std::optional<std::string> XdgDesktopSetting(const std::string& home) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string file = (config && *config ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
  std::ifstream in(file);
  std::string line;
  const std::string key = "XDG_DESKTOP_DIR=\"";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    std::size_t close = line.find('"', key.size());
    if (close == std::string::npos) continue;
    std::string value = line.substr(key.size(), close - key.size());
    if (value.rfind("$HOME", 0) == 0) return home + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
  }
  return std::nullopt;
}

// The shell's allocator is one object for the whole process; its reference
// count never frees it.
class ShellMalloc final : public IMalloc {
 public:
  HRESULT QueryInterface(const IID& riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = (riid == IID_IUnknown || riid == IID_IMalloc) ? this : nullptr;
    return *ppv ? S_OK : E_NOINTERFACE;
  }
  std::uint32_t AddRef() override { return 2; }
  std::uint32_t Release() override { return 1; }
  void* Alloc(std::size_t size) override { return std::malloc(size ? size : 1); }
  void Free(void* block) override { std::free(block); }
};
ShellMalloc shell_malloc;

int com_depth = 0;

// The shell link object: IShellLinkA and IPersistFile on one object, freed
// when its last reference goes.
class ShellLinkObject final : public IShellLinkA, public IPersistFile {
 public:
  HRESULT QueryInterface(const IID& riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IShellLinkA)
      *ppv = static_cast<IShellLinkA*>(this);
    else if (riid == IID_IPersistFile)
      *ppv = static_cast<IPersistFile*>(this);
    else
      *ppv = nullptr;
    if (!*ppv) return E_NOINTERFACE;
    ++refs_;
    return S_OK;
  }
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT SetPath(const char* file) override {
    if (!file) return E_INVALIDARG;
    link_.target = file;
    return S_OK;
  }
  HRESULT SetDescription(const char* name) override {
    if (!name) return E_INVALIDARG;
    link_.description = name;
    return S_OK;
  }
  HRESULT SetShowCmd(int show_cmd) override {
    link_.show_command = show_cmd;
    return S_OK;
  }

  // A link without a target would point nowhere, so it is not saved.
  HRESULT Save(const char16_t* file_name, int remember) override {
    if (!file_name || !*file_name || link_.target.empty()) return E_FAIL;
    std::string path = text::GbkPathToNative(text::Utf16ToGbk(file_name));
    if (!detail::ReplaceFileAtomically(path, BuildShellLink(link_))) return E_FAIL;
    if (remember) file_ = path;
    return S_OK;
  }

 private:
  ~ShellLinkObject() = default;
  std::uint32_t refs_ = 1;
  ShellLink link_;
  std::string file_;
};

// The item list of a folder: the folder's GBK path, zero-terminated.
const char* ItemPath(const ITEMIDLIST* pidl) { return reinterpret_cast<const char*>(pidl); }

bool ValidHostName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  std::size_t label = 0;
  char previous = '.';
  for (char c : name) {
    bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (c == '.') {
      if (label == 0 || previous == '-') return false;
      label = 0;
    } else if (alnum || c == '-') {
      if (c == '-' && label == 0) return false;
      if (++label > 63) return false;
    } else {
      return false;
    }
    previous = c;
  }
  return label != 0 && previous != '-';
}

}  // namespace

HRESULT SHGetMalloc(IMalloc** ppMalloc) {
  if (!ppMalloc) return E_INVALIDARG;
  *ppMalloc = &shell_malloc;
  shell_malloc.AddRef();
  return S_OK;
}

HRESULT SHGetSpecialFolderLocation(void*, int nFolder, ITEMIDLIST** ppidl) {
  if (!ppidl) return E_INVALIDARG;
  *ppidl = nullptr;
  if (nFolder != CSIDL_DESKTOPDIRECTORY) return E_INVALIDARG;
  std::string folder = DesktopFolder();
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return E_FAIL;
  std::string gbk = text::Utf8ToGbk(folder);
  void* block = shell_malloc.Alloc(gbk.size() + 1);
  if (!block) return E_FAIL;
  std::memcpy(block, gbk.c_str(), gbk.size() + 1);
  *ppidl = static_cast<ITEMIDLIST*>(block);
  return S_OK;
}

bool SHGetPathFromIDListA(const ITEMIDLIST* pidl, char* path) {
  if (!pidl || !path) return false;
  std::size_t n = std::strlen(ItemPath(pidl));
  if (n >= std::size_t(MAX_PATH)) {
    path[0] = '\0';
    return false;
  }
  std::memcpy(path, ItemPath(pidl), n + 1);
  return true;
}

HRESULT CoInitialize(void*) { return com_depth++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
  if (com_depth > 0) --com_depth;
}

HRESULT CoCreateInstance(const CLSID& rclsid, IUnknown* pUnkOuter, std::uint32_t dwClsContext,
                         const IID& riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (com_depth == 0) return CO_E_NOTINITIALIZED;
  if (pUnkOuter) return CLASS_E_NOAGGREGATION;
  if (rclsid != CLSID_ShellLink || !(dwClsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  auto* link = new (std::nothrow) ShellLinkObject;
  if (!link) return E_FAIL;
  HRESULT hr = static_cast<IShellLinkA*>(link)->QueryInterface(riid, ppv);
  static_cast<IShellLinkA*>(link)->Release();
  return hr;
}

std::string DesktopFolder() {
  if (const char* forced = std::getenv("TUNEDESK_DESKTOP"); forced && *forced) return forced;
  std::string home = HomeFolder();
  return XdgDesktopSetting(home).value_or(home + "/Desktop");
}

std::string HostnameFile() {
  if (const char* file = std::getenv("TUNEDESK_HOSTNAME_FILE"); file && *file) return file;
  return "/etc/hostname";
}

bool SetComputerNameA(const char* lpComputerName) {
  if (!lpComputerName || !ValidHostName(lpComputerName)) return false;
  return detail::ReplaceFileAtomically(HostnameFile(), std::string(lpComputerName) + "\n");
}

}  // namespace win
