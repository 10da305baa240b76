// Frame formatting: where the frame controls and the client go, and frame/client rectangle conversion.
#include "frame_fixture.h"

namespace frametest {
namespace {

using FrameFormatTest = FrameTest;

// Border 4 (sizing border), title-bar row 20, minimise/maximise buttons 20 wide each.
TEST_F(FrameFormatTest, FormattingPlacesTitleRowControlsAndClient) {
  // The frame starts with no size, so the boxes checked below come from the formatting that the
  // resize sets off. The last two zeros of that resize are real sizes' counterparts for position
  // and are ignored, as SWP_MOVE is not given.
  HWND frame = Frame(FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MINBUTTON, 100, 100, 0, 0);
  HWND sysMenu = Child(frame, FID_SYSMENU, 0, 0, 0, 0);
  WinSetWindowPos(frame, NULLHANDLE, 0, 0, 300, 100, SWP_SIZE);
  // Window coordinates grow upwards, so the title row sits at 100 - 4 - 20 = 76. The title bar
  // gets what the border and both controls leave: 300 - 8 - 20 - 20 = 252.
  EXPECT_EQ(BoxOf(sysMenu), (Box{4, 76, 20, 20}));
  EXPECT_EQ(BoxOf(WinWindowFromID(frame, FID_TITLEBAR)), (Box{24, 76, 252, 20}));
  EXPECT_EQ(BoxOf(WinWindowFromID(frame, FID_MINMAX)), (Box{276, 76, 20, 20}));
  EXPECT_EQ(BoxOf(client), (Box{4, 4, 292, 72}));

  // Minimise and maximise buttons together take two button widths.
  HWND both = Frame(FCF_TITLEBAR | FCF_DLGBORDER | FCF_MINMAX, 0, 0, 200, 80);
  // Without a system menu the title bar starts right at the border of 3 and is 200 - 6 - 40 = 154
  // wide.
  EXPECT_EQ(BoxOf(WinWindowFromID(both, FID_TITLEBAR)), (Box{3, 57, 154, 20}));
  EXPECT_EQ(BoxOf(WinWindowFromID(both, FID_MINMAX)), (Box{157, 57, 40, 20}));
  EXPECT_EQ(BoxOf(client), (Box{3, 3, 194, 54}));
}

TEST_F(FrameFormatTest, FormatFrameFillsOneEntryPerControlAndCountsThem) {
  HWND frame = Frame(FCF_TITLEBAR | FCF_BORDER | FCF_MINBUTTON, 0, 0, 100, 50);
  Child(frame, FID_SYSMENU, 0, 0, 0, 0);
  // The four are the system menu, the title bar, the minimise button and the client.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(frame, WM_QUERYFRAMECTLCOUNT, MPVOID, MPVOID)), 4);
  SWP swp[8]{};
  RECTL clientRect{};
  USHORT n = SHORT1FROMMR(WinSendMsg(frame, WM_FORMATFRAME, MPFROMP(swp), MPFROMP(&clientRect)));
  // The checks below index the array by n, so a wrong count has to end the test here.
  ASSERT_EQ(n, 4);
  EXPECT_EQ(BoxOf(clientRect), (Box{1, 1, 98, 28}));
  EXPECT_EQ(swp[n - 1].hwnd, client);
  for (USHORT i = 0; i < n; ++i) EXPECT_EQ(swp[i].fl & (SWP_SIZE | SWP_MOVE), ULONG(SWP_SIZE | SWP_MOVE));
}

// The four numbers are what the frame takes from each side of its rectangle. With a sizing border,
// a title bar and a menu bar the top is 4 + 20 + 20 = 44.
struct CalcCase {
  ULONG flags;
  bool menuBar;  // a FID_MENU child under the title bar (20 high)
  LONG left, bottom, right, top;
};

TEST_F(FrameFormatTest, CalcFrameRectIsTheExactInverseInBothDirections) {
  const CalcCase cases[] = {
      {0, false, 0, 0, 0, 0},
      {FCF_BORDER, false, 1, 1, 1, 1},
      {FCF_DLGBORDER | FCF_TITLEBAR, false, 3, 3, 3, 23},
      {FCF_SIZEBORDER | FCF_TITLEBAR | FCF_MINBUTTON, false, 4, 4, 4, 24},
      {FCF_SIZEBORDER | FCF_MINMAX, false, 4, 4, 4, 24},
      {FCF_SIZEBORDER | FCF_TITLEBAR | FCF_MINMAX, true, 4, 4, 4, 44},
  };
  for (const CalcCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << std::hex << c.flags << " menu " << c.menuBar);
    HWND frame = Frame(c.flags, 10, 20, 300, 200);
    if (c.menuBar) Child(frame, FID_MENU, 0, 0, 0, 0);

    RECTL r{10, 20, 310, 220};
    ASSERT_TRUE(WinCalcFrameRect(frame, &r, TRUE));
    // TRUE turns a frame rectangle into its client's, FALSE does the reverse. For the dialog
    // border with a title bar, {10, 20, 310, 220} becomes {13, 23, 307, 197}.
    EXPECT_EQ(BoxOf(r), BoxOf(RECTL{10 + c.left, 20 + c.bottom, 310 - c.right, 220 - c.top}));
    ASSERT_TRUE(WinCalcFrameRect(frame, &r, FALSE));
    EXPECT_EQ(BoxOf(r), (Box{10, 20, 300, 200}));

    // The same round trip begun from a client at the origin, so the frame's left and bottom become
    // negative. The menu bar case gives {-4, -4, 204, 94}.
    RECTL q{0, 0, 200, 50};
    ASSERT_TRUE(WinCalcFrameRect(frame, &q, FALSE));
    EXPECT_EQ(BoxOf(q), BoxOf(RECTL{-c.left, -c.bottom, 200 + c.right, 50 + c.top}));
    ASSERT_TRUE(WinCalcFrameRect(frame, &q, TRUE));
    EXPECT_EQ(BoxOf(q), (Box{0, 0, 200, 50}));

    // Formatting gives the client exactly the rectangle that the conversion computes.
    WinSendMsg(frame, WM_UPDATEFRAME, MPVOID, MPVOID);
    // The frame's own rectangle starts at 0, 0, which makes the result comparable with the
    // client's position inside its parent.
    RECTL whole{0, 0, 300, 200};
    WinCalcFrameRect(frame, &whole, TRUE);
    EXPECT_EQ(BoxOf(client), BoxOf(whole));
    WinDestroyWindow(frame);
  }
}

TEST_F(FrameFormatTest, CreateStdWindowMakesFrameControlsAndAFormattedClient) {
  ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MINBUTTON;
  HWND std = NULLHANDLE;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Spy", "Standard", 0, NULLHANDLE, 0, &std);
  ASSERT_NE(frame, NULLHANDLE);
  EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), std);
  EXPECT_EQ(WinQueryWindow(std, QW_OWNER), frame);
  char title[32];
  WinQueryWindowText(WinWindowFromID(frame, FID_TITLEBAR), sizeof title, title);
  EXPECT_STREQ(title, "Standard");
  WinSetWindowPos(frame, NULLHANDLE, 50, 60, 200, 120, SWP_MOVE | SWP_SIZE | SWP_SHOW);
  EXPECT_EQ(BoxOf(std), (Box{4, 4, 192, 92}));
  // An unknown client class makes the whole call fail, and no frame handle is returned.
  EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "NoSuchClass", "", 0, NULLHANDLE, 0, &std),
            NULLHANDLE);
}

}  // namespace
}  // namespace frametest
