// regsvr32: registers a library that offers DllRegisterServer (the dataset
// engine MIDAS.dll) by loading it and calling that entry point.
//
//   regsvr32 [-s] [-u] PATH
//
// -s works silently (the room client registers its engine this way at every
// start); -u calls DllUnregisterServer instead. The exit code is 0 on
// success, 3 when the library cannot be loaded, 4 when the entry point is
// missing, 5 when the registration itself fails, 1 for bad usage.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Report(bool silent, int code, const std::string& message) {
  if (!silent || code != 0) std::fprintf(code ? stderr : stdout, "regsvr32: %s\n", message.c_str());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  bool silent = false;
  bool unregister = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-s" || arg == "/s") {
      silent = true;
    } else if (arg == "-u" || arg == "/u") {
      unregister = true;
    } else if (arg == "-h" || arg == "--help") {
      std::puts("Usage: regsvr32 [-s] [-u] PATH");
      return 0;
    } else if (!path && arg[0] != '-') {
      path = argv[i];
    } else {
      return Report(false, 1, "unknown option " + arg + " (usage: regsvr32 [-s] [-u] PATH)");
    }
  }
  if (!path) return Report(false, 1, "no library given (usage: regsvr32 [-s] [-u] PATH)");

  void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = dlerror();
    return Report(silent, 3, std::string("cannot load ") + path + ": " + (why ? why : "?"));
  }
  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto fn = reinterpret_cast<int (*)()>(dlsym(lib, entry));
  if (!fn) return Report(silent, 4, std::string(path) + " has no entry point " + entry);
  const int rc = fn();
  if (rc != 0)
    return Report(silent, 5, std::string(entry) + " in " + path + " failed (" +
                                 std::to_string(rc) + ")");
  return Report(silent, 0, std::string(entry) + " in " + path + " succeeded");
}
