// Choosing the resume key: dialog 1000 as the user sees it, the three-second hold that captures a key,
// and what each button does. The tests' steps run inside the dialog's modal loop and end it.
#include <brintel.h>

#include <functional>
#include <optional>
#include <string>

#include "modal_script.h"
#include "resume_fixture.h"

namespace brinteltest {
namespace {

// Clients that count the help requests that reach them.
int gHelpRequests = 0;
// Counts the request and then hands every message on, so the window otherwise behaves as the
// fixture's ordinary client.
MRESULT EXPENTRY HelpClientWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_HELP) ++gHelpRequests;
  return ClientWindowProc(hwnd, msg, mp1, mp2);
}

// These are the ids of the dialog's buttons. As Before is also what GetHook answers when nothing
// is chosen, while Install and Uninstall both answer TRUE on success, so the result does not tell
// those two apart.
constexpr ULONG kAsBefore = 0, kInstall = 1, kUninstall = 2;

class HookDialogTest : public ResumeKeyTest {
 protected:
  // The base goes first because the script needs its hab, and a fatal failure there leaves nothing
  // to build on. Clearing the alarms lets each test count its beeps from zero.
  void SetUp() override {
    ResumeKeyTest::SetUp();
    if (HasFatalFailure()) return;
    script.emplace(hab);
    PmTestClearAlarms();
  }
  void TearDown() override {
    // The script goes before the base tears down the environment it was made with.
    script.reset();
    ResumeKeyTest::TearDown();
  }

  // GetHook for `frame` into `key`, with `script` run inside the dialog.
  ULONG Choose(HWND frame, HOOKKEY* key, std::function<void(HWND)> steps) {
    // The steps have to be posted before GetHook is called, because the call does not return until
    // the dialog has ended. Steps must therefore finish with a button or Esc.
    script->Post(std::move(steps));
    return GetHook(frame, key);
  }

  // Moving the clock makes the timers due; the pump then delivers their messages, so the effects
  // are visible when this returns.
  static void Hold(ULONG milliseconds) {
    PmTestAdvanceClock(milliseconds);
    PmTestPumpMessages();
  }
  static void Click(HWND dialog, ULONG id) { WinSendMsg(WinWindowFromID(dialog, id), BM_CLICK, MPFROMLONG(FALSE), MPVOID); }
  static bool Usable(HWND dialog, ULONG id) { return WinIsWindowEnabled(WinWindowFromID(dialog, id)); }

  // Optional because hab does not exist until SetUp has run.
  std::optional<testsupport::ModalScript> script;
};

TEST_F(HookDialogTest, TheDialogTellsHowToChooseAtTheShellsTaskPositionWithOnlyAsBeforeToHand) {
  HWND frame = NewFrame();
  HOOKKEY key{};
  Shown seen;
  SWP placed{}, task{};
  // Both start as true, the opposite of what is expected, so steps that never ran would fail the
  // test.
  bool installUsable = true, uninstallUsable = true;
  std::string font;
  // The steps only collect what they see, as the dialog's windows are gone once GetHook returns.
  // The expectations follow after the loop.
  ULONG result = Choose(frame, &key, [&](HWND dialog) {
    seen = ReadBox(dialog);
    WinQueryWindowPos(dialog, &placed);
    installUsable = Usable(dialog, kInstall);
    uninstallUsable = Usable(dialog, kUninstall);
    char name[64] = {};
    // Without inheritance the query answers only a font set on the dialog itself.
    WinQueryPresParam(dialog, PP_FONTNAMESIZE, 0, nullptr, sizeof name, name, QPF_NOINHERIT);
    font = name;
    PmTestPumpMessages();  // painted, for a look at the picture
    PmTestWritePNG(dialog, "/tmp/quorvel-resume-key-dialog.png", FALSE);
    Click(dialog, kAsBefore);
  });
  // The shell's task position is asked for separately, and the dialog's lower left corner has to
  // match it.
  WinQueryTaskSizePos(hab, 0, &task);
  EXPECT_EQ(result, kAsBefore);
  EXPECT_EQ(seen.title, "Program's resume key");
  EXPECT_EQ(seen.texts, (std::vector<std::string>{
                            "To choose the program resume key you have to:",
                            " a) press any key and hold it for at  least  3  seconds",
                            "    until beep (also combination with special keys such",
                            "    as ALT, SHIFT and CONTROL are allowed );",
                            " b) if you had made a mistake return to point (a);",
                            " c) select the INSTALL button;",
                            "~As Before",
                            "~Install",
                            "~Uninstall",
                        }));
  EXPECT_EQ(placed.x, task.x);
  EXPECT_EQ(placed.y, task.y);
  EXPECT_FALSE(installUsable);
  EXPECT_FALSE(uninstallUsable) << "the frame has no key";
  EXPECT_EQ(font, "10.System Proportional");
  // The hook is switched off while the dialog is open, so this checks that closing it switches it
  // on again.
  EXPECT_EQ(Table().fHookEnabled, 1u);
}

TEST_F(HookDialogTest, AKeyHeldThreeSecondsBeepsAndMakesInstallUsableAndTheLastFreshPressIsInstalled) {
  HWND frame = NewFrame();
  HOOKKEY key{};
  bool usableEarly = true, usableAfterHold = false, usableAfterTap = false;
  ULONG beepsEarly = 0;
  ULONG result = Choose(frame, &key, [&](HWND dialog) {
    // Ctrl+F1 is held for 2999 ms without effect, and one more millisecond reaches the 3000 that
    // beep and enable Install. The later tap of Alt+X replaces the recorded key without taking
    // Install away again.
    Press(0, VK_F1, KC_CTRL);
    Hold(2999);
    usableEarly = Usable(dialog, kInstall);
    beepsEarly = PmTestAlarmCount();
    Hold(1);
    usableAfterHold = Usable(dialog, kInstall);
    Release(0, VK_F1, KC_CTRL);
    Press('x', 0, KC_ALT);  // a tap: held far too short, yet the latest fresh press
    Release('x', 0, KC_ALT);
    // No key is down during these five seconds, so a hold that had survived the release would beep
    // a second time.
    Hold(5000);
    usableAfterTap = Usable(dialog, kInstall);
    Click(dialog, kInstall);
  });
  EXPECT_FALSE(usableEarly);
  EXPECT_EQ(beepsEarly, 0u);
  EXPECT_TRUE(usableAfterHold);
  EXPECT_TRUE(usableAfterTap) << "once usable, it stays so";
  ASSERT_EQ(PmTestAlarmCount(), 1u);
  EXPECT_EQ(PmTestAlarmAt(0), static_cast<ULONG>(WA_ERROR));
  EXPECT_EQ(result, static_cast<ULONG>(TRUE));
  // Install takes the key in the record, Alt+X, and not the Ctrl+F1 that earned the beep.
  EXPECT_EQ(key.keyCode, kAltX.keyCode);
  EXPECT_EQ(key.keyFlags, kAltX.keyFlags);
  EXPECT_EQ(FramesInTable(), (std::vector<HWND>{frame}));
  EXPECT_EQ(Table().hookKeys[0].keyCode, kAltX.keyCode);
}

TEST_F(HookDialogTest, AShortPressIsRecordedButNeitherBeepsNorMakesInstallUsable) {
  HWND frame = NewFrame();
  HOOKKEY key{};
  bool usable = true;
  ULONG result = Choose(frame, &key, [&](HWND dialog) {
    Press(0, VK_F5, 0);
    Hold(2000);
    Release(0, VK_F5, 0);
    // With the 2000 ms before the release this passes the three-second mark, so a timer left
    // running would beep here.
    Hold(5000);
    usable = Usable(dialog, kInstall);
    Click(dialog, kAsBefore);
  });
  EXPECT_FALSE(usable);
  EXPECT_EQ(PmTestAlarmCount(), 0u);
  EXPECT_EQ(result, kAsBefore);
  // A virtual key sits in the upper 16 bits of keyCode; the character half stays 0.
  EXPECT_EQ(key.keyCode, static_cast<ULONG>(VK_F5 << 16)) << "As Before leaves the last key in the record";
  EXPECT_EQ(Table().cHookKeys, 0u) << "and installs nothing";
}

TEST_F(HookDialogTest, AutoRepeatsNeitherRestartTheHoldNorChangeTheRecord) {
  HWND frame = NewFrame();
  HOOKKEY key{};
  ULONG beepsBefore = 1, beepsAfter = 0;
  Choose(frame, &key, [&](HWND dialog) {
    Press(0, VK_F5, 0);
    Hold(2000);
    // The repeats arrive at 2000 ms. After 999 more the hold stands at 2999, and the next
    // millisecond completes it. If a repeat restarted the count, the beep would not come before
    // 5000.
    Press(0, VK_F5, 0, TRUE);
    // This repeat carries Shift, so a record overwritten by repeats would show the extra flag.
    Press(0, VK_F5, KC_SHIFT, TRUE);
    Hold(999);
    beepsBefore = PmTestAlarmCount();
    Hold(1);
    beepsAfter = PmTestAlarmCount();
    Click(dialog, kAsBefore);
  });
  EXPECT_EQ(beepsBefore, 0u);
  EXPECT_EQ(beepsAfter, 1u) << "three seconds after the fresh press";
  EXPECT_EQ(key.keyFlags, static_cast<UCHAR>(KC_VIRTUALKEY | KC_SCANCODE)) << "the fresh press, without Shift";
}

TEST_F(HookDialogTest, UninstallRemovesTheFramesKeyAndEscLeavesItAlone) {
  HWND frame = NewFrame();
  ASSERT_TRUE(Install(frame, kCtrlF1));
  HOOKKEY key = kCtrlF1;
  bool uninstallUsable = false;
  ULONG result = Choose(frame, &key, [&](HWND dialog) {
    uninstallUsable = Usable(dialog, kUninstall);
    // Esc ends the dialog without a button, and the frame's entry must survive that.
    Press(0, VK_ESC, 0);
  });
  EXPECT_TRUE(uninstallUsable);
  EXPECT_EQ(result, kAsBefore) << "Esc is no choice of Uninstall";
  EXPECT_EQ(FramesInTable(), (std::vector<HWND>{frame}));

  // The dialog is opened a second time on the same frame, whose key is still installed, and this
  // time Uninstall removes it.
  result = Choose(frame, &key, [&](HWND dialog) { Click(dialog, kUninstall); });
  EXPECT_EQ(result, static_cast<ULONG>(TRUE));
  EXPECT_EQ(Table().cHookKeys, 0u);
}

TEST_F(HookDialogTest, WhileOpenAnInstalledKeyIsOnlyCapturedAndNoHelpKeyOfTheOwnerTakesIt) {
  ASSERT_TRUE(WinRegisterClass(hab, "HelpClient", HelpClientWindowProc, CS_SIZEREDRAW, 8));
  HWND other = NewFrame(300, 300);
  ASSERT_TRUE(Install(other, kCtrlF1));
  // The other frame is minimised so that its key has a visible effect: if the hook acted on
  // Ctrl+F1, the frame would not stay minimised.
  Minimize(other);
  // The owner frame has F1 as its help key.
  HWND frame = NewFrame();
  // The fixture's client gives way to one that counts help requests. It takes the same id,
  // FID_CLIENT, by which the frame finds its client.
  WinDestroyWindow(client);
  client = WinCreateWindow(frame, "HelpClient", "", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_CLIENT,
                           nullptr, nullptr);
  // AF_HELP makes the accelerator send WM_HELP instead of a command, which is what the counting
  // client looks for.
  ACCEL f1{AF_VIRTUALKEY | AF_HELP, VK_F1, 1};
  ACCELTABLE table{1, 0, {f1}};
  WinSetAccelTable(hab, WinCreateAccelTable(hab, &table), frame);
  // The counter is global and outlives a single test, so it starts from zero here.
  gHelpRequests = 0;

  HOOKKEY key{};
  bool silent = false;
  Choose(frame, &key, [&](HWND dialog) {
    // Read inside the dialog, because the flag is 1 again once it has closed.
    silent = Table().fHookEnabled == 0;
    Press(0, VK_F1, KC_CTRL);
    Hold(3000);
    Release(0, VK_F1, KC_CTRL);
    Click(dialog, kAsBefore);
  });
  EXPECT_TRUE(silent);
  EXPECT_TRUE(Minimized(other)) << "the other frame's key did nothing";
  EXPECT_EQ(key.keyCode, kCtrlF1.keyCode);
  EXPECT_EQ(key.keyFlags, kCtrlF1.keyFlags);
  EXPECT_EQ(gHelpRequests, 0);
  EXPECT_EQ(Table().fHookEnabled, 1u);

  // Installing it for this frame: the other holds it, so it is refused with the warning.
  EXPECT_EQ(Choose(frame, &key, [&](HWND dialog) {
              Press(0, VK_F1, KC_CTRL);
              Hold(3000);
              // Comes before the click, since the click brings up the warning box whose texts are
              // checked in gBoxes below.
              Inspect();
              Click(dialog, kInstall);
            }),
            static_cast<ULONG>(FALSE));
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(gBoxes[0].texts.front(), "The requested hook key is actually used by another window!\nIt cannot be installed!");
  // The refusal leaves the table as it was, with the key still held by the other frame.
  EXPECT_EQ(FramesInTable(), (std::vector<HWND>{other}));
}

}  // namespace
}  // namespace brinteltest
