// The user's base directories for configuration and caches, as the XDG base directory rules place them.
#pragma once

#include <string>

namespace pm {

// $<variable> when it holds an absolute path, else <home>/<underHome>; "" when no home is known either.
std::string UserDirectory(const char* variable, const char* underHome);

// Creates the missing directories above `path`, private to the user.
void MakeParentDirectories(const std::string& path);

}  // namespace pm
