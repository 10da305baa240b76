// The calculator's resume key: installed at start with automatic minimising on, chosen or removed when
// settings are applied, removed at the end; and it brings the minimised window back.
#include <brintel.h>

#include <optional>

#include "globals.h"
#include "modal_script.h"
#include "quorvel_fixture.h"

namespace quorveltest {
namespace {

constexpr HOOKKEY kCtrlF1{VK_F1 << 16, KC_CTRL | KC_VIRTUALKEY | KC_SCANCODE};
constexpr ULONG kF1Scan = 0x3B;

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

}  // namespace
}  // namespace quorveltest
