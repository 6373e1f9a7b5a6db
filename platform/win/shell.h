// The shell calls of the setup program, on Linux: the user's desktop folder,
// shell links written in the shell link binary format (.lnk), the small part
// of COM that making one needs, and the computer name.
//
// The desktop folder is $TUNEDESK_DESKTOP when it is set, otherwise the XDG
// desktop folder (XDG_DESKTOP_DIR of user-dirs.dirs, or ~/Desktop). The
// computer name is the persistent host name in $TUNEDESK_HOSTNAME_FILE, or
// /etc/hostname when it is unset; like on Windows, a new name takes effect
// at the next start of the machine.
//
// Texts and path names are GBK, as the Windows "A" calls take them; the
// shell's Unicode calls take UTF-16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace win {

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
inline constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
inline constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = HRESULT(0x80040110u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = HRESULT(0x80040154u);
inline constexpr HRESULT CO_E_NOTINITIALIZED = HRESULT(0x800401F0u);
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
  friend bool operator==(const GUID&, const GUID&) = default;
};
using IID = GUID;
using CLSID = GUID;

extern const IID IID_IUnknown;
extern const IID IID_IMalloc;
extern const IID IID_IShellLinkA;
extern const IID IID_IPersistFile;
extern const CLSID CLSID_ShellLink;

inline constexpr std::uint32_t CLSCTX_INPROC_SERVER = 0x1;
inline constexpr int MAX_PATH = 260;
// The file-system folder of the current user's desktop.
inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;

class IUnknown {
 public:
  virtual HRESULT QueryInterface(const IID& riid, void** ppv) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

// The shell's allocator: item lists handed out by the shell are freed with it.
class IMalloc : public IUnknown {
 public:
  virtual void* Alloc(std::size_t size) = 0;
  virtual void Free(void* block) = 0;

 protected:
  ~IMalloc() = default;
};

// A shell link being built. The setters keep what they are given for Save.
class IShellLinkA : public IUnknown {
 public:
  virtual HRESULT SetPath(const char* file) = 0;
  virtual HRESULT SetDescription(const char* name) = 0;
  virtual HRESULT SetShowCmd(int show_cmd) = 0;

 protected:
  ~IShellLinkA() = default;
};

class IPersistFile : public IUnknown {
 public:
  // Writes the object to the file, replacing one of that name; `remember`
  // makes the file the object's current file.
  virtual HRESULT Save(const char16_t* file_name, int remember) = 0;

 protected:
  ~IPersistFile() = default;
};

// An item list naming a shell folder; freed with the shell's allocator.
struct ITEMIDLIST;

HRESULT SHGetMalloc(IMalloc** ppMalloc);
// Only CSIDL_DESKTOPDIRECTORY is known; it fails when that folder does not
// exist. The owner window is not used.
HRESULT SHGetSpecialFolderLocation(void* hwndOwner, int nFolder, ITEMIDLIST** ppidl);
// Copies the folder's GBK path into `path` (MAX_PATH bytes); false when the
// list is null or the path does not fit.
bool SHGetPathFromIDListA(const ITEMIDLIST* pidl, char* path);

// COM on the calling thread: S_OK the first time, S_FALSE when it is
// already initialised; each success is matched by one CoUninitialize.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();
// Only CLSID_ShellLink is known; COM must be initialised on the thread.
HRESULT CoCreateInstance(const CLSID& rclsid, IUnknown* pUnkOuter, std::uint32_t dwClsContext,
                         const IID& riid, void** ppv);

// The desktop folder as a Linux path (UTF-8), whether it exists or not.
std::string DesktopFolder();

// What a shell link file holds that the programs set or look at: the target
// path and the description (GBK) and the show command.
struct ShellLink {
  std::string target;
  std::string description;
  int show_command = 1;
};
// The link in the shell link binary format: the header, the link info with
// the target as the local base path (in the ANSI code page and in UTF-16),
// the description as a Unicode string, and the terminal block.
std::string BuildShellLink(const ShellLink& link);
// Reads a shell link file's bytes; nothing when they are not one or a part
// runs past the end.
std::optional<ShellLink> ParseShellLink(std::string_view bytes);

// Sets the persistent host name. False, and nothing written, when the name
// is not a valid host name (1 to 64 characters; labels of letters, digits and
// hyphens, separated by dots, none empty, none longer than 63 characters or
// beginning or ending with a hyphen) or the file cannot be replaced.
bool SetComputerNameA(const char* lpComputerName);
// The host name file in use.
std::string HostnameFile();

}  // namespace win
