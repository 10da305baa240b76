// The client window: creates the menus, fields, buttons and information line, lays them out, paints
// the margins, passes fonts on to the fields and routes commands and notifications.
#include <optional>

#include "formulas.h"
#include "globals.h"
#include "interaction.h"
#include "layout.h"
#include "quorvel.h"
#include "settings.h"

namespace {

// Set while the client resizes its own frame: the WM_SIZE that this produces is only swallowed.
BOOL fSizingFrame = FALSE;

constexpr LONG kOutputTextLimit = 128;
constexpr ULONG kDefaultBackground = 0xFF0000;
constexpr ULONG kButtonStyle = BS_PUSHBUTTON | BS_ICON | BS_NOPOINTERFOCUS;
// The button record's cb: its four fields packed as the record was first laid out.
constexpr USHORT kButtonDataBytes = 10;
constexpr ULONG kCchFontName = 256;

// ---- Creation --------------------------------------------------------------------------------------

void GiveMenuConditionalCascades(HWND menu) {
  SetConditionalMenu(menu, IDM_OPEN);
  SetConditionalMenu(menu, IDM_HELP);
}

// One template twice: the frame's system menu, and a copy whose submenu is the context menu.
void BuildMenus(HWND frame) {
  hwndSysMenu = WinLoadMenu(frame, NULLHANDLE, ID_RESOURCE);
  WinSetWindowULong(hwndSysMenu, QWL_STYLE, WinQueryWindowULong(hwndSysMenu, QWL_STYLE) | MS_TITLEBUTTON);
  WinSetWindowUShort(hwndSysMenu, QWS_ID, FID_SYSMENU);

  HWND copy = WinLoadMenu(HWND_DESKTOP, NULLHANDLE, ID_RESOURCE);
  MENUITEM item{};
  WinSendMsg(copy, MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&item));
  hwndContextMenu = item.hwndSubMenu;
  WinSetWindowUShort(hwndContextMenu, QWS_ID, FID_SYSMENU);

  GiveMenuConditionalCascades(hwndSysMenu);
  GiveMenuConditionalCascades(hwndContextMenu);
  SubclassWindow(hwndSysMenu, SysMenuWindowProc);
  SubclassWindow(hwndContextMenu, SysMenuWindowProc);
}

// A screen reader tells what a control is for with the hint that the pointer shows over it.
void Describe(HWND control) {
  char hint[256] = {};
  WinLoadMessage(WinQueryAnchorBlock(control), NULLHANDLE, WinQueryWindowUShort(control, QWS_ID), sizeof hint,
                 hint);
  PmSetAccessibleDescription(control, hint);
}

void CreateButton(HWND client, ULONG id, PCSZ text, ULONG image) {
  BTNCDATA data{kButtonDataBytes, 0, 0, WinLoadPointer(HWND_DESKTOP, NULLHANDLE, image)};
  ULONG visible = settings.clipboardButtons ? WS_VISIBLE : 0;
  Describe(WinCreateWindow(client, WC_BUTTON, text, kButtonStyle | visible, 0, 0, kButtonSize, kButtonSize, client,
                           HWND_TOP, id, &data, nullptr));
}

HWND CreateField(HWND client, ULONG id, ULONG style, LONG textLimit) {
  HWND field = WinCreateWindow(client, WC_ENTRYFIELD, nullptr, style, 0, 0, 0, 0, client, HWND_TOP, id,
                               nullptr, nullptr);
  SubclassWindow(field, EntryFieldUserWindowProc);
  WinSendMsg(field, EM_SETTEXTLIMIT, MPFROMLONG(textLimit), 0);
  Describe(field);
  return field;
}

void CreateChildren(HWND client) {
  CreateButton(client, ID_INFIELDBUTTON, "InFieldButton", IDP_PASTE);
  HWND input = CreateField(client, ID_INFIELD, WS_VISIBLE | WS_TABSTOP | ES_SBCS | ES_MARGIN | ES_AUTOSCROLL,
                           settings.maxChars);
  WinSetFocus(HWND_DESKTOP, input);
  HWND output = CreateField(client, ID_OUTFIELD,
                            WS_VISIBLE | WS_TABSTOP | ES_READONLY | ES_RIGHT | ES_MARGIN | ES_AUTOSCROLL,
                            kOutputTextLimit);
  WinSetWindowText(output, SZ_NULL);
  CreateButton(client, ID_OUTFIELDBUTTON, "OutFieldButton", IDP_COPY);
}

void OnCreate(HWND client) {
  HAB hab = WinQueryAnchorBlock(client);
  LoadSettings(hab);
  InitFormulasBuffer();
  BuildMenus(FrameOf(client));
  CreateChildren(client);
  WinStartTimer(hab, client, ID_TIMER_CLIPBOARD, CLIPBOARD_POLL_MS);
  WinSendMsg(client, WM_TIMER, MPFROMLONG(ID_TIMER_CLIPBOARD), 0);
  hwndDIL = WinCreateWindow(FrameOf(client), WC_DIL, SZ_READY, WS_CLIPCHILDREN | WS_SYNCPAINT, 0, 0, 0, 0,
                            FrameOf(client), HWND_TOP, ID_DIL, nullptr, nullptr);
}

// ---- Layout ---------------------------------------------------------------------------------------

void Place(HWND window, const FieldBox& box) {
  WinSetWindowPos(window, NULLHANDLE, box.x, box.y, box.cx, box.cy, SWP_MOVE | SWP_SIZE);
}

// The client height follows the fields' heights: when it differs from the reference height, the
// frame is resized to fit, and the WM_SIZE that this produces is swallowed.
void OnSize(HWND client, MPARAM mp1, MPARAM mp2) {
  if (fSizingFrame) {
    fSizingFrame = FALSE;
    return;
  }
  LONG cx = SHORT1FROMMP(mp2);
  LONG cyRef = SHORT2FROMMP(mp1);
  HWND input = WinWindowFromID(client, ID_INFIELD);
  HWND output = WinWindowFromID(client, ID_OUTFIELD);
  SWP in{}, out{};
  if (!WinQueryWindowPos(input, &in)) return;
  WinQueryWindowPos(output, &out);

  ClientLayout l = LayOutClient(cx, in.cy, out.cy, LONG(settings.clipboardButtons));
  if (l.clientHeight != cyRef) {
    HWND frame = FrameOf(client);
    RECTL rect{0, 0, cx, l.clientHeight};
    WinCalcFrameRect(frame, &rect, FALSE);
    fSizingFrame = TRUE;
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, rect.xRight - rect.xLeft, rect.yTop - rect.yBottom, SWP_SIZE);
    // The client's WM_SIZE comes inside that call; when the frame already had that size none
    // comes, and the flag must not swallow the next real change.
    fSizingFrame = FALSE;
  }
  // A window manager may hold the frame at its size all the same.
  RECTL rect;
  WinQueryWindowRect(client, &rect);
  l = KeptAtTheTop(l, rect.yTop - rect.yBottom);
  WinSetWindowPos(WinWindowFromID(client, ID_INFIELDBUTTON), NULLHANDLE, kMargin, l.yButtons, 0, 0, SWP_MOVE);
  WinSetWindowPos(WinWindowFromID(client, ID_OUTFIELDBUTTON), NULLHANDLE, l.xCopyButton, l.yButtons, 0, 0,
                  SWP_MOVE);
  Place(input, l.inField);
  Place(output, l.outField);
}

// ---- Painting and presentation parameters ----------------------------------------------------------

void OnPaint(HWND client) {
  RECTL update;
  HPS hps = WinBeginPaint(client, NULLHANDLE, &update);
  ULONG colour = 0;
  if (!WinQueryPresParam(client, PP_BACKGROUNDCOLOR, 0, nullptr, sizeof colour, &colour,
                         QPF_NOINHERIT | QPF_PURERGBCOLOR)) {
    colour = kDefaultBackground;
  }
  GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
  WinFillRect(hps, &update, LONG(colour));
  WinEndPaint(hps);
}

// A font dropped on the client's margins goes to both fields, which then fit their heights to it.
void OnPresParamChanged(HWND client, MPARAM mp1) {
  // A colour dropped on (or removed from) the margins shows at once.
  if (LONGFROMMP(mp1) == PP_BACKGROUNDCOLOR) WinInvalidateRect(client, nullptr, FALSE);
  if (LONGFROMMP(mp1) != PP_FONTNAMESIZE) return;
  char font[kCchFontName];
  ULONG length = WinQueryPresParam(client, PP_FONTNAMESIZE, 0, nullptr, sizeof font, font, QPF_NOINHERIT);
  if (length == 0) return;
  WinSetPresParam(WinWindowFromID(client, ID_INFIELD), PP_FONTNAMESIZE, length, font);
  WinSetPresParam(WinWindowFromID(client, ID_OUTFIELD), PP_FONTNAMESIZE, length, font);
}

void OnTimer(HWND client, MPARAM mp1) {
  switch (LONGFROMMP(mp1)) {
    case ID_TIMER_CLIPBOARD: WatchClipboard(client); break;
    case ID_TIMER_HINT: EndHint(client); break;
  }
}

// The activated client is the help manager's active window: its help table entry answers F1.
void OnActivate(HWND client, MPARAM mp1) {
  HWND active = SHORT1FROMMP(mp1) ? client : NULLHANDLE;
  WinSendMsg(WinQueryHelpInstance(client), HM_SET_ACTIVE_WINDOW, MPFROMHWND(active), MPFROMHWND(active));
}

// A calculation still running is ended first: it would otherwise write into the history being
// released, and keep the process alive past its end.
void StopRunningCalculation() {
  if (!fBusy) return;
  TID thread = tidEvaluation;
  DosKillThread(thread);
  DosWaitThread(&thread, DCWW_WAIT);
}

void OnClose(HWND client) {
  StopRunningCalculation();
  StoreSettings(WinQueryAnchorBlock(client));
  if (settings.autoMinimize) UninstallHook(FrameOf(client));
  DestroyFormulasBuffer();
}

}  // namespace

extern "C" MRESULT EXPENTRY ClientWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: OnCreate(hwnd); break;
    case WM_SIZE: OnSize(hwnd, mp1, mp2); break;
    case WM_PAINT: OnPaint(hwnd); return 0;
    case WM_PRESPARAMCHANGED: OnPresParamChanged(hwnd, mp1); break;
    case WM_ACTIVATE: OnActivate(hwnd, mp1); break;
    case WM_CLOSE: OnClose(hwnd); break;
    case WM_COMMAND: CommandMngr(hwnd, msg, mp1, mp2); break;
    case WM_CONTROL: ControlMngr(hwnd, msg, mp1, mp2); break;
    case WM_TIMER: OnTimer(hwnd, mp1); break;
    case WM_MOUSEMOVE:
      if (std::optional<MRESULT> result = OnClientMouseMove(hwnd, mp1)) return *result;
      break;
    case WM_CONTEXTMENU: ShowContextMenu(hwnd, mp1); return MRFROMLONG(TRUE);
    case WM_FOCUSCHANGE: RemoveContextEmphasis(hwnd); break;
    case UM_BUSY: EnterBusyState(hwnd); return MRFROMLONG(TRUE);
    case UM_DONE: LeaveBusyState(hwnd); return MRFROMLONG(TRUE);
    case UM_STOPPED: ShowUntilExpressionChanges(SZ_STOPPED); return MRFROMLONG(TRUE);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void KeepTitleBarOnScreen(HWND frame) {
  SWP swp{};
  WinQueryWindowPos(frame, &swp);
  LONG cyScreen = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  if (swp.y + swp.cy > cyScreen) WinSetWindowPos(frame, NULLHANDLE, swp.x, cyScreen - swp.cy, 0, 0, SWP_MOVE);
}
