// Title-bar buttons as windows: accepted only on a WC_BRINTEL frame with room, hidden until shown,
// placed by the frame, leaving the focus alone, and out of the frame's record once closed.
#include <brintel.h>

#include <algorithm>

#include "brintel_fixture.h"

namespace brinteltest {
namespace {

class TitleBarButtonWindowTest : public BrintelTest {
 protected:
  // A button with placement code x and width cx, asked to be visible.
  static HWND Button(HWND parent, LONG x, LONG cx = 20) {
    return WinCreateWindow(parent, WC_TITLEBARBUTTON, "B", WS_VISIBLE | BS_PUSHBUTTON, x, 0, cx, 10, parent,
                           HWND_TOP, 100, nullptr, nullptr);
  }
  // Read through the slot protocol, which writes as it reads: the value is put back.
  static ULONG Count(HWND frame) {
    ULONG count = Slot(frame, FSLOT_BUTTONCOUNT, 0);
    Slot(frame, FSLOT_BUTTONCOUNT, count);
    return count;
  }
};

TEST_F(TitleBarButtonWindowTest, OnlyAnExtendedFrameWithRoomTakesAButton) {
  HWND plain = Frame(WC_FRAME);
  EXPECT_EQ(Button(plain, 1), NULLHANDLE);
  HWND frame = Frame();
  EXPECT_EQ(Button(client, 1), NULLHANDLE) << "the client is no frame";

  std::vector<HWND> buttons;
  for (ULONG i = 0; i < FSLOT_MAXBUTTONS; ++i) buttons.push_back(Button(frame, 0, 4));
  EXPECT_EQ(std::count(buttons.begin(), buttons.end(), NULLHANDLE), 0);
  EXPECT_EQ(Button(frame, 0, 4), NULLHANDLE) << "the seventeenth";
  EXPECT_EQ(Count(frame), 16u);
  WinSendMsg(buttons[5], WM_CLOSE, MPVOID, MPVOID);
  EXPECT_FALSE(WinIsWindow(hab, buttons[5]));
  EXPECT_EQ(Count(frame), 15u);
  EXPECT_NE(Button(frame, 0, 4), NULLHANDLE);
}

TEST_F(TitleBarButtonWindowTest, AButtonIsHiddenUntilShownThenPlacedAtItsEndAndAClickLeavesTheFocus) {
  HWND frame = Frame();
  HWND titleBar = WinWindowFromID(frame, FID_TITLEBAR);
  Box bar = BoxOf(titleBar);
  HWND right = Button(frame, 0, 20), left = Button(frame, -1, 16);
  ASSERT_NE(right, NULLHANDLE);
  EXPECT_FALSE(WinIsWindowVisible(right));
  EXPECT_TRUE(WinQueryWindowULong(right, QWL_STYLE) & BS_NOPOINTERFOCUS);
  WinShowWindow(right, TRUE);
  WinShowWindow(left, TRUE);
  WinSendMsg(frame, WM_UPDATEFRAME, MPVOID, MPVOID);
  EXPECT_EQ(BoxOf(right), (Box{bar.x + bar.cx - 20, bar.y, 20, bar.cy}));
  EXPECT_EQ(BoxOf(left), (Box{bar.x, bar.y, 16, bar.cy}));

  WinSetActiveWindow(HWND_DESKTOP, frame);
  WinSetFocus(HWND_DESKTOP, client);
  PmTestPumpMessages();
  SWP swp{};
  WinQueryWindowPos(right, &swp);
  POINTL at{swp.x + 5, swp.y + 5};
  WinMapWindowPoints(frame, HWND_DESKTOP, &at, 1);
  PmTestClick(1, at.x, at.y);
  PmTestPumpMessages();
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
}

TEST_F(TitleBarButtonWindowTest, ClosingRemovesTheEntryWhileDestroyingKeepsIt) {
  HWND frame = Frame();
  HWND a = Button(frame, 1), b = Button(frame, -1), c = Button(frame, 2);
  WinSendMsg(b, WM_CLOSE, MPVOID, MPVOID);
  EXPECT_EQ(Count(frame), 2u);
  EXPECT_EQ(Slot(frame, FSLOT_BUTTONS + 1, a), a);
  EXPECT_EQ(Slot(frame, FSLOT_BUTTONS + 3, c), c);
  WinDestroyWindow(c);
  EXPECT_EQ(Count(frame), 2u) << "only WM_CLOSE takes a button out";
  // A frame closed first has released its record: its button just goes.
  WinSendMsg(frame, WM_CLOSE, MPVOID, MPVOID);
  WinSendMsg(a, WM_CLOSE, MPVOID, MPVOID);
  EXPECT_FALSE(WinIsWindow(hab, a));
}

}  // namespace
}  // namespace brinteltest
