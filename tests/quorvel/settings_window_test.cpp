// The settings notebook in the running calculator: one per instance, filled from the record, stored
// on close (every page, also pages never shown), discarded with Esc or Undo on any page, and applied:
// the history rebuilt only when its sizes changed, the input limit, the buttons and the information
// line.
#include <string>
#include <vector>

#include "settingswindow.h"
#include "modal_script.h"
#include "quorvel_fixture.h"

namespace quorveltest {
namespace {

// Drives the notebook through window messages while the calculator runs. A test starts the program
// first and then calls Open, which fills the handles that the other helpers use. After a close
// these handles are stale, so Open must be called again before the controls are touched.
class SettingsWindowTest : public AppTest {
 protected:
  void Open() {
    Command(IDM_SETTINGS, CMDSRC_MENU);
    frame = WinWindowFromID(HWND_DESKTOP, ID_SETTINGSFRAME);
    ASSERT_NE(frame, NULLHANDLE);
    notebook = WinWindowFromID(frame, FID_CLIENT);
    // Tests open the notebook several times, and without this the handles of the previous one
    // would stay in front and Control would pick dead windows.
    pages.clear();
    // Walks the major pages in order until the notebook answers 0 for the page after the last.
    for (ULONG id = First(); id; id = Next(id)) {
      pages.push_back(
          HWND(LONGFROMMR(WinSendMsg(notebook, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(id), MPVOID))));
    }
    // Control indexes this vector without a check, with 0, 1 and 2 as its page numbers.
    ASSERT_EQ(pages.size(), 3u);
  }
  ULONG First() {
    return LONGFROMMR(WinSendMsg(notebook, BKM_QUERYPAGEID, MPVOID, MPFROM2SHORT(BKA_FIRST, BKA_MAJOR)));
  }
  ULONG Next(ULONG id) {
    return LONGFROMMR(
        WinSendMsg(notebook, BKM_QUERYPAGEID, MPFROMLONG(id), MPFROM2SHORT(BKA_NEXT, BKA_MAJOR)));
  }
  HWND Control(int page, ULONG id) { return WinWindowFromID(pages[page], id); }
  // Asks about the handle remembered by Open, so it can still be called after the notebook has
  // been closed.
  bool IsOpen() { return WinIsWindow(NULLHANDLE, frame); }
  // Closed from the system menu's Close, as Alt+F4 gives it.
  void CloseWithSystemMenu() {
    WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    Pump();
  }
  void SetSpin(int page, ULONG id, LONG value) {
    WinSendMsg(Control(page, id), SPBM_SETCURRENTVALUE, MPFROMLONG(value), MPVOID);
  }
  // Changes a control on every page.
  void ChangeEveryPage() {
    // Each value differs from its default: sound goes from 1 to 0, maxChars from 2048 to 100 and
    // the priority level from 0 to 12. A change that is lost, or one stored against the user's
    // wish, therefore shows. The pages are not turned, so the controls are set while their page
    // may be hidden.
    WinSendMsg(Control(0, IDC_SOUND), BM_SETCHECK, MPFROMSHORT(0), MPVOID);
    WinSendMsg(Control(0, IDC_AUTOMINIMIZE), BM_SETCHECK, MPFROMSHORT(1), MPVOID);
    SetSpin(1, IDC_MAXCHARS, 100);
    SetSpin(1, IDC_BUFFERELEMENTS, 5);
    SetSpin(2, IDC_DECIMALPOINTS, 7);
    WinSendMsg(Control(2, IDC_PRIORITYLEVEL), SLM_SETSLIDERINFO,
               MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), MPFROMLONG(12));
  }
  // The fields the notebook edits, with the resume key's code and flags.
  static std::vector<LONG> Fields(const SETTINGS& s) {
    // Compares by value rather than by bytes, which leaves out the three bytes after the key
    // flags.
    return {
        LONG(s.sound),           LONG(s.selectAll),         LONG(s.autoMinimize), LONG(s.clipboardButtons),
        LONG(s.dynamicInfoLine), LONG(s.resumeKey.keyCode), s.resumeKey.keyFlags, s.maxChars,
        s.bufferElements,        s.decimalPoints,           s.priorityLevel};
  }
  HWND frame = NULLHANDLE, notebook = NULLHANDLE;
  std::vector<HWND> pages;
};

TEST_F(SettingsWindowTest, OpensOnDefaultsWithTheFocusOnSoundAndTheControlsFilledFromTheRecord) {
  // The values are chosen to differ from the defaults and to reach the limits: 30 and 31 are the
  // upper ends, 0 decimal points the lower one.
  SETTINGS record = kDefaultSettings;
  record.selectAll = 1;
  record.maxChars = 333;
  record.bufferElements = 30;
  record.decimalPoints = 0;
  record.priorityLevel = 31;
  StartWith(record);
  Open();
  char title[128];
  WinQueryWindowText(frame, sizeof title, title);
  EXPECT_EQ(std::string(title), Text(WinWindowFromID(FrameOf(app.client), FID_TITLEBAR)) + " - Settings");
  SWP swp = PosOf(frame);
  EXPECT_EQ(swp.cx, 352);
  EXPECT_EQ(swp.cy, 330);
  EXPECT_EQ(WinQueryWindow(frame, QW_OWNER), FrameOf(app.client));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Control(0, IDC_SOUND));
  EXPECT_TRUE(WinIsWindowVisible(pages[0]));
  EXPECT_FALSE(WinIsWindowVisible(pages[1]));
  struct Check {
    ULONG id;
    USHORT checked;
  } checks[] = {{IDC_SOUND, 1},
                {IDC_SELECTALL, 1},
                {IDC_AUTOMINIMIZE, 0},
                {IDC_CLIPBOARDBUTTONS, 1},
                {IDC_DYNAMICINFOLINE, 1}};
  for (const Check& c : checks) {
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(Control(0, c.id), BM_QUERYCHECK, MPVOID, MPVOID)), c.checked) << c.id;
  }
  struct Spin {
    int page;
    ULONG id;
    LONG value, upper;
  } spins[] = {{1, IDC_MAXCHARS, 333, 8192}, {1, IDC_BUFFERELEMENTS, 30, 30}, {2, IDC_DECIMALPOINTS, 0, 30}};
  for (const Spin& s : spins) {
    // Started at -1 so that a query left unanswered cannot pass for 0, which is a correct answer
    // for the lower limit and for the decimal points.
    LONG value = -1, upper = -1, lower = -1;
    // A buffer length of 0 makes the spin button return its value as a number instead of text, and
    // SPBQ_DONOTUPDATE keeps the query from changing the field.
    WinSendMsg(Control(s.page, s.id), SPBM_QUERYVALUE, &value, MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
    WinSendMsg(Control(s.page, s.id), SPBM_QUERYLIMITS, &upper, &lower);
    EXPECT_EQ(value, s.value) << s.id;
    EXPECT_EQ(upper, s.upper) << s.id;
    EXPECT_EQ(lower, 0) << s.id;
  }
  EXPECT_EQ(LONGFROMMR(WinSendMsg(Control(2, IDC_PRIORITYLEVEL), SLM_QUERYSLIDERINFO,
                                  MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), MPVOID)),
            31u);
}

TEST_F(SettingsWindowTest, AskedForAgainTheOpenNotebookComesToTheFront) {
  Start();
  Open();
  HWND first = frame;
  // Takes the activation away from the notebook first; otherwise it would still be active and the
  // second command would prove nothing.
  WinSetActiveWindow(HWND_DESKTOP, FrameOf(app.client));
  Pump();
  Command(IDM_SETTINGS, CMDSRC_MENU);
  EXPECT_EQ(WinWindowFromID(HWND_DESKTOP, ID_SETTINGSFRAME), first);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), first);
  CloseWithSystemMenu();
  EXPECT_FALSE(IsOpen());
  Open();
  EXPECT_NE(frame, first) << "a closed notebook is made anew";
}

TEST_F(SettingsWindowTest, AltF4InAPageStoresEveryPageAlsoPagesNeverShownWithFlagsOfExactlyOneOrZero) {
  Start();
  Open();
  ChangeEveryPage();
  // Alt+F4 with the focus in a page closes the notebook, not the page's dialog.
  WinSendMsg(notebook, BKM_TURNTOPAGE, MPFROMLONG(Next(First())), MPVOID);
  // The focus decides where the key goes, so it must be in a control of the second page. The third
  // page is never turned to, yet its values are expected in the record as well.
  WinSetFocus(HWND_DESKTOP, Control(1, IDC_MAXCHARS));
  // With automatic minimising on, applying asks for the resume key: "~As Before" leaves it as it was.
  testsupport::ModalScript script(app.hab);
  // Posted before the key is pressed, because the dialog is modal: Key does not return until
  // something has answered it.
  script.Post([](HWND dialog) { WinSendMsg(WinWindowFromID(dialog, 0), BM_CLICK, MPFROMLONG(FALSE), MPVOID); },
              "Program's resume key");
  Key(VK_F4, KC_ALT);
  EXPECT_FALSE(IsOpen());
  // The key fields keep their defaults in the expected record, since the dialog was answered
  // without choosing a key.
  SETTINGS expected = kDefaultSettings;
  expected.sound = 0;
  expected.autoMinimize = 1;
  expected.maxChars = 100;
  expected.bufferElements = 5;
  expected.decimalPoints = 7;
  expected.priorityLevel = 12;
  EXPECT_EQ(Fields(settings), Fields(expected));
}

// Every way must leave the defaults in force, which is also what the next round starts from.
// ChangeEveryPage turns automatic minimising on, but no answer to the resume key dialog is
// prepared, because discarded changes are not applied.
TEST_F(SettingsWindowTest, EscOrUndoOnAnyPageChangesNothing) {
  Start();
  struct Way {
    const char* name;
    int page;  // the page on show; -1: Esc on the notebook's tab
    bool undoButton;
  } ways[] = {{"Esc on the tab", -1, false}, {"Esc in Defaults", 0, false}, {"Undo in Defaults", 0, true},
              {"Undo in Memory", 1, true},   {"Esc in Extra", 2, false},    {"Undo in Extra", 2, true}};
  for (const Way& way : ways) {
    Open();
    ChangeEveryPage();
    if (way.page >= 0) {
      ULONG id = First();
      for (int i = 0; i < way.page; ++i) id = Next(id);
      WinSendMsg(notebook, BKM_TURNTOPAGE, MPFROMLONG(id), MPVOID);
      // Puts the focus on the page's first tab item, so that Esc goes to the page's dialog and not
      // to the notebook as in the first case.
      WinSetFocus(HWND_DESKTOP, WinEnumDlgItem(pages[way.page], NULLHANDLE, EDI_FIRSTTABITEM));
    } else {
      WinSetFocus(HWND_DESKTOP, notebook);
    }
    Pump();
    if (way.undoButton) {
      Click(Control(way.page, IDC_UNDO));
    } else {
      Key(VK_ESC);
    }
    EXPECT_FALSE(IsOpen()) << way.name;
    EXPECT_EQ(Fields(settings), Fields(kDefaultSettings)) << way.name;
  }
}

TEST_F(SettingsWindowTest, TheSlidersEndsStoreZeroAndThirtyOneAndAnInvalidTypedValueTheLastValidOne) {
  Start();
  // The settings carry over between rounds: the first stores 0, and the second opens on that 0 and
  // moves the slider to its other end, 31.
  for (ULONG key : {VK_HOME, VK_END}) {
    Open();
    WinSendMsg(notebook, BKM_TURNTOPAGE, MPFROMLONG(Next(Next(First()))), MPVOID);
    WinSetFocus(HWND_DESKTOP, Control(2, IDC_PRIORITYLEVEL));
    Key(key);
    CloseWithSystemMenu();
    EXPECT_EQ(settings.priorityLevel, key == VK_HOME ? 0 : 31);
  }
  Open();
  WinSendMsg(notebook, BKM_TURNTOPAGE, MPFROMLONG(Next(First())), MPVOID);
  WinSetFocus(HWND_DESKTOP, Control(1, IDC_MAXCHARS));
  // Moves the cursor behind the stored 2048, so that the 9 is appended. The result is beyond 8192,
  // and what gets stored is 2048, not the limit.
  Key(VK_END);
  Type("9");  // 20489: above the limit
  CloseWithSystemMenu();
  EXPECT_EQ(settings.maxChars, 2048);
}

TEST_F(SettingsWindowTest, AChangedHistorySizeEmptiesTheHistoryAndSetsTheInputLimitAndOnlyThen) {
  Start();
  Calculate("1+1");
  // Emptied so that a text found after walking the history can only have come from the history.
  WinSetWindowText(Input(), "");
  // Down first goes to the blank line after the newest entry, wherever the cursor was.
  auto recalled = [&] {
    // The notebook has had the focus in between, and the arrow keys reach the history only from
    // the input field.
    WinSetFocus(HWND_DESKTOP, Input());
    Key(VK_DOWN);
    Key(VK_UP);
    return Text(Input());
  };
  ASSERT_EQ(recalled(), "1+1");

  Open();
  WinSendMsg(Control(0, IDC_SELECTALL), BM_SETCHECK, MPFROMSHORT(1), MPVOID);
  CloseWithSystemMenu();
  WinSetWindowText(Input(), "");
  EXPECT_EQ(recalled(), "1+1") << "only a check box changed: the history stays";

  Open();
  // Only maxChars changes, from 2048 to 10, while bufferElements stays at 10: one changed size is
  // enough to rebuild the history.
  SetSpin(1, IDC_MAXCHARS, 10);
  CloseWithSystemMenu();
  WinSetWindowText(Input(), "");
  EXPECT_EQ(recalled(), "") << "a changed size empties the history";
  WinSetFocus(HWND_DESKTOP, Input());
  // Twelve digits are typed and ten remain, so the new limit holds at once, without a restart.
  Type("123456789012");
  EXPECT_EQ(Text(Input()), "1234567890");
}

TEST_F(SettingsWindowTest, ApplyingShowsOrHidesTheClipboardButtonsAndTheInformationLine) {
  Start();
  // Measured while the buttons are shown, as the defaults have it. The input must move left when
  // they go and return to exactly this position when they come back.
  SWP before = PosOf(Input());
  Open();
  WinSendMsg(Control(0, IDC_CLIPBOARDBUTTONS), BM_SETCHECK, MPFROMSHORT(0), MPVOID);
  WinSendMsg(Control(0, IDC_DYNAMICINFOLINE), BM_SETCHECK, MPFROMSHORT(0), MPVOID);
  CloseWithSystemMenu();
  EXPECT_FALSE(WinIsWindowVisible(Child(ID_INFIELDBUTTON)));
  EXPECT_FALSE(WinIsWindowVisible(Child(ID_OUTFIELDBUTTON)));
  EXPECT_FALSE(WinIsWindowVisible(hwndDIL));
  EXPECT_LT(PosOf(Input()).x, before.x) << "laid out again without the buttons' room";
  Open();
  WinSendMsg(Control(0, IDC_CLIPBOARDBUTTONS), BM_SETCHECK, MPFROMSHORT(1), MPVOID);
  WinSendMsg(Control(0, IDC_DYNAMICINFOLINE), BM_SETCHECK, MPFROMSHORT(1), MPVOID);
  CloseWithSystemMenu();
  EXPECT_TRUE(WinIsWindowVisible(Child(ID_INFIELDBUTTON)));
  EXPECT_TRUE(WinIsWindowVisible(hwndDIL));
  EXPECT_EQ(PosOf(Input()).x, before.x);
}

// Every control of every page lies inside its page and its page inside the notebook's page area, so
// that nothing is clipped at the size the notebook opens with.
TEST_F(SettingsWindowTest, EveryPageHoldsItsControlsWithoutClipping) {
  Start();
  Open();
  for (size_t p = 0; p < pages.size(); ++p) {
    WinSendMsg(notebook, BKM_TURNTOPAGE,
               MPFROMLONG(p == 0   ? First()
                          : p == 1 ? Next(First())
                                   : Next(Next(First()))),
               MPVOID);
    RECTL book;
    // The rectangle starts at 0,0, so xRight and yTop are the notebook's width and height, in the
    // same coordinates as the page's position.
    WinQueryWindowRect(notebook, &book);
    SWP page = PosOf(pages[p]);
    EXPECT_GE(page.x, 0);
    EXPECT_GE(page.y, 0);
    EXPECT_LE(page.x + page.cx, book.xRight - 80) << "left of the tabs";
    EXPECT_LE(page.y + page.cy, book.yTop);
    // Goes through the page's direct children from the top of the stacking order until there is no
    // next one, so a control added to a page is checked without a change here.
    for (HWND item = WinQueryWindow(pages[p], QW_TOP); item; item = WinQueryWindow(item, QW_NEXT)) {
      // The position is relative to the page with the origin at its lower left corner, so y below
      // 0 means clipped at the bottom and y + cy above the page's height clipped at the top.
      SWP c = PosOf(item);
      EXPECT_GE(c.x, 0) << "page " << p << " item " << WinQueryWindowUShort(item, QWS_ID);
      EXPECT_GE(c.y, 0) << "page " << p;
      EXPECT_LE(c.x + c.cx, page.cx) << "page " << p << ": " << Text(item);
      EXPECT_LE(c.y + c.cy, page.cy) << "page " << p << ": " << Text(item);
    }
  }
}

}  // namespace
}  // namespace quorveltest
