// Input hooks and global keys: what a queue's hooks see of the input before its windows do, what they
// consume, and keys that reach the process while another program has the keyboard.
#include <pm/pm.h>

#include <vector>

#include "win_fixture.h"

namespace {

// One message as a hook saw it. The flags are the low word of mp1, which holds KC_ flags for
// WM_CHAR but the x coordinate for mouse messages.
struct Seen {
  HWND hwnd;
  ULONG msg;
  USHORT flags;
};

// Hooks are plain procedures: they record into, and consume as told by, this test's state.
std::vector<Seen> gFirstSaw, gSecondSaw;
bool gFirstConsumes = false;

// Returning TRUE consumes the message. The tests expect each call to come from a read that removes
// the message, so a mere peek would fail here.
BOOL EXPENTRY FirstHook(HAB, PQMSG q, ULONG fs) {
  EXPECT_EQ(fs, static_cast<ULONG>(PM_REMOVE));
  gFirstSaw.push_back({q->hwnd, q->msg, SHORT1FROMMP(q->mp1)});
  return gFirstConsumes;
}

// Consumes only the press of F2. Its release and every other message pass on, which lets a test
// tell the two halves of one key stroke apart.
BOOL EXPENTRY SecondHook(HAB, PQMSG q, ULONG) {
  gSecondSaw.push_back({q->hwnd, q->msg, SHORT1FROMMP(q->mp1)});
  return q->msg == WM_CHAR && SHORT2FROMMP(q->mp2) == VK_F2 && !(SHORT1FROMMP(q->mp1) & KC_KEYUP);
}

PFN AsPfn(PFNINPUTHOOK hook) {
  return reinterpret_cast<PFN>(reinterpret_cast<void*>(hook));
}

class HookTest : public WinTest {
 protected:
  // The records are cleared again after the pump, so that messages from creating and focusing the
  // window don't count in the tests.
  void SetUp() override {
    WinTest::SetUp();
    gFirstSaw.clear();
    gSecondSaw.clear();
    gFirstConsumes = false;
    Spy::Get().records.clear();
    window = TopLevel(10, 10, 200, 100);
    WinSetFocus(HWND_DESKTOP, window);
    PmTestPumpMessages();
    Spy::Get().records.clear();
  }
  // Both hooks are released whether or not the test set them; a refused release is ignored. This
  // keeps a hook from outliving its test and recording into the next one.
  void TearDown() override {
    WinReleaseHook(hab, hmq, HK_INPUT, AsPfn(FirstHook), NULLHANDLE);
    WinReleaseHook(hab, hmq, HK_INPUT, AsPfn(SecondHook), NULLHANDLE);
    WinDestroyWindow(window);
    WinTest::TearDown();
  }
  // Counts presses and releases alike, so one key stroke that gets through adds two.
  size_t CharsReceived() { return Spy::Get().Count(window, WM_CHAR); }

  HWND window = NULLHANDLE;
};

TEST_F(HookTest, AQueueHookSeesKeysAndMouseBeforeTheWindowAndConsumesWhatItAnswersTrueFor) {
  ASSERT_TRUE(WinSetHook(hab, hmq, HK_INPUT, AsPfn(FirstHook), NULLHANDLE));
  Key(VK_F1);
  PmTestClick(1, 50, 50);
  PmTestPumpMessages();
  std::vector<ULONG> seen;
  for (const Seen& s : gFirstSaw) seen.push_back(s.msg);
  // The key gives two WM_CHAR messages, and the click a move to its place before the press and the
  // release.
  EXPECT_EQ(seen, (std::vector<ULONG>{WM_CHAR, WM_CHAR, WM_MOUSEMOVE, WM_BUTTON1DOWN, WM_BUTTON1UP}));
  EXPECT_EQ(gFirstSaw[0].hwnd, window);
  EXPECT_EQ(CharsReceived(), 2u);

  gFirstConsumes = true;
  Key(VK_F1);
  EXPECT_EQ(CharsReceived(), 2u) << "consumed keys never reach the window";
}

TEST_F(HookTest, TheNewestHookIsAskedFirstAndAConsumedMessageGoesNoFurther) {
  ASSERT_TRUE(WinSetHook(hab, hmq, HK_INPUT, AsPfn(FirstHook), NULLHANDLE));
  ASSERT_TRUE(WinSetHook(hab, hmq, HK_INPUT, AsPfn(SecondHook), NULLHANDLE));
  Key(VK_F2);  // the second consumes its press, not its release
  // The second hook, set last, sees both the press and the release. It consumes the press, so the
  // first hook and the window get the release alone.
  EXPECT_EQ(gSecondSaw.size(), 2u);
  ASSERT_EQ(gFirstSaw.size(), 1u);
  EXPECT_TRUE(gFirstSaw[0].flags & KC_KEYUP);
  EXPECT_EQ(CharsReceived(), 1u);

  EXPECT_TRUE(WinReleaseHook(hab, hmq, HK_INPUT, AsPfn(SecondHook), NULLHANDLE));
  // The hook is no longer in the queue's list, so a second release has nothing to remove.
  EXPECT_FALSE(WinReleaseHook(hab, hmq, HK_INPUT, AsPfn(SecondHook), NULLHANDLE));
  Key(VK_F2);
  EXPECT_EQ(gSecondSaw.size(), 2u);
  // One release from before, plus the press and release that the remaining hook lets through.
  EXPECT_EQ(CharsReceived(), 3u);
}

TEST_F(HookTest, HooksOfUnknownQueuesAndOtherKindsAreRefused) {
  // Each call has one wrong argument: a queue that doesn't exist, an unsupported kind, and no
  // procedure.
  EXPECT_FALSE(WinSetHook(hab, hmq + 1000, HK_INPUT, AsPfn(FirstHook), NULLHANDLE));
  EXPECT_FALSE(WinSetHook(hab, hmq, HK_INPUT + 7, AsPfn(FirstHook), NULLHANDLE));
  EXPECT_FALSE(WinSetHook(hab, hmq, HK_INPUT, nullptr, NULLHANDLE));
  // A session-wide hook must be a procedure that a module exports by name.
  EXPECT_FALSE(WinSetHook(hab, NULLHANDLE, HK_INPUT, AsPfn(FirstHook), NULLHANDLE));
}

constexpr ULONG kCtrlF1 = VK_F1 << 16;  // WM_CHAR's mp2: no character, the virtual key

// Ctrl+F1 typed while another program has the keyboard.
void CtrlF1Elsewhere(BOOL up = FALSE, BOOL repeat = FALSE) {
  PmTestKeyElsewhere(0, VK_F1, 0x3B, KC_CTRL, up, repeat);
  PmTestPumpMessages();
}

TEST_F(HookTest, AGlobalKeyReachesTheHooksOfItsHolderAddressedToNoWindowAndStaysThereWhenLeft) {
  ASSERT_TRUE(WinSetHook(hab, hmq, HK_INPUT, AsPfn(FirstHook), NULLHANDLE));
  ASSERT_TRUE(WinGrabGlobalKey(window, kCtrlF1, KC_CTRL | KC_VIRTUALKEY));
  EXPECT_TRUE(PmTestHoldsGlobalKey(kCtrlF1, KC_CTRL));
  ULONG passedOn = PmTestPassedOnKeyCount();

  CtrlF1Elsewhere();
  ASSERT_EQ(gFirstSaw.size(), 1u);
  EXPECT_EQ(gFirstSaw[0].hwnd, NULLHANDLE);
  EXPECT_EQ(gFirstSaw[0].msg, static_cast<ULONG>(WM_CHAR));
  EXPECT_EQ(PmTestPassedOnKeyCount(), passedOn) << "no hook took it, yet it is the holder's alone";
  EXPECT_EQ(CharsReceived(), 0u);

  gFirstConsumes = true;
  CtrlF1Elsewhere();
  EXPECT_EQ(PmTestPassedOnKeyCount(), passedOn);

  // Keys that no window holds, or held with other shift keys, never come here.
  PmTestKeyElsewhere(0, VK_F1, 0x3B, 0, FALSE, FALSE);
  PmTestKeyElsewhere(0, VK_F1, 0x3B, KC_CTRL | KC_SHIFT, FALSE, FALSE);
  PmTestPumpMessages();
  EXPECT_EQ(gFirstSaw.size(), 2u);
  EXPECT_EQ(PmTestPassedOnKeyCount(), passedOn + 2);
}

TEST_F(HookTest, AWindowHoldsOneGlobalKeyWhichGoesWhenReleasedOrWithTheWindow) {
  constexpr ULONG kAltX = 'x';
  ASSERT_TRUE(WinGrabGlobalKey(window, kCtrlF1, KC_CTRL));
  ASSERT_TRUE(WinGrabGlobalKey(window, kAltX, KC_ALT | KC_CHAR));
  EXPECT_FALSE(PmTestHoldsGlobalKey(kCtrlF1, KC_CTRL));
  EXPECT_TRUE(PmTestHoldsGlobalKey(kAltX, KC_ALT));
  EXPECT_TRUE(WinReleaseGlobalKey(window));
  EXPECT_FALSE(WinReleaseGlobalKey(window));
  EXPECT_FALSE(PmTestHoldsGlobalKey(kAltX, KC_ALT));

  HWND other = TopLevel(300, 10, 100, 100);
  ASSERT_TRUE(WinGrabGlobalKey(other, kCtrlF1, KC_CTRL));
  ASSERT_TRUE(WinGrabGlobalKey(window, kCtrlF1, KC_CTRL));
  WinDestroyWindow(other);
  EXPECT_TRUE(PmTestHoldsGlobalKey(kCtrlF1, KC_CTRL)) << "the other holder keeps it";
  EXPECT_TRUE(WinReleaseGlobalKey(window));
  EXPECT_FALSE(PmTestHoldsGlobalKey(kCtrlF1, KC_CTRL));

  EXPECT_FALSE(WinGrabGlobalKey(HWND_DESKTOP, kCtrlF1, KC_CTRL));
  EXPECT_FALSE(WinGrabGlobalKey(0x7FFFFFF0, kCtrlF1, KC_CTRL));

  PmTestOtherProgramHoldsKey(kCtrlF1, KC_CTRL, TRUE);
  EXPECT_FALSE(WinGrabGlobalKey(window, kCtrlF1, KC_CTRL)) << "another program of the display holds it";
  PmTestOtherProgramHoldsKey(kCtrlF1, KC_CTRL, FALSE);
  EXPECT_TRUE(WinGrabGlobalKey(window, kCtrlF1, KC_CTRL));
  EXPECT_TRUE(WinReleaseGlobalKey(window));
}

}  // namespace
