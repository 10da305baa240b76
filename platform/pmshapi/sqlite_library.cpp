// SQLite, loaded while the profile is open instead of with the program: a running program that is
// not reading or writing its profile keeps neither the library nor its caches in memory.
//
// The profile calls SQLite by its own names; the library defines those names here, hidden, and each
// forwards to the function of the library loaded. The profile makes every call under its lock, and
// only between loading the library and unloading it.
#include <dlfcn.h>
#include <malloc.h>

#include <cstdarg>

#include <string>

#pragma GCC visibility push(hidden)
#include <sqlite3.h>
#pragma GCC visibility pop

#include "pmshapi/shl.h"

namespace pm::shl {
namespace {

#define PM_SQLITE_FUNCTIONS(X) \
  X(sqlite3_open_v2)           \
  X(sqlite3_close_v2)          \
  X(sqlite3_busy_handler)      \
  X(sqlite3_db_config)         \
  X(sqlite3_sleep)             \
  X(sqlite3_prepare_v2)        \
  X(sqlite3_step)              \
  X(sqlite3_finalize)          \
  X(sqlite3_bind_text)         \
  X(sqlite3_bind_blob)         \
  X(sqlite3_column_text)       \
  X(sqlite3_column_bytes)      \
  X(sqlite3_column_blob)       \
  X(sqlite3_errmsg)            \
  X(sqlite3_errstr)            \
  X(sqlite3_shutdown)

// The library calls its own functions through its symbol table, and it binds them all when loaded:
// found within it first, each is spared a search of every library the program has loaded, which is
// most of the cost of loading it. It imports functions only, so no variable of the program's is
// shadowed. The sanitizers' runtimes refuse that binding.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PM_SQLITE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PM_SQLITE_SANITIZED 1
#endif
#endif
#ifdef PM_SQLITE_SANITIZED
constexpr int kOwnFunctionsFirst = 0;
#else
constexpr int kOwnFunctionsFirst = RTLD_DEEPBIND;
#endif

struct Library {
  void* handle = nullptr;
  std::string error;  // why it could not be loaded
#define PM_SQLITE_POINTER(name) decltype(&::name) name = nullptr;
  PM_SQLITE_FUNCTIONS(PM_SQLITE_POINTER)
#undef PM_SQLITE_POINTER
};

Library& TheLibrary() {
  static Library* library = new Library;  // used until the process ends, also by exit handlers
  return *library;
}

void Load(Library& library) {
  void* handle = dlopen(PM_SQLITE_SONAME, RTLD_LAZY | RTLD_LOCAL | kOwnFunctionsFirst);
  if (!handle) {
    library.error = dlerror();
    return;
  }
  bool complete = true;
#define PM_SQLITE_RESOLVE(name)                                             \
  library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
  complete = complete && library.name;
  PM_SQLITE_FUNCTIONS(PM_SQLITE_RESOLVE)
#undef PM_SQLITE_RESOLVE
  if (!complete) {
    library = Library{};
    library.error = PM_SQLITE_SONAME " lacks a function the profile needs";
    dlclose(handle);
    return;
  }
  library.handle = handle;
}

const Library& Resolved() {
  return TheLibrary();
}

}  // namespace

bool LoadSqlite() {
  Library& library = TheLibrary();
  if (!library.handle) Load(library);
  return library.handle != nullptr;
}

const char* SqliteLoadError() {
  return TheLibrary().error.c_str();
}

void UnloadSqlite() {
  Library& library = TheLibrary();
  if (!library.handle) return;
  // Its memory goes with it, which closing the last connection alone does not give back.
  library.sqlite3_shutdown();
  dlclose(library.handle);
  library = Library{};
  // The heap keeps the pages that SQLite's allocations freed, inside it as well as at its end, and
  // they count as the program's for as long as it runs: they go back to the system now.
  malloc_trim(0);
}

}  // namespace pm::shl

using pm::shl::Resolved;

int sqlite3_open_v2(const char* filename, sqlite3** db, int flags, const char* vfs) {
  return Resolved().sqlite3_open_v2(filename, db, flags, vfs);
}

int sqlite3_close_v2(sqlite3* db) {
  return db ? Resolved().sqlite3_close_v2(db) : SQLITE_OK;
}

int sqlite3_busy_handler(sqlite3* db, int (*handler)(void*, int), void* data) {
  return Resolved().sqlite3_busy_handler(db, handler, data);
}

// The profile sets only switches, which take the new state and where to answer the state now.
int sqlite3_db_config(sqlite3* db, int op, ...) {
  va_list args;
  va_start(args, op);
  int value = va_arg(args, int);
  int* state = va_arg(args, int*);
  va_end(args);
  return Resolved().sqlite3_db_config(db, op, value, state);
}

int sqlite3_sleep(int ms) {
  return Resolved().sqlite3_sleep(ms);
}

int sqlite3_prepare_v2(sqlite3* db, const char* sql, int bytes, sqlite3_stmt** statement, const char** tail) {
  return Resolved().sqlite3_prepare_v2(db, sql, bytes, statement, tail);
}

int sqlite3_step(sqlite3_stmt* statement) {
  return Resolved().sqlite3_step(statement);
}

int sqlite3_finalize(sqlite3_stmt* statement) {
  return statement ? Resolved().sqlite3_finalize(statement) : SQLITE_OK;
}

int sqlite3_bind_text(sqlite3_stmt* statement, int index, const char* text, int bytes, void (*free)(void*)) {
  return Resolved().sqlite3_bind_text(statement, index, text, bytes, free);
}

int sqlite3_bind_blob(sqlite3_stmt* statement, int index, const void* data, int bytes, void (*free)(void*)) {
  return Resolved().sqlite3_bind_blob(statement, index, data, bytes, free);
}

const unsigned char* sqlite3_column_text(sqlite3_stmt* statement, int column) {
  return Resolved().sqlite3_column_text(statement, column);
}

int sqlite3_column_bytes(sqlite3_stmt* statement, int column) {
  return Resolved().sqlite3_column_bytes(statement, column);
}

const void* sqlite3_column_blob(sqlite3_stmt* statement, int column) {
  return Resolved().sqlite3_column_blob(statement, column);
}

const char* sqlite3_errmsg(sqlite3* db) {
  return Resolved().sqlite3_errmsg(db);
}

const char* sqlite3_errstr(int code) {
  return Resolved().sqlite3_errstr(code);
}
