// The menu window procedure (WC_MENU).
#include "pmwin/menu/menu.h"

namespace pm::win::menu {
namespace {

MRESULT Create(HWND hwnd) {
  AttachState(hwnd, std::make_unique<Menu>());
  // Menus of the desktop are popups: they take the focus and leave their owner's frame active.
  if (WinQueryWindow(hwnd, QW_PARENT) == HWND_DESKTOP) SetNoActivate(hwnd, true);
  return MRFROMLONG(FALSE);
}

MRESULT Destroy(HWND hwnd) {
  ForgetMenu(hwnd);
  DestroySubmenus(hwnd);
  ReleaseState<Menu>(hwnd);
  return nullptr;
}

MRESULT DoPaint(HWND hwnd) {
  Paint(hwnd);
  return nullptr;
}

MRESULT Relayout(HWND hwnd) {
  InvalidateLayout(hwnd);
  WinInvalidateRect(hwnd, nullptr, FALSE);
  return nullptr;
}

MRESULT Mouse(HWND hwnd, ULONG msg, MPARAM mp1) {
  if (msg == WM_MOUSEMOVE) WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
  SessionMouse(hwnd, msg, mp1);
  return MRFROMLONG(TRUE);
}

bool IsSystemMenuKey(MPARAM mp1, MPARAM mp2) {
  USHORT flags = SHORT1FROMMP(mp1), vkey = SHORT2FROMMP(mp2);
  if ((flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY)) return false;
  return (vkey == VK_SPACE && (flags & KC_ALT)) || (vkey == VK_ESC && (flags & KC_SHIFT));
}

MRESULT Char(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  if (SessionChar(hwnd, mp1, mp2)) return MRFROMLONG(TRUE);
  if ((StyleOf(hwnd) & MS_TITLEBUTTON) && IsSystemMenuKey(mp1, mp2)) {
    StartMenuMode(hwnd, true);
    return MRFROMLONG(TRUE);
  }
  return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

// In menu mode the keys belong to the menu, never to its frame's accelerators.
MRESULT TranslateAccel(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  if (InSession(hwnd)) return MRFROMLONG(FALSE);
  return WinDefWindowProc(hwnd, WM_TRANSLATEACCEL, mp1, mp2);
}

MRESULT SetFocus(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  if (!LONGFROMMP(mp2)) SessionLostFocus(hwnd, HWNDFROMMP(mp1));
  return nullptr;
}

// The menu tells itself first, so that a subclass sees its menus open; then its owner hears of it.
MRESULT InitMenu(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  if (HWNDFROMMP(mp2)) {
    if (HWND target = CommandTarget(hwnd)) WinSendMsg(target, WM_INITMENU, mp1, mp2);
  }
  return nullptr;
}

MRESULT SysCommand(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  if (SHORT1FROMMP(mp1) == SC_SYSMENU && (StyleOf(hwnd) & MS_TITLEBUTTON)) {
    StartMenuMode(hwnd, true);
    return nullptr;
  }
  return WinDefWindowProc(hwnd, WM_SYSCOMMAND, mp1, mp2);
}

MRESULT StartMode(HWND hwnd, MPARAM mp1) {
  StartMenuMode(hwnd, SHORT1FROMMP(mp1));
  return MRFROMLONG(TRUE);
}

MRESULT EndMode(HWND hwnd) {
  Menu* m = MenuOf(hwnd);
  if (m && m->sessionRoot) EndSession(m->sessionRoot);
  return nullptr;
}

}  // namespace

MRESULT EXPENTRY MenuWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  pthread_testcancel();
  if (auto result = ItemMessage(hwnd, msg, mp1, mp2)) return *result;
  switch (msg) {
    case WM_CREATE: return Create(hwnd);
    case WM_DESTROY: return Destroy(hwnd);
    case WM_PAINT: return DoPaint(hwnd);
    case WM_SIZE: return Relayout(hwnd);
    case WM_PRESPARAMCHANGED: return Relayout(hwnd);
    case WM_MOUSEMOVE:
    case WM_BUTTON1DOWN:
    case WM_BUTTON1UP:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DOWN:
    case WM_BUTTON2UP:
    case WM_BUTTON2DBLCLK:
    case WM_BUTTON3DOWN:
    case WM_BUTTON3UP:
    case WM_BUTTON3DBLCLK: return Mouse(hwnd, msg, mp1);
    case WM_CONTEXTMENU: return MRFROMLONG(TRUE);
    case WM_CHAR: return Char(hwnd, mp1, mp2);
    case WM_TRANSLATEACCEL: return TranslateAccel(hwnd, mp1, mp2);
    case WM_SETFOCUS: return SetFocus(hwnd, mp1, mp2);
    case WM_INITMENU: return InitMenu(hwnd, mp1, mp2);
    case WM_SYSCOMMAND: return SysCommand(hwnd, mp1, mp2);
    case MM_STARTMENUMODE: return StartMode(hwnd, mp1);
    case MM_ENDMENUMODE: return EndMode(hwnd);
    case MM_SELECTITEM: return SelectItemMessage(hwnd, mp1, mp2);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pm::win::menu

using namespace pm::win;

BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem, ULONG fs) {
  pthread_testcancel();
  BOOL result = FALSE;
  // The menu's own thread runs its menu mode.
  if (!RunOnOwner(hwndMenu,
                  [&] { result = menu::PopupMenu(hwndParent, hwndOwner, hwndMenu, x, y, idItem, fs); })) {
    return FALSE;
  }
  return result;
}
