// The frame window (WC_FRAME): its controls, border, keys, activation and the messages it passes
// on to its client; formatting, tracking and minimising live in the frame_* and track files.
#include "pmwin/frame/frame.h"

#include "pmwin/draw.h"
#include "pmwin/resources.h"

#include <pm/pmshapi.h>

#include "common/utf8.h"
#include "pmshapi/shl.h"
#include "pmwin/win.h"

#include <algorithm>
#include <string>

namespace pm::win {
namespace {

using Result = std::optional<MRESULT>;

// The state exists from OnCreate until OnDestroy releases it, so the handlers test this result for
// null before they use it.
FrameData* DataOf(HWND frame) {
  return StateOf<FrameData>(frame);
}

HWND Client(HWND frame) {
  return WinWindowFromID(frame, FID_CLIENT);
}

// ---- Creation ------------------------------------------------------------------------------------

ULONG FrameStyleOf(ULONG flags) {
  ULONG fs = 0;
  // The three borders exclude each other and the widest claim wins: FCF_SIZEBORDER together with
  // FCF_BORDER gives FS_SIZEBORDER alone.
  if (flags & FCF_SIZEBORDER) {
    fs |= FS_SIZEBORDER;
  } else if (flags & FCF_DLGBORDER) {
    fs |= FS_DLGBORDER;
  } else if (flags & FCF_BORDER) {
    fs |= FS_BORDER;
  }
  if (flags & FCF_ICON) fs |= FS_ICON;
  if (flags & FCF_ACCELTABLE) fs |= FS_ACCELTABLE;
  if (flags & FCF_SHELLPOSITION) fs |= FS_SHELLPOSITION;
  if (flags & FCF_TASKLIST) fs |= FS_TASKLIST;
  if (flags & FCF_NOBYTEALIGN) fs |= FS_NOBYTEALIGN;
  if (flags & FCF_NOMOVEWITHOWNER) fs |= FS_NOMOVEWITHOWNER;
  if (flags & FCF_SYSMODAL) fs |= FS_SYSMODAL;
  return fs;
}

void AddTaskListEntry(HWND frame, PCSZ title) {
  SWCNTRL entry{};
  entry.hwnd = frame;
  WinQueryWindowProcess(frame, &entry.idProcess, nullptr);
  entry.uchVisibility = SWL_VISIBLE;
  entry.fbJump = SWL_JUMPABLE;
  // Cut on a character boundary; the entry keeps following the frame's text afterwards.
  utf8::CopyPrefix(title ? title : "", entry.szSwtitle, sizeof entry.szSwtitle);
  WinAddSwitchEntry(&entry);
}

Result OnCreate(HWND frame, const FRAMECDATA* fcd, const CREATESTRUCT* cs) {
  // The state comes first because the steps below read the flags from it. Without creation data
  // the flags stay 0, and the frame gets neither title bar nor buttons.
  FrameData* data = AttachState(frame, std::make_unique<FrameData>());
  if (fcd) {
    data->flags = fcd->flCreateFlags;
    data->hmodResources = fcd->hmodResources;
    data->idResources = fcd->idResources;
  }
  ULONG fs = FrameStyleOf(data->flags);
  // Value and mask are the same bits, so this adds styles and clears none: an FS_* bit that the
  // creator passed in the window style stays set.
  WinSetWindowBits(frame, QWL_STYLE, fs, fs);
  PCSZ title = cs ? cs->pszText : nullptr;
  if (data->flags & FCF_TITLEBAR) {
    // The controls are created with no size; formatting the frame gives them their rectangles
    // later.
    WinCreateWindow(frame, WC_TITLEBAR, title, WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_TITLEBAR, nullptr,
                    nullptr);
  }
  if (data->flags & FCF_MINMAX) {
    WinCreateWindow(frame, kMinMaxClass, "", WS_VISIBLE | (data->flags & FCF_MINMAX), 0, 0, 0, 0, frame,
                    HWND_TOP, FID_MINMAX, nullptr, nullptr);
  }
  LoadFrameResources(frame, data);
  if (data->flags & FCF_TASKLIST) AddTaskListEntry(frame, title);
  SWP place{};
  if ((data->flags & FCF_SHELLPOSITION) && WinQueryWindow(frame, QW_PARENT) == HWND_DESKTOP &&
      WinQueryTaskSizePos(WinQueryAnchorBlock(frame), 0, &place)) {
    // Without SWP_SHOW the frame stays hidden while it is placed; WinCreateStdWindow shows it at
    // its end.
    WinSetWindowPos(frame, NULLHANDLE, place.x, place.y, place.cx, place.cy, SWP_MOVE | SWP_SIZE);
  }
  return MRFROMLONG(FALSE);
}

Result OnDestroy(HWND frame) {
  // ReleaseState hands over ownership, so the data outlives ReleaseFrameResources and is freed
  // when this statement ends. A frame that has no state skips both.
  if (std::unique_ptr<FrameData> data = ReleaseState<FrameData>(frame)) ReleaseFrameResources(data.get());
  return std::nullopt;
}

// ---- Painting and the sizing border --------------------------------------------------------------

Result OnPaint(HWND frame) {
  RECTL update;
  HPS hps = WinBeginPaint(frame, NULLHANDLE, &update);
  UseRgb(hps);
  RECTL rect;
  WinQueryWindowRect(frame, &rect);
  // Where no control or client covers the frame (a dialog), its background shows.
  FillRgb(hps, rect, PresColor(frame, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND));
  FrameMetrics m = QueryFrameMetrics(frame);
  // A border one pixel wide is a plain line; a wider one is a coloured band with a raised outer
  // edge and a sunken inner one. Width 0 draws neither.
  if (m.cxBorder == 1) {
    WinDrawBorder(hps, &rect, 1, 1, WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOWFRAME, 0), 0, DB_STANDARD);
  } else if (m.cxBorder > 1) {
    LONG band = PresColor(frame, PP_BORDERCOLOR, PP_BORDERCOLORINDEX, SYSCLR_ACTIVEBORDER);
    WinDrawBorder(hps, &rect, m.cxBorder, m.cyBorder, band, 0, DB_STANDARD);
    WinDrawBorder(hps, &rect, 1, 1, 0, 0, DB_RAISED);
    // The inner edge lies on the band's innermost pixel. With a border of 4 on a frame of 100 by
    // 80 this is (3, 3) to (97, 77), whose outline covers columns 3 and 96, while the band covers
    // 0 to 3 and 96 to 99.
    RECTL inner{rect.xLeft + m.cxBorder - 1, rect.yBottom + m.cyBorder - 1, rect.xRight - m.cxBorder + 1,
                rect.yTop - m.cyBorder + 1};
    WinDrawBorder(hps, &inner, 1, 1, 0, 0, DB_DEPRESSED);
  }
  WinEndPaint(hps);
  return MRFROMLONG(0);
}

// The TF_* edges that a press at (x, y) would size; corners reach a title bar's height along the edges.
ULONG SizingZone(HWND frame, LONG x, LONG y) {
  if (!(WinQueryWindowULong(frame, QWL_STYLE) & FS_SIZEBORDER)) return 0;
  if (WinQueryWindowULong(frame, QWL_STYLE) & (WS_MINIMIZED | WS_MAXIMIZED)) return 0;
  RECTL r;
  WinQueryWindowRect(frame, &r);
  FrameMetrics m = QueryFrameMetrics(frame);
  // With a border of 4 and a title row of 20, a press at (10, 2) is in the bottom border and
  // within 20 of the left side, so it sizes left and bottom; (150, 2) on a frame 300 wide sizes
  // the bottom alone. The maximum keeps the corner at least as wide as the border when there is no
  // title row.
  LONG corner = std::max(m.cyTitle, m.cxBorder);
  bool left = x < m.cxBorder, right = x >= r.xRight - m.cxBorder;
  bool bottom = y < m.cyBorder, top = y >= r.yTop - m.cyBorder;
  // The corner reach extends along the border, not into the frame: (10, 10) with the sizes above
  // is inside and gives 0.
  if (!(left || right || bottom || top)) return 0;
  ULONG fs = 0;
  if (left || ((bottom || top) && x < corner)) fs |= TF_LEFT;
  if (right || ((bottom || top) && x >= r.xRight - corner)) fs |= TF_RIGHT;
  if (bottom || ((left || right) && y < corner)) fs |= TF_BOTTOM;
  if (top || ((left || right) && y >= r.yTop - corner)) fs |= TF_TOP;
  return fs;
}

// Expects at least one edge in the zone; 0 would come out as the vertical pointer, so OnMouseMove
// returns before calling this.
LONG SizingPointer(ULONG zone) {
  bool horizontal = zone & (TF_LEFT | TF_RIGHT), vertical = zone & (TF_TOP | TF_BOTTOM);
  if (horizontal && vertical) {
    // Top left and bottom right share one diagonal, and the other two corners share the other:
    // TF_LEFT with TF_TOP gives NWSE, TF_LEFT with TF_BOTTOM gives NESW.
    bool nwse = ((zone & TF_LEFT) && (zone & TF_TOP)) || ((zone & TF_RIGHT) && (zone & TF_BOTTOM));
    return nwse ? SPTR_SIZENWSE : SPTR_SIZENESW;
  }
  return horizontal ? SPTR_SIZEWE : SPTR_SIZENS;
}

Result OnMouseMove(HWND frame, MPARAM mp1) {
  ULONG zone =
      SizingZone(frame, static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1)));
  // Away from the sizing border the default processing chooses the pointer.
  if (!zone) return std::nullopt;
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SizingPointer(zone), FALSE));
  return MRFROMLONG(TRUE);
}

Result OnButton1Down(HWND frame, MPARAM mp1, MPARAM mp2) {
  WinDefWindowProc(frame, WM_BUTTON1DOWN, mp1, mp2);  // activates
  // The casts keep the sign of the 16-bit coordinates: 0xFFFB is -5, not 65531.
  POINTL p{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
  ULONG zone = SizingZone(frame, p.x, p.y);
  if (!zone) return MRFROMLONG(TRUE);
  // The zone is worked out before this, as SizingZone takes frame coordinates while the anchor is
  // in desktop coordinates.
  WinMapWindowPoints(frame, HWND_DESKTOP, &p, 1);
  SetTrackAnchor(frame, p);
  WinSendMsg(frame, WM_TRACKFRAME, MPFROMSHORT(zone), MPVOID);
  // A program's own WM_TRACKFRAME handler may not have used the anchor; left set, it would make a
  // later move from the keyboard measure from this old press.
  ClearTrackAnchor();
  return MRFROMLONG(TRUE);
}

// A top-level frame that grows past the top of the screen while its title bar is on it grows downwards
// instead, keeping its top edge: the title bar stays where the user can reach it.
Result OnAdjustWindowPos(HWND frame, PSWP swp) {
  AdjustFramePos(frame, swp);
  // Just a plain change of size goes on: with SWP_MOVE the caller has chosen the position itself,
  // and the state changes were dealt with by AdjustFramePos.
  if (!swp || (swp->fl & (SWP_MOVE | SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE)) || !(swp->fl & SWP_SIZE))
    return MRFROMLONG(0);
  if (WinQueryWindow(frame, QW_PARENT) != HWND_DESKTOP) return MRFROMLONG(0);
  SWP now;
  WinQueryWindowPos(frame, &now);
  LONG screenTop = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  // On a screen 768 high, a frame at y 500 that grows from 200 to 300 would end at 800, so its y
  // becomes 468 and its top lies on the screen's edge. A frame already reaching past the top is
  // left alone.
  if (now.y + now.cy > screenTop || now.y + swp->cy <= screenTop) return MRFROMLONG(0);
  // SWP_MOVE makes x count as well as y, and the caller of a pure resize need not have filled it
  // in.
  swp->x = now.x;
  swp->y = screenTop - swp->cy;
  swp->fl |= SWP_MOVE;
  return MRFROMLONG(0);
}

// ---- Keys, commands and closing --------------------------------------------------------------------

struct FrameKey {
  USHORT virtualKey;
  USHORT shiftState;  // exactly these of KC_SHIFT, KC_CTRL, KC_ALT
  USHORT command;     // SC_*, or 0 for the help key
  // Rows with three values send WM_SYSCOMMAND; the help row names its own message.
  ULONG message = WM_SYSCOMMAND;
};

constexpr FrameKey kFrameKeys[] = {
    {VK_F4, KC_ALT, SC_CLOSE},      {VK_F5, KC_ALT, SC_RESTORE},    {VK_F7, KC_ALT, SC_MOVE},
    {VK_F8, KC_ALT, SC_SIZE},       {VK_F9, KC_ALT, SC_MINIMIZE},   {VK_F10, KC_ALT, SC_MAXIMIZE},
    {VK_SPACE, KC_ALT, SC_SYSMENU}, {VK_ESC, KC_SHIFT, SC_SYSMENU}, {VK_ESC, KC_CTRL, SC_TASKMANAGER},
    {VK_F10, 0, SC_APPMENU},        {VK_F1, 0, 0, WM_HELP},
};

bool TranslateFrameKey(HWND frame, PQMSG q) {
  USHORT fs = SHORT1FROMMP(q->mp1);
  USHORT vk = SHORT2FROMMP(q->mp2);
  // A key's release is ignored, otherwise one press would give the command twice.
  if ((fs & KC_KEYUP) || !(fs & KC_VIRTUALKEY)) return false;
  USHORT shift = fs & (KC_SHIFT | KC_CTRL | KC_ALT);
  for (const FrameKey& key : kFrameKeys) {
    // The shift keys must match exactly: Alt+Shift+F4 does not close the frame, and F10 alone
    // opens the menu while Alt+F10 maximises.
    if (key.virtualKey != vk || key.shiftState != shift) continue;
    // In a frame with no menu F10 remains an ordinary key for the window that has the focus.
    if (key.command == SC_APPMENU && !WinWindowFromID(frame, FID_MENU)) return false;
    // The key message is rewritten in place into a command for the frame, whichever window inside
    // it the key was meant for.
    q->hwnd = frame;
    q->msg = key.message;
    q->mp1 = MPFROMSHORT(key.command);
    q->mp2 = MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE);
    return true;
  }
  return false;
}

Result OnTranslateAccel(HWND frame, PQMSG q) {
  // While a rectangle is tracked, the keys steer it.
  if (TrackingInProgress() || !q) return MRFROMLONG(FALSE);
  if (q->msg != WM_CHAR) return std::nullopt;
  FrameData* data = DataOf(frame);
  // The frame's own table is asked before the system keys, so a program can give Alt+F4 another
  // meaning.
  if (data && TranslateFrameAccel(frame, data, q)) return MRFROMLONG(TRUE);
  // The system keys belong to the window the user sees as one: a frame inside another window, such
  // as a dialog on a notebook's page, leaves them to the frame it lies in.
  if (WinQueryWindow(frame, QW_PARENT) != HWND_DESKTOP) return std::nullopt;
  if (TranslateFrameKey(frame, q)) return MRFROMLONG(TRUE);
  return std::nullopt;
}

void StartTracking(HWND frame, ULONG fs) {
  // A minimised or maximised frame is neither moved nor sized from the menu or keys, just as
  // SizingZone gives it no sizing border.
  if (WinQueryWindowULong(frame, QWL_STYLE) & (WS_MINIMIZED | WS_MAXIMIZED)) return;
  WinSendMsg(frame, WM_TRACKFRAME, MPFROMSHORT(fs), MPVOID);
}

void ChangeState(HWND frame, ULONG fl) {
  // The zero position and size are not applied as such, since neither SWP_MOVE nor SWP_SIZE is
  // set; the state flag leads through WM_ADJUSTWINDOWPOS to AdjustFramePos.
  WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, fl);
}

Result OnSysCommand(HWND frame, USHORT command) {
  ULONG style = WinQueryWindowULong(frame, QWL_STYLE);
  switch (command) {
    case SC_CLOSE: WinSendMsg(frame, WM_CLOSE, MPVOID, MPVOID); break;
    case SC_MINIMIZE: ChangeState(frame, SWP_MINIMIZE); break;
    case SC_MAXIMIZE:
      // Alt+F10 arrives whether or not the frame has the button, so the flag is checked here.
      if (FrameData* data = DataOf(frame); data && (data->flags & FCF_MAXBUTTON))
        ChangeState(frame, SWP_MAXIMIZE);
      break;
    case SC_RESTORE:
      if (style & (WS_MINIMIZED | WS_MAXIMIZED)) ChangeState(frame, SWP_RESTORE | SWP_SHOW);
      break;
    case SC_MOVE: StartTracking(frame, TF_MOVE | TF_SETPOINTERPOS); break;
    case SC_SIZE:
      if (style & FS_SIZEBORDER) StartTracking(frame, TF_SETPOINTERPOS);
      break;
    case SC_SYSMENU: OpenFrameMenu(frame, FID_SYSMENU); break;
    case SC_APPMENU: OpenFrameMenu(frame, FID_MENU); break;
    case SC_TASKMANAGER: shl::OpenWindowList(frame); break;
    default: break;
  }
  return MRFROMLONG(0);
}

// Commands from accelerators and from menus owned by the frame belong to the client.
Result PassToClient(HWND frame, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND client = Client(frame);
  // With no client a command ends here with 0, unlike WM_HELP and WM_CLOSE, which then go to the
  // default processing.
  return client ? WinSendMsg(client, msg, mp1, mp2) : MRFROMLONG(0);
}

// A help request goes to the client; a frame without one, such as a dialog, leaves it to the
// default processing, which hands it to the help manager.
Result OnHelp(HWND frame, MPARAM mp1, MPARAM mp2) {
  if (!Client(frame)) return std::nullopt;
  return PassToClient(frame, WM_HELP, mp1, mp2);
}

Result OnClose(HWND frame) {
  HWND client = Client(frame);
  if (!client) return std::nullopt;
  // The client decides whether to close, and its answer is returned; the frame does not destroy
  // itself here.
  return WinSendMsg(client, WM_CLOSE, MPVOID, MPVOID);
}

// ---- Activation and focus ----------------------------------------------------------------------------

// The window to give the focus to when the frame gets it: the one inside that had it last, else the
// client.
HWND FocusTarget(HWND frame) {
  FrameData* data = DataOf(frame);
  HWND saved = data ? data->lastFocus : NULLHANDLE;
  // The remembered window may since have been destroyed, moved to another parent or disabled, so
  // it is checked at each use instead of being cleared when that happens.
  if (saved && saved != frame && WinIsChild(saved, frame) && WinIsWindowEnabled(saved)) return saved;
  HWND client = Client(frame);
  return client && WinIsWindowEnabled(client) ? client : NULLHANDLE;
}

void PassFocusOn(HWND frame) {
  // Called for both WM_ACTIVATE and WM_SETFOCUS. On activation ChangeFocus has already recorded
  // the frame as focus, so the first call moves it to the child; ChangeFocus then sees that the
  // focus has moved and does not send the frame its gaining WM_SETFOCUS. That message matters when
  // an already active frame gets the focus.
  if (WinQueryFocus(HWND_DESKTOP) != frame) return;
  if (HWND target = FocusTarget(frame)) WinSetFocus(HWND_DESKTOP, target);
}

Result OnActivate(HWND frame, MPARAM mp1, MPARAM mp2) {
  bool active = SHORT1FROMMP(mp1) != 0;
  if (HWND titleBar = WinWindowFromID(frame, FID_TITLEBAR)) {
    WinSendMsg(titleBar, TBM_SETHILITE, MPFROMSHORT(active), MPVOID);
  }
  if (active) {
    PassFocusOn(frame);
    // The limits may have changed since the frame last changed size (a size lock set on it).
    if (WinQueryWindow(frame, QW_PARENT) == HWND_DESKTOP) AnnounceSizeLimits(frame);
  }
  // Sent after the focus was passed on, so a client that asks for the focus while handling this
  // sees where it ended up.
  if (HWND client = Client(frame)) WinSendMsg(client, WM_ACTIVATE, mp1, mp2);
  return MRFROMLONG(0);
}

Result OnSetFocus(HWND frame, MPARAM mp2) {
  if (SHORT1FROMMP(mp2)) PassFocusOn(frame);
  return std::nullopt;
}

Result OnFocusChange(HWND frame, MPARAM mp2) {
  if (SHORT1FROMMP(mp2)) {
    // The focus is queried because the message's first parameter names the window that lost it,
    // not the one that gained it.
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    FrameData* data = DataOf(frame);
    // The frame itself is not remembered, so holding the focus for a moment during activation does
    // not wipe out the child to return to.
    if (data && focus != frame && WinIsChild(focus, frame)) data->lastFocus = focus;
  }
  // The default processing passes the message up the parent chain, which lets an outer frame
  // remember the window too.
  return std::nullopt;
}

// ---- Text, icon and accelerator table ---------------------------------------------------------------

Result OnSetWindowParams(HWND frame, MPARAM mp1, MPARAM mp2) {
  // The default processing runs first and its result is returned; the title bar then gets the same
  // text.
  MRESULT result = WinDefWindowProc(frame, WM_SETWINDOWPARAMS, mp1, mp2);
  const auto* wp = static_cast<const WNDPARAMS*>(mp1);
  if (wp && (wp->fsStatus & WPM_TEXT)) {
    if (HWND titleBar = WinWindowFromID(frame, FID_TITLEBAR)) {
      // The length comes from cchText, and the copy supplies the terminator that WinSetWindowText
      // needs. A null text empties the title.
      std::string text(wp->pszText ? wp->pszText : "", wp->pszText ? wp->cchText : 0);
      WinSetWindowText(titleBar, text.c_str());
    }
  }
  return result;
}

Result OnSetIcon(HWND frame, HPOINTER icon) {
  if (FrameData* data = DataOf(frame)) SetFrameIcon(frame, data, icon);
  return MRFROMLONG(TRUE);
}

Result OnQueryIcon(HWND frame) {
  FrameData* data = DataOf(frame);
  return MRFROMLONG(data ? data->icon : NULLHANDLE);
}

Result OnSetAccelTable(HWND frame, HACCEL accel) {
  FrameData* data = DataOf(frame);
  if (!data) return MRFROMLONG(FALSE);
  data->accel = accel;
  data->ownsAccel = false;
  return MRFROMLONG(TRUE);
}

Result OnQueryAccelTable(HWND frame) {
  FrameData* data = DataOf(frame);
  return MRFROMLONG(data ? data->accel : NULLHANDLE);
}

Result OnQueryBorderSize(HWND frame, PPOINTL size) {
  if (!size) return MRFROMLONG(FALSE);
  FrameMetrics m = QueryFrameMetrics(frame);
  *size = POINTL{m.cxBorder, m.cyBorder};
  return MRFROMLONG(TRUE);
}

Result OnSize(HWND frame) {
  FormatFrame(frame);
  WinInvalidateRect(frame, nullptr, FALSE);
  return MRFROMLONG(0);
}

Result OnUpdateFrame(HWND frame) {
  FormatFrame(frame);
  // TRUE includes the child windows, so controls that kept their rectangle are repainted too;
  // OnSize leaves them out.
  WinInvalidateRect(frame, nullptr, TRUE);
  return MRFROMLONG(TRUE);
}

// An empty result asks FrameWindowProc for the default processing. A handler that has called
// WinDefWindowProc itself, such as OnButton1Down, must return a value, or the default would run
// twice.
Result Dispatch(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE:
      return OnCreate(hwnd, static_cast<const FRAMECDATA*>(mp1), static_cast<CREATESTRUCT*>(mp2));
    case WM_DESTROY: return OnDestroy(hwnd);
    case WM_PAINT: return OnPaint(hwnd);
    case WM_SIZE: return OnSize(hwnd);
    case WM_UPDATEFRAME: return OnUpdateFrame(hwnd);
    case WM_FORMATFRAME: return FormatFrameMsg(hwnd, static_cast<PSWP>(mp1), static_cast<PRECTL>(mp2));
    case WM_QUERYFRAMECTLCOUNT: return QueryFrameCtlCountMsg(hwnd);
    case WM_CALCFRAMERECT: return CalcFrameRectMsg(hwnd, static_cast<PRECTL>(mp1), LONGFROMMP(mp2) != 0);
    case WM_QUERYTRACKINFO: return QueryTrackInfoMsg(hwnd, SHORT1FROMMP(mp1), static_cast<PTRACKINFO>(mp2));
    case WM_TRACKFRAME: return TrackFrameMsg(hwnd, SHORT1FROMMP(mp1));
    case WM_MINMAXFRAME: return MinMaxFrameMsg(hwnd, static_cast<PSWP>(mp1));
    case WM_ADJUSTWINDOWPOS: return OnAdjustWindowPos(hwnd, static_cast<PSWP>(mp1));
    case WM_SYSCOMMAND: return OnSysCommand(hwnd, SHORT1FROMMP(mp1));
    case WM_COMMAND: return PassToClient(hwnd, msg, mp1, mp2);
    case WM_HELP: return OnHelp(hwnd, mp1, mp2);
    case WM_CLOSE: return OnClose(hwnd);
    case WM_ACTIVATE: return OnActivate(hwnd, mp1, mp2);
    case WM_SETFOCUS: return OnSetFocus(hwnd, mp2);
    case WM_FOCUSCHANGE: return OnFocusChange(hwnd, mp2);
    case WM_TRANSLATEACCEL: return OnTranslateAccel(hwnd, static_cast<PQMSG>(mp1));
    case WM_SETWINDOWPARAMS: return OnSetWindowParams(hwnd, mp1, mp2);
    case WM_SETICON: return OnSetIcon(hwnd, LONGFROMMP(mp1));
    case WM_QUERYICON: return OnQueryIcon(hwnd);
    case WM_SETACCELTABLE: return OnSetAccelTable(hwnd, LONGFROMMP(mp1));
    case WM_QUERYACCELTABLE: return OnQueryAccelTable(hwnd);
    case WM_QUERYBORDERSIZE: return OnQueryBorderSize(hwnd, static_cast<PPOINTL>(mp1));
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, mp1);
    case WM_BUTTON1DOWN: return OnButton1Down(hwnd, mp1, mp2);
    default: return std::nullopt;
  }
}

}  // namespace

MRESULT EXPENTRY FrameWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (Result handled = Dispatch(hwnd, msg, mp1, mp2)) return *handled;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm::win

using namespace pm::win;

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG flClientStyle, HMODULE hmod, ULONG idResources,
                        PHWND phwndClient) {
  pthread_testcancel();
  // Cleared first, so that each failure below leaves the caller with NULLHANDLE instead of an old
  // handle.
  if (phwndClient) *phwndClient = NULLHANDLE;
  // The return address has to be taken in this function itself: inside a helper it would point
  // into this library instead of the calling program.
  HMODULE module = ResolveModule(hmod, __builtin_return_address(0));
  FRAMECDATA fcd{sizeof(FRAMECDATA), pflCreateFlags ? *pflCreateFlags : 0, module,
                 static_cast<USHORT>(idResources)};
  // WS_VISIBLE is held back until the client exists and everything is laid out, so the user does
  // not see a half-built frame.
  HWND frame = WinCreateWindow(hwndParent, WC_FRAME, pszTitle, flStyle & ~WS_VISIBLE, 0, 0, 0, 0, NULLHANDLE,
                               HWND_TOP, 0, &fcd, nullptr);
  if (!frame) return NULLHANDLE;
  // A null or empty class name is no error: the frame is made without a client, as a dialog would
  // be.
  if (pszClientClass && *pszClientClass) {
    HWND client = WinCreateWindow(frame, pszClientClass, nullptr, flClientStyle, 0, 0, 0, 0, frame, HWND_TOP,
                                  FID_CLIENT, nullptr, nullptr);
    if (!client) {
      // Destroying the frame takes the controls created in OnCreate with it and releases its state
      // through OnDestroy.
      WinDestroyWindow(frame);
      return NULLHANDLE;
    }
    if (phwndClient) *phwndClient = client;
  }
  // Places the client, which was created with no size. Any sizing in OnCreate came before the
  // client existed and could not have done it.
  WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(pflCreateFlags ? *pflCreateFlags : 0), MPVOID);
  if (flStyle & WS_VISIBLE) WinShowWindow(frame, TRUE);
  return frame;
}
