// Window classes: registration and the descriptions that superclasses build on.
#include "pmwin/win.h"

#include <cstring>

using namespace pm::win;

// Keeps the table of window classes, keyed by name, in the shared state under its mutex.
// Registration fills an entry, the info query copies out its procedure, style and data size, and
// the name query goes from a window to its class.
BOOL WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
  pthread_testcancel();
  if (!pszClassName || !*pszClassName) return FALSE;
  RegisterStandardClasses();
  Guard lock(S().mutex);
  auto& entry = S().classes[pszClassName];
  // An existing Class object is updated in place, so pointers to it stay valid.
  if (!entry) entry = std::make_unique<Class>();
  // Re-registering a class replaces its procedure and data, as a program may do after a library.
  entry->name = pszClassName;
  entry->proc = pfnWndProc ? pfnWndProc : WinDefWindowProc;
  entry->style = flStyle;
  entry->cbWindowData = cbWindowData;
  return TRUE;
}

BOOL WinQueryClassInfo(HAB, PCSZ pszClassName, PCLASSINFO pClassInfo) {
  pthread_testcancel();
  if (!pszClassName || !pClassInfo) return FALSE;
  RegisterStandardClasses();
  Guard lock(S().mutex);
  auto it = S().classes.find(pszClassName);
  if (it == S().classes.end()) return FALSE;
  pClassInfo->flClassStyle = it->second->style;
  pClassInfo->pfnWindowProc = it->second->proc;
  pClassInfo->cbWindowData = it->second->cbWindowData;
  return TRUE;
}

LONG WinQueryClassName(HWND hwnd, LONG cchMax, PCHAR pch) {
  pthread_testcancel();
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  if (!w || !w->cls || !pch || cchMax <= 0) return 0;
  // One byte is kept for the terminator: with cchMax 5, an 8-byte name is cut to 4.
  LONG n = static_cast<LONG>(std::min<size_t>(w->cls->name.size(), cchMax - 1));
  memcpy(pch, w->cls->name.data(), n);
  pch[n] = '\0';
  return n;
}
