#include "win/registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "text/gbk.h"
#include "win/profile_store.h"

namespace win {
namespace {

// One root's keys in memory, names and data as GBK. Every key above a stored
// key is stored too, so a key exists exactly when it has an entry.
struct Value {
  std::string name;
  std::string data;
};
struct Key {
  std::vector<std::string> path;
  std::vector<Value> values;
};
struct Hive {
  std::vector<Key> keys;
  // False when the file held a line this reader does not understand; such a
  // hive is read as far as it goes but never written back, so that nothing
  // in it is lost.
  bool intact = true;
};

const char* RootName(HKEY root) {
  switch (root) {
    case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    default: return nullptr;
  }
}

std::optional<std::string> RootFile(HKEY root) {
  const char* name = RootName(root);
  if (!name) return std::nullopt;
  return RegistryFolder() + "/" + name + ".reg";
}

// Splits a GBK key path at its backslashes, walking characters so that a
// trail byte of 0x5C is not taken for a separator. One leading and one
// trailing backslash are allowed; an empty name between two is not, nor a
// control character, which the file's key lines cannot carry.
std::optional<std::vector<std::string>> SplitKeyPath(std::string_view path) {
  std::vector<std::string> parts;
  if (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  if (path.empty()) return parts;
  std::string current;
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (detail::StartsDoubleByte(path, i)) {
      current += path[i];
      current += path[++i];
    } else if (c == '\\') {
      if (current.empty()) return std::nullopt;
      parts.push_back(std::move(current));
      current.clear();
    } else if (c < 0x20 || c == 0x7F) {
      return std::nullopt;
    } else {
      current += path[i];
    }
  }
  if (!current.empty()) parts.push_back(std::move(current));
  return parts;
}

bool SamePath(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!detail::SameName(a[i], b[i])) return false;
  return true;
}

Key* FindKey(Hive& hive, const std::vector<std::string>& path) {
  for (Key& key : hive.keys)
    if (SamePath(key.path, path)) return &key;
  return nullptr;
}

Value* FindValue(Key& key, std::string_view name) {
  for (Value& value : key.values)
    if (detail::SameName(value.name, name)) return &value;
  return nullptr;
}

Key& CreateKey(Hive& hive, const std::vector<std::string>& path) {
  for (size_t n = 0; n <= path.size(); ++n) {
    std::vector<std::string> prefix(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(n));
    if (!FindKey(hive, prefix)) hive.keys.push_back(Key{prefix, {}});
  }
  return *FindKey(hive, path);
}

// Quoted strings in the file: backslash and quote are escaped, control bytes
// written as \xNN; everything else is stored as it is.
std::string Quote(std::string_view utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted string at `pos`; on success `pos` is just past its end.
std::optional<std::string> Unquote(std::string_view line, size_t& pos) {
  if (pos >= line.size() || line[pos] != '"') return std::nullopt;
  std::string out;
  for (size_t i = pos + 1; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      pos = i + 1;
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= line.size()) return std::nullopt;
    if (line[i] == '\\' || line[i] == '"') {
      out += line[i];
    } else if (line[i] == 'x' && i + 2 < line.size() && HexDigit(line[i + 1]) >= 0 &&
               HexDigit(line[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(line[i + 1]) * 16 + HexDigit(line[i + 2]));
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

Hive Parse(std::string_view bytes) {
  Hive hive;
  Key* current = nullptr;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      // Key names are kept apart in UTF-8, where a backslash is never part
      // of another character.
      std::vector<std::string> path;
      std::string_view inner = line.substr(1, line.size() - 2);
      size_t from = 0;
      while (!inner.empty() && from <= inner.size()) {
        size_t sep = inner.find('\\', from);
        if (sep == std::string_view::npos) sep = inner.size();
        path.push_back(text::Utf8ToGbk(inner.substr(from, sep - from)));
        from = sep + 1;
      }
      current = FindKey(hive, path);
      if (!current) {
        hive.keys.push_back(Key{path, {}});
        current = &hive.keys.back();
      }
      continue;
    }
    size_t pos = 0;
    std::optional<std::string> name;
    if (line.front() == '@') {
      name = "";
      pos = 1;
    } else {
      name = Unquote(line, pos);
    }
    std::optional<std::string> data;
    if (name && pos < line.size() && line[pos] == '=') {
      ++pos;
      data = Unquote(line, pos);
    }
    if (!current || !data || pos != line.size()) {
      hive.intact = false;
      continue;
    }
    std::string gbk_name = text::Utf8ToGbk(*name);
    if (!FindValue(*current, gbk_name))
      current->values.push_back(Value{gbk_name, text::Utf8ToGbk(*data)});
  }
  return hive;
}

std::string Serialize(const Hive& hive, const char* root_name) {
  std::string out = std::string("; Tunedesk registry: ") + root_name + "\n";
  for (const Key& key : hive.keys) {
    out += '[';
    for (size_t i = 0; i < key.path.size(); ++i) {
      if (i) out += '\\';
      out += text::GbkToUtf8(key.path[i]);
    }
    out += "]\n";
    for (const Value& value : key.values) {
      out += value.name.empty() ? std::string("@") : Quote(text::GbkToUtf8(value.name));
      out += '=';
      out += Quote(text::GbkToUtf8(value.data));
      out += '\n';
    }
  }
  return out;
}

std::optional<Hive> Load(HKEY root) {
  std::optional<std::string> file = RootFile(root);
  if (!file) return std::nullopt;
  // A root that was never written is empty; one that cannot be read is not.
  std::optional<std::string> bytes = detail::ReadFileForChange(*file);
  if (!bytes) return std::nullopt;
  return Parse(*bytes);
}

// Walks up to the first folder that exists and asks whether it can be
// written: the registry folder is created on the first write.
bool FolderCreatable(const std::string& folder) {
  std::string path = folder;
  struct stat st{};
  while (stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return false;
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) {
      path = slash == 0 ? "/" : ".";
      if (stat(path.c_str(), &st) != 0) return false;
      break;
    }
    path.resize(slash);
  }
  if (path == folder) return S_ISDIR(st.st_mode);
  return S_ISDIR(st.st_mode) && (st.st_mode & 0222) != 0 && access(path.c_str(), W_OK | X_OK) == 0;
}

bool EnsureFolder(const std::string& folder) {
  struct stat st{};
  if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = folder.rfind('/');
  if (slash != std::string::npos && slash > 0 && !EnsureFolder(folder.substr(0, slash))) return false;
  return mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST;
}

// The lock file's rights: read and write for exactly the classes of users
// that may write the registry folder, so no one else can even open it.
mode_t LockMode(const struct stat& folder) {
  mode_t mode = 0;
  if (folder.st_mode & S_IWUSR) mode |= 0600;
  if (folder.st_mode & S_IWGRP) mode |= 0060;
  if (folder.st_mode & S_IWOTH) mode |= 0006;
  return mode;
}

// A lock file this user may not open (made when the folder had other
// rights, or not a plain file) is made again; anyone who may write the
// folder may replace the files in it anyway.
int RemakeLockFile(const std::string& path, mode_t mode) {
  const std::string temp = path + ".tmp" + std::to_string(getpid());
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  if (fchmod(fd, mode) != 0 || rename(temp.c_str(), path.c_str()) != 0) {
    close(fd);
    unlink(temp.c_str());
    return -1;
  }
  return fd;
}

// Serialises writers of one registry folder, so that two programs changing
// values at once do not lose each other's change. The lock is taken through
// an open for writing of a lock file that only the users who may write the
// folder (and so its files) can open: no one else can hold it and hold up
// the writers.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder) {
    struct stat dir{};
    if (stat(folder.c_str(), &dir) != 0) return;
    const mode_t mode = LockMode(dir);
    const std::string path = folder + "/.lock";
    // A writer that holds the lock for a few seconds without finishing is
    // stuck: the write then fails instead of freezing the program that
    // asked. Each finished write replaces a file of the folder, so a folder
    // that keeps changing means writers are getting through, only slowly
    // (many of them, a disk that syncs slowly): then the wait goes on.
    timespec seen = dir.st_mtim;
    for (int idle = 0; idle < 500; ++idle) {
      if (fd_ < 0) {
        fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd_ < 0 && (errno == EACCES || errno == ELOOP)) fd_ = RemakeLockFile(path, mode);
        if (fd_ < 0) return;
        Tighten(dir, mode);
      }
      if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        // The file locked must still be the lock file: someone may have
        // made it again meanwhile.
        struct stat held{}, now{};
        if (fstat(fd_, &held) == 0 && lstat(path.c_str(), &now) == 0 &&
            held.st_dev == now.st_dev && held.st_ino == now.st_ino)
          return;
        close(fd_);
        fd_ = -1;
        continue;
      }
      usleep(10000);
      struct stat again{};
      if (stat(folder.c_str(), &again) == 0 &&
          (again.st_mtim.tv_sec != seen.tv_sec || again.st_mtim.tv_nsec != seen.tv_nsec)) {
        seen = again.st_mtim;
        idle = 0;
      }
    }
    close(fd_);
    fd_ = -1;
  }
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  // A lock file left with wider rights (by an older version, or before the
  // folder's rights changed) gets the folder's, when this user may set them.
  void Tighten(const struct stat& dir, mode_t mode) {
    struct stat st{};
    if (fstat(fd_, &st) != 0) return;
    const bool root = geteuid() == 0;
    if (root && (st.st_uid != dir.st_uid || st.st_gid != dir.st_gid))
      [[maybe_unused]] const int owned = fchown(fd_, dir.st_uid, dir.st_gid);
    if ((st.st_mode & 07777) != mode && (root || st.st_uid == geteuid())) fchmod(fd_, mode);
  }
  int fd_ = -1;
};

// Loads the root, lets `change` edit it and writes it back. `change` returns
// false to refuse; nothing is written then.
bool Update(HKEY root, const std::function<bool(Hive&)>& change) {
  std::optional<std::string> file = RootFile(root);
  if (!file || !RegRootWritable(root)) return false;
  std::string folder = RegistryFolder();
  if (!EnsureFolder(folder)) return false;
  FolderLock lock(folder);
  if (!lock.held()) return false;
  std::optional<Hive> hive = Load(root);
  if (!hive || !hive->intact) return false;
  if (!change(*hive)) return false;
  return detail::ReplaceFileAtomically(*file, Serialize(*hive, RootName(root)));
}

}  // namespace

std::string RegistryFolder() {
  const char* env = std::getenv("TUNEDESK_REGISTRY");
  std::string folder = env && *env ? env : "/var/lib/tunedesk/registry";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

bool RegRootWritable(HKEY root) {
  std::optional<std::string> file = RootFile(root);
  if (!file) return false;
  std::string folder = RegistryFolder();
  struct stat st{};
  if (stat(folder.c_str(), &st) != 0) return FolderCreatable(folder);
  return detail::MayWriteFile(*file);
}

std::optional<std::string> RegQueryString(HKEY root, std::string_view subkey, std::string_view name) {
  std::optional<std::vector<std::string>> path = SplitKeyPath(subkey);
  if (!path) return std::nullopt;
  std::optional<Hive> hive = Load(root);
  if (!hive) return std::nullopt;
  Key* key = FindKey(*hive, *path);
  if (!key) return std::nullopt;
  Value* value = FindValue(*key, name);
  if (!value) return std::nullopt;
  return value->data;
}

std::vector<std::string> RegValueNames(HKEY root, std::string_view subkey) {
  std::vector<std::string> names;
  std::optional<std::vector<std::string>> path = SplitKeyPath(subkey);
  std::optional<Hive> hive = path ? Load(root) : std::nullopt;
  Key* key = hive ? FindKey(*hive, *path) : nullptr;
  if (key)
    for (const Value& v : key->values) names.push_back(v.name);
  return names;
}

bool RegKeyExists(HKEY root, std::string_view subkey) {
  std::optional<std::vector<std::string>> path = SplitKeyPath(subkey);
  if (!path) return false;
  std::optional<Hive> hive = Load(root);
  return hive && FindKey(*hive, *path) != nullptr;
}

bool RegCreateKey(HKEY root, std::string_view subkey) {
  std::optional<std::vector<std::string>> path = SplitKeyPath(subkey);
  if (!path) return false;
  return Update(root, [&](Hive& hive) {
    CreateKey(hive, *path);
    return true;
  });
}

bool RegSetString(HKEY root, std::string_view subkey, std::string_view name, std::string_view value) {
  std::optional<std::vector<std::string>> path = SplitKeyPath(subkey);
  if (!path) return false;
  return Update(root, [&](Hive& hive) {
    Key& key = CreateKey(hive, *path);
    if (Value* existing = FindValue(key, name))
      existing->data = std::string(value);
    else
      key.values.push_back(Value{std::string(name), std::string(value)});
    return true;
  });
}

bool RegDeleteValue(HKEY root, std::string_view subkey, std::string_view name) {
  std::optional<std::vector<std::string>> path = SplitKeyPath(subkey);
  if (!path) return false;
  return Update(root, [&](Hive& hive) {
    Key* key = FindKey(hive, *path);
    if (!key) return false;
    for (auto it = key->values.begin(); it != key->values.end(); ++it) {
      if (detail::SameName(it->name, name)) {
        key->values.erase(it);
        return true;
      }
    }
    return false;
  });
}

}  // namespace win
