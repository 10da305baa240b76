// Menu mode: popups with focus, capture and placement; choosing with the keyboard and the mouse;
// conditional cascades; system commands; the title-bar button.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "menu_fixture.h"

namespace {

using menutest::MakeConditional;
using menutest::MenuTest;

constexpr ULONG kPopupFlags = PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 | PU_KEYBOARD;

class MenuModeTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    frame = TopLevel(100, 100, 400, 300);
    field = Child(frame, 1, 10, 10, 100, 20);
    WinSetFocus(HWND_DESKTOP, field);
    popup = LoadContextMenu();
    ASSERT_NE(popup, NULLHANDLE);
    PmTestPumpMessages();
    Spy::Get().records.clear();
  }

  void PopUp(LONG x = 200, LONG y = 100, ULONG flags = kPopupFlags) {
    ASSERT_TRUE(WinPopupMenu(HWND_DESKTOP, frame, popup, x, y, 0, flags));
    PmTestPumpMessages();
  }

  SWP Position(HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return swp;
  }

  std::vector<Command> CommandsToFrame() { return Commands(frame); }

  HWND frame = NULLHANDLE, field = NULLHANDLE, popup = NULLHANDLE;
};

TEST_F(MenuModeTest, PopupTakesFocusAndCaptureLeavesItsOwnerActiveAndGivesTheFocusBack) {
  PopUp(200, 150);
  EXPECT_TRUE(WinIsWindowVisible(popup));
  EXPECT_EQ(WinQueryWindow(popup, QW_PARENT), HWND_DESKTOP);
  EXPECT_EQ(WinQueryWindow(popup, QW_OWNER), frame);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), popup);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), popup);
  SWP swp = Position(popup);
  EXPECT_EQ(swp.x, 200);  // its lower-left corner at the point
  EXPECT_EQ(swp.y, 150);
  EXPECT_EQ(Spy::Get().Count(frame, WM_INITMENU), 1u);
  EXPECT_EQ(Spy::Get().Count(frame, WM_ACTIVATE), 0u);

  // A click outside closes it, chooses nothing and reaches no window.
  PmTestClick(1, 50, 50);
  PmTestPumpMessages();
  EXPECT_FALSE(WinIsWindowVisible(popup));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), field);
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
  EXPECT_TRUE(CommandsToFrame().empty());
  EXPECT_EQ(Spy::Get().Count(frame, WM_MENUEND), 1u);
  // The focus left the field and came back: what an owner watches to take down its emphasis.
  EXPECT_EQ(Spy::Get().Count(field, WM_FOCUSCHANGE), 2u);
}

TEST_F(MenuModeTest, ArrowsEnterAndEscapeWalkTheMenus) {
  HWND open = Submenu(popup, 100, FALSE), help = Submenu(popup, 103, FALSE);
  PopUp();
  EXPECT_EQ(static_cast<SHORT>(SelectedId(popup)), MIT_NONE);
  Key(VK_DOWN);
  EXPECT_EQ(SelectedId(popup), 100);
  Key(VK_DOWN);
  EXPECT_EQ(SelectedId(popup), 102);
  Key(VK_UP);
  Key(VK_UP);  // wraps round to the last item
  EXPECT_EQ(SelectedId(popup), SC_CLOSE);
  Key(VK_DOWN);
  EXPECT_EQ(SelectedId(popup), 100);

  Key(VK_RIGHT);
  EXPECT_TRUE(WinIsWindowVisible(open));
  EXPECT_EQ(SelectedId(open), 101);
  Key(VK_LEFT);
  EXPECT_FALSE(WinIsWindowVisible(open));
  EXPECT_TRUE(WinIsWindowVisible(popup));

  Key(VK_DOWN);
  Key(VK_DOWN);  // separators are skipped: 102, then 103
  EXPECT_EQ(SelectedId(popup), 103);
  Key(VK_ENTER);
  EXPECT_TRUE(WinIsWindowVisible(help));
  EXPECT_EQ(SelectedId(help), 104);
  Key(VK_ESC);  // closes one level
  EXPECT_FALSE(WinIsWindowVisible(help));
  EXPECT_TRUE(WinIsWindowVisible(popup));
  Key(VK_ENTER);
  Key(VK_DOWN);
  Key(VK_NEWLINE);
  std::vector<Command> expected{{WM_COMMAND, 105, CMDSRC_MENU, FALSE}};
  EXPECT_EQ(CommandsToFrame(), expected);
  EXPECT_FALSE(WinIsWindowVisible(help));
  EXPECT_FALSE(WinIsWindowVisible(popup));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), field);

  PopUp();
  Key(VK_ESC);
  EXPECT_FALSE(WinIsWindowVisible(popup));
  EXPECT_EQ(CommandsToFrame().size(), 1u);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), field);
}

TEST_F(MenuModeTest, MnemonicsChooseOrOpen) {
  PopUp();
  PmTestType("S");
  PmTestPumpMessages();
  PopUp();
  PmTestType("h");  // opens the help cascade
  PmTestPumpMessages();
  EXPECT_TRUE(WinIsWindowVisible(Submenu(popup, 103, FALSE)));
  PmTestType("k");
  PmTestPumpMessages();
  PopUp();
  PmTestType("y");  // the mnemonic may stand anywhere in the text
  PmTestPumpMessages();
  std::vector<Command> expected{{WM_COMMAND, 102, CMDSRC_MENU, FALSE},
                                {WM_COMMAND, 107, CMDSRC_MENU, FALSE},
                                {WM_COMMAND, 109, CMDSRC_MENU, FALSE}};
  EXPECT_EQ(CommandsToFrame(), expected);
  EXPECT_FALSE(WinIsWindowVisible(popup));
}

TEST_F(MenuModeTest, ConditionalCascadeChoosesItsDefaultAndItsArrowOpensIt) {
  ASSERT_TRUE(MakeConditional(popup, 103));
  HWND help = Submenu(popup, 103, FALSE);
  PopUp();
  // Passing over the item does not open it.
  RECTL item = ItemOnDesktop(popup, 103);
  PmTestMouseMove(item.xLeft + 30, (item.yBottom + item.yTop) / 2);
  PmTestPumpMessages();
  EXPECT_EQ(SelectedId(popup), 103);
  EXPECT_FALSE(WinIsWindowVisible(help));
  ClickItem(popup, 103);
  std::vector<Command> expected{{WM_COMMAND, 105, CMDSRC_MENU, TRUE}};
  EXPECT_EQ(CommandsToFrame(), expected);
  EXPECT_FALSE(WinIsWindowVisible(popup));

  PopUp();
  ClickItem(popup, 103, /*onArrow=*/true);
  EXPECT_TRUE(WinIsWindowVisible(help));
  EXPECT_EQ(CommandsToFrame().size(), 1u);
  ClickItem(help, 106);
  expected.push_back({WM_COMMAND, 106, CMDSRC_MENU, TRUE});
  EXPECT_EQ(CommandsToFrame(), expected);

  // From the keyboard: Enter chooses the default, Right opens the submenu.
  PopUp();
  WinSendMsg(popup, MM_SELECTITEM, MPFROM2SHORT(103, FALSE), MPVOID);
  Key(VK_ENTER);
  expected.push_back({WM_COMMAND, 105, CMDSRC_MENU, FALSE});
  EXPECT_EQ(CommandsToFrame(), expected);
  PopUp();
  WinSendMsg(popup, MM_SELECTITEM, MPFROM2SHORT(103, FALSE), MPVOID);
  Key(VK_RIGHT);
  EXPECT_TRUE(WinIsWindowVisible(help));
  EXPECT_EQ(SelectedId(help), 104);
}

TEST_F(MenuModeTest, SystemCommandItemsSendWmSysCommand) {
  PopUp();
  ClickItem(popup, SC_SYSMENU);  // "~Window" opens its cascade
  HWND window = Submenu(popup, SC_SYSMENU, FALSE);
  ASSERT_TRUE(WinIsWindowVisible(window));
  ClickItem(window, SC_MINIMIZE);
  PopUp();
  ClickItem(popup, SC_CLOSE, false, 2);  // this popup lets button 2 choose too
  std::vector<Command> expected{{WM_SYSCOMMAND, SC_MINIMIZE, CMDSRC_MENU, TRUE},
                                {WM_SYSCOMMAND, SC_CLOSE, CMDSRC_MENU, TRUE}};
  EXPECT_EQ(CommandsToFrame(), expected);
  EXPECT_FALSE(WinIsWindowVisible(window));
}

TEST_F(MenuModeTest, DisabledItemsAreNeitherChosenNorOpened) {
  WinSendMsg(popup, MM_SETITEMATTR, MPFROM2SHORT(110, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
  WinSendMsg(popup, MM_SETITEMATTR, MPFROM2SHORT(100, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
  PopUp();
  ClickItem(popup, 110);
  ClickItem(popup, 100);
  EXPECT_TRUE(WinIsWindowVisible(popup));
  EXPECT_FALSE(WinIsWindowVisible(Submenu(popup, 100, FALSE)));
  WinSendMsg(popup, MM_SELECTITEM, MPFROM2SHORT(110, FALSE), MPVOID);
  Key(VK_ENTER);
  PmTestType("p");
  PmTestPumpMessages();
  EXPECT_TRUE(WinIsWindowVisible(popup));
  EXPECT_TRUE(CommandsToFrame().empty());
  // Button 1 alone may choose in a popup that names no buttons.
  Key(VK_ESC);
  PopUp(200, 100, PU_KEYBOARD);
  ClickItem(popup, 102, false, 2);
  EXPECT_TRUE(CommandsToFrame().empty());
}

TEST_F(MenuModeTest, PopupsAndTheirCascadesStayOnTheScreen) {
  PopUp(790, 590);
  SWP swp = Position(popup);
  EXPECT_GT(swp.cx, 60);
  EXPECT_GT(swp.cy, 100);
  EXPECT_GE(swp.x, 0);
  EXPECT_LE(swp.x + swp.cx, 800);
  EXPECT_LE(swp.y + swp.cy, 600);
  // With no room to the right, a cascade opens to the left.
  WinSendMsg(popup, MM_SELECTITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPVOID);
  Key(VK_RIGHT);
  SWP cascade = Position(Submenu(popup, SC_SYSMENU, FALSE));
  EXPECT_TRUE(WinIsWindowVisible(Submenu(popup, SC_SYSMENU, FALSE)));
  EXPECT_GE(cascade.x, 0);
  EXPECT_LE(cascade.x + cascade.cx, swp.x + 2);
  EXPECT_GE(cascade.y, 0);
  Key(VK_ESC);
  Key(VK_ESC);

  PopUp(790, 5, PU_KEYBOARD);  // unconstrained, it may lie beyond the edge
  swp = Position(popup);
  EXPECT_EQ(swp.x, 790);
  EXPECT_EQ(swp.y, 5);
  Key(VK_ESC);

  // The point is in the parent's coordinates.
  ASSERT_TRUE(WinPopupMenu(frame, frame, popup, 10, 20, 0, PU_KEYBOARD));
  swp = Position(popup);
  EXPECT_EQ(swp.x, 110);
  EXPECT_EQ(swp.y, 120);
  Key(VK_ESC);

  // Positioned on an item: that item lies under the point, selected.
  ASSERT_TRUE(WinPopupMenu(HWND_DESKTOP, frame, popup, 300, 300, 102,
                           PU_POSITIONONITEM | PU_SELECTITEM | PU_KEYBOARD));
  RECTL item = ItemOnDesktop(popup, 102);
  EXPECT_TRUE(item.xLeft <= 300 && 300 < item.xRight && item.yBottom <= 300 && 300 < item.yTop);
  EXPECT_EQ(SelectedId(popup), 102);
}

// Records the WM_INITMENU a menu subclass sees, then hands every message on.
PFNWP oldMenuProc = nullptr;
std::vector<HWND> initMenusSeen;
MRESULT EXPENTRY MenuSubclass(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITMENU) initMenusSeen.push_back(HWNDFROMMP(mp2));
  return oldMenuProc(hwnd, msg, mp1, mp2);
}

TEST_F(MenuModeTest, TitleButtonOpensItsSubmenuAndKeepsTheKeysFromAccelerators) {
  HWND client = Child(frame, FID_CLIENT, 0, 0, 400, 270);
  WinSetFocus(HWND_DESKTOP, client);
  HWND sys = WinLoadMenu(frame, NULLHANDLE, menutest::kMenuId);
  initMenusSeen.clear();
  WinSetWindowULong(sys, QWL_STYLE, WinQueryWindowULong(sys, QWL_STYLE) | MS_TITLEBUTTON);
  WinSetWindowUShort(sys, QWS_ID, FID_SYSMENU);
  WinSetWindowPos(sys, HWND_TOP, 0, 280, 20, 20, SWP_MOVE | SWP_SIZE);
  oldMenuProc = WinSubclassWindow(sys, MenuSubclass);
  HWND sub = Submenu(sys, SC_SYSMENU, FALSE);
  HACCEL accel = WinLoadAccelTable(hab, NULLHANDLE, 10);
  // The frame answers WM_TRANSLATEACCEL, which climbs from the focus window to it.
  Spy::Get().handlers[WM_TRANSLATEACCEL] = [&](HWND hwnd, MPARAM mp1, MPARAM) -> MRESULT {
    if (hwnd != frame) return WinDefWindowProc(hwnd, WM_TRANSLATEACCEL, mp1, MPVOID);
    return MRFROMLONG(WinTranslateAccel(hab, hwnd, accel, static_cast<PQMSG>(mp1)));
  };
  PmTestPumpMessages();
  Spy::Get().records.clear();

  WinSendMsg(sys, MM_STARTMENUMODE, MPFROM2SHORT(TRUE, FALSE), MPVOID);
  PmTestPumpMessages();
  ASSERT_TRUE(WinIsWindowVisible(sub));
  EXPECT_EQ(SelectedId(sub), 100);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
  SWP button = Position(sys), placed = Position(sub);
  EXPECT_EQ(placed.x, 100 + button.x);  // under the button
  EXPECT_EQ(placed.y + placed.cy, 100 + button.y);
  EXPECT_EQ(initMenusSeen, (std::vector<HWND>{sys, sub}));  // the subclass sees its menu open
  EXPECT_EQ(Spy::Get().Count(frame, WM_INITMENU), 2u);

  Key(VK_ESC);  // the menu's, not the accelerator's
  EXPECT_FALSE(WinIsWindowVisible(sub));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
  EXPECT_TRUE(CommandsToFrame().empty());
  Key(VK_ESC);
  std::vector<Command> expected{{WM_COMMAND, 101, CMDSRC_ACCELERATOR, FALSE}};
  EXPECT_EQ(CommandsToFrame(), expected);

  // A click opens it with nothing selected, a second click closes it.
  PmTestClick(1, 110, 390);
  PmTestPumpMessages();
  EXPECT_TRUE(WinIsWindowVisible(sub));
  EXPECT_EQ(static_cast<SHORT>(SelectedId(sub)), MIT_NONE);
  PmTestClick(1, 110, 390);
  PmTestPumpMessages();
  EXPECT_FALSE(WinIsWindowVisible(sub));

  // Pressing on the button, dragging to an item and letting go chooses it.
  PmTestMouseButton(1, TRUE, 110, 390);
  PmTestPumpMessages();
  RECTL item = ItemOnDesktop(sub, 102);
  POINTL at{item.xLeft + 20, (item.yBottom + item.yTop) / 2};
  PmTestMouseMove(at.x, at.y);
  PmTestMouseButton(1, FALSE, at.x, at.y);
  PmTestPumpMessages();
  expected.push_back({WM_COMMAND, 102, CMDSRC_MENU, TRUE});
  EXPECT_EQ(CommandsToFrame(), expected);
  EXPECT_FALSE(WinIsWindowVisible(sub));

  WinSendMsg(sys, WM_SYSCOMMAND, MPFROMSHORT(SC_SYSMENU), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  EXPECT_TRUE(WinIsWindowVisible(sub));
  WinSendMsg(sys, MM_ENDMENUMODE, MPFROMSHORT(TRUE), MPVOID);
  EXPECT_FALSE(WinIsWindowVisible(sub));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
  Spy::Get().handlers.erase(WM_TRANSLATEACCEL);
}

TEST_F(MenuModeTest, OtherThreadsPopUpAndChangeMenusThroughTheMenusOwnThread) {
  std::atomic<bool> done{false};
  BOOL popped = FALSE;
  USHORT attributes = 0;
  HACCEL accel = NULLHANDLE;
  char text[32] = {};
  std::thread other([&] {
    popped = WinPopupMenu(HWND_DESKTOP, frame, popup, 200, 100, 0, PU_KEYBOARD);
    WinSendMsg(popup, MM_SETITEMATTR, MPFROM2SHORT(110, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
    attributes =
        SHORT1FROMMR(WinSendMsg(popup, MM_QUERYITEMATTR, MPFROM2SHORT(110, TRUE), MPFROMSHORT(0xFFFF)));
    accel = WinLoadAccelTable(NULLHANDLE, NULLHANDLE, 10);
    WinLoadString(NULLHANDLE, NULLHANDLE, 1, sizeof text, text);
    done = true;
  });
  // The menus' thread answers what the other thread sends while it pumps.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done && std::chrono::steady_clock::now() < deadline) {
    PmTestPumpMessages();
    std::this_thread::yield();
  }
  other.join();
  EXPECT_TRUE(popped);
  EXPECT_TRUE(WinIsWindowVisible(popup));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), popup);
  EXPECT_EQ(attributes, MIA_DISABLED);
  EXPECT_NE(accel, NULLHANDLE);
  EXPECT_STREQ(text, "Quorvel test");
  Key(VK_ESC);
  EXPECT_FALSE(WinIsWindowVisible(popup));
}

}  // namespace
