// Online help: the help instance made at start with the program's help tables and library, F1 and
// the help commands showing their panels, the settings pages' help, and what the user is told when
// the library or a panel is missing.
#include <cstdlib>
#include <string>
#include <vector>

#include "box_watch.h"
#include "quorvel_fixture.h"

namespace quorveltest {
namespace {

class HelpTest : public AppTest {
 protected:
  static MRESULT Query(USHORT what) { return WinSendMsg(hwndHelp, HM_QUERY, MPFROM2SHORT(0, what), MPVOID); }
  static ULONG Shown() { return LONGFROMMR(Query(HMQW_VIEWEDPAGE)); }
  static HWND HelpWindow() { return LONGFROMMR(Query(HMQW_COVERPAGE)); }
  static bool Disabled(HWND menu, USHORT id) {
    return LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(MIA_DISABLED))) != 0;
  }

  // The settings notebook, open on the page of `pageIndex` (0 to 2), with the page's window.
  HWND OpenSettingsPage(int pageIndex) {
    Command(IDM_SETTINGS, CMDSRC_MENU);
    HWND notebook = WinWindowFromID(SettingsFrame(), FID_CLIENT);
    ULONG page = LONGFROMMR(WinSendMsg(notebook, BKM_QUERYPAGEID, MPVOID, MPFROM2SHORT(BKA_FIRST, BKA_MAJOR)));
    for (int i = 0; i < pageIndex; ++i) {
      page = LONGFROMMR(WinSendMsg(notebook, BKM_QUERYPAGEID, MPFROMLONG(page), MPFROM2SHORT(BKA_NEXT, BKA_MAJOR)));
    }
    WinSendMsg(notebook, BKM_TURNTOPAGE, MPFROMLONG(page), MPVOID);
    Pump();
    return HWNDFROMMP(WinSendMsg(notebook, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(page), MPVOID));
  }
  HWND SettingsFrame() {
    for (HWND w = WinQueryWindow(HWND_DESKTOP, QW_TOP); w; w = WinQueryWindow(w, QW_NEXT)) {
      if (WinQueryWindowUShort(w, QWS_ID) == ID_SETTINGSFRAME) return w;
    }
    return NULLHANDLE;
  }
};

TEST_F(HelpTest, StartsWithTheLibraryTiedToTheFrameAndEveryHelpItemEnabled) {
  Start();
  ASSERT_TRUE(helpAvailable);
  EXPECT_EQ(WinQueryHelpInstance(app.client), hwndHelp);
  for (HWND menu : {hwndSysMenu, hwndContextMenu}) {
    for (USHORT id : {IDM_HELP, IDM_HELPINDEX, IDM_GENERALHELP, IDM_USINGHELP, IDM_KEYSHELP, IDM_PRODUCTINFO}) {
      EXPECT_FALSE(Disabled(menu, id)) << id;
    }
  }
  EXPECT_EQ(HelpWindow(), NULLHANDLE) << "no help window before it is asked for";
}

TEST_F(HelpTest, F1InEitherFieldShowsTheGeneralHelp) {
  Start();
  for (HWND field : {Input(), Output()}) {
    WinSendMsg(hwndHelp, HM_DISMISS_WINDOW, MPVOID, MPVOID);
    WinSetActiveWindow(HWND_DESKTOP, app.frame);
    WinSetFocus(HWND_DESKTOP, field);
    Key(VK_F1);
    EXPECT_EQ(Shown(), IDH_GENERAL);
  }
  char title[100];
  WinQueryWindowText(HelpWindow(), sizeof title, title);
  EXPECT_STREQ(title, "Quorvel - Help Window - Quorvel");
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), HelpWindow());
  EXPECT_EQ(HWNDFROMMP(Query(HMQW_ACTIVEWINDOW)), NULLHANDLE) << "the client let go when it lost the activation";
  WinSetActiveWindow(HWND_DESKTOP, app.frame);
  EXPECT_EQ(HWNDFROMMP(Query(HMQW_ACTIVEWINDOW)), app.client) << "the active client answers for help";
}

struct SettingsCase {
  int page;
  USHORT control;
  ULONG panel;
};

class SettingsHelpTest : public HelpTest, public testing::WithParamInterface<SettingsCase> {};

// F1 and the page's Help button: the panel of the control with the focus; a spin button's focus lies
// in its field, a window of the spin button's own.
TEST_P(SettingsHelpTest, F1AndTheHelpButtonShowThePanelOfTheFocusedControl) {
  Start();
  HWND page = OpenSettingsPage(GetParam().page);
  EXPECT_EQ(HWNDFROMMP(Query(HMQW_ACTIVEWINDOW)), page) << "the page on show answers for help";
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(page, GetParam().control));
  Key(VK_F1);
  EXPECT_EQ(Shown(), GetParam().panel) << "F1";

  WinSendMsg(hwndHelp, HM_DISMISS_WINDOW, MPVOID, MPVOID);
  WinSetActiveWindow(HWND_DESKTOP, SettingsFrame());
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(page, GetParam().control));
  Pump();
  HWND helpButton = NULLHANDLE;
  for (HWND w = WinQueryWindow(page, QW_TOP); w; w = WinQueryWindow(w, QW_NEXT)) {
    if (Text(w) == "~Help") helpButton = w;
  }
  ASSERT_NE(helpButton, NULLHANDLE);
  Click(helpButton);
  EXPECT_EQ(Shown(), GetParam().panel) << "the Help button";
}

INSTANTIATE_TEST_SUITE_P(Pages, SettingsHelpTest,
                         testing::Values(SettingsCase{0, IDC_SOUND, 3001}, SettingsCase{0, IDC_SELECTALL, 3002},
                                         SettingsCase{0, IDC_AUTOMINIMIZE, 3003},
                                         SettingsCase{0, IDC_CLIPBOARDBUTTONS, 3004},
                                         SettingsCase{0, IDC_DYNAMICINFOLINE, 3005},
                                         SettingsCase{1, IDC_MAXCHARS, 3006}, SettingsCase{1, IDC_BUFFERELEMENTS, 3007},
                                         SettingsCase{2, IDC_DECIMALPOINTS, 3008},
                                         SettingsCase{2, IDC_PRIORITYLEVEL, 3009}));

// Where the help manager finds no entry for a control, a page shows the panel of a spin button itself
// and nothing for any other control; either way the help manager shows nothing more.
TEST_F(HelpTest, APageAnswersAMissingEntryForItsSpinButtonsOnly) {
  Start();
  HWND page = OpenSettingsPage(1);
  MRESULT handled = WinSendMsg(page, HM_HELPSUBITEM_NOT_FOUND, MPFROMLONG(HLPM_WINDOW),
                               MPFROM2SHORT(IDC_BUFFERELEMENTS, IDD_SETTINGS2));
  EXPECT_TRUE(LONGFROMMR(handled));
  EXPECT_EQ(Shown(), 3007u);

  WinSendMsg(hwndHelp, HM_DISMISS_WINDOW, MPVOID, MPVOID);
  handled = WinSendMsg(page, HM_HELPSUBITEM_NOT_FOUND, MPFROMLONG(HLPM_WINDOW), MPFROM2SHORT(0xFFFF, IDD_SETTINGS2));
  EXPECT_TRUE(LONGFROMMR(handled));
  EXPECT_EQ(HelpWindow(), NULLHANDLE) << "a static text has no panel";
}

TEST_F(HelpTest, TheHelpCommandsShowGeneralHelpUsingHelpTheIndexAndTheKeys) {
  Start();
  Command(IDM_GENERALHELP, CMDSRC_MENU);
  EXPECT_EQ(Shown(), IDH_GENERAL);
  Command(IDM_USINGHELP, CMDSRC_MENU);
  char title[100];
  WinQueryWindowText(HelpWindow(), sizeof title, title);
  EXPECT_STREQ(title, "Quorvel - Help Window - Using help");

  // The keys panel is the menu's to name: the menu became the active window when it opened.
  WinSendMsg(hwndHelp, HM_DISMISS_WINDOW, MPVOID, MPVOID);
  WinSetActiveWindow(HWND_DESKTOP, app.frame);
  WinSendMsg(hwndSysMenu, MM_STARTMENUMODE, MPFROM2SHORT(TRUE, FALSE), MPVOID);
  Pump();
  EXPECT_EQ(HWNDFROMMP(Query(HMQW_ACTIVEWINDOW)), hwndSysMenu);
  Key(VK_ESC);
  Key(VK_ESC);
  BoxWatch watch(app.frame);
  Command(IDM_KEYSHELP, CMDSRC_MENU);
  EXPECT_EQ(Shown(), IDH_KEYS);
  EXPECT_TRUE(BoxWatch::Boxes().empty());
}

TEST_F(HelpTest, TheIndexSearchNarrowsToTheTermAndOpensItsPanel) {
  Start();
  Command(IDM_HELPINDEX, CMDSRC_MENU);
  ASSERT_NE(HelpWindow(), NULLHANDLE);
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  char className[16];
  WinQueryClassName(focus, sizeof className, className);
  EXPECT_STREQ(className, WC_ENTRYFIELD) << "the search field takes the keys";
  Type("sqrt");
  Key(VK_NEWLINE);
  EXPECT_EQ(Shown(), 1110u) << "Roots, powers and logarithms";
}

TEST_F(HelpTest, ALinkLeadsOnAndBackReturns) {
  Start();
  Command(IDM_GENERALHELP, CMDSRC_MENU);
  Key(VK_TAB);
  Key(VK_NEWLINE);
  ULONG linked = Shown();
  EXPECT_NE(linked, IDH_GENERAL) << "the first link was followed";
  EXPECT_NE(linked, 0u);
  Key(VK_LEFT, KC_ALT);
  EXPECT_EQ(Shown(), IDH_GENERAL);
  Key(VK_RIGHT, KC_ALT);
  EXPECT_EQ(Shown(), linked);
  Key(VK_F1);
  char title[100];
  WinQueryWindowText(HelpWindow(), sizeof title, title);
  EXPECT_STREQ(title, "Quorvel - Help Window - Using help") << "F1 in the help window";
}

TEST_F(HelpTest, EscClosesTheHelpWindowWhichReopensWhereItWas) {
  Start();
  Command(IDM_GENERALHELP, CMDSRC_MENU);
  WinSetWindowPos(HelpWindow(), NULLHANDLE, 40, 50, 500, 420, SWP_MOVE | SWP_SIZE);
  Key(VK_ESC);
  EXPECT_EQ(HelpWindow(), NULLHANDLE);
  EXPECT_FALSE(QuitPosted()) << "closing help leaves the program running";
  Command(IDM_GENERALHELP, CMDSRC_MENU);
  SWP swp = PosOf(HelpWindow());
  EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), (std::vector<LONG>{40, 50, 500, 420}));
}

struct MenuCase {
  int downs;  // Down presses from the first item of the menu
  ULONG panel;
};

class MenuHelpTest : public HelpTest, public testing::WithParamInterface<MenuCase> {};

TEST_P(MenuHelpTest, F1OnAHighlightedItemShowsItsPanel) {
  Start();
  WinSendMsg(hwndSysMenu, MM_STARTMENUMODE, MPFROM2SHORT(TRUE, FALSE), MPVOID);
  Pump();
  for (int i = 0; i < GetParam().downs; ++i) Key(VK_DOWN);
  Key(VK_F1);
  EXPECT_EQ(Shown(), GetParam().panel);
}

// Open, Settings, Help, Paste source, Copy result, Fonts, Colors, Restore defaults, then Window,
// which has no entry and so shows the menu's extended help.
INSTANTIATE_TEST_SUITE_P(Items, MenuHelpTest,
                         testing::Values(MenuCase{0, 4001}, MenuCase{1, 4002}, MenuCase{2, 4004}, MenuCase{3, 4005},
                                         MenuCase{4, 4006}, MenuCase{5, 4007}, MenuCase{6, 4008}, MenuCase{7, 4009},
                                         MenuCase{8, 4000}));

// Without its library the program says so once, greys the items that need it and runs on.
TEST_F(HelpTest, AMissingLibraryIsReportedOnceAndDisablesTheHelpItems) {
  Start();
  DestroyHelp();
  setenv("PM_HELP_PATH", (testing::TempDir() + "no-help-here").c_str(), 1);
  BoxWatch watch(app.frame);
  InitHelp(app.frame);
  Pump();
  ASSERT_EQ(BoxWatch::Boxes().size(), 1u);
  EXPECT_EQ(BoxWatch::Boxes()[0].title, "WARNING");
  EXPECT_EQ(BoxWatch::Boxes()[0].texts, (std::vector<std::string>{"Failed to load help manager!", "OK"}));
  EXPECT_FALSE(helpAvailable);
  for (HWND menu : {hwndSysMenu, hwndContextMenu}) {
    for (USHORT id : {IDM_HELP, IDM_GENERALHELP, IDM_USINGHELP, IDM_KEYSHELP}) EXPECT_TRUE(Disabled(menu, id)) << id;
    for (USHORT id : {IDM_HELPINDEX, IDM_PRODUCTINFO}) EXPECT_FALSE(Disabled(menu, id)) << id;
  }
  Command(IDM_GENERALHELP, CMDSRC_MENU);
  Command(IDM_HELPINDEX, CMDSRC_MENU);
  EXPECT_EQ(BoxWatch::Boxes().size(), 1u) << "requests without help do nothing";
  unsetenv("PM_HELP_PATH");
}

TEST_F(HelpTest, APanelTheLibraryLacksIsReported) {
  Start();
  BoxWatch watch(app.frame);
  DisplayHelpPanel(4003);
  Pump();
  ASSERT_EQ(BoxWatch::Boxes().size(), 1u);
  EXPECT_EQ(BoxWatch::Boxes()[0].title, "WARNING");
  EXPECT_EQ(BoxWatch::Boxes()[0].texts, (std::vector<std::string>{"Failed to display help panel!", "OK"}));
  EXPECT_EQ(HelpWindow(), NULLHANDLE);
}

}  // namespace
}  // namespace quorveltest
