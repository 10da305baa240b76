// A superclass of WC_FRAME built from WinQueryClassInfo, as a frame-extension library builds one: its
// own record in QWL_USER, a status line as an extra frame control, its own tracking and minimising.
#include "frame_fixture.h"

namespace frametest {
namespace {

constexpr LONG kStatusHeight = 15;

// One record per frame, made in WM_CREATE and deleted in WM_DESTROY. The status handle stays null
// until SetUp fills it in, and until then the frame is formatted like a plain one.
struct Extension {
  HWND status = NULLHANDLE;
  bool fixedHeight = false;
  int minimised = 0;
};

// The procedure of WC_FRAME. SetUp stores it before any window of the new class exists, because
// the creation messages are already passed on to it.
PFNWP frameProc = nullptr;

Extension* ExtensionOf(HWND frame) {
  return static_cast<Extension*>(WinQueryWindowPtr(frame, QWL_USER));
}

MRESULT FormatWithStatus(HWND frame, MPARAM mp1, MPARAM mp2) {
  // The original procedure fills the first n entries, and the status line is appended at index n.
  // The array therefore needs room for one more, which the raised WM_QUERYFRAMECTLCOUNT answer
  // announces.
  USHORT n = SHORT1FROMMR(frameProc(frame, WM_FORMATFRAME, mp1, mp2));
  auto* swp = static_cast<PSWP>(mp1);
  Extension* ext = ExtensionOf(frame);
  if (!ext || !ext->status) return MRFROMSHORT(n);
  for (USHORT c = 0; c < n; ++c) {
    if (WinQueryWindowUShort(swp[c].hwnd, QWS_ID) != FID_CLIENT) continue;
    // The entry takes the client's lower left corner before the client is moved up. A client of
    // {4, 4, 292, 72} gives a status line of {4, 4, 292, 15} and leaves {4, 19, 292, 57}.
    swp[n] =
        SWP{SWP_SIZE | SWP_MOVE, kStatusHeight, swp[c].cx, swp[c].y, swp[c].x, NULLHANDLE, ext->status, 0, 0};
    swp[c].y += kStatusHeight;
    swp[c].cy -= kStatusHeight;
    return MRFROMSHORT(n + 1);
  }
  return MRFROMSHORT(n);
}

MRESULT TrackLocked(HWND frame, MPARAM mp1) {
  TRACKINFO ti{};
  ti.cxBorder = ti.cyBorder = 4;
  ti.cxGrid = ti.cyGrid = 1;
  ti.cxKeyboard = ti.cyKeyboard = 8;
  WinQueryWindowRect(frame, &ti.rclTrack);
  // The rectangle is mapped as two points, its corners, because tracking works in desktop
  // coordinates.
  WinMapWindowPoints(frame, HWND_DESKTOP, reinterpret_cast<PPOINTL>(&ti.rclTrack), 2);
  WinQueryWindowRect(HWND_DESKTOP, &ti.rclBoundary);
  LONG height = ti.rclTrack.yTop - ti.rclTrack.yBottom;
  bool fixed = ExtensionOf(frame)->fixedHeight;
  // Equal smallest and largest heights lock the height, while the width stays free up to the
  // desktop's.
  ti.ptlMinTrackSize = POINTL{1, fixed ? height : 1};
  ti.ptlMaxTrackSize = POINTL{ti.rclBoundary.xRight, fixed ? height : ti.rclBoundary.yTop};
  ti.fs = SHORT1FROMMP(mp1);
  // Cancelled tracking leaves the frame as it was.
  if (!WinTrackRect(HWND_DESKTOP, NULLHANDLE, &ti)) return MRFROMLONG(FALSE);
  const RECTL& r = ti.rclTrack;
  WinSetWindowPos(frame, HWND_TOP, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom,
                  SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_ACTIVATE);
  return MRFROMLONG(TRUE);
}

MRESULT ExtendedFrameProc(HWND frame, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    // The message still goes on to the original procedure, so the record exists before that runs.
    case WM_CREATE: WinSetWindowPtr(frame, QWL_USER, new Extension); break;
    case WM_DESTROY:
      delete ExtensionOf(frame);
      // The original procedure runs after this, so the word is cleared to keep the deleted record
      // from being found again.
      WinSetWindowPtr(frame, QWL_USER, nullptr);
      break;
    case WM_QUERYFRAMECTLCOUNT: return MRFROMSHORT(SHORT1FROMMR(frameProc(frame, msg, mp1, mp2)) + 1);
    case WM_FORMATFRAME: return FormatWithStatus(frame, mp1, mp2);
    case WM_CALCFRAMERECT:
      // The status line lies at the bottom, so only that edge shifts: up when a client rectangle
      // is wanted, down when a frame rectangle is. The original procedure then adds the border and
      // title row.
      if (ExtensionOf(frame)->status)
        static_cast<PRECTL>(mp1)->yBottom += mp2 ? kStatusHeight : -kStatusHeight;
      break;
    case WM_TRACKFRAME: return TrackLocked(frame, mp1);
    case WM_MINMAXFRAME:
      if (static_cast<PSWP>(mp1)->fl == SWP_MINIMIZE) {
        // Working on a copy leaves the message's own structure unchanged.
        SWP swp = *static_cast<PSWP>(mp1);
        WinGetMinPosition(frame, &swp, nullptr);
        ++ExtensionOf(frame)->minimised;
        WinSetWindowPos(frame, NULLHANDLE, swp.x, swp.y, swp.cx, swp.cy, SWP_MINIMIZE);
        // Returning here keeps the original procedure from handling the minimising as well.
        return MRFROMLONG(TRUE);
      }
      break;
    default: break;
  }
  return frameProc(frame, msg, mp1, mp2);
}

class FrameSuperclassTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    CLASSINFO info{};
    ASSERT_TRUE(WinQueryClassInfo(hab, WC_FRAME, &info));
    ASSERT_NE(info.pfnWindowProc, nullptr);
    ASSERT_GE(info.cbWindowData, sizeof(void*));
    frameProc = info.pfnWindowProc;
    // The window data keeps the original size, since the original procedure goes on using its
    // share of it. CS_PUBLIC is removed to make the class private to this program.
    ASSERT_TRUE(WinRegisterClass(hab, "ExtendedFrame", ExtendedFrameProc,
                                 (info.flClassStyle | CS_SIZEREDRAW) & ~CS_PUBLIC, info.cbWindowData));
    FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MINBUTTON, NULLHANDLE, 0};
    frame = WinCreateWindow(HWND_DESKTOP, "ExtendedFrame", "Extended", 0, 100, 100, 0, 0, NULLHANDLE,
                            HWND_TOP, 0, &fcd, nullptr);
    ASSERT_NE(frame, NULLHANDLE);
    client = WinCreateWindow(frame, "Spy", "", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_CLIENT, nullptr,
                             nullptr);
    status = WinCreateWindow(frame, "Spy", "", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, 5, nullptr, nullptr);
    // Set before the frame gets its size, so that the formatting this causes includes the status
    // line.
    ExtensionOf(frame)->status = status;
    WinSetWindowPos(frame, HWND_TOP, 100, 100, 300, 100, SWP_SIZE | SWP_SHOW | SWP_ZORDER);
  }
  HWND frame = NULLHANDLE, status = NULLHANDLE;
};

TEST_F(FrameSuperclassTest, ExtraControlIsFormattedAndCountedInTheFrameRectangles) {
  // The title bar, the minimise button, the client and the status line.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(frame, WM_QUERYFRAMECTLCOUNT, MPVOID, MPVOID)), 4);
  EXPECT_EQ(BoxOf(status), (Box{4, 4, 292, 15}));
  EXPECT_EQ(BoxOf(client), (Box{4, 19, 292, 57}));
  EXPECT_EQ(BoxOf(WinWindowFromID(frame, FID_TITLEBAR)), (Box{4, 76, 272, 20}));
  RECTL r{0, 0, 300, 100};
  WinCalcFrameRect(frame, &r, TRUE);
  // The conversion must agree with the formatted client: 4 + 15 = 19 at the bottom and 100 - 19 -
  // 24 = 57 high.
  EXPECT_EQ(BoxOf(r), (Box{4, 19, 292, 57}));
  WinCalcFrameRect(frame, &r, FALSE);
  EXPECT_EQ(BoxOf(r), (Box{0, 0, 300, 100}));
}

TEST_F(FrameSuperclassTest, FrameKeepsWorkingWithItsUserWordTaken) {
  Extension* ext = ExtensionOf(frame);
  ASSERT_NE(ext, nullptr);
  WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  EXPECT_EQ(Records(client, WM_CLOSE).size(), 1u);
  WinSetWindowText(frame, "Renamed");
  char text[16];
  WinQueryWindowText(WinWindowFromID(frame, FID_TITLEBAR), sizeof text, text);
  EXPECT_STREQ(text, "Renamed");
  // Closing and renaming went through the original procedure, and the record in the user word is
  // still the same one.
  EXPECT_EQ(ExtensionOf(frame), ext);
}

TEST_F(FrameSuperclassTest, FrameKeysReachTheSuperclassTrackingAndMinimising) {
  ExtensionOf(frame)->fixedHeight = true;
  WinSetActiveWindow(HWND_DESKTOP, frame);
  // The keys are queued first and read once the messages are pumped, by the tracking that Alt+F8
  // starts.
  PmTestKey(VK_F8, KC_ALT);
  PmTestKey(VK_DOWN, 0);  // the bottom edge, locked
  PmTestKey(VK_DOWN, 0);
  PmTestKey(VK_RIGHT, 0);  // the right edge, free
  PmTestKey(VK_RIGHT, 0);
  PmTestKey(VK_NEWLINE, 0);
  PmTestPumpMessages();
  // The first Right chooses the edge and the second moves it by the keyboard step of 8, from 300
  // to 308. The second Down would change the height, but the lock holds it at 100.
  EXPECT_EQ(BoxOf(frame), (Box{100, 100, 308, 100}));

  PmTestKey(VK_F9, KC_ALT);
  PmTestPumpMessages();
  EXPECT_TRUE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED);
  EXPECT_EQ(ExtensionOf(frame)->minimised, 1);
}

}  // namespace
}  // namespace frametest
