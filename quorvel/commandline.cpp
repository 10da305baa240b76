// The command line: --version and --help answer and end the program, anything else is refused.
#include "commandline.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Chooses by argument count and first argument whether the program starts: no argument gives an
// empty optional, a lone known option prints to stdout and gives 0, and the rest goes to stderr
// with status 2. Only the usage text needs the data directory, derived from the running
// executable's path.
constexpr int kUsageError = 2;  // as shell tools report a wrong argument

// Where the installed program's data lives: share/quorvel beside its bin directory.
std::string DataDirectory() {
  char exe[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length; on
  // failure a descriptive phrase takes the path's place in the usage text.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "share/quorvel beside the program's bin directory";
  std::string path(exe, static_cast<size_t>(n));
  // For /usr/bin/quorvel, bin is /usr/bin and prefix is /usr, giving /usr/share/quorvel.
  std::string bin = path.substr(0, path.rfind('/'));
  std::string prefix = bin.substr(0, bin.rfind('/'));
  return prefix + "/share/quorvel";
}

void PrintUsage() {
  std::printf(
      "Usage: quorvel [--help | --version]\n"
      "A one-line desktop calculator: type an expression such as 2pi * sqrt(2) and press Enter.\n"
      "\n"
      "Environment:\n"
      "  DISPLAY          the X display to show the window on\n"
      "  XDG_CONFIG_HOME  where the profile is kept (default ~/.config)\n"
      "  PM_PROFILE       a file to use as the profile instead\n"
      "  PM_DRIVER        'headless' runs without a display\n"
      "  PM_SESSION       names the desktop session of a headless program\n"
      "\n"
      "Data:\n"
      "  profile  $XDG_CONFIG_HOME/quorvel/profile.sqlite (settings, window position, fonts, colours)\n"
      "  data     %s\n",
      DataDirectory().c_str());
}

}  // namespace

std::optional<int> HandleCommandLine(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("quorvel %s\n", QUORVEL_VERSION);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    PrintUsage();
    return 0;
  }
  const char* wrong = argv[1];
  // A known option followed by more is not itself the unknown one, so '--help x' names x.
  if (argc > 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "--help") == 0))
    wrong = argv[2];
  std::fprintf(stderr, "quorvel: unknown option '%s'\nTry 'quorvel --help' for more information.\n", wrong);
  return kUsageError;
}
