// Workplace services: a frame's stored position, size and presentation parameters.
#pragma once

#include <pm/pmdef.h>

// Stores the frame's position, size and minimised state with the fonts and colours of the frame
// and of every window inside it (found again by their ids) in the user profile.
BOOL WinStoreWindowPos(PCSZ pszAppName, PCSZ pszKeyName, HWND hwnd);
// Puts them back; FALSE, and nothing changed, when there is no stored entry or it is unreadable.
BOOL WinRestoreWindowPos(PCSZ pszAppName, PCSZ pszKeyName, HWND hwnd);
