// The calculator's windows on a display of twice the standard resolution: they grow with their text,
// so that every control of the settings notebook's pages and of the help window shows whole.
#include <cstdlib>

#include "../quorvel_fixture.h"

namespace quorveltest {
namespace {

// Before anything opens the display: the whole process runs at 192 dots per inch.
const bool kAtTwiceTheResolution = setenv("PM_HEADLESS_DPI", "192", 1) == 0;

// The sizes the windows have at the standard resolution.
constexpr LONG kNotebookCx = 352, kNotebookCy = 330, kMainCx = 300;

class HighResolutionTest : public AppTest {
 protected:
  static RECTL RectOf(HWND hwnd) {
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    return r;
  }

  // Every visible child of `parent` lies inside it.
  static void ExpectChildrenInside(HWND parent, const char* what) {
    RECTL area = RectOf(parent);
    int children = 0;
    for (HWND child = WinQueryWindow(parent, QW_TOP); child; child = WinQueryWindow(child, QW_NEXT)) {
      if (!WinIsWindowVisible(child)) continue;
      ++children;
      SWP pos;
      WinQueryWindowPos(child, &pos);
      EXPECT_TRUE(pos.x >= 0 && pos.y >= 0 && pos.x + pos.cx <= area.xRight && pos.y + pos.cy <= area.yTop)
          << what << ": child " << WinQueryWindowUShort(child, QWS_ID) << " at " << pos.x << "," << pos.y << " "
          << pos.cx << "x" << pos.cy << " is not inside " << area.xRight << "x" << area.yTop;
    }
    EXPECT_GT(children, 0) << what;
  }

  HWND SettingsFrame() {
    for (HWND w = WinQueryWindow(HWND_DESKTOP, QW_TOP); w; w = WinQueryWindow(w, QW_NEXT)) {
      if (WinQueryWindowUShort(w, QWS_ID) == ID_SETTINGSFRAME) return w;
    }
    return NULLHANDLE;
  }
};

TEST_F(HighResolutionTest, TheSettingsNotebookGrowsAndEachPageShowsAllItsControls) {
  ASSERT_TRUE(kAtTwiceTheResolution);
  Start();
  EXPECT_GE(PosOf(app.frame).cx * 10, kMainCx * 18) << "the main window kept its width";
  Command(IDM_SETTINGS, CMDSRC_MENU);
  HWND frame = SettingsFrame();
  ASSERT_NE(frame, NULLHANDLE);
  SWP size = PosOf(frame);
  EXPECT_GE(size.cx * 10, kNotebookCx * 18) << size.cx;
  EXPECT_GE(size.cy * 10, kNotebookCy * 18) << size.cy;
  HWND notebook = WinWindowFromID(frame, FID_CLIENT);
  ULONG page = LONGFROMMR(WinSendMsg(notebook, BKM_QUERYPAGEID, MPVOID, MPFROM2SHORT(BKA_FIRST, BKA_MAJOR)));
  for (int i = 0; i < 3 && page; ++i) {
    SCOPED_TRACE(i);
    WinSendMsg(notebook, BKM_TURNTOPAGE, MPFROMLONG(page), MPVOID);
    Pump();
    HWND pageWindow = HWNDFROMMP(WinSendMsg(notebook, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(page), MPVOID));
    ASSERT_NE(pageWindow, NULLHANDLE);
    ExpectChildrenInside(pageWindow, "page");
    ExpectChildrenInside(notebook, "notebook");
    page = LONGFROMMR(WinSendMsg(notebook, BKM_QUERYPAGEID, MPFROMLONG(page), MPFROM2SHORT(BKA_NEXT, BKA_MAJOR)));
  }
}

TEST_F(HighResolutionTest, TheHelpWindowShowsAllItsButtons) {
  ASSERT_TRUE(kAtTwiceTheResolution);
  Start();
  WinSetFocus(HWND_DESKTOP, Input());
  Key(VK_F1);
  HWND help = LONGFROMMR(WinSendMsg(hwndHelp, HM_QUERY, MPFROM2SHORT(0, HMQW_COVERPAGE), MPVOID));
  ASSERT_NE(help, NULLHANDLE);
  ExpectChildrenInside(WinWindowFromID(help, FID_CLIENT), "help window");
}

}  // namespace
}  // namespace quorveltest
