// quorvel: the one-line desktop calculator.
#include "commandline.h"
#include "startup.h"

// Runs startup, message loop and shutdown in turn, unless the command line yields a status.
int main(int argc, char** argv) {
  if (std::optional<int> status = HandleCommandLine(argc, argv)) return *status;
  Quorvel app;
  if (!StartQuorvel(app)) return 1;
  RunMessageLoop(app);
  EndQuorvel(app);
  return 0;
}
