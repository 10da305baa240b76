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
  // The desktop is made this size before the first window; otherwise it has the headless driver's
  // own size, also after an earlier test in the process chose another.
  QueueTest(LONG cxScreen, LONG cyScreen) : cxScreen_(cxScreen), cyScreen_(cyScreen) {}

  void SetUp() override {
    PmTestTakeClock();
    PmTestSetScreenSize(cxScreen_, cyScreen_);
    hab = WinInitialize(0);
    ASSERT_NE(hab, NULLHANDLE);
    hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_NE(hmq, NULLHANDLE);
    // The driver lives as long as the process: an earlier test's alarms are not this one's.
    PmTestClearAlarms();
  }
  void TearDown() override {
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }

  HAB hab = NULLHANDLE;
  HMQ hmq = NULLHANDLE;

 private:
  LONG cxScreen_ = 1024, cyScreen_ = 768;
};

}  // namespace testsupport
