// Focus and activation order, keys to the focus window, mouse to the window under the pointer.
#include "win_fixture.h"

namespace {

using FocusInputTest = WinTest;

// Moving the focus between two frames must send its messages in a fixed order, all before
// WinSetFocus returns, since no messages are pumped here.
TEST_F(FocusInputTest, FocusChangeTellsLoserThenActivationThenGainer) {
  HWND frameA = TopLevel(0, 0, 100, 100);
  HWND fieldA = Child(frameA, 1, 0, 0, 10, 10);
  HWND frameB = TopLevel(200, 0, 100, 100);
  HWND fieldB = Child(frameB, 1, 0, 0, 10, 10);
  // The first focus change sets up a known start. Its messages are then cleared, so that the log
  // holds the second change alone.
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, fieldA));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), fieldA);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frameA);
  Spy::Get().records.clear();
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, fieldB));
  std::vector<std::pair<HWND, ULONG>> seen;
  for (const SpyRecord& r : Spy::Get().records) {
    // Other messages sent along the way are filtered out, so they cannot disturb the order being
    // compared.
    if (r.msg == WM_SETFOCUS || r.msg == WM_ACTIVATE || r.msg == WM_FOCUSCHANGE)
      seen.push_back({r.hwnd, r.msg});
  }
  // WM_FOCUSCHANGE climbs from the field to its frame by default processing.
  std::vector<std::pair<HWND, ULONG>> expected{
      {fieldA, WM_FOCUSCHANGE}, {frameA, WM_FOCUSCHANGE}, {fieldA, WM_SETFOCUS},    {frameA, WM_ACTIVATE},
      {frameB, WM_ACTIVATE},    {fieldB, WM_FOCUSCHANGE}, {frameB, WM_FOCUSCHANGE}, {fieldB, WM_SETFOCUS}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frameB);
}

// The request counts just for the window that is active. The other frame does not take over, so
// both queries return NULLHANDLE afterwards.
TEST_F(FocusInputTest, DeactivatingTheActiveWindowTakesActivationAndFocusAway) {
  HWND frameA = TopLevel(0, 0, 100, 100);
  HWND fieldA = Child(frameA, 1, 0, 0, 10, 10);
  HWND frameB = TopLevel(200, 0, 100, 100);
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, fieldA));
  // A window that is not the active one changes nothing.
  ASSERT_TRUE(WinSetWindowPos(frameB, NULLHANDLE, 0, 0, 0, 0, SWP_DEACTIVATE));
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frameA);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), fieldA);
  Spy::Get().records.clear();
  ASSERT_TRUE(WinSetWindowPos(frameA, HWND_BOTTOM, 0, 0, 0, 0, SWP_DEACTIVATE | SWP_ZORDER));
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), NULLHANDLE);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), NULLHANDLE);
  bool toldInactive = false;
  for (const SpyRecord& r : Spy::Get().records) {
    // WM_ACTIVATE comes with both gain and loss; FALSE in mp1 marks the loss.
    if (r.hwnd == frameA && r.msg == WM_ACTIVATE && LONGFROMMP(r.mp1) == FALSE) toldInactive = true;
  }
  EXPECT_TRUE(toldInactive);
}

TEST_F(FocusInputTest, KeysGoToTheFocusWindowAsWmChar) {
  HWND top = TopLevel(0, 0, 100, 100);
  HWND field = Child(top, 1, 0, 0, 10, 10);
  WinSetFocus(HWND_DESKTOP, field);
  Spy::Get().records.clear();
  // The character is two bytes in UTF-8 but arrives as one key with the code 0xE9.
  PmTestType("é");
  PmTestKey(VK_NEWLINE, 0);
  PmTestPumpMessages();
  std::vector<SpyRecord> chars;
  for (const SpyRecord& r : Spy::Get().records) {
    if (r.msg == WM_CHAR && r.hwnd == field) chars.push_back(r);
  }
  // The order is press, release, press, release, so entries 0 and 1 belong to the letter and 2 and
  // 3 to the Enter key.
  ASSERT_EQ(chars.size(), 4u);  // press and release of each
  EXPECT_EQ(SHORT1FROMMP(chars[0].mp2), 0xE9);
  EXPECT_TRUE(SHORT1FROMMP(chars[0].mp1) & KC_CHAR);
  EXPECT_FALSE(SHORT1FROMMP(chars[0].mp1) & KC_KEYUP);
  EXPECT_TRUE(SHORT1FROMMP(chars[1].mp1) & KC_KEYUP);
  EXPECT_EQ(SHORT2FROMMP(chars[2].mp2), VK_NEWLINE);
  EXPECT_TRUE(SHORT1FROMMP(chars[2].mp1) & KC_VIRTUALKEY);
  EXPECT_EQ(CHAR4FROMMP(chars[2].mp1), 0x1C);  // the scan code of Enter
}

// Three rules are checked in turn: the window under the pointer gets the press, a disabled window
// lets it go nowhere, and a capture overrides the position.
TEST_F(FocusInputTest, MouseGoesToTheWindowUnderThePointerUnlessDisabledOrCaptured) {
  HWND top = TopLevel(100, 100, 200, 100);
  HWND button = Child(top, 1, 10, 10, 50, 20);
  PmTestPumpMessages();
  Spy::Get().records.clear();
  PmTestClick(1, 115, 115);
  PmTestPumpMessages();
  ASSERT_EQ(Spy::Get().Count(button, WM_BUTTON1DOWN), 1u);
  for (const SpyRecord& r : Spy::Get().records) {
    if (r.msg == WM_BUTTON1DOWN) {
      // The window starts at 100 + 10 on the desktop, so a click at 115 is 5 pixels in, counted
      // from its own corner.
      EXPECT_EQ(SHORT1FROMMP(r.mp1), 5);
      EXPECT_EQ(SHORT2FROMMP(r.mp1), 5);
    }
  }
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), top);  // a click activates

  WinEnableWindow(button, FALSE);
  Spy::Get().records.clear();
  PmTestClick(1, 115, 115);
  PmTestPumpMessages();
  EXPECT_EQ(Spy::Get().Count(button, WM_BUTTON1DOWN), 0u);
  // The press is dropped and not handed to the parent of the disabled window.
  EXPECT_EQ(Spy::Get().Count(top, WM_BUTTON1DOWN), 0u);

  WinSetCapture(HWND_DESKTOP, button);
  PmTestMouseMove(20, 20);  // far outside, still the captured window's
  PmTestPumpMessages();
  // The window is still disabled at this point, and the capture brings it the move all the same.
  EXPECT_EQ(Spy::Get().Count(button, WM_MOUSEMOVE), 1u);
  // The capture is given back so that it does not outlast the test.
  WinSetCapture(HWND_DESKTOP, NULLHANDLE);
}

TEST_F(FocusInputTest, SecondClickInTimeIsADoubleClickAndRightClickAsksForAContextMenu) {
  HWND top = TopLevel(0, 0, 100, 100);
  PmTestClick(1, 10, 10);
  // The second click comes 100 ms later and one pixel away, near enough in time and place to make
  // a double click. The third comes after a full second and starts over.
  PmTestAdvanceClock(100);
  PmTestClick(1, 11, 10);
  PmTestAdvanceClock(1000);
  PmTestClick(1, 11, 10);
  PmTestClick(2, 11, 10);
  PmTestPumpMessages();
  // The double click replaces the second press message, so three clicks give two presses and one
  // double click.
  EXPECT_EQ(Spy::Get().Count(top, WM_BUTTON1DOWN), 2u);
  EXPECT_EQ(Spy::Get().Count(top, WM_BUTTON1DBLCLK), 1u);
  // The menu request has to follow the release of the button, not the press.
  EXPECT_EQ(Spy::Get().MessagesTo(top, {WM_BUTTON2DOWN, WM_BUTTON2UP, WM_CONTEXTMENU}),
            (std::vector<ULONG>{WM_BUTTON2DOWN, WM_BUTTON2UP, WM_CONTEXTMENU}));
}

TEST_F(FocusInputTest, AlarmsAndPointersAreRecorded) {
  WinAlarm(HWND_DESKTOP, WA_ERROR);
  WinAlarm(HWND_DESKTOP, WA_NOTE);
  // The total of 2 holds only if no alarm is left over from an earlier test.
  ASSERT_EQ(PmTestAlarmCount(), 2u);
  EXPECT_EQ(PmTestAlarmAt(0), static_cast<ULONG>(WA_ERROR));
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
  // The pointer handle is expected to equal the system pointer's own number, so the two can be
  // compared directly.
  EXPECT_EQ(PmTestCurrentPointer(), static_cast<HPOINTER>(SPTR_WAIT));
  // The test desktop has a fixed width, whatever the real screen is.
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 1024);
}

}  // namespace
