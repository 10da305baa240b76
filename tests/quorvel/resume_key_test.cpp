// The calculator's resume key: installed at start with automatic minimising on, chosen or removed when
// settings are applied, removed at the end; and it brings the minimised window back. Several copies:
// a key another copy has leaves this one without a key, quietly, and a later copy keeps its own key.
#include <brintel.h>
#include <unistd.h>

#include <optional>

#include "globals.h"
#include "modal_script.h"
#include "quorvel_fixture.h"
#include "role_process.h"

namespace quorveltest {
namespace {

constexpr HOOKKEY kCtrlF1{VK_F1 << 16, KC_CTRL | KC_VIRTUALKEY | KC_SCANCODE};
constexpr HOOKKEY kAltX{'x', KC_ALT | KC_CHAR | KC_SCANCODE};
constexpr ULONG kF1Scan = 0x3B;

bool SameKey(const HOOKKEY& a, const HOOKKEY& b) {
  return a.keyCode == b.keyCode && a.keyFlags == b.keyFlags;
}

// Another copy of the calculator, as far as the key table knows: a frame of another process that
// holds Ctrl+F1. It reports 'R' once it holds it and runs until ended.
int PlayCopyRole(const std::string&) {
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR, NULLHANDLE, 0};
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_BRINTEL, "Other copy", WS_VISIBLE, 10, 10, 200, 80,
                               NULLHANDLE, HWND_TOP, 0, &fcd, nullptr);
  HOOKKEY key = kCtrlF1;
  if (!InstallHook(frame, &key) || !roletest::Report('R')) return 1;
  while (roletest::Held()) usleep(2000);
  return 0;
}

const bool kPlayedRole = roletest::PlayRoleIfAsked("quorvel-copy", PlayCopyRole);

class ResumeKeyAppTest : public AppTest {
 protected:
  void StartWithKey(ULONG autoMinimize, HOOKKEY key = kCtrlF1) {
    SETTINGS record = kDefaultSettings;
    record.autoMinimize = autoMinimize;
    record.resumeKey = key;
    StartWith(record);
  }
  // Whether the frame's key is in the table: removing it tells, and it is entered again.
  bool Installed() {
    if (!UninstallHook(app.frame)) return false;
    HOOKKEY key = settings.resumeKey;
    InstallHook(app.frame, &key);
    return true;
  }
  // Applies the settings, holding `character` with `shift` for three seconds in the key dialog and
  // installing it.
  void ChooseKey(ULONG character, ULONG vk, ULONG shift) {
    testsupport::ModalScript script(app.hab);
    script.Post(
        [&](HWND dialog) {
          PmTestKeyDown(character, vk, vk == VK_F1 ? kF1Scan : 0, shift, FALSE);
          Pump();
          PmTestAdvanceClock(3000);
          Pump();
          PmTestKeyUp(character, vk, vk == VK_F1 ? kF1Scan : 0, shift);
          Pump();
          WinSendMsg(WinWindowFromID(dialog, 1), BM_CLICK, MPFROMLONG(FALSE), MPVOID);
        },
        "Program's resume key");
    Command(IDK_APPLY, CMDSRC_ACCELERATOR);
  }
  HOOKKEY InstalledKey() {
    HOOKKEY key{};
    QueryHook(app.frame, &key);
    return key;
  }
  void CopyResultFromMenu() {
    WinSetWindowText(Output(), "3.000");
    Command(IDM_COPYRESULT, CMDSRC_MENU);
  }
  void PressCtrlF1() {
    PmTestKeyDown(0, VK_F1, kF1Scan, KC_CTRL, FALSE);
    PmTestKeyUp(0, VK_F1, kF1Scan, KC_CTRL);
    Pump();
  }
};

TEST_F(ResumeKeyAppTest, WithAutoMinimizeTheKeyBringsTheCopiedAndMinimisedWindowBackUntilItCloses) {
  StartWithKey(1);
  EXPECT_TRUE(PmTestHoldsGlobalKey(kCtrlF1.keyCode, KC_CTRL));
  WinSetWindowText(Output(), "3.000");
  Command(IDM_COPYRESULT, CMDSRC_MENU);
  ASSERT_TRUE(Minimized());
  // Pressed while another program has the keyboard, it never reaches that program.
  ULONG passedOn = PmTestPassedOnKeyCount();
  PmTestKeyElsewhere(0, VK_F1, kF1Scan, KC_CTRL, FALSE, FALSE);
  Pump();
  EXPECT_FALSE(Minimized());
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), app.frame);
  EXPECT_EQ(PmTestPassedOnKeyCount(), passedOn);

  HWND frame = app.frame;
  Close();
  EXPECT_FALSE(UninstallHook(frame)) << "removed when the window closed";
  EXPECT_FALSE(PmTestHoldsGlobalKey(kCtrlF1.keyCode, KC_CTRL));
}

TEST_F(ResumeKeyAppTest, WithoutAutoMinimizeNoKeyIsInstalled) {
  StartWithKey(0);
  EXPECT_FALSE(Installed());
  Command(IDM_COPYRESULT, CMDSRC_MENU);
  EXPECT_FALSE(Minimized());
}

TEST_F(ResumeKeyAppTest, ApplyingWithAutoMinimizeLetsTheUserChooseTheKeyAndWithoutItRemovesIt) {
  StartWithKey(1, HOOKKEY{0, 0});
  EXPECT_FALSE(Installed()) << "no key chosen yet";
  testsupport::ModalScript script(app.hab);
  std::string title;
  script.Post([&](HWND dialog) {
    char text[64];
    WinQueryWindowText(dialog, sizeof text, text);
    title = text;
    PmTestKeyDown(0, VK_F1, kF1Scan, KC_CTRL, FALSE);
    Pump();
    PmTestAdvanceClock(3000);
    Pump();
    WinSendMsg(WinWindowFromID(dialog, 1), BM_CLICK, MPFROMLONG(FALSE), MPVOID);
  }, "Program's resume key");
  Command(IDK_APPLY, CMDSRC_ACCELERATOR);
  PmTestKeyUp(0, VK_F1, kF1Scan, KC_CTRL);
  Pump();
  EXPECT_EQ(title, "Program's resume key");
  EXPECT_EQ(settings.resumeKey.keyCode, kCtrlF1.keyCode);
  EXPECT_EQ(settings.resumeKey.keyFlags, kCtrlF1.keyFlags);
  EXPECT_TRUE(Installed());

  settings.autoMinimize = 0;
  Command(IDK_APPLY, CMDSRC_ACCELERATOR);
  EXPECT_FALSE(Installed());
  EXPECT_EQ(settings.resumeKey.keyCode, kCtrlF1.keyCode) << "the chosen key stays in the settings";
}

// The second copy finds its stored key taken by the first: no box holds up its start, its information
// line says why it has no key, and copying does not minimise a window that no key would bring back.
// It can then choose a key of its own.
TEST_F(ResumeKeyAppTest, ACopyWhoseKeyAnotherCopyHasStartsWithoutKeyOrBoxAndStaysInView) {
  roletest::RoleChild other("quorvel-copy:holder");
  ASSERT_EQ(other.Read(), 'R');
  StartWithKey(1);
  EXPECT_EQ(Text(hwndDIL), "Resume key: used by another copy !");
  EXPECT_FALSE(QueryHook(app.frame, nullptr));
  CopyResultFromMenu();
  EXPECT_FALSE(Minimized());
  Type("1");
  EXPECT_EQ(Text(hwndDIL), "Ready!");

  ChooseKey('x', 0, KC_ALT);
  EXPECT_TRUE(SameKey(InstalledKey(), kAltX));
  EXPECT_TRUE(SameKey(settings.resumeKey, kAltX));
  CopyResultFromMenu();
  EXPECT_TRUE(Minimized());
}

TEST_F(ResumeKeyAppTest, AKeyAnotherProgramHoldsIsSaidInTheInformationLine) {
  PmTestOtherProgramHoldsKey(kCtrlF1.keyCode, KC_CTRL, TRUE);
  StartWithKey(1);
  PmTestOtherProgramHoldsKey(kCtrlF1.keyCode, KC_CTRL, FALSE);
  EXPECT_EQ(Text(hwndDIL), "Resume key: used by another program !");
  EXPECT_FALSE(QueryHook(app.frame, nullptr));
}

// A key chosen by a later copy is kept for its instance number, beside the settings record, whose key
// stays the first copy's.
TEST_F(ResumeKeyAppTest, ALaterCopysOwnKeySurvivesItsRestartAndLeavesTheFirstCopysKey) {
  AddTask("Quorvel", SWL_VISIBLE);
  StartWithKey(1);
  ASSERT_EQ(app.instance, 2);
  ChooseKey('x', 0, KC_ALT);
  ASSERT_TRUE(SameKey(InstalledKey(), kAltX));
  Close();

  SETTINGS stored{};
  ULONG size = sizeof stored;
  ASSERT_TRUE(PrfQueryProfileData(HINI_USERPROFILE, "Quorvel", "Settings", &stored, &size));
  EXPECT_TRUE(SameKey(stored.resumeKey, kCtrlF1)) << "the first copy's key";
  HOOKKEY own{};
  size = sizeof own;
  ASSERT_TRUE(PrfQueryProfileData(HINI_USERPROFILE, "Quorvel", "ResumeKey 2", &own, &size));
  EXPECT_EQ(size, sizeof(HOOKKEY));
  EXPECT_TRUE(SameKey(own, kAltX));

  Start();
  ASSERT_EQ(app.instance, 2);
  EXPECT_TRUE(SameKey(InstalledKey(), kAltX));
  EXPECT_EQ(Text(hwndDIL), "Ready!");
}

}  // namespace
}  // namespace quorveltest
