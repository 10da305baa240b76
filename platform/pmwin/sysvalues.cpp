// System values and the alarm: what the desktop tells every window about itself, and its sound.
#include "pmgpi/gpi.h"
#include "pmwin/win.h"

namespace {

// The bars that hold a line of text (title bar, menu bar) grow with the text on a display of a
// higher resolution, and borders and scroll bars with them; the sizes are those at the standard
// resolution.
LONG AtDisplayDpi(LONG pixels) {
  return pm::gpi::ScaledToDisplay(pixels);
}

}  // namespace

LONG PmScaleToDisplay(LONG pixels) {
  return pm::gpi::ScaledToDisplay(pixels);
}

LONG WinQuerySysValue(HWND, LONG iSysValue) {
  pm::display::Driver* d = pm::display::Current();
  SIZEL screen = d ? d->ScreenSize() : SIZEL{1024, 768};
  switch (iSysValue) {
    case SV_CXSCREEN: return screen.cx;
    case SV_CYSCREEN: return screen.cy;
    case SV_CXFULLSCREEN: return screen.cx;
    case SV_CYFULLSCREEN: return screen.cy - 20;
    case SV_DBLCLKTIME: return 500;
    case SV_CXDBLCLK:
    case SV_CYDBLCLK: return 4;
    case SV_CXBORDER:
    case SV_CYBORDER: return AtDisplayDpi(1);
    case SV_CXSIZEBORDER:
    case SV_CYSIZEBORDER: return AtDisplayDpi(4);
    case SV_CXDLGFRAME:
    case SV_CYDLGFRAME: return AtDisplayDpi(3);
    case SV_CYTITLEBAR: return AtDisplayDpi(20);
    case SV_CXMINMAXBUTTON: return AtDisplayDpi(20);
    case SV_CYMINMAXBUTTON: return AtDisplayDpi(18);
    case SV_CYMENU: return AtDisplayDpi(20);
    case SV_CXICON:
    case SV_CYICON:
    case SV_CXPOINTER:
    case SV_CYPOINTER: return 32;
    case SV_CXMINTRACK: return 80;
    case SV_CYMINTRACK: return 30;
    case SV_CXMAXTRACK: return screen.cx + 8;
    case SV_CYMAXTRACK: return screen.cy + 8;
    case SV_CXVSCROLL:
    case SV_CYHSCROLL: return AtDisplayDpi(16);
    case SV_CURSORRATE: return 500;
    case SV_ALARM: return TRUE;
    default: return 0;
  }
}

BOOL WinAlarm(HWND, ULONG rgfType) {
  pthread_testcancel();
  pm::display::Driver* d = pm::display::Current();
  // The type is unsigned, so checking the upper end is enough.
  if (!d || rgfType > WA_ERROR) return FALSE;
  d->Alarm(rgfType);
  return TRUE;
}
