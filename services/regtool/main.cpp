// regtool: reads and writes values of the machine's registry from the shell,
// for installation scripts and end-to-end tests (the driver table, the
// autostart key, the engine's registration).
//
//   regtool get    ROOT KEY NAME
//   regtool set    ROOT KEY NAME VALUE
//   regtool delete ROOT KEY NAME
//
// ROOT is HKLM, HKCR or HKCU (or their long names). Exit codes: 0 done,
// 1 bad usage, 2 value or key missing, 3 the write failed.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "win/registry.h"

namespace {

std::optional<win::HKEY> ParseRoot(std::string_view name) {
  if (name == "HKLM" || name == "HKEY_LOCAL_MACHINE") return win::HKEY_LOCAL_MACHINE;
  if (name == "HKCR" || name == "HKEY_CLASSES_ROOT") return win::HKEY_CLASSES_ROOT;
  if (name == "HKCU" || name == "HKEY_CURRENT_USER") return win::HKEY_CURRENT_USER;
  return std::nullopt;
}

int Usage() {
  std::fputs("usage: regtool get ROOT KEY NAME | set ROOT KEY NAME VALUE | delete ROOT KEY NAME\n"
             "ROOT: HKLM, HKCR or HKCU; the registry folder comes from TUNEDESK_REGISTRY\n",
             stderr);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return Usage();
  std::string_view verb = argv[1];
  std::optional<win::HKEY> root = ParseRoot(argv[2]);
  if (!root) {
    std::fprintf(stderr, "regtool: unknown root %s\n", argv[2]);
    return 1;
  }
  const char* key = argv[3];
  const char* name = argv[4];
  if (verb == "get" && argc == 5) {
    std::optional<std::string> value = win::RegQueryString(*root, key, name);
    if (!value) return 2;
    std::printf("%s\n", value->c_str());
    return 0;
  }
  if (verb == "set" && argc == 6) {
    if (win::RegSetString(*root, key, name, argv[5])) return 0;
    std::fprintf(stderr, "regtool: cannot write %s\\%s in %s\n", key, name, win::RegistryFolder().c_str());
    return 3;
  }
  if (verb == "delete" && argc == 5) return win::RegDeleteValue(*root, key, name) ? 0 : 2;
  return Usage();
}
