// Windows networking: connecting a song share, as WNetAddConnection2A does.
//
// A share "\\server\share" is mounted with mount.cifs (found on PATH) at
// $TUNEDESK_SHARES/server/share (default /var/lib/tunedesk/shares), where
// the decoder-card driver finds the files of song paths on that share. The
// user name and password reach mount.cifs through its environment (USER and
// PASSWD), never through its arguments, so no other user of the machine can
// read them from the process list, and no text of them can add mount
// options.
#pragma once

#include <cstdint>
#include <string>

namespace win {

using DWORD = std::uint32_t;
using LPSTR = char*;
using LPCSTR = const char*;

inline constexpr DWORD RESOURCETYPE_ANY = 0;
inline constexpr DWORD RESOURCETYPE_DISK = 1;
inline constexpr DWORD CONNECT_UPDATE_PROFILE = 1;

inline constexpr DWORD NO_ERROR = 0;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_BAD_NET_NAME = 67;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_ALREADY_ASSIGNED = 85;
inline constexpr DWORD ERROR_BAD_DEVICE = 1200;
inline constexpr DWORD ERROR_NO_NETWORK = 1222;
inline constexpr DWORD ERROR_EXTENDED_ERROR = 1208;

struct NETRESOURCEA {
  DWORD dwScope = 0;
  DWORD dwType = 0;
  DWORD dwDisplayType = 0;
  DWORD dwUsage = 0;
  LPSTR lpLocalName = nullptr;
  LPSTR lpRemoteName = nullptr;
  LPSTR lpComment = nullptr;
  LPSTR lpProvider = nullptr;
};
using LPNETRESOURCEA = NETRESOURCEA*;

// Connects the disk share lpRemoteName (GBK) under the user name and
// password given. A local (drive) name is not supported: the share is
// reached through its mount point. Answers NO_ERROR when the share is
// mounted (also when it already was), ERROR_BAD_NET_NAME for a name that is
// not "\\server\share" with plain names, ERROR_BAD_DEVICE for a local name,
// ERROR_NO_NETWORK when mount.cifs is missing and ERROR_EXTENDED_ERROR when
// the mount fails or takes longer than ShareMountTimeoutMs.
DWORD WNetAddConnection2A(LPNETRESOURCEA lpNetResource, LPCSTR lpPassword, LPCSTR lpUserName,
                          DWORD dwFlags);

// The mount point of a share: $TUNEDESK_SHARES/server/share (native path).
std::string ShareMountPoint(const std::string& server_utf8, const std::string& share_utf8);

// How long a mount may take before it counts as failed.
inline int ShareMountTimeoutMs = 15000;

}  // namespace win
