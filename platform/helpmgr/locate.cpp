// Finding a help library: the directories the environment names, or else the program's own
// directory, the data directory of an installed program beside its bin directory, and the XDG data
// directories.
#include "helpmgr/help.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string_view>

namespace pm::help {
namespace {

std::vector<std::string> Split(const char* list) {
  std::vector<std::string> parts;
  if (!list) return parts;
  for (std::string_view rest = list; !rest.empty();) {
    size_t colon = rest.find(':');
    std::string_view part = rest.substr(0, colon);
    if (!part.empty()) parts.emplace_back(part);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return parts;
}

std::string ProgramDirectory() {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "";
  std::string path(exe, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/'));
}

std::string Parent(const std::string& dir) {
  size_t slash = dir.rfind('/');
  return slash == std::string::npos ? "" : dir.substr(0, slash);
}

bool Readable(const std::string& path) {
  return access(path.c_str(), R_OK) == 0;
}

// `stem` is the library's name without its extension: the name of the program's data directory.
std::vector<std::string> StandardDirectories(const std::string& stem) {
  std::vector<std::string> dirs;
  if (std::string program = ProgramDirectory(); !program.empty()) {
    dirs.push_back(program);
    dirs.push_back(Parent(program) + "/share/" + stem);
  }
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (dataHome && *dataHome) {
    dirs.push_back(std::string(dataHome) + "/" + stem);
  } else if (home && *home) {
    dirs.push_back(std::string(home) + "/.local/share/" + stem);
  }
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  for (const std::string& dir : Split(dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share")) {
    dirs.push_back(dir + "/" + stem);
  }
  return dirs;
}

}  // namespace

std::optional<std::string> FindLibraryFile(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos) return Readable(name) ? std::optional(name) : std::nullopt;
  const char* chosen = std::getenv("PM_HELP_PATH");
  std::vector<std::string> dirs = chosen ? Split(chosen) : StandardDirectories(name.substr(0, name.rfind('.')));
  for (const std::string& dir : dirs) {
    std::string path = dir + "/" + name;
    if (Readable(path)) return path;
  }
  return std::nullopt;
}

}  // namespace pm::help
