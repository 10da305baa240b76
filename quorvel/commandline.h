// The command line: --version and --help answer and end the program, anything else is refused.
#pragma once

#include <optional>

// The exit status when the command line ends the program before it starts (after printing the
// version, the usage, or what is wrong), nothing when it starts as usual.
std::optional<int> HandleCommandLine(int argc, char** argv);
