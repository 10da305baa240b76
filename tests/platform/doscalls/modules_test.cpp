// Module handles: registered modules by name and by address, the main program, loaded libraries.
#include <pm/doscalls.h>

#include "doscalls/dos.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// An address inside the test program itself.
int InTheProgram() {
  // Only the address of this function is used, so its result does not matter.
  return 1;
}

// readlink writes no terminating NUL. The zeroed buffer with one byte held back supplies it, and a
// failure gives an empty string.
std::string ExecutablePath() {
  char path[4096] = {};
  return readlink("/proc/self/exe", path, sizeof path - 1) > 0 ? path : "";
}

// Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
// returned.
std::string BaseName(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);
}

// The handle starts as a junk value, so a failing query that leaves it untouched is caught: it
// must be set to NULLHANDLE whenever the result is an error.
HMODULE Query(const std::string& name) {
  HMODULE module = 0xDEAD;
  APIRET rc = DosQueryModuleHandle(name.c_str(), &module);
  EXPECT_EQ(rc == NO_ERROR, module != NULLHANDLE) << name;
  return module;
}

std::string ModulePath(HMODULE module) {
  char path[4096] = {};
  return DosQueryModuleName(module, sizeof path, path) == NO_ERROR ? path : "";
}

TEST(Modules, AnswerByNameAndByAddress) {
  // A module is registered with any address inside it. InTheProgram lies in the executable and
  // DosSleep in the platform's shared library, which is why two different handles are expected.
  HMODULE program = pm::dos::RegisterModule("alpha", reinterpret_cast<const void*>(&InTheProgram));
  HMODULE library = pm::dos::RegisterModule("beta", reinterpret_cast<const void*>(&DosSleep));
  ASSERT_NE(program, NULLHANDLE);
  ASSERT_NE(library, NULLHANDLE);
  ASSERT_NE(program, library);

  // Case, directory, extension and the lib prefix do not count: "C:\\MODULES\\ALPHA.DLL" and
  // "libalpha.so" both come down to alpha.
  struct {
    std::string name;
    HMODULE expected;
  } names[] = {
      {"alpha", program},
      {"ALPHA", program},
      {"alpha.dll", program},
      {"C:\\MODULES\\ALPHA.DLL", program},
      {"libalpha.so", program},
      {"beta", library},
      {BaseName(ExecutablePath()), program},  // the main program is the module registered from it
      {BaseName(ExecutablePath()) + ".exe", program},
      {"gamma", NULLHANDLE},
      {"", NULLHANDLE},
  };
  for (const auto& row : names) EXPECT_EQ(Query(row.name), row.expected) << row.name;
  // Query hides the error code, so the code for an unknown name is checked by a direct call.
  HMODULE module = 0xDEAD;
  EXPECT_EQ(DosQueryModuleHandle("gamma", &module), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(module, NULLHANDLE);

  int onTheStack = 0;
  auto onTheHeap = std::make_unique<int>(0);
  // These are other functions than the registered ones, so the answer has to come from the module
  // that contains the address and not from a comparison with the registered address.
  EXPECT_EQ(pm::dos::ModuleFromAddress(reinterpret_cast<const void*>(&ExecutablePath)), program);
  EXPECT_EQ(pm::dos::ModuleFromAddress(reinterpret_cast<const void*>(&DosFreeMem)), library);
  EXPECT_EQ(pm::dos::ModuleFromAddress(stdout), NULLHANDLE) << "libc";
  EXPECT_EQ(pm::dos::ModuleFromAddress(&onTheStack), NULLHANDLE);
  EXPECT_EQ(pm::dos::ModuleFromAddress(onTheHeap.get()), NULLHANDLE);

  // The name matches alpha despite its case and extension, so the first handle comes back and the
  // stack address is ignored. The first spelling of the name is kept too.
  EXPECT_EQ(pm::dos::RegisterModule("Alpha.DLL", &onTheStack), program) << "a name registers once";
  EXPECT_STREQ(pm::dos::ModuleName(program), "alpha");
  EXPECT_EQ(pm::dos::ModuleName(0xDEAD), nullptr);
  // The module keeps this pointer beyond the end of the test, so what it points to must be static.
  static const int table = 42;
  pm::dos::SetModuleData(program, &table);
  EXPECT_EQ(pm::dos::ModuleData(program), &table);
  EXPECT_EQ(pm::dos::ModuleData(library), nullptr);

  EXPECT_EQ(DosFreeModule(program), NO_ERROR);
  EXPECT_EQ(Query("alpha"), program) << "modules stay for the process";
  EXPECT_EQ(DosFreeModule(0xDEAD), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosFreeModule(NULLHANDLE), ERROR_INVALID_HANDLE);
}

// Nothing is registered here: the names have to be resolved from the executable's own file name
// and from the libraries already loaded.
TEST(Modules, MainProgramAndLoadedLibrariesAnswerByFileName) {
  std::string exe = ExecutablePath();
  HMODULE program = Query(BaseName(exe));
  ASSERT_NE(program, NULLHANDLE);
  EXPECT_EQ(ModulePath(program), exe);
  PPIB pib = nullptr;
  ASSERT_EQ(DosGetInfoBlocks(nullptr, &pib), NO_ERROR);
  EXPECT_EQ(ModulePath(pib->pib_hmte), exe);

  HMODULE platform = Query("PM.DLL");  // libpm.so
  ASSERT_NE(platform, NULLHANDLE);
  EXPECT_NE(platform, program);
  EXPECT_EQ(BaseName(ModulePath(platform)), "libpm.so");
  EXPECT_EQ(pm::dos::ModuleFromAddress(reinterpret_cast<const void*>(&DosSleep)), platform);

  // Four bytes cannot hold the path, which gives an error of its own. An unknown handle with the
  // same short buffer gives the handle's error, so the handle is checked first.
  char tiny[4] = {};
  EXPECT_EQ(DosQueryModuleName(program, sizeof tiny, tiny), ERROR_BAD_LENGTH);
  EXPECT_EQ(DosQueryModuleName(0xDEAD, sizeof tiny, tiny), ERROR_INVALID_HANDLE);
}

}  // namespace
