// Workplace services: a frame's stored position, size and presentation parameters.
#pragma once

#include <pm/pmdef.h>

// Stores the frame's position, size and minimised state with the fonts and colours of the frame
// and of every window inside it (found again by their ids) in the user profile.
BOOL WinStoreWindowPos(PCSZ pszAppName, PCSZ pszKeyName, HWND hwnd);
// Puts them back; FALSE, and nothing changed, when there is no stored entry or it is unreadable.
BOOL WinRestoreWindowPos(PCSZ pszAppName, PCSZ pszKeyName, HWND hwnd);

// ---- Objects ------------------------------------------------------------------------------------
// The shell's objects this platform knows: the font palette ("WPFontPalette") and the colour palette
// ("WPColorPalette"), each one window per desktop session whichever program opens it. The user
// drags a font or a colour from it onto any window of a platform program of the session.
typedef LHANDLE HOBJECT;

// What WinCreateObject does when the object already exists.
#define CO_FAILIFEXISTS 0
#define CO_REPLACEIFEXISTS 1
#define CO_UPDATEIFEXISTS 2

// Makes the object of class pszClassName, titled pszTitle; the setup string "OPEN=DEFAULT" opens it
// in its default view. An object that already exists is brought to the front (CO_UPDATEIFEXISTS,
// CO_REPLACEIFEXISTS) or left alone with a failure (CO_FAILIFEXISTS). pszLocation is where the
// shell keeps it ("<WP_NOWHERE>": nowhere the user sees). NULLHANDLE for a class it does not know.
HOBJECT WinCreateObject(PCSZ pszClassName, PCSZ pszTitle, PCSZ pszSetupString, PCSZ pszLocation, ULONG ulFlags);
