// The program's life: start-up up to the message loop, the loop, and the ordered shutdown.
#pragma once

#include <pm/pm.h>

#include <string>

struct Quorvel {
  HAB hab = NULLHANDLE;
  HMQ hmq = NULLHANDLE;
  HWND frame = NULLHANDLE;
  HWND client = NULLHANDLE;
  std::string title;
  LONG instance = 1;
};

// Creates and shows the numbered instance's window, ready for the message loop; FALSE when the
// window system cannot be reached (it has said why).
BOOL StartQuorvel(Quorvel& app);
void RunMessageLoop(Quorvel& app);
// Hides the window, stores its position and releases everything, in that order.
void EndQuorvel(Quorvel& app);
