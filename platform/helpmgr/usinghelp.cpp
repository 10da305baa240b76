// The help manager's own help on using help, built into the library from usinghelp.help.
#include "helpmgr/help.h"
#include "helpmgr/helpfile.h"

extern const unsigned char pmUsingHelpLibrary[];
extern const size_t pmUsingHelpLibrarySize;

namespace pm::help {

const Library& UsingHelpLibrary() {
  // Made by the build from a source it has checked: it is always a whole library with panels.
  static const Library library = *ReadLibrary(
      std::string_view(reinterpret_cast<const char*>(pmUsingHelpLibrary), pmUsingHelpLibrarySize));
  return library;
}

}  // namespace pm::help
