// Finding the dataset engine through its registration, as the datasets do
// on their first open.
#include <dlfcn.h>

#include <mutex>

#include "dataset/clientdataset.h"
#include "dataset/engine.h"
#include "text/gbk.h"
#include "win/registry.h"

namespace dataset {

const DsEngineApi& LoadEngine() {
  static std::mutex lock;
  static const DsEngineApi* loaded = nullptr;
  std::lock_guard guard(lock);
  if (loaded) return *loaded;
  const std::string key = std::string("CLSID\\") + kEngineClassId + "\\InProcServer32";
  const auto path = win::RegQueryString(win::HKEY_CLASSES_ROOT, key, "");
  if (!path || path->empty())
    throw EDatabaseError("The dataset engine MIDAS.dll is not registered (class " +
                         std::string(kEngineClassId) + ")");
  // The library stays loaded for the life of the process, as datasets may
  // exist until the end.
  void* lib = dlopen(text::GbkPathToNative(*path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = dlerror();
    throw EDatabaseError("The dataset engine " + *path + " cannot be loaded: " +
                         (why ? why : "unknown error"));
  }
  auto get = reinterpret_cast<DllGetDataEngineFn>(dlsym(lib, "DllGetDataEngine"));
  const DsEngineApi* api = get ? get(kEngineVersion) : nullptr;
  if (!api) {
    dlclose(lib);
    throw EDatabaseError("The library " + *path + " is not a dataset engine of version " +
                         std::to_string(kEngineVersion));
  }
  loaded = api;
  return *loaded;
}

}  // namespace dataset
