// Moving and sizing frames with the mouse and the keyboard, within the tracking limits.
#include "frame_fixture.h"

namespace frametest {
namespace {

// Frames whose WM_QUERYTRACKINFO narrows the sizes to 150..400 by 60..160, as a subclass may.
PFNWP framePrevious = nullptr;
MRESULT LimitedFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  MRESULT result = framePrevious(hwnd, msg, mp1, mp2);
  if (msg == WM_QUERYTRACKINFO) {
    auto* ti = static_cast<PTRACKINFO>(mp2);
    ti->ptlMinTrackSize = POINTL{150, 60};
    ti->ptlMaxTrackSize = POINTL{400, 160};
  }
  return result;
}

class FrameTrackTest : public FrameTest {
 protected:
  // 300 x 100 at (100, 100): the title bar spans desktop y 176..195, the right border x 396..399.
  HWND LimitedFrame() {
    // Input is routed as it is read, before the press that starts tracking takes the mouse: a
    // window under the whole screen keeps the injected moves and release from falling on nothing.
    TopLevel(0, 0, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN));
    HWND frame = Frame(FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MINBUTTON, 100, 100, 300, 100);
    framePrevious = WinSubclassWindow(frame, LimitedFrameProc);
    WinSetActiveWindow(HWND_DESKTOP, frame);
    PmTestPumpMessages();
    return frame;
  }
  void Drag(LONG x0, LONG y0, LONG x1, LONG y1) {
    PmTestAdvanceClock(1000);  // never a double click
    PmTestMouseButton(1, TRUE, x0, y0);
    PmTestMouseMove((x0 + x1) / 2, (y0 + y1) / 2);
    PmTestMouseButton(1, FALSE, x1, y1);
    PmTestPumpMessages();
  }
  void Keys(std::initializer_list<std::pair<ULONG, ULONG>> keys) {
    for (auto [vk, shift] : keys) PmTestKey(vk, shift);
    PmTestPumpMessages();
  }
  size_t KeyDownsTo(HWND hwnd) {
    size_t n = 0;
    for (const SpyRecord& r : Records(hwnd, WM_CHAR)) n += !(SHORT1FROMMP(r.mp1) & KC_KEYUP);
    return n;
  }
};

TEST_F(FrameTrackTest, DraggingTheTitleBarMovesTheFrame) {
  HWND frame = LimitedFrame();
  Drag(200, 186, 250, 156);
  EXPECT_EQ(BoxOf(frame), (Box{150, 70, 300, 100}));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
}

TEST_F(FrameTrackTest, MouseSizingStaysWithinTheMinimumAndMaximumSizes) {
  HWND frame = LimitedFrame();
  Drag(398, 150, 120, 150);  // right edge far to the left
  EXPECT_EQ(BoxOf(frame), (Box{100, 100, 150, 100}));
  Drag(248, 150, 900, 150);  // and far to the right
  EXPECT_EQ(BoxOf(frame), (Box{100, 100, 400, 100}));
  Drag(101, 101, 400, 199);  // the lower-left corner up and to the right
  EXPECT_EQ(BoxOf(frame), (Box{350, 140, 150, 60}));
  Drag(420, 198, 420, 700);  // the top edge far up
  EXPECT_EQ(BoxOf(frame), (Box{350, 140, 150, 160}));
}

TEST_F(FrameTrackTest, KeyboardSizingChoosesAnEdgeAndStaysWithinTheLimits) {
  HWND frame = LimitedFrame();
  // Alt+F8; the first Right chooses the right edge, twenty more would pass the largest width.
  PmTestKey(VK_F8, KC_ALT);
  for (int i = 0; i < 21; ++i) PmTestKey(VK_RIGHT, 0);
  Keys({{VK_NEWLINE, 0}});
  EXPECT_EQ(BoxOf(frame), (Box{100, 100, 400, 100}));
  // Down chooses the bottom edge; ten steps of 8 upwards stop at the smallest height.
  PmTestKey(VK_F8, KC_ALT);
  PmTestKey(VK_DOWN, 0);
  for (int i = 0; i < 10; ++i) PmTestKey(VK_UP, 0);
  Keys({{VK_NEWLINE, 0}});
  EXPECT_EQ(BoxOf(frame), (Box{100, 140, 400, 60}));
  EXPECT_EQ(KeyDownsTo(client), 0u);  // every key went to the tracking
}

TEST_F(FrameTrackTest, KeyboardMoveEndsWithEnterAndIsUndoneByEsc) {
  HWND frame = LimitedFrame();
  Keys({{VK_F7, KC_ALT}, {VK_LEFT, 0}, {VK_LEFT, 0}, {VK_UP, 0}, {VK_ESC, 0}});
  EXPECT_EQ(BoxOf(frame), (Box{100, 100, 300, 100}));
  Keys({{VK_F7, KC_ALT}, {VK_LEFT, 0}, {VK_LEFT, 0}, {VK_UP, 0}, {VK_NEWLINE, 0}});
  EXPECT_EQ(BoxOf(frame), (Box{84, 108, 300, 100}));
  // After tracking, keys reach the client again.
  Keys({{VK_LEFT, 0}});
  EXPECT_EQ(KeyDownsTo(client), 1u);
}

TEST_F(FrameTrackTest, TrackRectKeepsARectangleInsideItsBoundaryAndOnTheGrid) {
  HWND window = TopLevel(0, 0, 10, 10);
  WinSetFocus(HWND_DESKTOP, window);
  TRACKINFO ti{};
  ti.cxKeyboard = ti.cyKeyboard = 7;
  ti.cxGrid = ti.cyGrid = 5;
  ti.rclTrack = RECTL{10, 10, 60, 60};
  ti.rclBoundary = RECTL{0, 0, 200, 200};
  ti.ptlMinTrackSize = POINTL{1, 1};
  ti.ptlMaxTrackSize = POINTL{1000, 1000};
  ti.fs = TF_MOVE | TF_SETPOINTERPOS | TF_ALLINBOUNDARY | TF_GRID;
  for (int i = 0; i < 3; ++i) PmTestKey(VK_LEFT, 0);
  PmTestKey(VK_UP, 0);
  PmTestKey(VK_NEWLINE, 0);
  ASSERT_TRUE(WinTrackRect(HWND_DESKTOP, NULLHANDLE, &ti));
  // Left: 10 - 7 = 3 snaps to 5, then 5 - 7 leaves the boundary and stops at 0; up: 10 + 7 snaps to 15.
  EXPECT_EQ(BoxOf(ti.rclTrack), (Box{0, 15, 50, 50}));

  PmTestKey(VK_RIGHT, 0);
  PmTestKey(VK_ESC, 0);
  EXPECT_FALSE(WinTrackRect(HWND_DESKTOP, NULLHANDLE, &ti));
  EXPECT_EQ(BoxOf(ti.rclTrack), (Box{0, 15, 50, 50}));
}

// ---- What the desktop does to a frame on its own (a window manager) ---------------------------------

struct PlacedCase {
  const char* name;
  Box placed;    // where the desktop put the frame
  Box expected;  // where the frame then is: within its limits, its top-left corner kept
};

TEST_F(FrameTrackTest, APlaceGivenByTheDesktopIsTakenWithinTheFramesLimits) {
  const PlacedCase cases[] = {
      {"moved and sized within the limits", {500, 300, 350, 120}, {500, 300, 350, 120}},
      {"too wide and too low", {500, 300, 900, 50}, {500, 290, 400, 60}},
      {"too narrow and too high", {20, 200, 100, 300}, {20, 340, 150, 160}},
  };
  HWND frame = LimitedFrame();
  for (const PlacedCase& c : cases) {
    PmTestDesktopPlaces(frame, c.placed.x, c.placed.y, c.placed.cx, c.placed.cy);
    PmTestPumpMessages();
    EXPECT_EQ(BoxOf(frame), c.expected) << c.name;
    // The client follows, as after any change of the frame's size.
    SWP clientPos;
    WinQueryWindowPos(client, &clientPos);
    EXPECT_EQ(clientPos.cx, c.expected.cx - 8) << c.name;
  }
}

// A window manager that gives a size outside the limits (a tiling one) holds the frame there: the
// program's own sizes give way to it until the manager places the frame within its limits again.
TEST_F(FrameTrackTest, ASizeAWindowManagerHoldsOutsideTheLimitsIsKeptUntilItLetsGo) {
  HWND frame = LimitedFrame();
  PmTestWindowManagerPlaces(frame, 0, 20, 1024, 700);
  PmTestPumpMessages();
  EXPECT_EQ(BoxOf(frame), (Box{0, 20, 1024, 700}));
  SWP clientPos;
  WinQueryWindowPos(client, &clientPos);
  EXPECT_EQ(clientPos.cx, 1024 - 8);
  WinSetWindowPos(frame, NULLHANDLE, 0, 0, 300, 100, SWP_SIZE);
  EXPECT_EQ(BoxOf(frame), (Box{0, 20, 1024, 700}));

  PmTestWindowManagerPlaces(frame, 100, 200, 300, 100);
  PmTestPumpMessages();
  EXPECT_EQ(BoxOf(frame), (Box{100, 200, 300, 100}));
  WinSetWindowPos(frame, NULLHANDLE, 0, 0, 350, 120, SWP_SIZE);
  EXPECT_EQ(BoxOf(frame), (Box{100, 200, 350, 120}));
}

// A frame placed near the top of the screen and then made taller (as a program sizes the frame it just
// placed at the shell's position) grows downwards; one placed further down keeps its lower edge.
TEST_F(FrameTrackTest, AFrameGrowingPastTheTopOfTheScreenKeepsItsTitleBarOnIt) {
  LONG screenTop = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  HWND frame = Frame(FCF_TITLEBAR | FCF_SIZEBORDER, 40, screenTop - 60, 200, 50);
  WinSetWindowPos(frame, NULLHANDLE, 0, 0, 250, 120, SWP_SIZE);
  EXPECT_EQ(BoxOf(frame), (Box{40, screenTop - 120, 250, 120}));
  WinSetWindowPos(frame, NULLHANDLE, 40, 100, 0, 0, SWP_MOVE);
  WinSetWindowPos(frame, NULLHANDLE, 0, 0, 250, 200, SWP_SIZE);
  EXPECT_EQ(BoxOf(frame), (Box{40, 100, 250, 200}));
}

TEST_F(FrameTrackTest, MinimisedAndRestoredByTheDesktopTheFrameAgreesAndMinimisesAgain) {
  HWND frame = LimitedFrame();
  PmTestDesktopMinimizes(frame, TRUE);
  PmTestPumpMessages();
  EXPECT_TRUE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED);
  PmTestDesktopMinimizes(frame, FALSE);
  PmTestPumpMessages();
  EXPECT_FALSE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED);
  EXPECT_EQ(BoxOf(frame), (Box{100, 100, 300, 100}));
  // The frame's own minimise works again.
  WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  EXPECT_TRUE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED);
}

TEST_F(FrameTrackTest, TheFocusLeavingForAnotherProgramDeactivatesTheFrame) {
  HWND frame = LimitedFrame();
  HWND titleBar = WinWindowFromID(frame, FID_TITLEBAR);
  ASSERT_TRUE(LONGFROMMR(WinSendMsg(titleBar, TBM_QUERYHILITE, MPVOID, MPVOID)));
  HWND other = Frame(FCF_TITLEBAR, 500, 500, 100, 50);
  // The window that is not active is not concerned.
  PmTestDesktopFocusLeaves(other);
  PmTestPumpMessages();
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
  PmTestDesktopFocusLeaves(frame);
  PmTestPumpMessages();
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), NULLHANDLE);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), NULLHANDLE);
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(titleBar, TBM_QUERYHILITE, MPVOID, MPVOID)));
}

}  // namespace
}  // namespace frametest
