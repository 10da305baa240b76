// The demo's window: a class of its own that paints, takes typed text and uses the clipboard.
#pragma once

#include <pm/pm.h>

// Registers the classes, creates the window titled "PM Demo" in the middle of the screen, shows and
// activates it and adds it to the switch list. NULLHANDLE when it cannot be made.
HWND CreateDemoWindow(HAB hab);
