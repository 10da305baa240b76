// What a frame does with system commands, frame keys, accelerators, activation and its text.
#include <string>
#include <thread>
#include <vector>

#include "frame_fixture.h"

namespace frametest {
namespace {

using FrameCommandsTest = FrameTest;

// Its address alone matters: TestResources passes it on when registering the module's resources.
void AnchorOfTheTestModule() {}

// Resources of the test module: accelerator table and icon 10.
HMODULE TestResources() {
  // Static, so that the registered pointer stays good after the return; a further call fills in
  // the same contents again.
  static PmResources resources;
  // Table 10 turns Ctrl+F2 into command 501 and the character q into command 502.
  resources.accelTables = {{10, {{AF_VIRTUALKEY | AF_CONTROL, VK_F2, 501}, {AF_CHAR, 'q', 502}}}};
  resources.pointers = {{10, 0, 0, std::vector<std::string>(32, std::string(32, '9'))}};
  return PmRegisterResources("frametest", &resources, reinterpret_cast<const void*>(&AnchorOfTheTestModule));
}

bool QuitPosted(HAB hab) {
  QMSG q;
  // The filter lets through WM_QUIT alone, and PM_NOREMOVE leaves it in the queue, so asking does
  // not change the outcome.
  return WinPeekMsg(hab, &q, NULLHANDLE, WM_QUIT, WM_QUIT, PM_NOREMOVE);
}

TEST_F(FrameCommandsTest, CloseCommandAndAltF4ReachTheClientsClose) {
  HWND frame = Frame(FCF_TITLEBAR | FCF_SIZEBORDER, 10, 10, 200, 100);
  // Answers the close in place of the default handling, which would post WM_QUIT and so spoil the
  // last check of this test.
  Spy::Get().handlers[WM_CLOSE] = [](HWND, MPARAM, MPARAM) { return MRFROMLONG(0); };
  WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  EXPECT_EQ(Records(client, WM_CLOSE).size(), 1u);

  WinSetActiveWindow(HWND_DESKTOP, frame);
  ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), client);
  PmTestKey(VK_F4, KC_ALT);
  PmTestPumpMessages();
  // The records add up over the test: one close from the command and one from the key.
  EXPECT_EQ(Records(client, WM_CLOSE).size(), 2u);
  EXPECT_FALSE(QuitPosted(hab));
}

TEST_F(FrameCommandsTest, ClosingAFrameWithoutClientEndsTheMessageLoop) {
  // Made directly and not through the fixture's Frame, because this frame is to have no client to
  // pass the close on to.
  FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_DLGBORDER, NULLHANDLE, 0};
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Lonely", WS_VISIBLE, 0, 0, 100, 50, NULLHANDLE,
                               HWND_TOP, 0, &fcd, nullptr);
  ASSERT_NE(frame, NULLHANDLE);
  WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
  EXPECT_TRUE(QuitPosted(hab));
}

TEST_F(FrameCommandsTest, AcceleratorsOfTheFramesTableReachTheClientAsCommands) {
  HMODULE hmod = TestResources();
  // The one resource id, 10, picks both the accelerator table and the icon.
  HWND frame = Frame(FCF_TITLEBAR | FCF_SIZEBORDER | FCF_ACCELTABLE | FCF_ICON, 10, 10, 200, 100, hmod, 10);
  EXPECT_NE(LONGFROMMR(WinSendMsg(frame, WM_QUERYACCELTABLE, MPVOID, MPVOID)), 0u);
  EXPECT_NE(LONGFROMMR(WinSendMsg(frame, WM_QUERYICON, MPVOID, MPVOID)), 0u);
  WinSetActiveWindow(HWND_DESKTOP, frame);
  PmTestKey(VK_F2, KC_CTRL);
  PmTestType("q");
  PmTestPumpMessages();
  auto commands = Records(client, WM_COMMAND);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(SHORT1FROMMP(commands[0].mp1), 501);
  EXPECT_EQ(SHORT1FROMMP(commands[0].mp2), CMDSRC_ACCELERATOR);
  EXPECT_EQ(SHORT1FROMMP(commands[1].mp1), 502);
  // The translated key presses never reach the client as keys.
  for (const SpyRecord& r : Records(client, WM_CHAR)) EXPECT_TRUE(SHORT1FROMMP(r.mp1) & KC_KEYUP);
}

TEST_F(FrameCommandsTest, SystemMenuOpensFromTheKeyboardAndItsCommandsReachTheFrame) {
  HWND frame = Frame(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON, 100, 100, 300, 100);
  HWND sysMenu = WinWindowFromID(frame, FID_SYSMENU);
  ASSERT_NE(sysMenu, NULLHANDLE);
  EXPECT_TRUE(WinQueryWindowULong(sysMenu, QWL_STYLE) & MS_TITLEBUTTON);
  // Inside a border of 4 in a frame 100 high: the box is 20 high and its top is at 76 + 20 = 96 =
  // 100 - 4.
  EXPECT_EQ(BoxOf(sysMenu), (Box{4, 76, 20, 20}));
  MENUITEM item{};
  // Fetches the handle of the pull-down, which is a window of its own; its visibility tells
  // whether the menu is open.
  ASSERT_TRUE(LONGFROMMR(WinSendMsg(sysMenu, MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&item))));
  Spy::Get().handlers[WM_CLOSE] = [](HWND, MPARAM, MPARAM) { return MRFROMLONG(0); };
  WinSetActiveWindow(HWND_DESKTOP, frame);

  PmTestKey(VK_SPACE, KC_ALT);
  PmTestPumpMessages();
  EXPECT_TRUE(WinIsWindowVisible(item.hwndSubMenu));
  PmTestType("c");  // ~Close
  PmTestPumpMessages();
  EXPECT_FALSE(WinIsWindowVisible(item.hwndSubMenu));
  EXPECT_EQ(Records(client, WM_CLOSE).size(), 1u);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);

  // Shift+Esc is the second way in, tried after the first menu has closed, so that it cannot be
  // mistaken for the menu left over from Alt+Space.
  PmTestKey(VK_ESC, KC_SHIFT);
  PmTestPumpMessages();
  EXPECT_TRUE(WinIsWindowVisible(item.hwndSubMenu));
  // Leaves menu mode, so the test does not finish with an open menu.
  WinSendMsg(sysMenu, MM_ENDMENUMODE, MPFROMSHORT(TRUE), MPVOID);
}

TEST_F(FrameCommandsTest, CommandsSentToTheFrameGoOnToTheClient) {
  HWND frame = Frame(FCF_TITLEBAR, 0, 0, 100, 60);
  // The id, the source and the mouse flag are given distinct values, as the client must get both
  // parameters unchanged.
  WinSendMsg(frame, WM_COMMAND, MPFROMSHORT(77), MPFROM2SHORT(CMDSRC_MENU, TRUE));
  auto commands = Records(client, WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(SHORT1FROMMP(commands[0].mp1), 77);
  EXPECT_EQ(SHORT1FROMMP(commands[0].mp2), CMDSRC_MENU);
  EXPECT_EQ(SHORT2FROMMP(commands[0].mp2), TRUE);
}

// Records the position requests a frame is asked to minimise, maximise or restore with.
std::vector<ULONG> minMaxRequests;
// The procedure that was in place before; it has to be set before the spy gets its first message,
// since the spy hands everything on to it.
PFNWP minMaxPrevious = nullptr;
MRESULT MinMaxSpyProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // The flags are copied out before the call below, because the structure belongs to the sender
  // and may be changed or gone afterwards.
  if (msg == WM_MINMAXFRAME) minMaxRequests.push_back(static_cast<PSWP>(mp1)->fl);
  return minMaxPrevious(hwnd, msg, mp1, mp2);
}

TEST_F(FrameCommandsTest, MinimiseAndRestoreUseTheMinimisedPlaces) {
  // The list is global and would otherwise keep requests from an earlier run of this test.
  minMaxRequests.clear();
  HWND first = Frame(FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MINBUTTON, 100, 100, 300, 100);
  minMaxPrevious = WinSubclassWindow(first, MinMaxSpyProc);
  WinSendMsg(first, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  SWP swp{};
  WinQueryWindowPos(first, &swp);
  EXPECT_TRUE(swp.fl & SWP_MINIMIZE);
  EXPECT_EQ(minMaxRequests, std::vector<ULONG>{SWP_MINIMIZE});
  EXPECT_EQ(WinQueryWindowUShort(first, QWS_XMINIMIZE), 0);
  EXPECT_EQ(WinQueryWindowUShort(first, QWS_YMINIMIZE), 0);

  // Icon cells are 64 x 52 (twice the icon width; the icon and a title line high), along the bottom.
  HWND second = Frame(FCF_TITLEBAR, 0, 0, 100, 60);
  WinSetWindowPos(second, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
  // The first frame holds the cell at 0, so the second gets the next one, 64 pixels along.
  EXPECT_EQ(WinQueryWindowUShort(second, QWS_XMINIMIZE), 64);
  HWND third = Frame(FCF_TITLEBAR, 0, 0, 100, 60);
  SWP place{};
  // Asks for a place without minimising the third frame: two cells are taken, so the free one
  // starts at 2 x 64 = 128.
  ASSERT_TRUE(WinGetMinPosition(third, &place, nullptr));
  EXPECT_EQ(BoxOf(RECTL{place.x, place.y, place.x + place.cx, place.y + place.cy}), (Box{128, 0, 64, 52}));
  // A point at x = 330 lies in the cell that starts at 5 x 64 = 320, and that cell is given
  // although nearer the left edge others are free.
  POINTL nearFifth{5 * 64 + 10, 10};
  ASSERT_TRUE(WinGetMinPosition(third, &place, &nearFifth));
  EXPECT_EQ(place.x, 320);

  WinSendMsg(first, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  EXPECT_FALSE(WinQueryWindowULong(first, QWL_STYLE) & WS_MINIMIZED);
  EXPECT_EQ(BoxOf(first), (Box{100, 100, 300, 100}));
  // One request to minimise and one to restore; the other frames are not subclassed and add none.
  ASSERT_EQ(minMaxRequests.size(), 2u);
  EXPECT_TRUE(minMaxRequests[1] & SWP_RESTORE);
}

TEST_F(FrameCommandsTest, MaximiseFillsTheScreenWithTheBorderOutsideAndRestoreComesBack) {
  HWND frame = Frame(FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MINMAX, 100, 100, 300, 100);
  LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  WinSetActiveWindow(HWND_DESKTOP, frame);
  PmTestKey(VK_F10, KC_ALT);
  PmTestPumpMessages();
  // The border of 4 hangs over the screen on each side: it starts at -4 and is 8 larger both ways.
  EXPECT_EQ(BoxOf(frame), (Box{-4, -4, cx + 8, cy + 8}));
  // The height of the client is cy + 8, less 8 for the borders and 20 for the title bar, which
  // gives cy - 20.
  EXPECT_EQ(BoxOf(client), (Box{4, 4, cx, cy - 20}));
  PmTestKey(VK_F5, KC_ALT);
  PmTestPumpMessages();
  EXPECT_EQ(BoxOf(frame), (Box{100, 100, 300, 100}));
  // Back at 300 x 100 the same sums give 300 - 8 = 292 and 100 - 8 - 20 = 72.
  EXPECT_EQ(BoxOf(client), (Box{4, 4, 292, 72}));
}

TEST_F(FrameCommandsTest, ActivationGivesTheFocusBackToTheWindowThatHadItLast) {
  HWND frameA = Frame(FCF_TITLEBAR | FCF_SIZEBORDER, 0, 0, 200, 100);
  // The fixture's client is replaced when the next frame is made, so the handle is kept here.
  HWND clientA = client;
  HWND field1 = Child(clientA, 1, 0, 0, 50, 20);
  HWND field2 = Child(clientA, 2, 0, 30, 50, 20);
  HWND frameB = Frame(FCF_TITLEBAR | FCF_SIZEBORDER, 300, 0, 200, 100);
  HWND clientB = client;
  HWND titleA = WinWindowFromID(frameA, FID_TITLEBAR);
  (void)field1;

  // Focusing a window inside the frame also activates the frame, which the highlighted title bar
  // shows.
  WinSetFocus(HWND_DESKTOP, field2);
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(titleA, TBM_QUERYHILITE, MPVOID, MPVOID)));
  WinSetActiveWindow(HWND_DESKTOP, frameB);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), clientB);
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(titleA, TBM_QUERYHILITE, MPVOID, MPVOID)));
  WinSetActiveWindow(HWND_DESKTOP, frameA);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), field2);
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(titleA, TBM_QUERYHILITE, MPVOID, MPVOID)));
  EXPECT_FALSE(Records(clientA, WM_ACTIVATE).empty());  // the client hears of activation

  // Once that window is gone, the client gets the focus.
  WinSetActiveWindow(HWND_DESKTOP, frameB);
  // Destroyed while the other frame is active, so frame A finds its remembered window gone only
  // when it is activated again.
  WinDestroyWindow(field2);
  WinSetActiveWindow(HWND_DESKTOP, frameA);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), clientA);
}

TEST_F(FrameCommandsTest, ShellPositionAndTaskListEntryFromTheFlags) {
  FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_SHELLPOSITION | FCF_TASKLIST, NULLHANDLE, 0};
  // Made with no position or size, so the rectangle compared below can come only from
  // FCF_SHELLPOSITION.
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Listed", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0, &fcd,
                               nullptr);
  ASSERT_NE(frame, NULLHANDLE);
  HSWITCH entry = WinQuerySwitchHandle(frame, 0);
  ASSERT_NE(entry, NULLHANDLE);
  SWCNTRL control{};
  ASSERT_EQ(WinQuerySwitchEntry(entry, &control), 0u);
  EXPECT_STREQ(control.szSwtitle, "Listed");
  SWP suggested{};
  WinQueryTaskSizePos(hab, 0, &suggested);
  EXPECT_EQ(BoxOf(frame), (Box{suggested.x, suggested.y, suggested.cx, suggested.cy}));
  WinDestroyWindow(frame);
  // The entry goes with the window; asking for the handle of a destroyed frame finds nothing.
  EXPECT_EQ(WinQuerySwitchHandle(frame, 0), NULLHANDLE);
}

// Ctrl+Esc opens the Window List on the session's entries with the caller's own chosen; Enter on
// another brings that one back from minimised and makes it active; Esc closes the list alone.
TEST_F(FrameCommandsTest, TheWindowListSwitchesToTheChosenEntry) {
  HWND alpha = Frame(FCF_TITLEBAR | FCF_SYSMENU | FCF_TASKLIST, 10, 300, 200, 100);
  WinSetWindowText(alpha, "Alpha");
  HWND beta = Frame(FCF_TITLEBAR | FCF_SYSMENU | FCF_TASKLIST, 300, 300, 200, 100);
  WinSetWindowText(beta, "Beta");
  // Minimised beforehand, so that switching to it has to restore it as well as activate it.
  WinSetWindowPos(beta, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
  WinSetActiveWindow(HWND_DESKTOP, alpha);
  PmTestPumpMessages();

  auto openList = [&] {
    Key(VK_ESC, KC_CTRL);
    // The list becomes the active window, which is how it is found here; the title check confirms
    // that it is the list and not one of the frames.
    HWND list = WinQueryActiveWindow(HWND_DESKTOP);
    char title[32] = "";
    WinQueryWindowText(list, sizeof title, title);
    EXPECT_STREQ(title, "Window List");
    return list;
  };
  HWND list = openList();
  HWND box = WinQueryFocus(HWND_DESKTOP);
  std::vector<std::string> items;
  for (LONG i = 0; i < LONGFROMMR(WinSendMsg(box, LM_QUERYITEMCOUNT, MPVOID, MPVOID)); ++i) {
    char text[64] = "";
    // mp1 carries the item's index and the size of the buffer, mp2 the buffer itself.
    WinSendMsg(box, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text), MPFROMP(text));
    items.push_back(text);
  }
  EXPECT_EQ(items, (std::vector<std::string>{"Alpha", "Beta"}));
  // Index 0 is Alpha, the frame that was active when the list was opened; one Down therefore
  // reaches Beta.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(box, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), MPVOID)), 0u);

  Key(VK_DOWN);
  Key(VK_ENTER);
  EXPECT_FALSE(WinIsWindow(hab, list));
  EXPECT_FALSE(WinQueryWindowULong(beta, QWL_STYLE) & WS_MINIMIZED);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), beta);

  list = openList();
  // Ctrl+Esc is pressed while the list is still open and must give back the same window.
  EXPECT_EQ(openList(), list) << "asking again opened a second list";
  Key(VK_ESC);
  EXPECT_FALSE(WinIsWindow(hab, list));
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), beta);
}

TEST_F(FrameCommandsTest, AnotherThreadRetitlesAndMinimisesTheFrame) {
  HWND frame = Frame(FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MINBUTTON, 0, 0, 200, 100);
  // The frame belongs to the test's thread, so both changes come from a thread that does not own
  // it.
  std::thread worker([frame] {
    WinSetWindowText(frame, "Busy");
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
    WinPostMsg(frame, WM_NULL, MPVOID, MPVOID);  // wakes the loop below once both are done
  });
  QMSG q;
  // The thread goes on taking messages while the worker acts on its window. WM_NULL is posted
  // last, so once it is seen both changes have been asked for. Joining before this loop could
  // hang, if the worker were waiting for this thread to answer.
  while (WinGetMsg(hab, &q, NULLHANDLE, 0, 0) && !(q.hwnd == frame && q.msg == WM_NULL))
    WinDispatchMsg(hab, &q);
  worker.join();
  char text[16];
  WinQueryWindowText(WinWindowFromID(frame, FID_TITLEBAR), sizeof text, text);
  EXPECT_STREQ(text, "Busy");
  EXPECT_TRUE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED);
}

TEST_F(FrameCommandsTest, TheFramesTextIsTheTitleBarsText) {
  HWND frame = Frame(FCF_TITLEBAR, 0, 0, 100, 60);
  WinSetWindowText(frame, "Quite another title");
  char text[64];
  // The text is set on the frame and read back from the title bar first, then from the frame, so
  // the two have to agree.
  WinQueryWindowText(WinWindowFromID(frame, FID_TITLEBAR), sizeof text, text);
  EXPECT_STREQ(text, "Quite another title");
  WinQueryWindowText(frame, sizeof text, text);
  EXPECT_STREQ(text, "Quite another title");
}

}  // namespace
}  // namespace frametest
