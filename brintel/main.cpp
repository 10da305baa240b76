// The library's entry and class registration, and the extended frame window WC_BRINTEL: a
// superclass of the system frame with a slot record, size locks, the information line and title-bar
// buttons as extra frame controls, and its own tracking and minimising.
#include <brintel.h>

#include <atomic>
#include <cstring>
#include <optional>

#include "framelayout.h"
#include "library.h"
#include "shared.h"

static_assert(sizeof(HOOKKEY) == 8, "a resume key takes 8 bytes in the settings record");
static_assert(sizeof(FRAMESLOTS) == FSLOT_COUNT * 4);

namespace brintel {
namespace {

using Result = std::optional<MRESULT>;  // a value: handled; nullopt: pass on to the system procedure

// The system frame procedure. Kept per process: a procedure's address means nothing in another
// process. Every writer stores the same value.
constinit std::atomic<PFNWP> gFrameProc{nullptr};

MRESULT FrameProc(HWND frame, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return PassOn(gFrameProc.load(std::memory_order_acquire), frame, msg, mp1, mp2);
}

// ---- The slot record ------------------------------------------------------------------------------

FRAMESLOTS* SlotsOf(HWND frame) {
  return static_cast<FRAMESLOTS*>(WinQueryWindowPtr(frame, QWL_USER));
}

// The word is cleared first: whatever reaches the frame afterwards finds a frame without extensions.
void ReleaseSlots(HWND frame) {
  FRAMESLOTS* slots = SlotsOf(frame);
  if (!slots) return;
  WinSetWindowPtr(frame, QWL_USER, nullptr);
  DosFreeMem(slots);
}

// ---- Messages -------------------------------------------------------------------------------------

// Without memory for the record the frame lives on as a frame without extensions.
Result OnCreate(HWND frame) {
  FetchSystemProc(gFrameProc, frame, WC_FRAME);
  PVOID memory = nullptr;
  if (DosAllocMem(&memory, sizeof(FRAMESLOTS), PAG_COMMIT | PAG_READ | PAG_WRITE) == 0) {
    memset(memory, 0, sizeof(FRAMESLOTS));
    WinSetWindowPtr(frame, QWL_USER, memory);
  }
  return std::nullopt;
}

// WM_CLOSE releases the record; WM_DESTROY only when no WM_CLOSE came before.
Result OnRelease(HWND frame) {
  ReleaseSlots(frame);
  return std::nullopt;
}

// The entry of the frame control `id` among the first n, searched from the last; -1 when missing.
LONG FindEntry(const SWP* swps, ULONG n, USHORT id) {
  for (ULONG i = n; i-- > 0;) {
    if (WinQueryWindowUShort(swps[i].hwnd, QWS_ID) == id) return static_cast<LONG>(i);
  }
  return -1;
}

// The line asks for its height in its own entry, then takes its band of the client.
ULONG AddDil(SWP* swps, ULONG n, LONG client, const FRAMESLOTS& slots) {
  HWND dil = slots.aulSlot[FSLOT_DIL];
  if (!dil || client < 0 || !WinIsWindowVisible(dil)) return n;
  bool top = WinQueryWindowULong(dil, QWL_STYLE) & DILS_TOP;
  swps[n] = SWP{};
  swps[n].hwnd = dil;
  WinSendMsg(dil, WM_ADJUSTWINDOWPOS, MPFROMP(&swps[n]), MPVOID);
  return PlaceDil(swps, n, static_cast<ULONG>(client), top);
}

ULONG AddButtons(SWP* swps, ULONG n, LONG titleBar, const FRAMESLOTS& slots) {
  if (titleBar < 0) return n;
  for (ULONG i = 0; i < ButtonCount(slots); ++i) {
    ButtonEntry button = ButtonAt(slots, i);
    if (!WinIsWindowVisible(button.hwnd)) continue;
    WinQueryWindowPos(button.hwnd, &swps[n]);
    n = PlaceTitleBarButton(swps, n, static_cast<ULONG>(titleBar), button.side);
  }
  return n;
}

// The client and the title bar are looked up among the system frame's entries before anything is
// added; a frame without either gets no line or no buttons.
Result OnFormatFrame(HWND frame, MPARAM mp1, MPARAM mp2) {
  ULONG n = SHORT1FROMMR(FrameProc(frame, WM_FORMATFRAME, mp1, mp2));
  auto* swps = static_cast<PSWP>(mp1);
  const FRAMESLOTS* record = SlotsOf(frame);
  if (!record || !swps) return MRFROMSHORT(n);
  const FRAMESLOTS slots = *record;  // the line's answer may change the record meanwhile
  LONG client = FindEntry(swps, n, FID_CLIENT);
  LONG titleBar = FindEntry(swps, n, FID_TITLEBAR);
  n = AddDil(swps, n, client, slots);
  n = AddButtons(swps, n, titleBar, slots);
  return MRFROMSHORT(n);
}

Result OnQueryFrameCtlCount(HWND frame, MPARAM mp1, MPARAM mp2) {
  USHORT count = SHORT1FROMMR(FrameProc(frame, WM_QUERYFRAMECTLCOUNT, mp1, mp2));
  const FRAMESLOTS* slots = SlotsOf(frame);
  return MRFROMSHORT(slots ? FrameControlCount(count, *slots) : count);
}

// The line's band is counted at the bottom edge whichever edge it lies along; the system frame
// then converts the changed rectangle.
Result OnCalcFrameRect(HWND frame, MPARAM mp1, MPARAM mp2) {
  auto* rect = static_cast<PRECTL>(mp1);
  const FRAMESLOTS* slots = SlotsOf(frame);
  HWND dil = slots ? slots->aulSlot[FSLOT_DIL] : NULLHANDLE;
  if (rect && dil && WinIsWindowVisible(dil)) {
    SWP swp{};
    WinQueryWindowPos(dil, &swp);
    AddDilBand(rect, swp.cy, LONGFROMMP(mp2));
  }
  return std::nullopt;
}

Result OnTrackFrame(HWND frame, MPARAM mp1) {
  const FRAMESLOTS* slots = SlotsOf(frame);
  if (!slots) return std::nullopt;
  RECTL rect, desktop;
  WinQueryWindowRect(frame, &rect);
  WinQueryWindowRect(HWND_DESKTOP, &desktop);
  TRACKINFO ti = FrameTrackInfo(rect.xRight, rect.yTop, desktop, slots->aulSlot[FSLOT_FIXEDWIDTH] != 0,
                                slots->aulSlot[FSLOT_FIXEDHEIGHT] != 0, SHORT1FROMMP(mp1));
  WinMapWindowPoints(frame, HWND_DESKTOP, reinterpret_cast<PPOINTL>(&ti.rclTrack), 2);
  if (!WinTrackRect(HWND_DESKTOP, NULLHANDLE, &ti)) return MRFROMLONG(FALSE);
  const RECTL& r = ti.rclTrack;
  WinSetWindowPos(frame, HWND_TOP, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom,
                  SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_ACTIVATE);
  return MRFROMLONG(TRUE);
}

// The system frame's limits, with the locked sides kept at their present size: a window manager that
// sizes the frame is held to them as well.
Result OnQueryTrackInfo(HWND frame, MPARAM mp1, MPARAM mp2) {
  MRESULT result = FrameProc(frame, WM_QUERYTRACKINFO, mp1, mp2);
  const FRAMESLOTS* slots = SlotsOf(frame);
  auto* ti = static_cast<PTRACKINFO>(mp2);
  if (!slots || !ti || !LONGFROMMR(result)) return result;
  RECTL rect;
  WinQueryWindowRect(frame, &rect);
  if (slots->aulSlot[FSLOT_FIXEDWIDTH]) ti->ptlMinTrackSize.x = ti->ptlMaxTrackSize.x = rect.xRight;
  if (slots->aulSlot[FSLOT_FIXEDHEIGHT]) ti->ptlMinTrackSize.y = ti->ptlMaxTrackSize.y = rect.yTop;
  return result;
}

// A plain minimise goes to the next free place for minimised windows; anything combined with it is
// the system frame's.
Result OnMinMaxFrame(HWND frame, MPARAM mp1) {
  auto* swp = static_cast<PSWP>(mp1);
  if (!SlotsOf(frame) || !swp || swp->fl != SWP_MINIMIZE) return std::nullopt;
  WinGetMinPosition(frame, swp, nullptr);
  WinSetWindowPos(frame, NULLHANDLE, swp->x, swp->y, swp->cx, swp->cy, SWP_MINIMIZE);
  return MRFROMLONG(TRUE);
}

Result OnSlotMessage(HWND frame, MPARAM mp1, MPARAM mp2) {
  FRAMESLOTS* slots = SlotsOf(frame);
  if (!slots) return std::nullopt;
  return MRFROMLONG(ExchangeSlot(slots, SHORT1FROMMP(mp1), LONGFROMMP(mp2)));
}

Result DispatchFrame(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: return OnCreate(hwnd);
    case WM_CLOSE: return OnRelease(hwnd);
    case WM_DESTROY: return OnRelease(hwnd);
    case WM_FORMATFRAME: return OnFormatFrame(hwnd, mp1, mp2);
    case WM_QUERYFRAMECTLCOUNT: return OnQueryFrameCtlCount(hwnd, mp1, mp2);
    case WM_CALCFRAMERECT: return OnCalcFrameRect(hwnd, mp1, mp2);
    case WM_QUERYTRACKINFO: return OnQueryTrackInfo(hwnd, mp1, mp2);
    case WM_TRACKFRAME: return OnTrackFrame(hwnd, mp1);
    case WM_MINMAXFRAME: return OnMinMaxFrame(hwnd, mp1);
    case WM_USER: return OnSlotMessage(hwnd, mp1, mp2);
    default: return std::nullopt;
  }
}

// ---- Library entry --------------------------------------------------------------------------------

// Both superclasses keep the system class's window words and add nothing to them.
void RegisterClasses(HAB hab) {
  CLASSINFO frame{};
  WinQueryClassInfo(hab, WC_FRAME, &frame);
  WinRegisterClass(hab, WC_BRINTEL, BrintelWindowProc, (frame.flClassStyle | CS_SIZEREDRAW) & ~CS_PUBLIC,
                   frame.cbWindowData);
  WinRegisterClass(hab, WC_DIL, DILWindowProc, CS_SIZEREDRAW, 4);
  WinRegisterClass(hab, WC_DILFIELD, DILFIELDWindowProc, CS_SIZEREDRAW, 4);
  CLASSINFO button{};
  WinQueryClassInfo(hab, WC_BUTTON, &button);
  WinRegisterClass(hab, WC_TITLEBARBUTTON, TitleBarButtonWindowProc, button.flClassStyle & ~CS_PUBLIC,
                   button.cbWindowData);
  // What the classes are to a screen reader: the line's texts are told as they change.
  PmSetClassAccessibility(WC_BRINTEL, ACCROLE_FRAME, 0);
  PmSetClassAccessibility(WC_DIL, ACCROLE_STATUSBAR, ACCF_LIVE);
  PmSetClassAccessibility(WC_DILFIELD, ACCROLE_LABEL, 0);
  PmSetClassAccessibility(WC_TITLEBARBUTTON, ACCROLE_PUSHBUTTON, 0);
}

ULONG Initialise() {
  if (!AttachProcess()) return 0;
  RegisterClasses(WinQueryAnchorBlock(HWND_DESKTOP));
  return 1;
}

ULONG Terminate() {
  DetachProcess();
  return 1;
}

constinit HMODULE gModule = NULLHANDLE;

// The system's load and free of the library in a process.
__attribute__((constructor)) void LoadIntoProcess() {
  gModule = PmRegisterResources("brintel", &LibraryResources(), &gModule);
  _DLL_InitTerm(gModule, 0);
}

__attribute__((destructor)) void FreeFromProcess() {
  _DLL_InitTerm(gModule, 1);
}

}  // namespace

PFNWP FetchSystemProc(std::atomic<PFNWP>& cache, HWND hwnd, PCSZ className) {
  PFNWP proc = cache.load(std::memory_order_acquire);
  if (proc) return proc;
  CLASSINFO info{};
  if (!WinQueryClassInfo(WinQueryAnchorBlock(hwnd), className, &info)) return nullptr;
  cache.store(info.pfnWindowProc, std::memory_order_release);
  return info.pfnWindowProc;
}

MRESULT PassOn(PFNWP proc, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return proc ? proc(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

FRAMESLOTS* FrameSlotsOf(HWND frame) {
  char name[32];
  if (WinQueryClassName(frame, sizeof name, name) <= 0 || strcmp(name, WC_BRINTEL) != 0) return nullptr;
  return SlotsOf(frame);
}

}  // namespace brintel

using namespace brintel;

ULONG _DLL_InitTerm(HMODULE, ULONG flag) {
  switch (flag) {
    case 0: return Initialise();
    case 1: return Terminate();
    default: return 0;
  }
}

MRESULT EXPENTRY BrintelWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (Result handled = DispatchFrame(hwnd, msg, mp1, mp2)) return *handled;
  return FrameProc(hwnd, msg, mp1, mp2);
}
