// Accessibility: what the platform cannot see for itself when it shows windows to assistive
// technology (screen readers, voice control). The platform knows its own classes; a class that a
// program or library registers tells here what its windows are, and a window may carry a
// description for the user.
#pragma once

#include <pm/pmdef.h>

// What the windows of a class are to the user.
#define ACCROLE_DEFAULT 0    // as the platform sees it: a frame's client, an unknown class a panel
#define ACCROLE_NONE 1       // nothing the user needs: left out, with everything inside it
#define ACCROLE_FRAME 2      // a top-level frame with a title
#define ACCROLE_PANEL 3      // a part of a window that holds others
#define ACCROLE_LABEL 4      // a text that the user reads
#define ACCROLE_PUSHBUTTON 5 // a button that acts when pressed
#define ACCROLE_STATUSBAR 6  // the window's status line
#define ACCROLE_DOCUMENT 7   // a page of text that the user reads

#define ACCF_LIVE 0x0001  // changes of the windows' text are told as they happen, after what is said

// Declares the windows of class pszClassName as ulRole with the ACCF_* flags fl. FALSE for an
// unknown role or a name that is not given.
BOOL PmSetClassAccessibility(PCSZ pszClassName, ULONG ulRole, ULONG fl);
// A description of what the window is for, told with its name; NULL or "" removes it.
BOOL PmSetAccessibleDescription(HWND hwnd, PCSZ pszDescription);
