// Loading the message bus library by its soname, once, the first time accessibility is asked for.
#include "access/dbus_library.h"

#include <dlfcn.h>

#include <mutex>

namespace pm::access {
namespace {

DBusLibrary library;
const DBusLibrary* loaded = nullptr;

bool Fill(void* handle) {
  bool whole = true;
#define PM_DBUS_RESOLVE(name)                                                        \
  library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, #name)); \
  whole = whole && library.name != nullptr;
  PM_DBUS_FUNCTIONS(PM_DBUS_RESOLVE)
#undef PM_DBUS_RESOLVE
  return whole;
}

}  // namespace

const DBusLibrary* LoadDBus() {
  static std::once_flag once;
  std::call_once(once, [] {
    void* handle = dlopen(PM_DBUS_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
    if (Fill(handle)) {
      loaded = &library;
    } else {
      dlclose(handle);
    }
  });
  return loaded;
}

}  // namespace pm::access
