// Global keys held by windows of this process (global_keys.cpp).
#pragma once

#include <pm/pmdef.h>

namespace pm::win {

// The window that holds the key of a global key event (keyCode = WM_CHAR's mp2); when none holds
// that key exactly, any holder; NULLHANDLE when this process holds no global key.
HWND GlobalKeyHolder(ULONG keyCode);

// A window that goes lets go of its key.
void ForgetGlobalKeys(HWND hwnd);

}  // namespace pm::win
