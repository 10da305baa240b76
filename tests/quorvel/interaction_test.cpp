// The client's interaction with the user: the clipboard watch over the paste controls, hints in the
// information line, the busy pointer, the context menu with its emphasis box, and the menus' help.
#include <map>
#include <utility>
#include <vector>

#include "layout.h"
#include "quorvel_fixture.h"

namespace quorveltest {
namespace {

constexpr ULONG kRed = 0xFF0000;
constexpr ULONG kInvertedRed = 0x00FFFF;
constexpr char kInputHint[] = "Help : Input Field - type here your expression";
constexpr char kCopyHint[] = "Help : Copy from the Output Field to the Clipboard";

// ---- Clipboard watch ----------------------------------------------------------------------------

// Counts what reaches the paste controls: item 110's attribute changes on the menus and WM_ENABLE on
// the button. A window procedure has no context, so the counts live at namespace level.
std::map<HWND, PFNWP> spiedProcs;
std::map<HWND, int> pasteControlChanges;

MRESULT EXPENTRY PasteControlSpy(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if ((msg == MM_SETITEMATTR && SHORT1FROMMP(mp1) == IDM_PASTESOURCE) || msg == WM_ENABLE) {
    ++pasteControlChanges[hwnd];
  }
  return spiedProcs[hwnd](hwnd, msg, mp1, mp2);
}

class ClipboardWatchTest : public AppTest {
 protected:
  HWND PasteButton() { return Child(ID_INFIELDBUTTON); }
  static bool ItemEnabled(HWND menu, USHORT id) {
    return !(
        LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(MIA_DISABLED))) &
        MIA_DISABLED);
  }
  // The three paste controls agree with `enabled`; the copy controls are never disabled.
  void ExpectPasteControls(bool enabled) {
    EXPECT_EQ(bool(WinIsWindowEnabled(PasteButton())), enabled);
    for (HWND menu : {hwndSysMenu, hwndContextMenu}) {
      EXPECT_EQ(ItemEnabled(menu, IDM_PASTESOURCE), enabled) << (menu == hwndSysMenu ? "system" : "context");
      EXPECT_TRUE(ItemEnabled(menu, IDM_COPYRESULT));
    }
    EXPECT_TRUE(WinIsWindowEnabled(Child(ID_OUTFIELDBUTTON)));
  }
  void Spy() {
    for (HWND hwnd : {hwndSysMenu, hwndContextMenu, PasteButton()}) {
      spiedProcs[hwnd] = WinSubclassWindow(hwnd, PasteControlSpy);
      pasteControlChanges[hwnd] = 0;
    }
  }
  void ExpectChanges(int changes) {
    for (HWND hwnd : {hwndSysMenu, hwndContextMenu, PasteButton()})
      EXPECT_EQ(pasteControlChanges[hwnd], changes);
  }
};

TEST_F(ClipboardWatchTest, PasteControlsFollowClipboardOncePerChange) {
  Start();
  // The clock has not moved: only the look taken at creation, before the frame was shown, has run.
  ExpectPasteControls(false);
  Spy();
  NextClipboardLook();
  ExpectChanges(0);

  PmTestSetClipboardText("x");
  PmTestAdvanceClock(CLIPBOARD_POLL_MS - 1);
  Pump();
  ExpectPasteControls(false);
  PmTestAdvanceClock(1);
  Pump();
  ExpectPasteControls(true);
  ExpectChanges(1);

  PmTestSetClipboardText("y");
  NextClipboardLook();
  NextClipboardLook();
  ExpectChanges(1);

  PmTestSetClipboardText(nullptr);
  NextClipboardLook();
  ExpectPasteControls(false);
  NextClipboardLook();
  ExpectChanges(2);
}

// ---- Hints --------------------------------------------------------------------------------------

class HintTest : public AppTest {
 protected:
  POINTL Margin() { return OnDesktop(app.client, POINTL{kMargin / 2, kMargin / 2}); }
  void Wait(ULONG ms) {
    PmTestAdvanceClock(ms);
    Pump();
  }
  HWND Capture() { return WinQueryCapture(HWND_DESKTOP); }
};

TEST_F(HintTest, EnteringAControlFromTheMarginShowsItsHintForThreeSeconds) {
  Start();
  MoveMouse(Margin());
  EXPECT_EQ(Capture(), app.client);
  EXPECT_EQ(Text(hwndDIL), SZ_READY);
  MoveMouse(OnDesktop(Input()));
  EXPECT_EQ(Text(hwndDIL), kInputHint);
  EXPECT_NE(Capture(), app.client);
  Wait(HINT_SHOW_MS - 1);
  EXPECT_EQ(Text(hwndDIL), kInputHint);
  Wait(1);
  EXPECT_EQ(Text(hwndDIL), SZ_READY);
}

TEST_F(HintTest, NextHintRestartsTimeAndKeepsTextFromBeforeTheFirst) {
  Start();
  WinSetWindowText(hwndDIL, "Before");
  MoveMouse(Margin());
  MoveMouse(OnDesktop(Input()));
  ASSERT_EQ(Text(hwndDIL), kInputHint);
  Wait(1000);
  MoveMouse(Margin());
  MoveMouse(OnDesktop(Child(ID_OUTFIELDBUTTON)));
  EXPECT_EQ(Text(hwndDIL), kCopyHint);
  Wait(HINT_SHOW_MS - 1);
  EXPECT_EQ(Text(hwndDIL), kCopyHint);
  Wait(1);
  EXPECT_EQ(Text(hwndDIL), "Before");
}

TEST_F(HintTest, MovingWithinAControlShowsItsHintOncePerEntry) {
  Start();
  MoveMouse(Margin());
  MoveMouse(OnDesktop(Input()));
  ASSERT_EQ(Text(hwndDIL), kInputHint);
  WinSetWindowText(hwndDIL, "Other");
  SWP input = PosOf(Input());
  for (LONG x : {LONG{2}, input.cx / 3, input.cx - 2}) {
    MoveMouse(OnDesktop(Input(), POINTL{x, input.cy / 2}));
    EXPECT_EQ(Text(hwndDIL), "Other");
  }
  // Back over the margin and in again: a new entry.
  MoveMouse(Margin());
  MoveMouse(OnDesktop(Input()));
  EXPECT_EQ(Text(hwndDIL), kInputHint);
}

TEST_F(HintTest, LeavingTheClientReleasesTheCapture) {
  Start();
  SWP client = PosOf(app.client);
  MoveMouse(Margin());
  ASSERT_EQ(Capture(), app.client);
  for (POINTL outside :
       {POINTL{-3, kMargin / 2}, POINTL{kMargin / 2, client.cy + 3}, POINTL{client.cx + 200, 4}}) {
    MoveMouse(Margin());
    MoveMouse(OnDesktop(app.client, outside));
    EXPECT_NE(Capture(), app.client) << outside.x << ", " << outside.y;
    EXPECT_EQ(Text(hwndDIL), SZ_READY);
  }
}

TEST_F(HintTest, BusyClientShowsWaitPointerAndNoHintUntilDone) {
  Start();
  MoveMouse(Margin());
  WinSendMsg(app.client, UM_BUSY, 0, 0);
  EXPECT_EQ(PmTestCurrentPointer(), HPOINTER(SPTR_WAIT));
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
  MoveMouse(OnDesktop(Input()));
  EXPECT_EQ(PmTestCurrentPointer(), HPOINTER(SPTR_WAIT));
  EXPECT_EQ(Text(hwndDIL), SZ_READY);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(app.client, WM_MOUSEMOVE, MPFROM2SHORT(kMargin / 2, kMargin / 2), 0)),
            TRUE);

  WinSendMsg(app.client, UM_DONE, 0, 0);
  MoveMouse(Margin());
  EXPECT_NE(PmTestCurrentPointer(), HPOINTER(SPTR_WAIT));
  MoveMouse(OnDesktop(Input()));
  EXPECT_EQ(Text(hwndDIL), kInputHint);
}

// ---- Context menu ----------------------------------------------------------------------------------

class ContextMenuTest : public AppTest {
 protected:
  void PlaceFrame(LONG x, LONG y) {
    WinSetWindowPos(app.frame, NULLHANDLE, x, y, 0, 0, SWP_MOVE);
    Pump();
  }
  void RequestMenu(MPARAM position) {
    WinSendMsg(app.client, WM_CONTEXTMENU, position, MPFROM2SHORT(TRUE, 0));
  }
  POINTL MenuPosition() {
    SWP menu = PosOf(hwndContextMenu);
    return {menu.x, menu.y};
  }

  // The client's pixels along a row (or a column) away from the box's rounded corners: how many show
  // the inverted background, and whether every one is either the background or its inverse.
  struct Line {
    int inverted = 0;
    bool onlyBackgroundOrInverse = true;
  };
  Line Scan(bool row, LONG at) {
    SWP client = PosOf(app.client);
    Line line;
    LONG length = row ? client.cx : client.cy;
    for (LONG i = 20; i < length - 20; ++i) {
      ULONG pixel = row ? PmTestPixel(app.client, i, at) : PmTestPixel(app.client, at, i);
      if (pixel == kInvertedRed)
        ++line.inverted;
      else if (pixel != kRed)
        line.onlyBackgroundOrInverse = false;
    }
    return line;
  }
  // The box's sides: rows and columns 4 pixels inside the client, the top-right corner at
  // (cx - 4, cy - 4) where the box starts.
  std::vector<std::pair<bool, LONG>> BoxSides() {
    SWP client = PosOf(app.client);
    return {{true, 4}, {true, client.cy - 4}, {false, 4}, {false, client.cx - 4}};
  }
  // The dotted box drawn inverted, and nothing drawn between it and the client's edges or inside it.
  void ExpectEmphasisBox() {
    SWP client = PosOf(app.client);
    for (auto [row, at] : BoxSides()) {
      SCOPED_TRACE(testing::Message() << (row ? "row " : "column ") << at);
      Line line = Scan(row, at);
      EXPECT_GT(line.inverted, 0);
      EXPECT_TRUE(line.onlyBackgroundOrInverse);
    }
    const std::pair<bool, LONG> untouched[] = {
        {true, 2}, {true, 6}, {true, client.cy - 2}, {false, 2}, {false, 6}};
    for (auto [row, at] : untouched) {
      SCOPED_TRACE(testing::Message() << (row ? "row " : "column ") << at);
      EXPECT_EQ(Scan(row, at).inverted, 0);
    }
  }
  void ExpectNoEmphasisBox() {
    for (auto [row, at] : BoxSides()) {
      SCOPED_TRACE(testing::Message() << (row ? "row " : "column ") << at);
      Line line = Scan(row, at);
      EXPECT_EQ(line.inverted, 0);
      EXPECT_TRUE(line.onlyBackgroundOrInverse);
    }
  }
};

TEST_F(ContextMenuTest, OpensAtMappedPositionWithBoxThatTheNextFocusChangeRemoves) {
  Start();
  PlaceFrame(200, 300);
  ExpectNoEmphasisBox();
  RequestMenu(MPFROM2SHORT(20, 2));
  EXPECT_TRUE(WinIsWindowVisible(hwndContextMenu));
  POINTL expected = OnDesktop(app.client, POINTL{20, 2});
  EXPECT_EQ(MenuPosition().x, expected.x);
  EXPECT_EQ(MenuPosition().y, expected.y);
  ExpectEmphasisBox();
  Pump();
  ExpectEmphasisBox();

  // Esc closes the menu; the focus goes back to the input field and the client is painted anew.
  Key(VK_ESC);
  EXPECT_FALSE(WinIsWindowVisible(hwndContextMenu));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Input());
  ExpectNoEmphasisBox();
}

TEST_F(ContextMenuTest, WithoutPositionOpensAtPointer) {
  Start();
  PlaceFrame(200, 300);
  POINTL pointer = OnDesktop(app.client, POINTL{kMargin / 2, 30});
  MoveMouse(pointer);
  RequestMenu(0);
  EXPECT_TRUE(WinIsWindowVisible(hwndContextMenu));
  EXPECT_EQ(MenuPosition().x, pointer.x);
  EXPECT_EQ(MenuPosition().y, pointer.y);
  ExpectEmphasisBox();
  WinSetFocus(HWND_DESKTOP, Input());
  Pump();
  ExpectNoEmphasisBox();
}

TEST_F(ContextMenuTest, StaysOnTheScreenNearItsEdges) {
  Start();
  SWP frame = PosOf(app.frame);
  PlaceFrame(1024 - frame.cx, 768 - frame.cy);
  SWP client = PosOf(app.client);
  RequestMenu(MPFROM2SHORT(client.cx - 2, client.cy - 2));
  SWP menu = PosOf(hwndContextMenu);
  EXPECT_TRUE(WinIsWindowVisible(hwndContextMenu));
  EXPECT_GE(menu.x, 0);
  EXPECT_GE(menu.y, 0);
  EXPECT_EQ(menu.x + menu.cx, 1024);
  EXPECT_EQ(menu.y + menu.cy, 768);
}

TEST_F(ContextMenuTest, BothMenusAnswerKeysHelpAndPassOtherMessagesOn) {
  Start();
  RequestMenu(MPFROM2SHORT(20, 2));
  for (HWND menu : {hwndSysMenu, hwndContextMenu}) {
    SCOPED_TRACE(menu == hwndSysMenu ? "system menu" : "context menu");
    EXPECT_EQ(LONGFROMMR(WinSendMsg(menu, HM_QUERY_KEYS_HELP, 0, 0)), 5000);
    EXPECT_GT(LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, 0, 0)), 0);
  }
}

}  // namespace
}  // namespace quorveltest
