// The program's shared state and its values at start.
#include "globals.h"

// Defines the shared variables; ResetProgramState assigns the same start values again, so a
// changed value must be changed in both places.
SETTINGS settings = kDefaultSettings;
HWND hwndSysMenu = NULLHANDLE;
HWND hwndContextMenu = NULLHANDLE;
HWND hwndDIL = NULLHANDLE;
TID tidEvaluation = 0;
BOOL fBusy = FALSE;
std::atomic<BOOL> resultshowed{FALSE};
// WatchClipboard acts only on a difference, so from TRUE a first look that finds no text disables
// the paste controls.
BOOL MN_PASTE_ON = TRUE;
HWND hwndHelp = NULLHANDLE;
BOOL helpAvailable = FALSE;
HWND hwndProductInfo = NULLHANDLE;
LONG instanceNumber = 1;
BOOL fOwnResumeKey = FALSE;

// Only assigns: it destroys no window and stops no thread.
void ResetProgramState() {
  settings = kDefaultSettings;
  hwndSysMenu = hwndContextMenu = hwndDIL = NULLHANDLE;
  tidEvaluation = 0;
  fBusy = FALSE;
  resultshowed = FALSE;
  MN_PASTE_ON = TRUE;
  hwndHelp = NULLHANDLE;
  helpAvailable = FALSE;
  hwndProductInfo = NULLHANDLE;
  instanceNumber = 1;
  fOwnResumeKey = FALSE;
}
