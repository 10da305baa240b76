// Window text through WM_SETWINDOWPARAMS and WM_QUERYWINDOWPARAMS.
#include "pmwin/win.h"

#include "access/access.h"
#include "pmshapi/shl.h"

#include <cstring>

using namespace pm::win;

// The text travels as WM_SETWINDOWPARAMS, so a subclassed window can handle it, and a null pszText
// counts as an empty string. The lock is released before the send because the window procedure
// runs meanwhile.
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
  pthread_testcancel();
  const char* text = pszText ? pszText : "";
  WNDPARAMS wp{};
  wp.fsStatus = WPM_TEXT;
  wp.cchText = static_cast<ULONG>(strlen(text));
  wp.pszText = const_cast<PSZ>(text);
  {
    Guard lock(S().mutex);
    if (!Find(hwnd)) return FALSE;
  }
  BOOL ok = WinSendMsg(hwnd, WM_SETWINDOWPARAMS, MPFROMP(&wp), MPVOID) != nullptr;
  bool topLevel;
  {
    // The window is looked up again because its procedure may have destroyed it; topLevel is then
    // false.
    Guard lock(S().mutex);
    Window* w = Find(hwnd);
    topLevel = w && IsTopLevel(w);
  }
  // The desktop shows a top-level window's text as its title, and the task list follows it.
  if (topLevel) {
    if (pm::display::Driver* d = pm::display::Current()) d->SetSurfaceTitle(hwnd, text);
  }
  pm::shl::WindowTextChanged(hwnd, text);
  pm::access::Tell(hwnd, pm::access::Change::Text);
  return ok;
}

// Clearing the first byte makes an unanswered query return 0, and the last byte is forced to zero:
// a buffer of 8 yields at most 7 characters.
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCHAR pchBuffer) {
  pthread_testcancel();
  if (!pchBuffer || cchBufferMax <= 0) return 0;
  pchBuffer[0] = '\0';
  WNDPARAMS wp{};
  wp.fsStatus = WPM_TEXT;
  wp.cchText = static_cast<ULONG>(cchBufferMax);
  wp.pszText = pchBuffer;
  WinSendMsg(hwnd, WM_QUERYWINDOWPARAMS, MPFROMP(&wp), MPVOID);
  pchBuffer[cchBufferMax - 1] = '\0';
  return static_cast<LONG>(strlen(pchBuffer));
}

LONG WinQueryWindowTextLength(HWND hwnd) {
  pthread_testcancel();
  WNDPARAMS wp{};
  // Asks for the length alone, so no buffer is needed.
  wp.fsStatus = WPM_CCHTEXT;
  WinSendMsg(hwnd, WM_QUERYWINDOWPARAMS, MPFROMP(&wp), MPVOID);
  return static_cast<LONG>(wp.cchText);
}
