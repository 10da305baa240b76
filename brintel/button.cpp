// The title-bar button WC_TITLEBARBUTTON: a system push button that enters itself into its
// WC_BRINTEL frame's slot record when created and leaves it when closed; the frame places it.
#include <brintel.h>

#include <atomic>
#include <cstring>

#include "framelayout.h"
#include "library.h"

namespace brintel {
namespace {

// The system push-button procedure, per process like the frame's.
constinit std::atomic<PFNWP> gButtonProc{nullptr};

MRESULT ButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return PassOn(FetchSystemProc(gButtonProc, hwnd, WC_BUTTON), hwnd, msg, mp1, mp2);
}

// TRUE refuses the creation: a parent that is no WC_BRINTEL frame (or one whose record is gone), or
// a frame with its 16 buttons. The button is hidden until its creator shows it, and a click on it
// leaves the focus where it was.
MRESULT OnCreate(HWND button, MPARAM mp1, MPARAM mp2) {
  const auto* create = static_cast<const CREATESTRUCT*>(PVOIDFROMMP(mp2));
  char className[30] = {};
  if (!create || WinQueryClassName(create->hwndParent, sizeof className, className) <= 0 ||
      strcmp(className, WC_BRINTEL) != 0) {
    return MRFROMLONG(TRUE);
  }
  FRAMESLOTS* slots = FrameSlotsOf(create->hwndParent);
  if (!slots || ButtonCount(*slots) == FSLOT_MAXBUTTONS) return MRFROMLONG(TRUE);
  FetchSystemProc(gButtonProc, button, WC_BUTTON);
  ULONG style = WinQueryWindowULong(button, QWL_STYLE);
  WinSetWindowULong(button, QWL_STYLE, (style | BS_NOPOINTERFOCUS) & ~WS_VISIBLE);
  InsertButton(slots, create->x, button);
  return ButtonProc(button, WM_CREATE, mp1, mp2);
}

// A frame closed before its button has released its record: the button then only goes.
MRESULT OnClose(HWND button) {
  if (FRAMESLOTS* slots = FrameSlotsOf(WinQueryWindow(button, QW_PARENT))) RemoveButton(slots, button);
  WinDestroyWindow(button);
  return MRFROMLONG(0);
}

}  // namespace

MRESULT EXPENTRY TitleBarButtonWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: return OnCreate(hwnd, mp1, mp2);
    case WM_CLOSE: return OnClose(hwnd);
    default: return ButtonProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace brintel
