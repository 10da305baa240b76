// The settings notebook: one per instance, titled after the instance's main window.
#pragma once

#include <pm/pm.h>

// Opens the notebook for the main frame, or brings the open one to the front and answers 0.
HWND SettingsWindow(HWND hwndFrame);
MRESULT EXPENTRY SettingsWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Adds a major-tab page at the end with a status line, sized by the notebook; null texts and a null
// page are left out. Answers the page id.
ULONG InsertPage(HWND hwndNotebook, HWND hwndPage, PSZ pszStatusText, PSZ pszTabText);
