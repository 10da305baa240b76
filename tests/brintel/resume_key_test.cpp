// The resume-key table and its hook: which keys a frame may have, and what a key press does with them
// installed, in this process and from another one.
#include <brintel.h>

#include <string>

#include "resume_fixture.h"
#include "role_process.h"

namespace brinteltest {
namespace {

// The "OK" is the button's text: ReadBox collects every item that shows one, and the comparison
// covers them all.
const Shown kKeyTakenBox{"WARNING", {"The requested hook key is actually used by another window!\nIt cannot be installed!", "OK"}};
const Shown kTableFullBox{"WARNING", {"Hook keys storage space limit reached!\nThis key cannot be installed!", "OK"}};

// Returns 0 for a frame without a record. That cannot be mistaken for a key, since an empty key is
// never installed.
ULONG KeyOf(const brintel::SharedData& table, HWND frame) {
  for (ULONG i = 0; i < table.cHookKeys; ++i) {
    if (table.hookKeys[i].hwndFrame == frame) return table.hookKeys[i].keyCode;
  }
  return 0;
}

TEST_F(ResumeKeyTest, AFrameHasOneKeyAndAKeyOneFrame) {
  HWND a = NewFrame(), b = NewFrame(150, 150);
  // Refused without a warning: the count of one box below belongs to the refusal of b.
  EXPECT_FALSE(Install(a, HOOKKEY{0, 0})) << "no key chosen";
  EXPECT_EQ(Table().cHookKeys, 0u);

  EXPECT_TRUE(Install(a, kCtrlF1));
  // The frame's own record must not count as a conflict, nor may a second one be added for it.
  EXPECT_TRUE(Install(a, kCtrlF1)) << "the key it has already";
  EXPECT_EQ(FramesInTable(), (std::vector<HWND>{a}));

  EXPECT_FALSE(Install(b, kCtrlF1));
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(gBoxes[0], kKeyTakenBox);
  EXPECT_EQ(FramesInTable(), (std::vector<HWND>{a}));

  // A new key replaces the frame's old one in place, and frees it at once.
  EXPECT_TRUE(Install(a, kAltX));
  EXPECT_EQ(FramesInTable(), (std::vector<HWND>{a}));
  EXPECT_EQ(KeyOf(Table(), a), kAltX.keyCode);
  // The same key was refused to b a moment ago, so success here shows that replacing a's key
  // really freed it.
  EXPECT_TRUE(Install(b, kCtrlF1));
  EXPECT_EQ(FramesInTable(), (std::vector<HWND>{a, b}));
  EXPECT_EQ(gBoxes.size(), 1u) << "no other warning";
}

TEST_F(ResumeKeyTest, TheSeventeenthFrameIsRefusedUntilAKeyIsRemoved) {
  std::vector<HWND> sixteen;
  // The keys are Alt+A to Alt+P, 'a' + 0 to 'a' + 15, all different and none equal to Alt+X or
  // Ctrl+F1, so every later refusal is about space and not about a taken key.
  for (ULONG i = 0; i < 16; ++i) {
    sixteen.push_back(NewFrame(10 + 5 * i, 10));
    ASSERT_TRUE(Install(sixteen.back(), HOOKKEY{'a' + i, KC_ALT | KC_CHAR | KC_SCANCODE}));
  }
  HWND last = NewFrame();
  EXPECT_FALSE(Install(last, kCtrlF1));
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(gBoxes[0], kTableFullBox);
  // The table is full here, so the frame's existing record has to be looked for before the limit
  // is applied.
  EXPECT_TRUE(Install(sixteen[3], kAltX)) << "a frame in the table may still change its key";

  EXPECT_TRUE(UninstallHook(sixteen[7]));
  // The second call finds no record left and answers FALSE.
  EXPECT_FALSE(UninstallHook(sixteen[7]));
  EXPECT_TRUE(Install(last, kCtrlF1));
  EXPECT_EQ(Table().cHookKeys, 16u);
}

TEST_F(ResumeKeyTest, RemovalKeepsTheOrderAndTheLastRemovalReleasesTheHook) {
  HWND a = NewFrame(), b = NewFrame(), c = NewFrame();
  EXPECT_FALSE(SessionHookSet());
  ASSERT_TRUE(Install(a, kCtrlF1));
  EXPECT_TRUE(SessionHookSet());
  ASSERT_TRUE(Install(b, kAltX));
  ASSERT_TRUE(Install(c, HOOKKEY{'y', KC_ALT | KC_CHAR | KC_SCANCODE}));

  // Removing the middle record moves c from index 1 + 1 = 2 to 1. Pressing both remaining keys
  // below shows that each record still leads to its own frame after the move.
  EXPECT_TRUE(UninstallHook(b));
  EXPECT_EQ(FramesInTable(), (std::vector<HWND>{a, c}));
  for (HWND frame : {a, c}) Minimize(frame);
  Press(0, VK_F1, KC_CTRL);
  Press('y', 0, KC_ALT);
  EXPECT_FALSE(Minimized(a));
  EXPECT_FALSE(Minimized(c));
  EXPECT_TRUE(SessionHookSet());

  EXPECT_TRUE(UninstallHook(a));
  EXPECT_TRUE(UninstallHook(c));
  // The hook belongs to the table as a whole: it stays while one record is left and goes with the
  // last, here c's.
  EXPECT_FALSE(SessionHookSet());
  ASSERT_TRUE(Install(a, kCtrlF1));
  EXPECT_TRUE(SessionHookSet()) << "set again by the next installation";
}

// What a key does to a minimised frame with Ctrl+F1 installed, and whether the window with the focus
// still receives it.
struct PressCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  ULONG character, vk, shift;
  // With release set the event is a key-up, and repeat is not used.
  BOOL repeat, release;
  bool restores;
};

class ResumeKeyPressTest : public ResumeKeyTest, public testing::WithParamInterface<PressCase> {};

TEST_P(ResumeKeyPressTest, OnlyAFreshPressOfTheKeyWithItsShiftStateBringsTheFrameBack) {
  const PressCase& c = GetParam();
  HWND frame = NewFrame();
  ASSERT_TRUE(Install(frame, kCtrlF1));
  Minimize(frame);
  // Cleared just before the event, so the count below covers this one alone.
  gTyped.clear();
  if (c.release) {
    Release(c.character, c.vk, c.shift);
  } else {
    Press(c.character, c.vk, c.shift, c.repeat);
  }
  EXPECT_EQ(!Minimized(frame), c.restores);
  EXPECT_EQ(Active(frame), c.restores);
  // Exactly one of two things may happen: the press restores the frame and is swallowed, or it
  // changes nothing and is delivered once.
  EXPECT_EQ(gTyped.size(), c.restores ? 0u : 1u) << "a consumed press never reaches the focus window";
}

// The shift state must match exactly: one Shift more or Ctrl missing is another key, and a repeat
// or a release of the right key does nothing either.
INSTANTIATE_TEST_SUITE_P(
    Keys, ResumeKeyPressTest,
    testing::Values(PressCase{"CtrlF1", 0, VK_F1, KC_CTRL, FALSE, FALSE, true},
                    PressCase{"CtrlF1Repeated", 0, VK_F1, KC_CTRL, TRUE, FALSE, false},
                    PressCase{"CtrlF1Released", 0, VK_F1, KC_CTRL, FALSE, TRUE, false},
                    PressCase{"F1", 0, VK_F1, 0, FALSE, FALSE, false},
                    PressCase{"ShiftCtrlF1", 0, VK_F1, KC_SHIFT | KC_CTRL, FALSE, FALSE, false},
                    PressCase{"CtrlF2", 0, VK_F2, KC_CTRL, FALSE, FALSE, false}),
    [](const testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

TEST_F(ResumeKeyTest, TheKeyTypedIntoTheFramesOwnFieldIsConsumedAndTheFrameStaysActive) {
  HWND frame = NewFrame();
  ASSERT_TRUE(Install(frame, kCtrlF1));
  HWND field = WinCreateWindow(client, "Typist", "", WS_VISIBLE, 5, 5, 50, 20, client, HWND_TOP, 1, nullptr,
                               nullptr);
  WinSetFocus(HWND_DESKTOP, field);
  PmTestPumpMessages();
  gTyped.clear();
  Press(0, VK_F1, KC_CTRL);
  EXPECT_TRUE(gTyped.empty());
  EXPECT_TRUE(Active(frame));
  // A key that is not installed does arrive, which proves that the field had the focus and that
  // the empty list above comes from the consumed press.
  Press(0, VK_F2, KC_CTRL);
  EXPECT_EQ(gTyped.size(), 1u);
}

TEST_F(ResumeKeyTest, TheKeyReachesItsFrameWhileAnotherProgramHasTheKeyboardUnlessTheKeysAreSilent) {
  HWND frame = NewFrame();
  ASSERT_TRUE(Install(frame, kCtrlF1));
  EXPECT_TRUE(PmTestHoldsGlobalKey(kCtrlF1.keyCode, KC_CTRL));
  Minimize(frame);
  // The counter may already hold earlier keys, so the test compares with this value and not with
  // zero.
  ULONG passedOn = PmTestPassedOnKeyCount();

  PmTestKeyElsewhere(0, VK_F1, kF1Scan, KC_CTRL, FALSE, FALSE);
  PmTestPumpMessages();
  EXPECT_FALSE(Minimized(frame));
  EXPECT_TRUE(Active(frame));
  EXPECT_EQ(PmTestPassedOnKeyCount(), passedOn) << "the other program never sees the key";
  PmTestKeyElsewhere(0, VK_F1, kF1Scan, KC_CTRL, TRUE, FALSE);
  PmTestPumpMessages();

  // While a key dialog is open somewhere the key does nothing; it is still held, so the program that
  // has the keyboard does not see it either (the display never waits for the holder to decide).
  Minimize(frame);
  // Table() gives a read-only view; the test writes through it to imitate a dialog that is open
  // somewhere.
  auto* shared = const_cast<brintel::SharedData*>(&Table());
  shared->fHookEnabled = 0;
  // The silence counts only while the process named here is running, so the test enters itself,
  // with its process id and its start time.
  shared->silencer = brintel::ProcessId{static_cast<PID>(getpid()), 0};
  ULONGLONG start = 0;
  DosQueryProcessStart(getpid(), &start);
  shared->silencer.start = start;
  PmTestKeyElsewhere(0, VK_F1, kF1Scan, KC_CTRL, FALSE, FALSE);
  PmTestPumpMessages();
  EXPECT_TRUE(Minimized(frame));
  EXPECT_EQ(PmTestPassedOnKeyCount(), passedOn);
  // The flag lies in shared data, so it is put back by hand; there is no dialog here whose closing
  // would do it.
  shared->fHookEnabled = 1;

  EXPECT_TRUE(UninstallHook(frame));
  EXPECT_FALSE(PmTestHoldsGlobalKey(kCtrlF1.keyCode, KC_CTRL));
}

// ---- Other processes ------------------------------------------------------------------------------

// A copy of this program in a role: "owner" installs Ctrl+F1 for its minimised frame, reports the
// frame, and reports 'R' once the frame is back; "silencer" opens the key dialog and reports 'S'.
// Both then run their loop until ended.
MRESULT EXPENTRY ReporterWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // The message is posted before GetHook is called, so it is dispatched by the dialog's own loop:
  // 'S' means that the dialog is running.
  if (msg == WM_USER) roletest::Report('S');
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

int PlayResumeRole(const std::string& role) {
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  FRAMECDATA fcd{sizeof(FRAMECDATA), kFrameFlags, NULLHANDLE, 0};
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_BRINTEL, "Owner", WS_VISIBLE, 10, 10, 200, 80, NULLHANDLE,
                               HWND_TOP, 0, &fcd, nullptr);
  if (role == "silencer") {
    WinRegisterClass(hab, "Reporter", ReporterWindowProc, 0, 0);
    HWND reporter = WinCreateWindow(HWND_OBJECT, "Reporter", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0,
                                    nullptr, nullptr);
    WinPostMsg(reporter, WM_USER, MPVOID, MPVOID);
    HOOKKEY key{};
    // Returns only if the dialog ends by itself, which the parent does not expect, so the role
    // then ends with 1.
    GetHook(frame, &key);
    return 1;
  }
  WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
  HOOKKEY key = kCtrlF1;
  // The frame is reported only after it is minimised and its key installed, so the parent may
  // press the key as soon as it has read the value. The 4 matches ReadValue(4) there.
  if (!InstallHook(frame, &key) || !roletest::ReportValue(frame, 4)) return 1;
  bool reported = false;
  // Polls instead of blocking for a message, because each turn must also check whether the role is
  // still held and whether the frame is back. The 2 ms sleep keeps the loop from using a whole
  // processor.
  while (roletest::Held()) {
    QMSG qmsg;
    while (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &qmsg);
    if (!reported && !(WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED)) reported = roletest::Report('R');
    usleep(2000);
  }
  return 0;
}

// Initialised before main, so a copy started in a role is recognised before any test runs.
const bool kPlayedRole = roletest::PlayRoleIfAsked("resume", PlayResumeRole);

TEST_F(ResumeKeyTest, AKeyPressedInThisProcessBringsBackAFrameOfAnother) {
  roletest::RoleChild owner("resume:owner");
  HWND remote = static_cast<HWND>(owner.ReadValue(4));
  ASSERT_NE(remote, NULLHANDLE);
  EXPECT_EQ(FramesInTable(), (std::vector<HWND>{remote}));
  HWND mine = NewFrame();
  EXPECT_FALSE(Install(mine, kCtrlF1));
  EXPECT_EQ(gBoxes.size(), 1u) << "another process's frame holds the key";

  // The new frame may have taken the focus, and the test needs a recording window to show that the
  // press was swallowed.
  WinSetFocus(HWND_DESKTOP, typist);
  gTyped.clear();
  Press(0, VK_F1, KC_CTRL);
  EXPECT_TRUE(gTyped.empty()) << "the session's hook consumed it here";
  EXPECT_EQ(owner.Read(), 'R');

  // Once the owner has ended, its key is free, and the press reaches the focus window again.
  owner.Kill();
  // Nobody uninstalled the key, as the owner was killed. The record and the hook must go all the
  // same, and the press is delivered like any other.
  Press(0, VK_F1, KC_CTRL);
  EXPECT_EQ(gTyped.size(), 1u);
  EXPECT_EQ(Table().cHookKeys, 0u);
  EXPECT_FALSE(SessionHookSet()) << "gone with the last record";
  EXPECT_TRUE(Install(mine, kCtrlF1));
  EXPECT_EQ(gBoxes.size(), 1u);
}

TEST_F(ResumeKeyTest, ADialogLeftOpenByAnEndedProcessNoLongerSilencesTheKeys) {
  HWND frame = NewFrame();
  ASSERT_TRUE(Install(frame, kCtrlF1));
  Minimize(frame);
  roletest::RoleChild silencer("resume:silencer");
  // Waits until the dialog of the other process is really open; before that the flag could still
  // be 1.
  ASSERT_EQ(silencer.Read(), 'S');
  EXPECT_EQ(Table().fHookEnabled, 0u);
  Press(0, VK_F1, KC_CTRL);
  EXPECT_TRUE(Minimized(frame)) << "silent while the dialog is open";

  silencer.Kill();
  // The key is still down from the press above, so it is released first to make the next press a
  // fresh one.
  Release(0, VK_F1, KC_CTRL);
  Press(0, VK_F1, KC_CTRL);
  EXPECT_FALSE(Minimized(frame));
  // The killed process could not restore the flag, so it must have been set again on this side.
  EXPECT_EQ(Table().fHookEnabled, 1u);
}

}  // namespace
}  // namespace brinteltest
