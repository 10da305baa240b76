// The test program's own resources (a system menu template like an application's, an accelerator
// table, strings, a pointer and a bitmap) and helpers to drive menus with the mouse and keys.
#pragma once

#include <pm/pmframe.h>
#include <pm/pmmenu.h>

#include <string>
#include <utility>
#include <vector>

#include "menu_item.h"
#include "win_fixture.h"

namespace menutest {

constexpr ULONG kMenuId = 10;
constexpr ULONG kPictureMenuId = 11;  // a title button showing a 2 x 2 bitmap
constexpr USHORT kSeparatorId = 0xFFFF;

using testsupport::MenuItem;

inline ResMenuItem SysCommand(const char* text, ULONG id) {
  ResMenuItem item = MenuItem(text, id);
  item.style = MIS_SYSCOMMAND;
  return item;
}

inline ResMenuItem Separator() {
  ResMenuItem item;
  item.id = kSeparatorId;
  item.style = MIS_SEPARATOR;
  item.attributes = MIA_DISABLED;
  return item;
}

inline std::vector<std::string> Square(size_t size, char fill, char border) {
  std::vector<std::string> rows(size, std::string(size, fill));
  for (size_t i = 0; i < size; ++i) rows[0][i] = rows[size - 1][i] = rows[i][0] = rows[i][size - 1] = border;
  return rows;
}

// A system menu: one bitmap item whose submenu holds everything, with cascades, separators,
// shortcut texts and system commands.
inline ResMenu SystemMenuTemplate() {
  ResMenuItem top;
  top.text = "#100";
  top.id = SC_SYSMENU;
  top.style = MIS_BITMAP | MIS_SUBMENU;
  top.submenu = {
      MenuItem("~Open", 100, 0, {MenuItem("~Program", 101, MIA_CHECKED)}),
      MenuItem("~Settings", 102),
      MenuItem("~Help", 103, 0,
               {MenuItem("Help ~index", 104), MenuItem("~General help", 105, MIA_CHECKED),
                MenuItem("~Using help", 106), MenuItem("~Keys help", 107), Separator(),
                MenuItem("~Product information", 108)}),
      Separator(),
      MenuItem("~Paste source\tShift+Ins", 110),
      MenuItem("Cop~y result\tCtrl+Ins", 109),
      Separator(),
      MenuItem("~Window", SC_SYSMENU, 0,
               {SysCommand("~Restore\tAlt+F5", SC_RESTORE), SysCommand("~Move\tAlt+F7", SC_MOVE),
                SysCommand("Mi~nimize\tAlt+F9", SC_MINIMIZE), Separator(),
                SysCommand("~Close\tAlt+F4", SC_CLOSE)}),
      Separator(),
      SysCommand("~Close\tAlt+F4", SC_CLOSE),
  };
  return ResMenu{kMenuId, {top}};
}

inline const PmResources& Resources() {
  static const PmResources resources = [] {
    PmResources r;
    r.strings = {{1, "Quorvel test"},
                 {2,
                  "Gr\xC3\xBC\xC3\x9F"
                  "e"}};
    r.messages = {{1, "Input Field - type here your expression"}};
    ResMenuItem picture;
    picture.text = "#101";
    picture.id = 1;
    picture.style = MIS_BITMAP | MIS_SUBMENU;
    picture.submenu = {MenuItem("~One", 2)};
    r.menus = {SystemMenuTemplate(), ResMenu{kPictureMenuId, {picture}}};
    r.accelTables = {{10, {{AF_VIRTUALKEY, VK_ESC, 101}, {AF_CHAR | AF_CONTROL, 'c', 102}}}};
    r.pointers = {{11, 1, 2, {"0F..", "9C..", "....", "...E"}}};
    r.bitmaps = {{100, 0, 0, Square(20, '7', '8')}, {101, 0, 0, {"C9", "A."}}};
    return r;
  }();
  return resources;
}

// Registers the resources under the test program's name, as a program's start-up does.
inline HMODULE RegisterTestResources() {
  return PmRegisterResources("menutest", &Resources(), &Resources());
}

// The sequence a conditional-cascade helper sends: query the item with submenus, set the
// submenu's style, and make its checked item (the last one, when several are) the default.
inline BOOL MakeConditional(HWND menu, USHORT id) {
  MENUITEM item{};
  if (!WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, TRUE), MPFROMP(&item)) || !item.hwndSubMenu)
    return FALSE;
  HWND sub = item.hwndSubMenu;
  WinSetWindowULong(sub, QWL_STYLE, WinQueryWindowULong(sub, QWL_STYLE) | MS_CONDITIONALCASCADE);
  SHORT count = SHORT1FROMMR(WinSendMsg(sub, MM_QUERYITEMCOUNT, MPVOID, MPVOID));
  for (SHORT position = count - 1; position >= 0; --position) {
    USHORT itemId = SHORT1FROMMR(WinSendMsg(sub, MM_ITEMIDFROMPOSITION, MPFROMSHORT(position), MPVOID));
    if (SHORT1FROMMR(
            WinSendMsg(sub, MM_QUERYITEMATTR, MPFROM2SHORT(itemId, TRUE), MPFROMSHORT(MIA_CHECKED)))) {
      WinSendMsg(sub, MM_SETDEFAULTITEMID, MPFROMSHORT(itemId), MPVOID);
      break;
    }
  }
  return TRUE;
}

class MenuTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    PmTestSetScreenSize(800, 600);
    ASSERT_NE(RegisterTestResources(), NULLHANDLE);
  }

  // A menu loaded for the desktop, and its SC_SYSMENU item's submenu, which pops up as a context menu.
  HWND LoadContextMenu() {
    desktopMenu = WinLoadMenu(HWND_DESKTOP, NULLHANDLE, kMenuId);
    return Submenu(desktopMenu, SC_SYSMENU, FALSE);
  }

  static HWND Submenu(HWND menu, USHORT id, BOOL deep) {
    MENUITEM item{};
    if (!WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, deep), MPFROMP(&item))) return NULLHANDLE;
    return item.hwndSubMenu;
  }

  // The item's rectangle on the desktop; the item must be in `menu` itself.
  static RECTL ItemOnDesktop(HWND menu, USHORT id) {
    RECTL r{};
    WinSendMsg(menu, MM_QUERYITEMRECT, MPFROM2SHORT(id, FALSE), MPFROMP(&r));
    WinMapWindowPoints(menu, HWND_DESKTOP, reinterpret_cast<PPOINTL>(&r), 2);
    return r;
  }

  // Clicks the middle of an item, or the middle of its cascade arrow.
  static void ClickItem(HWND menu, USHORT id, bool onArrow = false, ULONG button = 1) {
    RECTL r = ItemOnDesktop(menu, id);
    LONG x = onArrow ? r.xRight - 6 : r.xLeft + 30;
    PmTestClick(button, x, (r.yBottom + r.yTop) / 2);
    PmTestPumpMessages();
  }

  static USHORT SelectedId(HWND menu) {
    return SHORT1FROMMR(WinSendMsg(menu, MM_QUERYSELITEMID, MPFROM2SHORT(0, FALSE), MPVOID));
  }

  // (message, command id, source, from the pointer) of every command the window received.
  struct Command {
    ULONG msg;
    USHORT id;
    USHORT source;
    USHORT pointer;
    bool operator==(const Command&) const = default;
  };
  static std::vector<Command> Commands(HWND hwnd) {
    std::vector<Command> out;
    std::lock_guard<std::mutex> lock(Spy::Get().mutex);
    for (const SpyRecord& r : Spy::Get().records) {
      if (r.hwnd == hwnd && (r.msg == WM_COMMAND || r.msg == WM_SYSCOMMAND || r.msg == WM_HELP)) {
        out.push_back(Command{r.msg, SHORT1FROMMP(r.mp1), SHORT1FROMMP(r.mp2), SHORT2FROMMP(r.mp2)});
      }
    }
    return out;
  }

  HWND desktopMenu = NULLHANDLE;
};

}  // namespace menutest
