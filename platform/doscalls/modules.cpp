// Module handles: the registry of modules by name and by the shared object that holds them.
#include "doscalls/dos.h"

#include <dlfcn.h>
#include <link.h>

#include <cctype>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

namespace pm::dos {
namespace {

struct Module {
  std::string name;
  std::string key;   // the name as lookups compare it
  const void* base;  // start of the shared object, nullptr when unknown
  std::string path;  // file of the shared object
  bool registered;   // by the module itself, not found by a lookup of its file name
  const void* data = nullptr;
  unsigned long registration = 0;  // when it last registered: the latest answers for its object
};

struct Modules {
  std::mutex mutex;
  std::deque<Module> list;  // handle = index + 1; a deque keeps names in place as it grows
  unsigned long registrations = 0;
};

Modules& TheModules() {
  static Modules* modules = new Modules;  // lives for the whole process, also past exit handlers
  return *modules;
}

bool EndsWith(const std::string& text, const char* tail) {
  size_t n = strlen(tail);
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// "C:\\APP\\BRINTEL.DLL", "brintel" and "/usr/lib/libbrintel.so.1" all give "brintel".
std::string LookupKey(const std::string& name) {
  size_t slash = name.find_last_of("/\\");
  std::string key = slash == std::string::npos ? name : name.substr(slash + 1);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  size_t so = key.find(".so");
  if (so != std::string::npos && (so + 3 == key.size() || key[so + 3] == '.')) {
    key.resize(so);
    if (key.rfind("lib", 0) == 0) key.erase(0, 3);
  } else if (EndsWith(key, ".dll") || EndsWith(key, ".exe")) {
    key.resize(key.size() - 4);
  }
  return key;
}

// Finds a loaded object (the main program is the first, with an empty name) and answers an
// address inside it, for dladdr to tell its base as it does for any other address.
struct ObjectSearch {
  std::string key;
  bool mainProgram = false;
  const void* address = nullptr;
  std::string path;
};

int VisitObject(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<ObjectSearch*>(data);
  const char* name = info->dlpi_name != nullptr ? info->dlpi_name : "";
  bool match = search->mainProgram || (*name != '\0' && LookupKey(name) == search->key);
  if (!match) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    if (info->dlpi_phdr[i].p_type == PT_LOAD) {
      search->address = reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
      search->path = name;
      return 1;
    }
  }
  return 0;
}

const void* BaseOf(const void* address) {
  Dl_info info{};
  if (address == nullptr || dladdr(address, &info) == 0) return nullptr;
  return info.dli_fbase;
}

const void* MainProgramBase() {
  static const void* base = [] {
    ObjectSearch search;
    search.mainProgram = true;
    dl_iterate_phdr(VisitObject, &search);
    return BaseOf(search.address);
  }();
  return base;
}

struct SharedObject {
  const void* base = nullptr;
  std::string path;
};

SharedObject ObjectContaining(const void* address) {
  Dl_info info{};
  if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fbase == nullptr) return {};
  // The loader names the main program as it was invoked, perhaps relative to a former directory.
  if (info.dli_fbase == MainProgramBase()) return {info.dli_fbase, ExecutablePath()};
  return {info.dli_fbase, info.dli_fname != nullptr ? info.dli_fname : ""};
}

template <typename Match>
HMODULE Find(const Modules& modules, Match match) {
  for (size_t i = 0; i < modules.list.size(); ++i) {
    if (match(modules.list[i])) return static_cast<HMODULE>(i + 1);
  }
  return NULLHANDLE;
}

HMODULE FindByKey(const Modules& modules, const std::string& key) {
  return Find(modules, [&](const Module& m) { return m.key == key; });
}

// A module that registered itself wins over the entry a lookup by file name made for the same
// shared object, since only it carries the resources; of several names one shared object registered
// under, the one it registered last.
HMODULE FindByBase(const Modules& modules, const void* base) {
  if (base == nullptr) return NULLHANDLE;
  HMODULE latest = NULLHANDLE;
  for (size_t i = 0; i < modules.list.size(); ++i) {
    const Module& m = modules.list[i];
    if (m.base == base && m.registered &&
        (latest == NULLHANDLE || m.registration > modules.list[latest - 1].registration))
      latest = static_cast<HMODULE>(i + 1);
  }
  return latest != NULLHANDLE ? latest : Find(modules, [&](const Module& m) { return m.base == base; });
}

HMODULE Add(Modules& modules, const std::string& name, const SharedObject& object, bool registered) {
  modules.list.push_back(Module{name, LookupKey(name), object.base, object.path, registered});
  return static_cast<HMODULE>(modules.list.size());
}

Module* Lookup(Modules& modules, HMODULE handle) {
  return handle >= 1 && handle <= modules.list.size() ? &modules.list[handle - 1] : nullptr;
}

// A loaded object that no module registered from answers under its file name.
HMODULE AddLoadedObject(Modules& modules, const std::string& name, ObjectSearch& search) {
  dl_iterate_phdr(VisitObject, &search);
  SharedObject object = ObjectContaining(search.address);
  if (object.base == nullptr) return NULLHANDLE;
  if (HMODULE known = FindByBase(modules, object.base)) return known;
  return Add(modules, name, object, false);
}

HMODULE MainModuleLocked(Modules& modules) {
  ObjectSearch search;
  search.mainProgram = true;
  return AddLoadedObject(modules, BaseName(ExecutablePath()), search);
}

}  // namespace

HMODULE RegisterModule(const char* name, const void* addressInModule) {
  if (name == nullptr || *name == '\0') return NULLHANDLE;
  Modules& modules = TheModules();
  std::lock_guard<std::mutex> lock(modules.mutex);
  SharedObject object = ObjectContaining(addressInModule);
  HMODULE handle = FindByKey(modules, LookupKey(name));
  if (handle != NULLHANDLE) {
    Module& module = modules.list[handle - 1];
    if (!module.registered) module = Module{name, LookupKey(name), object.base, object.path, true};
  } else {
    handle = Add(modules, name, object, true);
  }
  modules.list[handle - 1].registration = ++modules.registrations;
  return handle;
}

HMODULE ModuleFromAddress(const void* address) {
  const void* base = BaseOf(address);
  Modules& modules = TheModules();
  std::lock_guard<std::mutex> lock(modules.mutex);
  return FindByBase(modules, base);
}

const char* ModuleName(HMODULE module) {
  Modules& modules = TheModules();
  std::lock_guard<std::mutex> lock(modules.mutex);
  Module* m = Lookup(modules, module);
  return m != nullptr ? m->name.c_str() : nullptr;
}

void SetModuleData(HMODULE module, const void* data) {
  Modules& modules = TheModules();
  std::lock_guard<std::mutex> lock(modules.mutex);
  if (Module* m = Lookup(modules, module)) m->data = data;
}

const void* ModuleData(HMODULE module) {
  Modules& modules = TheModules();
  std::lock_guard<std::mutex> lock(modules.mutex);
  Module* m = Lookup(modules, module);
  return m != nullptr ? m->data : nullptr;
}

HMODULE MainModule() {
  Modules& modules = TheModules();
  std::lock_guard<std::mutex> lock(modules.mutex);
  return MainModuleLocked(modules);
}

}  // namespace pm::dos

using namespace pm::dos;

APIRET DosQueryModuleHandle(PCSZ pszModname, PHMODULE phmod) {
  pthread_testcancel();
  if (pszModname == nullptr || phmod == nullptr) return ERROR_INVALID_PARAMETER;
  *phmod = NULLHANDLE;
  std::string key = LookupKey(pszModname);
  if (key.empty()) return ERROR_MOD_NOT_FOUND;
  Modules& modules = TheModules();
  std::lock_guard<std::mutex> lock(modules.mutex);
  HMODULE handle = FindByKey(modules, key);
  if (handle != NULLHANDLE && !modules.list[handle - 1].registered) {
    handle = FindByBase(modules, modules.list[handle - 1].base);
  }
  if (handle == NULLHANDLE && key == LookupKey(BaseName(ExecutablePath()))) {
    handle = MainModuleLocked(modules);
  }
  if (handle == NULLHANDLE) {
    ObjectSearch search;
    search.key = key;
    handle = AddLoadedObject(modules, key, search);
  }
  if (handle == NULLHANDLE) return ERROR_MOD_NOT_FOUND;
  *phmod = handle;
  return NO_ERROR;
}

APIRET DosQueryModuleName(HMODULE hmod, ULONG cbName, PCHAR pch) {
  pthread_testcancel();
  Modules& modules = TheModules();
  std::lock_guard<std::mutex> lock(modules.mutex);
  Module* m = Lookup(modules, hmod);
  if (m == nullptr) return ERROR_INVALID_HANDLE;
  if (pch == nullptr) return ERROR_INVALID_PARAMETER;
  const std::string& path = m->path.empty() ? m->name : m->path;
  if (path.size() + 1 > cbName) return ERROR_BAD_LENGTH;
  memcpy(pch, path.c_str(), path.size() + 1);
  return NO_ERROR;
}

APIRET DosFreeModule(HMODULE hmod) {
  pthread_testcancel();
  Modules& modules = TheModules();
  std::lock_guard<std::mutex> lock(modules.mutex);
  return Lookup(modules, hmod) != nullptr ? NO_ERROR : ERROR_INVALID_HANDLE;
}
