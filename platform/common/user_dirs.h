// The user's base directories for configuration and caches, as the XDG base directory rules place them.
#pragma once

#include <string>

namespace pm {

// $<variable> when it holds an absolute path, else <home>/<underHome>; "" when no home is known either.
std::string UserDirectory(const char* variable, const char* underHome);

// Creates the missing directories above `path`, private to the user. Answers errno for the first one
// that is missing and cannot be made (a read-only file system, a directory we may not write), else 0.
int MakeParentDirectories(const std::string& path);

// The directory for what the processes of the user's desktop sessions share by name (memory
// segments, request sockets): "$XDG_RUNTIME_DIR/pm", made when missing. Only the user can make a
// name there, since both directories are the user's with no access for anyone else. "" when
// $XDG_RUNTIME_DIR is unset or is not such a directory: the callers then use the system-wide places,
// where another user may take a name first, which is said once on stderr.
std::string RuntimeDirectory();

}  // namespace pm
