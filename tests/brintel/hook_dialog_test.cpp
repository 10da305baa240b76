// Choosing the resume key: dialog 1000 as the user sees it, the three-second hold that makes a key
// the one to install, the name it shows, and what each button and key does to the caller's record and
// to the frame's installed key. The tests' steps run inside the dialog's modal loop and end it.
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
// Counts WM_HELP and then hands the message on like every other one, so a client of this class
// still does all that ClientWindowProc does.
MRESULT EXPENTRY HelpClientWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_HELP) ++gHelpRequests;
  return ClientWindowProc(hwnd, msg, mp1, mp2);
}

// Item ids inside the dialog, not results of GetHook: Install and Uninstall both make it return
// TRUE, and As Before returns 0, which is why the first test can compare the result with
// kAsBefore.
constexpr ULONG kAsBefore = 0, kInstall = 1, kUninstall = 2, kKeyName = 3;
constexpr HOOKKEY kCtrlF2{VK_F2 << 16, KC_CTRL | KC_VIRTUALKEY | KC_SCANCODE};
constexpr HOOKKEY kNoKey{0, 0};

// Both fields count: Ctrl+F1 and Ctrl+Shift+F1 have the same keyCode and differ only in keyFlags.
bool SameKey(const HOOKKEY& a, const HOOKKEY& b) {
  return a.keyCode == b.keyCode && a.keyFlags == b.keyFlags;
}

class HookDialogTest : public ResumeKeyTest {
 protected:
  void SetUp() override {
    ResumeKeyTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so without this check the
    // script would be built on an unfinished fixture.
    if (HasFatalFailure()) return;
    script.emplace(hab);
    PmTestClearAlarms();
  }
  void TearDown() override {
    // The script was built from hab, so it goes before the base class takes its own set-up down.
    script.reset();
    ResumeKeyTest::TearDown();
  }

  // GetHook for `frame` into `key`, with `script` run inside the dialog.
  ULONG Choose(HWND frame, HOOKKEY* key, std::function<void(HWND)> steps) {
    // The steps must be queued first, because GetHook returns only when its dialog has ended. For
    // the same reason they have to end the dialog, or the test would hang here. They may capture
    // the test's locals by reference, as those outlive the call.
    script->Post(std::move(steps));
    return GetHook(frame, key);
  }

  // Moves the test clock instead of waiting, then pumps so that whatever fell due is handled
  // before the next step looks at the dialog.
  static void Hold(ULONG milliseconds) {
    PmTestAdvanceClock(milliseconds);
    PmTestPumpMessages();
  }
  // A key held for the three seconds, then released.
  static void HoldKey(ULONG character, ULONG vk, ULONG shift) {
    // Press pumps messages itself, so the dialog has already seen the key go down when the clock
    // starts to move.
    Press(character, vk, shift);
    Hold(3000);
    Release(character, vk, shift);
  }
  // The clock stands still between the two, so a tap can never complete a hold, whatever the key.
  static void Tap(ULONG character, ULONG vk, ULONG shift) {
    Press(character, vk, shift);
    Release(character, vk, shift);
  }
  static void Click(HWND dialog, ULONG id) { WinSendMsg(WinWindowFromID(dialog, id), BM_CLICK, MPFROMLONG(FALSE), MPVOID); }
  static bool Usable(HWND dialog, ULONG id) { return WinIsWindowEnabled(WinWindowFromID(dialog, id)); }
  // The buffer starts zeroed, so an item without text reads as an empty string.
  static std::string KeyShown(HWND dialog) {
    char text[64] = {};
    WinQueryWindowText(WinWindowFromID(dialog, kKeyName), sizeof text, text);
    return text;
  }
  // Starts from an empty record, so a query that writes nothing compares equal to kNoKey.
  static HOOKKEY InstalledKey(HWND frame) {
    HOOKKEY key{};
    QueryHook(frame, &key);
    return key;
  }

  // Optional because it needs hab, which is not there yet when the fixture object is constructed.
  std::optional<testsupport::ModalScript> script;
};

TEST_F(HookDialogTest, TheDialogTellsHowToChooseAtTheShellsTaskPositionWithOnlyAsBeforeToHand) {
  HWND frame = NewFrame();
  HOOKKEY key{};
  Shown seen;
  SWP placed{}, task{};
  // Both start at the opposite of what is expected, so the test fails if the steps never run.
  bool installUsable = true, uninstallUsable = true;
  std::string font;
  ULONG result = Choose(frame, &key, [&](HWND dialog) {
    // Everything is read here, inside the modal loop, because the dialog is gone once Choose
    // returns; the expectations follow afterwards.
    seen = ReadBox(dialog);
    WinQueryWindowPos(dialog, &placed);
    installUsable = Usable(dialog, kInstall);
    uninstallUsable = Usable(dialog, kUninstall);
    char name[64] = {};
    // QPF_NOINHERIT makes the query see only a font set on the dialog itself, not one that it
    // takes over from its owner.
    WinQueryPresParam(dialog, PP_FONTNAMESIZE, 0, nullptr, sizeof name, name, QPF_NOINHERIT);
    font = name;
    Click(dialog, kAsBefore);
  });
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
                            "Resume key: none",
                            "~As Before",
                            "~Install",
                            "~Uninstall",
                        }));
  EXPECT_EQ(placed.x, task.x);
  EXPECT_EQ(placed.y, task.y);
  EXPECT_FALSE(installUsable);
  EXPECT_FALSE(uninstallUsable) << "the frame has no key";
  EXPECT_EQ(font, "10.System Proportional");
  // Closing the dialog must switch the installed keys on again; they are silent while it is open.
  EXPECT_EQ(Table().fHookEnabled, 1u);
}

// Each way of leaving the dialog, or each key that cannot be a resume key, held for three seconds:
// the record and the frame's key stay as they were, and "~Install" never becomes usable.
struct Unchanged {
  const char* name;
  std::function<void(HWND)> steps;  // they end the dialog, or As Before ends it after them
  // When true, the loop below neither reads the dialog nor clicks in it after the steps, since its
  // window may already be gone.
  bool endsDialog = false;
};

TEST_F(HookDialogTest, KeysThatCannotBeAResumeKeyAndEveryWayOutButInstallChangeNothing) {
  const Unchanged cases[] = {
      {"Esc", [](HWND) { Tap(0, VK_ESC, 0); }, true},
      {"As Before after a chosen key",
       [](HWND dialog) {
         HoldKey(0, VK_F2, KC_CTRL);
         Click(dialog, kAsBefore);
       },
       true},
      {"the window closed after a chosen key",
       [](HWND dialog) {
         HoldKey(0, VK_F2, KC_CTRL);
         WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
       },
       true},
      {"Tab", [](HWND) { HoldKey(0, VK_TAB, 0); }},
      {"Space", [](HWND) { HoldKey(' ', VK_SPACE, 0); }, true},
      {"Enter", [](HWND) { HoldKey(0, VK_ENTER, 0); }, true},
      {"a plain letter", [](HWND) { HoldKey('k', 0, 0); }},
      {"a shifted letter", [](HWND) { HoldKey('K', 0, KC_SHIFT); }},
      {"Alt+I with nothing held before", [](HWND) { HoldKey('i', 0, KC_ALT); }},
      {"a lone Ctrl", [](HWND) { HoldKey(0, VK_CTRL, KC_CTRL); }},
      {"Ctrl+Left", [](HWND) { HoldKey(0, VK_LEFT, KC_CTRL); }},
  };
  HWND frame = NewFrame();
  // The frame gets a key beforehand, so that "unchanged" differs from "emptied": with no key at
  // the start, a wrong uninstall would go unnoticed.
  ASSERT_TRUE(Install(frame, kAltX));
  for (const Unchanged& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases that hold Ctrl+F2 do beep, and their alarms would spoil the zero count expected of
    // later cases.
    PmTestClearAlarms();
    HOOKKEY key = kAltX;
    bool installUsable = true;
    std::string shown;
    ULONG result = Choose(frame, &key, [&](HWND dialog) {
      c.steps(dialog);
      if (c.endsDialog) return;
      installUsable = Usable(dialog, kInstall);
      shown = KeyShown(dialog);
      Click(dialog, kAsBefore);
    });
    EXPECT_EQ(result, 0u);
    EXPECT_TRUE(SameKey(key, kAltX)) << "the record holds " << key.keyCode << "/" << int(key.keyFlags);
    EXPECT_TRUE(SameKey(InstalledKey(frame), kAltX));
    EXPECT_TRUE(PmTestHoldsGlobalKey(kAltX.keyCode, KC_ALT));
    // The beep count is checked only for keys that cannot be chosen. The name is read after the
    // release, when it must show the frame's key again and not the refused one.
    if (!c.endsDialog) {
      EXPECT_FALSE(installUsable);
      EXPECT_EQ(PmTestAlarmCount(), 0u);
      EXPECT_EQ(shown, "Resume key: Alt+X");
    }
    EXPECT_EQ(Table().fHookEnabled, 1u);
  }
}

TEST_F(HookDialogTest, CtrlF1HeldThreeSecondsBeepsAndAltIInstallsItIntoTheRecord) {
  HWND frame = NewFrame();
  ASSERT_TRUE(Install(frame, kAltX));
  HOOKKEY key = kAltX;
  std::vector<std::string> shown;
  bool usableEarly = true, usableAfterHold = false;
  ULONG beepsEarly = 0;
  ULONG result = Choose(frame, &key, [&](HWND dialog) {
    shown.push_back(KeyShown(dialog));
    // Ctrl goes down first, as on a real keyboard. It must not settle the choice: the name read
    // after F1 is "Ctrl+F1".
    Press(0, VK_CTRL, KC_CTRL);
    Press(0, VK_F1, KC_CTRL);
    shown.push_back(KeyShown(dialog));
    // Checks the limit to the millisecond: at 2999 there is no beep and Install is disabled, and 1
    // more makes 3000, when both change.
    Hold(2999);
    usableEarly = Usable(dialog, kInstall);
    beepsEarly = PmTestAlarmCount();
    Hold(1);
    usableAfterHold = Usable(dialog, kInstall);
    PmTestPumpMessages();  // painted, for a look at the picture
    PmTestWritePNG(dialog, "/tmp/quorvel-resume-key-dialog.png", FALSE);
    Release(0, VK_F1, KC_CTRL);
    Release(0, VK_CTRL, 0);
    shown.push_back(KeyShown(dialog));
    // Now that Install is enabled, its letter presses it. The tap must not replace the chosen key
    // with Alt+I, so the record is expected to hold Ctrl+F1.
    Tap('i', 0, KC_ALT);
  });
  EXPECT_EQ(shown,
            (std::vector<std::string>{"Resume key: Alt+X", "Resume key: Ctrl+F1", "Resume key: Ctrl+F1"}));
  EXPECT_FALSE(usableEarly);
  EXPECT_EQ(beepsEarly, 0u);
  EXPECT_TRUE(usableAfterHold);
  ASSERT_EQ(PmTestAlarmCount(), 1u);
  EXPECT_EQ(PmTestAlarmAt(0), static_cast<ULONG>(WA_ERROR));
  EXPECT_EQ(result, static_cast<ULONG>(TRUE));
  EXPECT_TRUE(SameKey(key, kCtrlF1));
  EXPECT_TRUE(SameKey(InstalledKey(frame), kCtrlF1));
  EXPECT_TRUE(PmTestHoldsGlobalKey(kCtrlF1.keyCode, KC_CTRL));
  // Installing the new key also gives up the old one for the whole session, and the frame keeps a
  // single record in the table.
  EXPECT_FALSE(PmTestHoldsGlobalKey(kAltX.keyCode, KC_ALT));
  EXPECT_EQ(FramesInTable(), (std::vector<HWND>{frame}));
}

TEST_F(HookDialogTest, TabToInstallAndSpaceInstallTheHeldKey) {
  HWND frame = NewFrame();
  HOOKKEY key{};
  // No button has this id, so the check on the focus fails if the steps never get that far.
  USHORT focusAtSpace = 0xFFFF;
  ULONG result = Choose(frame, &key, [&](HWND dialog) {
    HoldKey(0, VK_F1, KC_CTRL);
    HWND install = WinWindowFromID(dialog, kInstall);
    // At most four tabs: if the focus never reaches Install, the loop ends and the expectation on
    // focusAtSpace reports it, instead of the test running forever.
    for (int tabs = 0; tabs < 4 && WinQueryFocus(HWND_DESKTOP) != install; ++tabs) {
      PmTestKey(VK_TAB, 0);
      PmTestPumpMessages();
    }
    // Read before Space is pressed, because that press ends the dialog and the focus moves
    // elsewhere.
    focusAtSpace = WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID);
    PmTestKey(VK_SPACE, 0);
    PmTestPumpMessages();
  });
  EXPECT_EQ(focusAtSpace, kInstall);
  EXPECT_EQ(result, static_cast<ULONG>(TRUE));
  EXPECT_TRUE(SameKey(key, kCtrlF1));
  EXPECT_TRUE(SameKey(InstalledKey(frame), kCtrlF1));
}

// A later key tapped is named while it is down, but Install keeps the key whose hold enabled it,
// until another key is held for three seconds again.
TEST_F(HookDialogTest, InstallTakesTheKeyWhoseHoldEnabledItOrALaterOneHeldAgain) {
  HWND frame = NewFrame();
  HOOKKEY key{};
  std::vector<std::string> shown;
  Choose(frame, &key, [&](HWND dialog) {
    HoldKey(0, VK_F1, KC_CTRL);
    Press('x', 0, KC_ALT);
    shown.push_back(KeyShown(dialog));
    // One second is too short, so Alt+X is named while it is down but does not replace Ctrl+F1.
    Hold(1000);
    Release('x', 0, KC_ALT);
    shown.push_back(KeyShown(dialog));
    // The release must have stopped the count for Alt+X. If it ran on, 1000 + 5000 ms would pass
    // the 3000 needed and Install would take Alt+X.
    Hold(5000);
    Click(dialog, kInstall);
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"Resume key: Alt+X", "Resume key: Ctrl+F1"}));
  EXPECT_TRUE(SameKey(key, kCtrlF1));

  Choose(frame, &key, [&](HWND dialog) {
    EXPECT_EQ(KeyShown(dialog), "Resume key: Ctrl+F1") << "the frame's key when the dialog opens";
    // Two complete holds in a row: the later one wins, so Ctrl+Shift+F1 leaves no trace in the
    // record.
    HoldKey(0, VK_F1, KC_CTRL | KC_SHIFT);
    HoldKey('k', 0, KC_ALT | KC_SHIFT);
    shown.push_back(KeyShown(dialog));
    Click(dialog, kInstall);
  });
  EXPECT_EQ(shown.back(), "Resume key: Alt+Shift+K");
  // The record keeps the character as it was delivered, a small 'k'; only the displayed name has
  // the capital.
  EXPECT_EQ(key.keyCode, static_cast<ULONG>('k'));
  EXPECT_EQ(key.keyFlags, static_cast<UCHAR>(KC_ALT | KC_SHIFT | KC_CHAR | KC_SCANCODE));
  EXPECT_TRUE(SameKey(InstalledKey(frame), key));
}

TEST_F(HookDialogTest, AutoRepeatsNeitherRestartTheHoldNorChangeTheKey) {
  HWND frame = NewFrame();
  HOOKKEY key{};
  ULONG beepsBefore = 1, beepsAfter = 0;
  Choose(frame, &key, [&](HWND dialog) {
    Press(0, VK_F5, 0);
    Hold(2000);
    // Both repeats come 2000 ms into the hold. The count must still run from the first press: 2000
    // + 999 = 2999 gives no beep, 1 more gives it. Had a repeat restarted it, the beep would come
    // only at 5000. The second repeat carries Shift, which would show in keyFlags if it were taken
    // as a new choice.
    Press(0, VK_F5, 0, TRUE);
    Press(0, VK_F5, KC_SHIFT, TRUE);
    Hold(999);
    beepsBefore = PmTestAlarmCount();
    Hold(1);
    beepsAfter = PmTestAlarmCount();
    Release(0, VK_F5, 0);
    Click(dialog, kInstall);
  });
  EXPECT_EQ(beepsBefore, 0u);
  EXPECT_EQ(beepsAfter, 1u) << "three seconds after the fresh press";
  EXPECT_EQ(key.keyFlags, static_cast<UCHAR>(KC_VIRTUALKEY | KC_SCANCODE)) << "the fresh press, without Shift";
}

TEST_F(HookDialogTest, UninstallEmptiesTheRecordAndRemovesTheFramesKey) {
  HWND frame = NewFrame();
  ASSERT_TRUE(Install(frame, kCtrlF1));
  HOOKKEY key = kCtrlF1;
  bool uninstallUsable = false;
  ULONG result = Choose(frame, &key, [&](HWND dialog) {
    uninstallUsable = Usable(dialog, kUninstall);
    // Uninstall needs no held key: it is usable as soon as the dialog opens for a frame that has
    // one.
    Tap('u', 0, KC_ALT);
  });
  EXPECT_TRUE(uninstallUsable);
  EXPECT_EQ(result, static_cast<ULONG>(TRUE));
  // The result is TRUE just as after an installation, so a caller tells the two apart by the
  // emptied record.
  EXPECT_TRUE(SameKey(key, kNoKey));
  EXPECT_EQ(Table().cHookKeys, 0u);
  EXPECT_FALSE(PmTestHoldsGlobalKey(kCtrlF1.keyCode, KC_CTRL));
}

// A refused key is told in a warning box; the dialog stays open for another choice, and the frame
// keeps the key it had.
TEST_F(HookDialogTest, AKeyOfAnotherFrameOrOfAnotherProgramIsRefusedAndTheDialogStaysOpen) {
  HWND other = NewFrame(300, 300);
  ASSERT_TRUE(Install(other, kCtrlF1));
  HWND frame = NewFrame();
  ASSERT_TRUE(Install(frame, kAltX));
  // The call below takes the shift state alone, while kCtrlF2.keyFlags also holds KC_VIRTUALKEY
  // and KC_SCANCODE.
  constexpr ULONG kCtrlF2Shift = KC_CTRL;
  // This key is not in the library's table, so the refusal has to come from the session-wide claim
  // on the key, and its warning has another text.
  PmTestOtherProgramHoldsKey(kCtrlF2.keyCode, kCtrlF2Shift, TRUE);
  HOOKKEY key = kAltX;
  std::vector<bool> openAfter;
  ULONG result = Choose(frame, &key, [&](HWND dialog) {
    for (ULONG vk : {VK_F1, VK_F2}) {
      HoldKey(0, vk, KC_CTRL);
      // Must come before the click: the warning box runs a modal loop of its own, and only the
      // inspector posted here reads it and answers it with Enter.
      Inspect();
      Click(dialog, kInstall);
      PmTestPumpMessages();
      openAfter.push_back(WinIsWindow(hab, dialog) && WinIsWindowVisible(dialog));
    }
    Click(dialog, kAsBefore);
  });
  // Gives the key back, so that later tests find Ctrl+F2 free.
  PmTestOtherProgramHoldsKey(kCtrlF2.keyCode, kCtrlF2Shift, FALSE);
  EXPECT_EQ(openAfter, (std::vector<bool>{true, true}));
  ASSERT_EQ(gBoxes.size(), 2u);
  EXPECT_EQ(gBoxes[0].title, "WARNING");
  EXPECT_EQ(gBoxes[0].texts.front(),
            "The requested hook key is actually used by another window!\nIt cannot be installed!");
  EXPECT_EQ(gBoxes[1].texts.front(),
            "The requested hook key is actually used by another program!\nIt cannot be installed!");
  EXPECT_EQ(result, 0u);
  EXPECT_TRUE(SameKey(key, kAltX));
  EXPECT_TRUE(SameKey(InstalledKey(frame), kAltX));
  EXPECT_TRUE(PmTestHoldsGlobalKey(kAltX.keyCode, KC_ALT)) << "the frame still holds its own key";
  EXPECT_EQ(FramesInTable(), (std::vector<HWND>{other, frame}));
}

TEST_F(HookDialogTest, WhileOpenAnInstalledKeyDoesNothingAndNoHelpKeyOfTheOwnerTakesIt) {
  ASSERT_TRUE(WinRegisterClass(hab, "HelpClient", HelpClientWindowProc, CS_SIZEREDRAW, 8));
  HWND other = NewFrame(300, 300);
  ASSERT_TRUE(Install(other, kCtrlF1));
  // Minimised, so that a key that is not silenced would be seen to bring the frame back.
  Minimize(other);
  // The owner frame has F1 as its help key.
  HWND frame = NewFrame();
  // The fixture's client is replaced by one that counts WM_HELP. It takes the id FID_CLIENT, by
  // which the frame knows its client.
  WinDestroyWindow(client);
  client = WinCreateWindow(frame, "HelpClient", "", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_CLIENT,
                           nullptr, nullptr);
  // AF_HELP makes the accelerator produce WM_HELP, which HelpClientWindowProc would count.
  ACCEL f1{AF_VIRTUALKEY | AF_HELP, VK_F1, 1};
  ACCELTABLE table{1, 0, {f1}};
  WinSetAccelTable(hab, WinCreateAccelTable(hab, &table), frame);
  gHelpRequests = 0;

  HOOKKEY key{};
  bool silent = false;
  std::string shown;
  Choose(frame, &key, [&](HWND dialog) {
    silent = Table().fHookEnabled == 0;
    // This is the key installed for the other frame. If it were not silenced, the press would be
    // consumed and restore that frame, and the dialog could neither name it nor time its hold.
    Press(0, VK_F1, KC_CTRL);
    Hold(3000);
    shown = KeyShown(dialog);
    Release(0, VK_F1, KC_CTRL);
    Click(dialog, kAsBefore);
  });
  EXPECT_TRUE(silent);
  EXPECT_TRUE(Minimized(other)) << "the other frame's key did nothing";
  EXPECT_EQ(shown, "Resume key: Ctrl+F1");
  EXPECT_TRUE(SameKey(key, kNoKey));
  EXPECT_EQ(gHelpRequests, 0);
  EXPECT_EQ(Table().fHookEnabled, 1u);
}

}  // namespace
}  // namespace brinteltest
