// The spin button driven by keys, the mouse and its messages: limits, typed values, spinning round,
// held arrows and fast spinning, and the notifications its owner hears.
#include "frame_fixture.h"

namespace frametest {
namespace {

constexpr USHORT kId = 15;

class SpinButtonTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    owner = TopLevel(0, 0, 300, 200);
  }
  // At (10, 10), 100 x 24: the arrows take the right 18 pixels inside a 2-pixel border, the up
  // arrow above the middle; on the desktop their middles are (99, 27) and (99, 17).
  HWND Spin(ULONG style, LONG upper, LONG lower, LONG value) {
    HWND spin = WinCreateWindow(owner, WC_SPINBUTTON, nullptr, WS_VISIBLE | SPBS_MASTER | style, 10, 10, 100,
                                24, owner, HWND_TOP, kId, nullptr, nullptr);
    // The limits go in before the value, because a value that is set is held within them: 9000
    // against an upper limit of 8192 is stored as 8192.
    WinSendMsg(spin, SPBM_SETLIMITS, MPFROMLONG(upper), MPFROMLONG(lower));
    WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(value), MPVOID);
    // Taking the focus and pumping let the set-up messages run out; the records are then emptied
    // under the spy's lock, so Notices starts with what the test itself causes.
    WinSetFocus(HWND_DESKTOP, spin);
    PmTestPumpMessages();
    std::lock_guard<std::mutex> lock(Spy::Get().mutex);
    Spy::Get().records.clear();
    return spin;
  }
  std::string Text(HWND spin) {
    HWND field = WinQueryWindow(spin, QW_TOP);
    char text[32] = "";
    WinQueryWindowText(field, sizeof text, text);
    return text;
  }
  LONG Query(HWND spin, USHORT how = SPBQ_UPDATEIFVALID, BOOL* valid = nullptr) {
    // Lies outside the limits these tests set, so a query that stores nothing cannot pass for a
    // real value.
    LONG value = -999;
    BOOL ok = LONGFROMMR(WinSendMsg(spin, SPBM_QUERYVALUE, &value, MPFROM2SHORT(0, how)));
    if (valid) *valid = ok;
    return value;
  }
  void Type(const char* text) {
    PmTestType(text);
    PmTestPumpMessages();
  }
  void Key(ULONG vk) {
    PmTestKey(vk, 0);
    PmTestPumpMessages();
  }
  // Goes through the owner's WM_CONTROL records in order; the low half of mp1 is the control's id
  // and the high half the notification code.
  std::vector<USHORT> Notices() {
    std::vector<USHORT> out;
    for (const SpyRecord& r : Records(owner, WM_CONTROL)) {
      if (SHORT1FROMMP(r.mp1) == kId) out.push_back(SHORT2FROMMP(r.mp1));
    }
    return out;
  }
  HWND owner = NULLHANDLE;
};

TEST_F(SpinButtonTest, ShowsItsValueRightJustifiedAndHoldsItWithinTheLimits) {
  HWND spin = Spin(SPBS_NUMERICONLY | SPBS_JUSTRIGHT, 8192, 0, 2048);
  EXPECT_EQ(Text(spin), "2048");
  EXPECT_EQ(Query(spin), 2048);
  EXPECT_TRUE(WinQueryWindowULong(WinQueryWindow(spin, QW_TOP), QWL_STYLE) & ES_RIGHT);
  WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(9000), MPVOID);
  EXPECT_EQ(Text(spin), "8192");
  LONG upper = 0, lower = -1;
  WinSendMsg(spin, SPBM_QUERYLIMITS, &upper, &lower);
  EXPECT_EQ(upper, 8192);
  EXPECT_EQ(lower, 0);
}

TEST_F(SpinButtonTest, AValidTypedValueIsTakenAnInvalidOneGivesWayToTheLastValidValue) {
  HWND spin = Spin(SPBS_NUMERICONLY, 30, 0, 10);
  // The cases run in order on one spin button and carry its state on: the first stores 25, so the
  // rejected 31 (above 30) and the empty text both fall back to 25, until 0, the lower limit
  // itself, is taken.
  struct Case {
    const char* typed;
    LONG stored;
    BOOL valid;
    const char* shownAfter;
  } cases[] = {{"25", 25, TRUE, "25"}, {"31", 25, FALSE, "25"}, {"", 25, FALSE, "25"}, {"0", 0, TRUE, "0"}};
  for (const Case& c : cases) {
    // An end of 100 lies past the end of the text and so selects the whole of it, ready for
    // Delete.
    WinSendMsg(WinQueryWindow(spin, QW_TOP), EM_SETSEL, MPFROM2SHORT(0, 100), MPVOID);
    Key(VK_DELETE);
    Type(c.typed);
    BOOL valid = -1;
    EXPECT_EQ(Query(spin, SPBQ_UPDATEIFVALID, &valid), c.stored) << '"' << c.typed << '"';
    EXPECT_EQ(valid, c.valid) << '"' << c.typed << '"';
    EXPECT_EQ(Text(spin), c.shownAfter) << '"' << c.typed << '"';
  }
  // Asked without updating, the field keeps what was typed.
  Key(VK_END);
  // The field still shows "0" from the last case, so the 9 typed after it makes "09", which reads
  // as 9; the query that updates then rewrites the text as "9".
  Type("9");
  EXPECT_EQ(Query(spin, SPBQ_DONOTUPDATE), 9);
  EXPECT_EQ(Text(spin), "09");
  EXPECT_EQ(Query(spin, SPBQ_ALWAYSUPDATE), 9);
  EXPECT_EQ(Text(spin), "9");
}

TEST_F(SpinButtonTest, NumericOnlyRefusesLettersWithTheAlarm) {
  HWND spin = Spin(SPBS_NUMERICONLY, 30, 0, 3);
  PmTestClearAlarms();
  Key(VK_END);
  Type("x");
  EXPECT_EQ(Text(spin), "3");
  EXPECT_EQ(PmTestAlarmCount(), 1u);
  // Typing is not checked against the limits: "31" stays in the field although the upper limit is
  // 30.
  Type("1");
  EXPECT_EQ(Text(spin), "31");
  // One change for two typed characters, as the refused x changed nothing.
  EXPECT_TRUE(Notices() == (std::vector<USHORT>{SPBN_CHANGE}));
}

TEST_F(SpinButtonTest, UpAndDownKeysAndTheWheelSpinAndComeRoundAtTheLimits) {
  HWND spin = Spin(SPBS_NUMERICONLY, 30, 0, 29);
  Key(VK_UP);
  EXPECT_EQ(Query(spin), 30);
  EXPECT_EQ(Notices(), (std::vector<USHORT>{SPBN_CHANGE, SPBN_UPARROW, SPBN_ENDSPIN}))
      << "the owner hears of the arrow with the new value already shown";
  Key(VK_UP);
  EXPECT_EQ(Query(spin), 0) << "past the upper limit to the lower";
  Key(VK_DOWN);
  EXPECT_EQ(Query(spin), 30);
  // A typed value is where the spin goes on from.
  WinSendMsg(WinQueryWindow(spin, QW_TOP), EM_SETSEL, MPFROM2SHORT(0, 100), MPVOID);
  // The digits replace the selected text, so the next step down goes from 12 to 11, not from the
  // stored 30 to 29.
  Type("12");
  Key(VK_DOWN);
  EXPECT_EQ(Text(spin), "11");
  WinSendMsg(spin, WM_VSCROLL, MPVOID, MPFROM2SHORT(0, SB_LINEUP));
  WinSendMsg(spin, WM_VSCROLL, MPVOID, MPFROM2SHORT(0, SB_LINEUP));
  EXPECT_EQ(Query(spin), 13);
  WinSendMsg(spin, SPBM_SPINDOWN, MPFROMLONG(5), MPVOID);
  EXPECT_EQ(Query(spin), 8);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinQueryWindow(spin, QW_TOP)) << "the field holds the focus";
}

TEST_F(SpinButtonTest, TheWheelSpinsTheButtonUnderThePointerWhereverOnItThePointerIs) {
  HWND spin = Spin(SPBS_NUMERICONLY, 30, 0, 10);
  struct Case {
    const char* where;
    LONG x, y, up, right;
    LONG value;
  } cases[] = {
      {"over the field, up", 30, 20, 2, 0, 12},  // the field leaves the step to the spin button
      {"over the arrows, down", 99, 17, -3, 0, 9},
      {"over the field, sideways", 30, 20, 0, 1, 9},
      {"outside the spin button", 200, 150, 1, 0, 9},
  };
  // The value carries over between cases: 10 + 2 = 12, 12 - 3 = 9, and the last two leave the 9
  // alone.
  for (const Case& c : cases) {
    PmTestWheel(c.x, c.y, c.up, c.right);
    PmTestPumpMessages();
    EXPECT_EQ(Query(spin), c.value) << c.where;
  }
  EXPECT_EQ(Notices().back(), SPBN_ENDSPIN);
  WinEnableWindow(spin, FALSE);
  PmTestWheel(30, 20, 1, 0);
  PmTestPumpMessages();
  EXPECT_EQ(Query(spin), 9) << "a disabled spin button takes no wheel";
}

// Holds the up arrow for `ms` of virtual time and answers the value reached.
LONG HoldUpArrow(HWND spin, ULONG ms) {
  PmTestMouseButton(1, TRUE, 99, 27);
  PmTestPumpMessages();
  // The clock moves in slices of 100 ms with a pump after each, so that a repeat is handled when
  // it falls due; a hold of 5000 ms makes 50 slices.
  for (ULONG elapsed = 0; elapsed < ms; elapsed += 100) {
    PmTestAdvanceClock(100);
    PmTestPumpMessages();
  }
  PmTestMouseButton(1, FALSE, 99, 27);
  PmTestPumpMessages();
  LONG value = 0;
  WinSendMsg(spin, SPBM_QUERYVALUE, &value, MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
  return value;
}

TEST_F(SpinButtonTest, AHeldArrowRepeatsAndFastSpinSpeedsUpTheLongerItIsHeld) {
  HWND plain = Spin(SPBS_NUMERICONLY, 8192, 0, 0);
  PmTestClick(1, 99, 17);  // the down arrow comes round to the upper limit
  PmTestPumpMessages();
  EXPECT_EQ(Query(plain), 8192);
  WinSendMsg(plain, SPBM_SETCURRENTVALUE, MPFROMLONG(0), MPVOID);
  // One step at once, then from 400 ms on one every 100 ms: 1 + 47 in five seconds.
  EXPECT_EQ(HoldUpArrow(plain, 5000), 48);
  EXPECT_EQ(Notices().back(), SPBN_ENDSPIN);
  // Both buttons would lie at the same place with the same id, so the first goes before the second
  // is made.
  WinDestroyWindow(plain);

  HWND fast = Spin(SPBS_NUMERICONLY | SPBS_FASTSPIN, 8192, 0, 0);
  LONG reached = HoldUpArrow(fast, 5000);
  // In steps of one the hold would reach 48. With growing steps it comes to about 1 + 16 + 20 x 2
  // + 11 x 4 = 101, well between the bounds of 68 and 192, the latter being 48 steps of 4.
  EXPECT_GT(reached, 48 + 20) << "steps of 2 after two seconds and of 4 after four";
  EXPECT_LT(reached, 48 * 4);
}

}  // namespace
}  // namespace frametest
