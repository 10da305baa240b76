// quorvel: the one-line desktop calculator.
#include "startup.h"

int main() {
  Quorvel app;
  if (!StartQuorvel(app)) return 1;
  RunMessageLoop(app);
  EndQuorvel(app);
  return 0;
}
