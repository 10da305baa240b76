// The user's base directories for configuration and caches.
#include "common/user_dirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace pm {

// Works out a per-user base directory as a string, without checking that it exists, and separately
// creates the directories that lead to a path.
std::string UserDirectory(const char* variable, const char* underHome) {
  if (const char* value = getenv(variable); value && value[0] == '/') return value;
  std::string home = getenv("HOME") ? getenv("HOME") : "";
  if (home.empty()) {
    passwd entry;
    passwd* user = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &user) == 0 && user && user->pw_dir) {
      home = user->pw_dir;
    }
  }
  return home.empty() ? "" : home + "/" + underHome;
}

int MakeParentDirectories(const std::string& path) {
  // The search starts past a leading slash and stops before the last name: "/a/b/c" makes "/a",
  // then "/a/b".
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::string directory = path.substr(0, slash);
    if (mkdir(directory.c_str(), 0700) == 0) continue;
    // Saved before stat can overwrite it; mkdir also fails for a directory that already exists.
    int error = errno;
    struct stat st;
    if (stat(directory.c_str(), &st) != 0) return error;
  }
  return 0;
}

namespace {

// A directory of this user's that nobody else may enter: not a link, and no access for the group or
// others.
bool PrivateDirectory(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 077) == 0;
}

// The longest directory whose names still fit a socket's address with room to spare.
constexpr size_t kMaxRuntimePath = 80;

std::string FindRuntimeDirectory(const char* base) {
  if (!base || base[0] != '/' || !PrivateDirectory(base)) return "";
  std::string directory = std::string(base) + "/pm";
  if (directory.size() > kMaxRuntimePath) return "";
  if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return "";
  return PrivateDirectory(directory) ? directory : "";
}

// The last answer, kept for as long as the variable holds the same value (tests change it), since it
// is asked for at every open of a segment.
struct RuntimeAnswer {
  std::mutex mutex;
  bool asked = false, warned = false;
  std::string base, directory;
};

}  // namespace

std::string RuntimeDirectory() {
  static auto* answer = new RuntimeAnswer;  // still asked for by exit handlers
  const char* variable = getenv("XDG_RUNTIME_DIR");
  const std::string base = variable ? variable : "";
  std::lock_guard guard(answer->mutex);
  if (answer->asked && answer->base == base) return answer->directory;
  answer->asked = true;
  answer->base = base;
  answer->directory = FindRuntimeDirectory(variable);
  if (answer->directory.empty() && !answer->warned) {
    answer->warned = true;
    fprintf(stderr,
            "pm: $XDG_RUNTIME_DIR is %s; the session's shared memory and request sockets go to the "
            "system-wide places, where another user can take their names first\n",
            base.empty() ? "not set" : "not a directory of this user's alone");
  }
  return answer->directory;
}

}  // namespace pm
