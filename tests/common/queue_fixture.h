// A test with the test thread's anchor block and message queue on the headless driver's virtual
// clock, optionally on a desktop of a given size.
#pragma once

#include <gtest/gtest.h>
#include <pm/pm.h>
#include <pm/pmtest.h>

namespace testsupport {

class QueueTest : public testing::Test {
 protected:
  QueueTest() = default;
  // The desktop is made this size before the first window.
  QueueTest(LONG cxScreen, LONG cyScreen) : cxScreen_(cxScreen), cyScreen_(cyScreen) {}

  void SetUp() override {
    PmTestTakeClock();
    if (cxScreen_ != 0) PmTestSetScreenSize(cxScreen_, cyScreen_);
    hab = WinInitialize(0);
    ASSERT_NE(hab, NULLHANDLE);
    hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_NE(hmq, NULLHANDLE);
  }
  void TearDown() override {
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }

  HAB hab = NULLHANDLE;
  HMQ hmq = NULLHANDLE;

 private:
  LONG cxScreen_ = 0, cyScreen_ = 0;
};

}  // namespace testsupport
