// The program's state that its modules share, all of it in one place: the options, the windows made
// by the client, the calculation's thread and flags, and the paste controls' state.
#pragma once

#include <pm/pm.h>

#include <atomic>

#include "settings.h"

// The options in force, read in place by every module; the client's QWL_USER word points here.
extern SETTINGS settings;

// Made by the client window when it is created.
extern HWND hwndSysMenu;
extern HWND hwndContextMenu;
extern HWND hwndDIL;

// The most recently started calculation thread.
extern TID tidEvaluation;
// A calculation runs (between UM_BUSY and UM_DONE).
extern BOOL fBusy;
// Set once the outcome of a compile is on show; cleared by the next change of the input text.
extern std::atomic<BOOL> resultshowed;

// The help instance tied to the main frame, or 0; help is available only when it was made without
// error and tied to the frame.
extern HWND hwndHelp;
extern BOOL helpAvailable;

// The paste controls are enabled: the clipboard held text at the last look.
extern BOOL MN_PASTE_ON;

// The product-information dialog once it was first shown, or 0.
extern HWND hwndProductInfo;

// This copy's instance number (1 for the first), and whether the resume key in `settings` is this
// copy's own: a later copy keeps the key it chose under its number (resumekey.h).
extern LONG instanceNumber;
extern BOOL fOwnResumeKey;

// Every value above as it is when the program starts: for a process that runs the program more
// than once, as the tests do.
void ResetProgramState();
