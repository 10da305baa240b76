// The user's base directories for configuration and caches.
#include "common/user_dirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace pm {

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

void MakeParentDirectories(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0700);
  }
}

}  // namespace pm
