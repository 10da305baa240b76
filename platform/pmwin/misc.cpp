// Pointers, the alarm, system values, window processes, rectangle helpers and destruction notices.
#include "pmgpi/gpi.h"
#include "pmwin/win.h"

#include <unistd.h>

#include <algorithm>

namespace pm::shl {
// Answers small window-system calls: mouse pointers, the alarm, system values, a window's thread,
// and rectangle arithmetic. The pointer calls share the current handle and a table of images, both
// guarded by the global mutex. RegisterPointerImage hands out a handle, and WinSetPointer later
// resolves it through FindPointerImage and passes the pixels to the display driver. The rectangle
// helpers touch nothing but their arguments.
void WindowDestroyed(HWND hwnd);
}

namespace pm::win {

void NotifyDestroyed(HWND hwnd) {
  pm::shl::WindowDestroyed(hwnd);
}

}  // namespace pm::win

using namespace pm::win;

namespace {
// A handle with all upper 16 bits set is a system pointer whose number sits in the lower 16;
// registered images count up from 0x100.
constexpr HPOINTER kSystemPointerBase = 0xFFFF0000u;
}

HPOINTER WinQuerySysPointer(HWND, LONG iptr, BOOL) {
  // Numbers above 16 bits would run into the marker bits. Number 3 becomes 0xFFFF0003.
  if (iptr < SPTR_ARROW || iptr > 0xFFFF) return NULLHANDLE;
  return kSystemPointerBase | static_cast<HPOINTER>(iptr);
}

BOOL WinSetPointer(HWND, HPOINTER hptrNew) {
  pthread_testcancel();
  {
    Guard lock(S().mutex);
    // An unchanged pointer does not reach the driver again.
    if (S().pointer == hptrNew) return TRUE;
    S().pointer = hptrNew;
  }
  // The lock is released by now; FindPointerImage takes the same mutex itself.
  pm::display::Driver* d = pm::display::Current();
  if (!d) return FALSE;
  if ((hptrNew & kSystemPointerBase) == kSystemPointerBase) {
    d->SetPointer(static_cast<LONG>(hptrNew & 0xFFFF), nullptr, 0, 0, 0, 0);
  } else if (const PointerImage* image = FindPointerImage(hptrNew)) {
    d->SetPointer(0, image->argb.data(), image->width, image->height, image->hotX, image->hotY);
  } else {
    // An unknown handle shows the arrow.
    d->SetPointer(SPTR_ARROW, nullptr, 0, 0, 0, 0);
  }
  return TRUE;
}

HPOINTER WinQueryPointer(HWND) {
  Guard lock(S().mutex);
  return S().pointer;
}

BOOL WinQueryPointerPos(HWND, PPOINTL pptl) {
  pm::display::Driver* d = pm::display::Current();
  if (!d || !pptl) return FALSE;
  *pptl = d->PointerPosition();
  return TRUE;
}

BOOL WinAlarm(HWND, ULONG rgfType) {
  pthread_testcancel();
  pm::display::Driver* d = pm::display::Current();
  if (!d || rgfType > WA_ERROR) return FALSE;
  d->Alarm(rgfType);
  return TRUE;
}

namespace {

// The bars that hold a line of text (title bar, menu bar) grow with the text on a display of a
// higher resolution; the sizes are those at the standard resolution.
LONG AtDisplayDpi(LONG pixels) {
  // Multiplies before dividing, so the integer division keeps the fraction: at one and a half
  // times the standard resolution, 20 becomes 30.
  return pixels * pm::gpi::DisplayDpi() / pm::gpi::kStandardDpi;
}

}  // namespace

LONG WinQuerySysValue(HWND, LONG iSysValue) {
  pm::display::Driver* d = pm::display::Current();
  // Without a display driver a screen of 1024 by 768 is assumed, so layout code still gets usable
  // sizes.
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
    case SV_CYBORDER: return 1;
    case SV_CXSIZEBORDER:
    case SV_CYSIZEBORDER: return 4;
    case SV_CXDLGFRAME:
    case SV_CYDLGFRAME: return 3;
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
    case SV_CYHSCROLL: return 16;
    case SV_CURSORRATE: return 500;
    case SV_ALARM: return TRUE;
    default: return 0;
  }
}

BOOL WinQueryWindowProcess(HWND hwnd, PPID ppid, PTID ptid) {
  pthread_testcancel();
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  // The process is always the calling one; either output pointer may be null.
  if (ppid) *ppid = static_cast<PID>(getpid());
  if (ptid) *ptid = w->tid;
  return TRUE;
}

BOOL WinPtInRect(HAB, PRECTL prcl, PPOINTL pptl) {
  // The left and bottom edges belong to the rectangle, the right and top ones do not: from 0 to
  // 10, 9 is inside and 10 is outside. Adjacent rectangles therefore never share a point.
  return prcl && pptl && pptl->x >= prcl->xLeft && pptl->x < prcl->xRight && pptl->y >= prcl->yBottom &&
         pptl->y < prcl->yTop;
}

BOOL WinInflateRect(HAB, PRECTL prcl, LONG cx, LONG cy) {
  if (!prcl) return FALSE;
  // Each side moves by the full amount: 10 to 20 with cx = 3 becomes 7 to 23. Negative amounts
  // shrink.
  prcl->xLeft -= cx;
  prcl->xRight += cx;
  prcl->yBottom -= cy;
  prcl->yTop += cy;
  return TRUE;
}

BOOL WinOffsetRect(HAB, PRECTL prcl, LONG cx, LONG cy) {
  if (!prcl) return FALSE;
  prcl->xLeft += cx;
  prcl->xRight += cx;
  prcl->yBottom += cy;
  prcl->yTop += cy;
  return TRUE;
}

BOOL WinSetRect(HAB, PRECTL prcl, LONG xLeft, LONG yBottom, LONG xRight, LONG yTop) {
  if (!prcl) return FALSE;
  *prcl = RECTL{xLeft, yBottom, xRight, yTop};
  return TRUE;
}

BOOL WinSetRectEmpty(HAB, PRECTL prcl) {
  if (!prcl) return FALSE;
  *prcl = RECTL{0, 0, 0, 0};
  return TRUE;
}

BOOL WinIsRectEmpty(HAB, PRECTL prcl) {
  // A null rectangle counts as empty.
  return !prcl || RectEmpty(*prcl);
}

BOOL WinCopyRect(HAB, PRECTL prclDst, PRECTL prclSrc) {
  if (!prclDst || !prclSrc) return FALSE;
  *prclDst = *prclSrc;
  return TRUE;
}

BOOL WinIntersectRect(HAB, PRECTL prclDst, PRECTL prclSrc1, PRECTL prclSrc2) {
  if (!prclDst || !prclSrc1 || !prclSrc2) return FALSE;
  *prclDst = Intersect(*prclSrc1, *prclSrc2);
  // FALSE can also mean an empty result, and the destination has been written in that case.
  return !RectEmpty(*prclDst);
}

BOOL WinUnionRect(HAB, PRECTL prclDst, PRECTL prclSrc1, PRECTL prclSrc2) {
  if (!prclDst || !prclSrc1 || !prclSrc2) return FALSE;
  *prclDst = Union(*prclSrc1, *prclSrc2);
  return !RectEmpty(*prclDst);
}

BOOL WinEqualRect(HAB, PRECTL prcl1, PRECTL prcl2) {
  // Compares coordinates only, so two empty rectangles in different places are unequal.
  return prcl1 && prcl2 && prcl1->xLeft == prcl2->xLeft && prcl1->xRight == prcl2->xRight &&
         prcl1->yBottom == prcl2->yBottom && prcl1->yTop == prcl2->yTop;
}

namespace pm::win {

namespace {
std::unordered_map<HPOINTER, PointerImage>& PointerImages() {
  // Allocated once and never freed, so the table stays usable while static objects are destroyed
  // at exit.
  static auto* images = new std::unordered_map<HPOINTER, PointerImage>;
  return *images;
}
HPOINTER nextPointerHandle = 0x100;
}  // namespace

HPOINTER RegisterPointerImage(PointerImage image) {
  Guard lock(S().mutex);
  HPOINTER handle = nextPointerHandle++;
  PointerImages()[handle] = std::move(image);
  return handle;
}

const PointerImage* FindPointerImage(HPOINTER hptr) {
  // The pointer remains usable after the lock is released: adding entries to an unordered_map does
  // not move existing ones, and nothing here erases any.
  Guard lock(S().mutex);
  auto it = PointerImages().find(hptr);
  return it == PointerImages().end() ? nullptr : &it->second;
}

}  // namespace pm::win
