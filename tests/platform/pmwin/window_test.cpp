// The window tree: creation and its refusal, destruction order, words, subclassing, positions.
#include "win_fixture.h"

namespace {

using WindowTest = WinTest;

// A nonzero result from WM_CREATE refuses the window. The handler takes the place of
// WinDefWindowProc for that message, and it must be set before the create call, since WM_CREATE is
// sent from within it.
TEST_F(WindowTest, CreationRefusedByWmCreateReturnsNoWindow) {
  Spy::Get().handlers[WM_CREATE] = [](HWND, MPARAM, MPARAM) { return MRFROMLONG(TRUE); };
  HWND hwnd = TopLevel(0, 0, 100, 100);
  EXPECT_EQ(hwnd, NULLHANDLE);
  // The refused window still got its WM_DESTROY, and is gone.
  ASSERT_FALSE(Spy::Get().records.empty());
  // The create call gives back no handle, so the refused window's handle is taken from the first
  // message the spy recorded.
  HWND refused = Spy::Get().records.front().hwnd;
  EXPECT_EQ(Spy::Get().Count(refused, WM_DESTROY), 1u);
  EXPECT_FALSE(WinIsWindow(hab, refused));
}

// MessagesTo keeps the three listed messages in the order they arrived. Other messages in between
// do not matter, but one of the three coming twice or out of order fails the comparison.
TEST_F(WindowTest, CreateSendsCreateThenSizeThenShow) {
  HWND top = TopLevel(10, 20, 100, 50);
  ASSERT_NE(top, NULLHANDLE);
  EXPECT_EQ(Spy::Get().MessagesTo(top, {WM_CREATE, WM_SIZE, WM_SHOW}),
            (std::vector<ULONG>{WM_CREATE, WM_SIZE, WM_SHOW}));
  SWP swp;
  ASSERT_TRUE(WinQueryWindowPos(top, &swp));
  EXPECT_EQ(swp.x, 10);
  EXPECT_EQ(swp.y, 20);
  EXPECT_EQ(swp.cx, 100);
  EXPECT_EQ(swp.cy, 50);
  EXPECT_TRUE(WinIsWindowVisible(top));
}

// The WM_DESTROY records give the order top, child, grandchild: when a window is told, the windows
// below it have not been told yet.
TEST_F(WindowTest, DestroyTellsParentBeforeChildrenAndForgetsAll) {
  HWND top = TopLevel(0, 0, 100, 100);
  HWND child = Child(top, 5, 0, 0, 10, 10);
  HWND grandchild = Child(child, 6, 0, 0, 5, 5);
  Spy::Get().records.clear();
  ASSERT_TRUE(WinDestroyWindow(top));
  std::vector<HWND> order;
  for (const SpyRecord& r : Spy::Get().records) {
    if (r.msg == WM_DESTROY) order.push_back(r.hwnd);
  }
  EXPECT_EQ(order, (std::vector<HWND>{top, child, grandchild}));
  for (HWND h : {top, child, grandchild}) EXPECT_FALSE(WinIsWindow(hab, h));
  // The child was created with WS_VISIBLE, so its style was not zero while it lived. A query on
  // the dead handle gives 0 and not the old style.
  EXPECT_EQ(WinQueryWindowULong(child, QWL_STYLE), 0u);
}

TEST_F(WindowTest, HandlesAreUniqueAndTreeIsQueryable) {
  HWND top = TopLevel(0, 0, 100, 100);
  HWND a = Child(top, 1, 0, 0, 10, 10);
  HWND b = Child(top, 2, 0, 0, 10, 10);
  EXPECT_NE(a, b);
  // An id is looked up among the children of the given parent, here 1 and 2 under top.
  EXPECT_EQ(WinWindowFromID(top, 2), b);
  EXPECT_EQ(WinQueryWindow(a, QW_PARENT), top);
  EXPECT_EQ(WinQueryWindow(top, QW_TOP), b);  // the later child went on top
  // Child() inserts at HWND_TOP, so b lies above a, and QW_NEXT steps down from b to a.
  EXPECT_EQ(WinQueryWindow(b, QW_NEXT), a);
  EXPECT_EQ(WinQueryWindowUShort(b, QWS_ID), 2);
  char name[16];
  // The result is the length without the terminating zero, 3 for "Spy".
  EXPECT_EQ(WinQueryClassName(a, sizeof name, name), 3);
  EXPECT_STREQ(name, "Spy");
}

TEST_F(WindowTest, WindowWordsHoldPointersAndRefuseBadIndexes) {
  HWND top = TopLevel(0, 0, 10, 10);
  int value = 0;
  EXPECT_TRUE(WinSetWindowPtr(top, QWL_USER, &value));
  EXPECT_EQ(WinQueryWindowPtr(top, QWL_USER), &value);
  // The fixture registers "Spy" with 8 bytes of window data. A ULONG at offset 4 fills bytes 4 to
  // 7 and just fits, while one at offset 8 would begin past the end and is refused.
  EXPECT_TRUE(WinSetWindowULong(top, 4, 0xCAFE));
  EXPECT_EQ(WinQueryWindowULong(top, 4), 0xCAFEu);
  EXPECT_FALSE(WinSetWindowULong(top, 8, 1));  // the class has 8 bytes
  EXPECT_TRUE(WinQueryWindowULong(top, QWL_STYLE) & WS_VISIBLE);
}

MRESULT SubclassA(HWND, ULONG, MPARAM, MPARAM);
// Holds what WinSubclassWindow returned. It is null until the test assigns it, so no message may
// reach SubclassA before that.
PFNWP oldProcA = nullptr;
// The procedures that saw WM_USER, in the order they were called.
std::vector<std::string> chain;

// Notes its name before passing the message on, so the chain lists the outermost procedure first.
// Other messages go through without a trace.
MRESULT SubclassA(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_USER) chain.push_back("A");
  return oldProcA(hwnd, msg, mp1, mp2);
}

PFNWP oldProcB = nullptr;
MRESULT SubclassB(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_USER) chain.push_back("B");
  return oldProcB(hwnd, msg, mp1, mp2);
}

TEST_F(WindowTest, SubclassingChainsToTheReplacedProcedure) {
  chain.clear();
  HWND top = TopLevel(0, 0, 10, 10);
  Spy::Get().handlers[WM_USER] = [](HWND, MPARAM, MPARAM) {
    chain.push_back("class");
    return MRFROMLONG(42);
  };
  oldProcA = WinSubclassWindow(top, SubclassA);
  EXPECT_EQ(oldProcA, SpyWindowProc);
  oldProcB = WinSubclassWindow(top, SubclassB);
  EXPECT_EQ(oldProcB, SubclassA);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(top, WM_USER, MPVOID, MPVOID)), 42u);
  EXPECT_EQ(chain, (std::vector<std::string>{"B", "A", "class"}));
  EXPECT_EQ(WinQueryWindowPtr(top, QWP_PFNWP), reinterpret_cast<PVOID>(SubclassB));
}

TEST_F(WindowTest, SuperclassFindsTheBaseClassProcedureAndDataSize) {
  CLASSINFO info;
  ASSERT_TRUE(WinQueryClassInfo(hab, "Spy", &info));
  // A class built on top of this one needs both values: the procedure to pass messages on to, and
  // the 8 bytes of window data after which its own can begin.
  EXPECT_EQ(info.pfnWindowProc, SpyWindowProc);
  EXPECT_EQ(info.cbWindowData, 8u);
  EXPECT_FALSE(WinQueryClassInfo(hab, "NoSuchClass", &info));
}

TEST_F(WindowTest, AdjustWindowPosCanChangeTheProposedPosition) {
  HWND top = TopLevel(0, 0, 100, 100);
  HWND child = Child(top, 1, 10, 10, 20, 20);
  // The handler is set after both windows exist, so their creation is not adjusted. mp1 points to
  // the proposed SWP, and what is changed there in place is what the window gets.
  Spy::Get().handlers[WM_ADJUSTWINDOWPOS] = [](HWND, MPARAM mp1, MPARAM) {
    auto* swp = static_cast<PSWP>(mp1);
    // Grow by 3 on every side, as a control with a margin does.
    swp->x -= 3;
    swp->y -= 3;
    swp->cx += 6;
    swp->cy += 6;
    return MRFROMLONG(0);
  };
  // The proposal of 30, 40, 50, 20 becomes 30-3=27, 40-3=37, 50+6=56 and 20+6=26. Without
  // SWP_ZORDER the NULLHANDLE for the window to insert behind has no effect.
  ASSERT_TRUE(WinSetWindowPos(child, NULLHANDLE, 30, 40, 50, 20, SWP_MOVE | SWP_SIZE));
  SWP swp;
  WinQueryWindowPos(child, &swp);
  EXPECT_EQ(swp.x, 27);
  EXPECT_EQ(swp.y, 37);
  EXPECT_EQ(swp.cx, 56);
  EXPECT_EQ(swp.cy, 26);
  // WM_SIZE told the new size; SWP_NOADJUST skips the adjustment.
  ASSERT_TRUE(WinSetWindowPos(child, NULLHANDLE, 1, 2, 3, 4, SWP_MOVE | SWP_SIZE | SWP_NOADJUST));
  WinQueryWindowPos(child, &swp);
  // The handler is still installed, so an adjustment would have shown as x = -2 and cx = 9.
  EXPECT_EQ(swp.x, 1);
  EXPECT_EQ(swp.cx, 3);
}

TEST_F(WindowTest, VisibilityFollowsTheParentChainAndMapsPoints) {
  // The style 0 leaves out WS_VISIBLE. The child has it, but counts as visible only once its
  // parent is shown too.
  HWND top = TopLevel(100, 200, 300, 300, 0);
  HWND child = Child(top, 1, 10, 20, 50, 50);
  EXPECT_FALSE(WinIsWindowVisible(child));  // its parent is hidden
  WinShowWindow(top, TRUE);
  EXPECT_TRUE(WinIsWindowVisible(child));
  // The point is relative to the child: 100+10+5=115 across and 200+20+5=225 up, from the origins
  // of both windows.
  POINTL p{5, 5};
  ASSERT_TRUE(WinMapWindowPoints(child, HWND_DESKTOP, &p, 1));
  EXPECT_EQ(p.x, 115);
  EXPECT_EQ(p.y, 225);
  POINTL d{115, 225};
  EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &d, TRUE), child);
  // In the coordinates of top the child begins at (10, 20), so (5, 5) misses it and finds top
  // itself.
  POINTL q{5, 5};
  EXPECT_EQ(WinWindowFromPoint(top, &q, TRUE), top);
  // The window is 300 wide, so x = 500 lies outside it and no window is found.
  POINTL outside{500, 5};
  EXPECT_EQ(WinWindowFromPoint(top, &outside, TRUE), NULLHANDLE);
}

TEST_F(WindowTest, WindowTextGoesThroughWindowParams) {
  HWND top = TopLevel(0, 0, 10, 10);
  ASSERT_TRUE(WinSetWindowText(top, "Grüße"));
  // The length counts bytes and not characters: in UTF-8 ü and ß take two each, so 1+1+2+2+1=7.
  EXPECT_EQ(WinQueryWindowTextLength(top), 7);
  char buffer[5];
  // A short buffer is cut on a character boundary: "Gr" and the two bytes of ü would need 5 + NUL.
  EXPECT_EQ(WinQueryWindowText(top, sizeof buffer, buffer), 4);
  EXPECT_STREQ(buffer, "Grü");
  // The records still hold the creation messages, so the title given at creation did not come as
  // WM_SETWINDOWPARAMS. Reading the text does not add one either.
  EXPECT_EQ(Spy::Get().Count(top, WM_SETWINDOWPARAMS), 1u);
}

TEST_F(WindowTest, CloseByDefaultEndsTheMessageLoop) {
  HWND top = TopLevel(0, 0, 10, 10);
  WinPostMsg(top, WM_USER + 7, MPVOID, MPVOID);
  WinPostMsg(top, WM_CLOSE, MPVOID, MPVOID);
  QMSG qmsg;
  std::vector<ULONG> seen;
  // No handler takes WM_CLOSE, so it reaches WinDefWindowProc, which brings the WM_QUIT. WinGetMsg
  // returns FALSE for that message but still fills in qmsg, which is checked after the loop.
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
    seen.push_back(qmsg.msg);
    WinDispatchMsg(hab, &qmsg);
  }
  EXPECT_EQ(qmsg.msg, static_cast<ULONG>(WM_QUIT));
  ASSERT_GE(seen.size(), 2u);
  std::vector<ULONG> posted;
  for (ULONG m : seen) {
    // The visible window may be asked to paint at some point between the posted messages, so
    // WM_PAINT is left out of the comparison.
    if (m != WM_PAINT) posted.push_back(m);
  }
  EXPECT_EQ(posted, (std::vector<ULONG>{WM_USER + 7, WM_CLOSE}));
}

// A top-level window's back buffer grows with it: its size is held to the largest the desktop lets a
// frame track to, however it is asked for, and one whose buffer cannot be had stays as it was.
TEST_F(WindowTest, TopLevelSizesAreHeldToTheLargestTrackingSize) {
  const LONG cxMost = WinQuerySysValue(HWND_DESKTOP, SV_CXMAXTRACK);
  const LONG cyMost = WinQuerySysValue(HWND_DESKTOP, SV_CYMAXTRACK);
  HWND top = TopLevel(0, 0, 6000, 5000);
  ASSERT_NE(top, NULLHANDLE);
  SWP swp;
  WinQueryWindowPos(top, &swp);
  EXPECT_EQ(swp.cx, cxMost);
  EXPECT_EQ(swp.cy, cyMost);
  ASSERT_TRUE(WinSetWindowPos(top, NULLHANDLE, 0, 0, 100, 7000, SWP_SIZE));
  WinQueryWindowPos(top, &swp);
  EXPECT_EQ(swp.cx, 100);
  EXPECT_EQ(swp.cy, cyMost);
  // Children have no buffer of their own, and keep the size they are given.
  HWND child = Child(top, 1, 0, 0, 6000, 5000);
  WinQueryWindowPos(child, &swp);
  EXPECT_EQ(swp.cx, 6000);
}

TEST_F(WindowTest, AWindowWhoseBackBufferCannotBeHadStaysAsItWas) {
  HWND top = TopLevel(10, 10, 100, 50);
  ASSERT_NE(top, NULLHANDLE);
  const size_t sizes = Spy::Get().Count(top, WM_SIZE);
  PmTestFailNextImage();
  EXPECT_FALSE(WinSetWindowPos(top, NULLHANDLE, 20, 20, 300, 200, SWP_MOVE | SWP_SIZE));
  SWP swp;
  WinQueryWindowPos(top, &swp);
  EXPECT_EQ(swp.x, 10);
  EXPECT_EQ(swp.cx, 100);
  EXPECT_EQ(swp.cy, 50);
  EXPECT_EQ(Spy::Get().Count(top, WM_SIZE), sizes);
  // It still paints into the buffer it has.
  HPS hps = WinGetPS(top);
  RECTL all{0, 0, 100, 50};
  WinFillRect(hps, &all, CLR_RED);
  WinReleasePS(hps);
  EXPECT_EQ(PmTestPixel(top, 99, 49), 0xFF0000u);
  // A top-level window is not made without one, nor does a child become one.
  HWND child = Child(top, 1, 0, 0, 30, 30);
  PmTestFailNextImage();
  EXPECT_FALSE(WinSetParent(child, HWND_DESKTOP, FALSE));
  EXPECT_EQ(WinQueryWindow(child, QW_PARENT), top);
  PmTestFailNextImage();
  EXPECT_EQ(TopLevel(0, 0, 40, 40), NULLHANDLE);
  EXPECT_NE(TopLevel(0, 0, 40, 40), NULLHANDLE);
}

}  // namespace
