// The user's base directories for configuration and caches, as the XDG base directory rules place them.
#pragma once

#include <string>

namespace pm {

// $<variable> when it holds an absolute path, else <home>/<underHome>; "" when no home is known either.
std::string UserDirectory(const char* variable, const char* underHome);

// Creates the missing directories above `path`, private to the user. Answers errno for the first one
// that is missing and cannot be made (a read-only file system, a directory we may not write), else 0.
int MakeParentDirectories(const std::string& path);

}  // namespace pm
