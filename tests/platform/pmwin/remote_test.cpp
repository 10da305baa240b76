// A window of another process of the session is moved, restored and activated by asking the process
// that owns it; handles that no other process can own are refused here.
#include <pm/pm.h>

#include <string>

#include "role_process.h"
#include "win_fixture.h"

namespace {

constexpr LONG kAskedX = 123, kAskedY = 45;

// The owner: one top-level window, whose handle it reports; then it runs its loop until the window
// stands where the test asked, and reports 'M'.
int PlayOwner(const std::string&) {
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, "Owned", WinDefWindowProc, 0, 0);
  HWND window = WinCreateWindow(HWND_DESKTOP, "Owned", "owned", WS_VISIBLE, 10, 10, 50, 50, NULLHANDLE,
                                HWND_TOP, 1, nullptr, nullptr);
  if (!window || !roletest::ReportValue(window, 4)) return 1;
  while (roletest::Held()) {
    QMSG qmsg;
    while (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &qmsg);
    SWP swp{};
    WinQueryWindowPos(window, &swp);
    if (swp.x == kAskedX && swp.y == kAskedY) return roletest::Report('M') ? 0 : 1;
    usleep(2000);
  }
  return 2;
}

const bool kPlayedRole = roletest::PlayRoleIfAsked("remote", PlayOwner);

using RemoteTest = WinTest;

TEST_F(RemoteTest, AWindowOfAnotherProcessIsMovedByItsOwner) {
  roletest::RoleChild owner("remote:owner");
  HWND window = static_cast<HWND>(owner.ReadValue(4));
  ASSERT_NE(window, NULLHANDLE);
  EXPECT_FALSE(WinIsWindow(hab, window)) << "not a window of this process";
  EXPECT_TRUE(WinSetWindowPos(window, HWND_TOP, kAskedX, kAskedY, 0, 0, SWP_MOVE));
  EXPECT_EQ(owner.Read(), 'M');
  EXPECT_EQ(owner.Wait(), 0);
}

TEST_F(RemoteTest, HandlesThatNoOtherProcessOwnsAreRefused) {
  HWND mine = TopLevel(0, 0, 10, 10);
  ASSERT_NE(mine, NULLHANDLE);
  WinDestroyWindow(mine);
  EXPECT_FALSE(WinSetWindowPos(mine, HWND_TOP, 1, 1, 0, 0, SWP_MOVE)) << "a destroyed window of this process";
  EXPECT_FALSE(WinSetWindowPos(0x7FFFFF00, HWND_TOP, 1, 1, 0, 0, SWP_MOVE)) << "a handle not handed out";
}

}  // namespace
