// The user's base directories for configuration and caches.
#include "common/user_dirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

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

}  // namespace pm
