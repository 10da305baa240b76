/*
 * Draws the menus in several states and writes each as a PNG for a person to look at; it asserts
 * nothing. One popup shows a disabled item, a conditional cascade and an open cascade, then the
 * title-bar menu is opened from its button and its own cascade from there. Messages are pumped
 * before the pictures so that pending painting is done.
 */
#include "menu_fixture.h"
namespace {
using menutest::MenuTest;
TEST_F(MenuTest, ZzLook) {
  HWND frame = TopLevel(100, 100, 300, 200);
  HWND sys = WinLoadMenu(frame, NULLHANDLE, menutest::kMenuId);
  WinSetWindowBits(sys, QWL_STYLE, MS_TITLEBUTTON, MS_TITLEBUTTON);
  WinSetWindowPos(sys, HWND_TOP, 2, 176, 22, 22, SWP_MOVE | SWP_SIZE);
  HWND popup = LoadContextMenu();
  menutest::MakeConditional(popup, 103);
  WinSendMsg(popup, MM_SETITEMATTR, MPFROM2SHORT(110, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
  WinPopupMenu(HWND_DESKTOP, frame, popup, 150, 100, 0, PU_KEYBOARD | PU_MOUSEBUTTON1);
  PmTestPumpMessages();
  WinSendMsg(popup, MM_SELECTITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPVOID);
  PmTestKey(VK_RIGHT, 0);
  PmTestPumpMessages();
  PmTestWritePNG(frame, "/tmp/rm_frame.png", FALSE);
  PmTestWritePNG(popup, "/tmp/rm_popup.png", FALSE);
  PmTestWritePNG(Submenu(popup, SC_SYSMENU, FALSE), "/tmp/rm_cascade.png", FALSE);
  // Ends the popup's menu mode before the title-bar menu starts its own.
  WinSendMsg(popup, MM_ENDMENUMODE, MPFROMSHORT(TRUE), MPVOID);
  WinSendMsg(sys, MM_STARTMENUMODE, MPFROM2SHORT(TRUE, FALSE), MPVOID);
  PmTestPumpMessages();
  PmTestWritePNG(frame, "/tmp/rm_frame_open.png", FALSE);
  PmTestWritePNG(Submenu(sys, SC_SYSMENU, FALSE), "/tmp/rm_sys_open.png", FALSE);
  HWND sub = Submenu(sys, SC_SYSMENU, FALSE);
  WinSendMsg(sub, MM_SELECTITEM, MPFROM2SHORT(103, FALSE), MPVOID);
  PmTestKey(VK_RIGHT, 0);
  PmTestKey(VK_DOWN, 0);
  PmTestPumpMessages();
  PmTestWritePNG(Submenu(sys, 103, TRUE), "/tmp/rm_help.png", FALSE);
}
}
