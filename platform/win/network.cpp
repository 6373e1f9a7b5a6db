#include "win/network.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "text/gbk.h"
#include "win/spawn.h"

namespace win {

namespace {

constexpr char kDefaultShares[] = "/var/lib/tunedesk/shares";

// A server or share name that can stand as one folder name and as one part
// of "//server/share": no separators, no blanks or control bytes, not "."
// or "..".
bool PlainName(const std::string& s) {
  if (s.empty() || s == "." || s == "..") return false;
  for (unsigned char c : s) {
    if (c <= ' ' || c == '/' || c == '\\' || c == 0x7F || c == ',') return false;
  }
  return true;
}

// "\\server\share" (either slash) into its two parts, UTF-8.
bool ParseRemoteName(const std::string& gbk, std::string& server, std::string& share) {
  std::string name = text::GbkToUtf8(gbk);
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  if (name.size() < 2 || name.compare(0, 2, "//") != 0) return false;
  const std::string rest = name.substr(2);
  const std::size_t slash = rest.find('/');
  if (slash == std::string::npos) return false;
  server = rest.substr(0, slash);
  share = rest.substr(slash + 1);
  while (!share.empty() && share.back() == '/') share.pop_back();
  return PlainName(server) && PlainName(share);
}

bool MakeFolders(const std::string& path) {
  std::string partial;
  std::stringstream parts(path);
  std::string part;
  if (!path.empty() && path[0] == '/') partial = "/";
  while (std::getline(parts, part, '/')) {
    if (part.empty()) continue;
    partial += part;
    struct stat st {};
    if (::stat(partial.c_str(), &st) != 0) {
      if (::mkdir(partial.c_str(), 0755) != 0) return false;
    } else if (!S_ISDIR(st.st_mode)) {
      return false;
    }
    partial += "/";
  }
  return true;
}

// Mount points in /proc/self/mountinfo have blanks and a few other bytes
// written as octal escapes.
std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size()) {
      out += char((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool IsMounted(const std::string& mount_point) {
  std::ifstream info("/proc/self/mountinfo");
  std::string line;
  while (std::getline(info, line)) {
    std::istringstream fields(line);
    std::string id, parent, dev, root, point;
    if (fields >> id >> parent >> dev >> root >> point && Unescape(point) == mount_point) return true;
  }
  return false;
}

}  // namespace

std::string ShareMountPoint(const std::string& server_utf8, const std::string& share_utf8) {
  const char* env = std::getenv("TUNEDESK_SHARES");
  std::string root = env && *env ? env : kDefaultShares;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root + "/" + server_utf8 + "/" + share_utf8;
}

DWORD WNetAddConnection2A(LPNETRESOURCEA lpNetResource, LPCSTR lpPassword, LPCSTR lpUserName,
                          DWORD dwFlags) {
  if (!lpNetResource || !lpNetResource->lpRemoteName) return ERROR_INVALID_PARAMETER;
  if (lpNetResource->lpLocalName && *lpNetResource->lpLocalName) return ERROR_BAD_DEVICE;
  std::string server, share;
  if (!ParseRemoteName(lpNetResource->lpRemoteName, server, share)) return ERROR_BAD_NET_NAME;

  const std::string mount_point = ShareMountPoint(server, share);
  if (IsMounted(mount_point)) return NO_ERROR;
  const std::optional<std::string> helper = spawn::FindProgram("mount.cifs");
  if (!helper) return ERROR_NO_NETWORK;
  if (!MakeFolders(mount_point)) return ERROR_ACCESS_DENIED;

  // The account travels in the environment only; nothing of it is written
  // to an argument, a file or a log.
  std::vector<std::string> env;
  if (lpUserName) env.push_back("USER=" + text::GbkToUtf8(lpUserName));
  if (lpPassword) env.push_back(std::string("PASSWD=") + text::GbkToUtf8(lpPassword));
  const std::vector<std::string> argv{"mount.cifs", "//" + server + "/" + share, mount_point};
  const std::optional<int> code = spawn::RunAndWait(*helper, argv, env, ShareMountTimeoutMs);
  return code && *code == 0 ? NO_ERROR : ERROR_EXTENDED_ERROR;
}

}  // namespace win
