// Sending across threads, killing a blocked sender, posting order and timers on virtual time.
#include "win_fixture.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using MessagesTest = WinTest;

struct CrossSend {
  HWND target;
  std::atomic<ULONG> result{0};
  std::atomic<TID> handledOn{0};
  std::atomic<bool> finished{false};
};

CrossSend* crossSend = nullptr;

void SenderThread(ULONG) {
  crossSend->result = LONGFROMMR(WinSendMsg(crossSend->target, WM_USER + 1, MPFROMLONG(20), MPFROMLONG(22)));
  crossSend->finished = true;
  WinPostMsg(crossSend->target, WM_CLOSE, MPVOID, MPVOID);
}

// Spins (without sleeping) until `done` holds or five real seconds pass.
template <typename Done>
bool WaitFor(Done done) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  return done();
}

TEST_F(MessagesTest, SendFromAnotherThreadRunsOnTheOwnerAndReturnsTheResult) {
  HWND top = TopLevel(0, 0, 10, 10);
  static CrossSend state;
  state.target = top;
  crossSend = &state;
  TID owner;
  PID pid;
  WinQueryWindowProcess(top, &pid, &owner);
  Spy::Get().handlers[WM_USER + 1] = [&](HWND, MPARAM mp1, MPARAM mp2) {
    PTIB tib;
    PPIB pib;
    DosGetInfoBlocks(&tib, &pib);
    state.handledOn = tib->tib_ptib2->tib2_ultid;
    return MRFROMLONG(LONGFROMMP(mp1) + LONGFROMMP(mp2));
  };
  TID tid;
  ASSERT_EQ(DosCreateThread(&tid, SenderThread, 0, 0, 65536), 0u);
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
  DosWaitThread(&tid, DCWW_WAIT);
  EXPECT_TRUE(state.finished);
  EXPECT_EQ(state.result.load(), 42u);
  EXPECT_EQ(state.handledOn.load(), owner);
}

// A sender that holds memory and is killed while its message waits unanswered.
struct BlockedSend {
  HWND target;
  std::atomic<bool> sending{false};
  std::atomic<int> alive{0};
};
BlockedSend* blocked = nullptr;

struct Counted {
  Counted() { ++blocked->alive; }
  ~Counted() { --blocked->alive; }
};

void BlockedSenderThread(ULONG) {
  Counted held;
  std::vector<char> buffer(1 << 16, 'x');
  blocked->sending = true;
  WinSendMsg(blocked->target, WM_USER + 2, MPFROMP(buffer.data()), MPVOID);
  ADD_FAILURE() << "the killed sender ran on after its send";
}

TEST_F(MessagesTest, KilledSenderIsReleasedWithoutDeadlockOrLeak) {
  HWND top = TopLevel(0, 0, 10, 10);
  static BlockedSend state;
  state.target = top;
  blocked = &state;
  TID tid;
  ASSERT_EQ(DosCreateThread(&tid, BlockedSenderThread, 0, 0, 65536), 0u);
  // The owner never reads its queue, so the send stays unanswered until the sender is killed.
  ASSERT_TRUE(WaitFor([&] { return state.sending.load(); }));
  ASSERT_EQ(DosKillThread(tid), 0u);
  // Waiting finds the thread ending or already gone.
  APIRET waited = DosWaitThread(&tid, DCWW_WAIT);
  ASSERT_TRUE(waited == NO_ERROR || waited == ERROR_INVALID_THREADID) << waited;
  EXPECT_EQ(state.alive.load(), 0);
  // The withdrawn message never reaches the window, and the owner's loop still works.
  PmTestPumpMessages();
  EXPECT_EQ(Spy::Get().Count(top, WM_USER + 2), 0u);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(top, WM_USER + 3, MPVOID, MPVOID)), 0u);
}

TEST_F(MessagesTest, TimersFireByVirtualTimeAndCoalesce) {
  HWND top = TopLevel(0, 0, 10, 10);
  PmTestPumpMessages();
  ASSERT_EQ(WinStartTimer(hab, top, 6, 2000), 6u);
  PmTestAdvanceClock(1999);
  PmTestPumpMessages();
  EXPECT_EQ(Spy::Get().Count(top, WM_TIMER), 0u);
  PmTestAdvanceClock(1);
  PmTestPumpMessages();
  EXPECT_EQ(Spy::Get().Count(top, WM_TIMER), 1u);
  // A timer that fell far behind yields one message, not a burst.
  PmTestAdvanceClock(10000);
  PmTestPumpMessages();
  EXPECT_EQ(Spy::Get().Count(top, WM_TIMER), 2u);
  ASSERT_TRUE(WinStopTimer(hab, top, 6));
  PmTestAdvanceClock(5000);
  PmTestPumpMessages();
  EXPECT_EQ(Spy::Get().Count(top, WM_TIMER), 2u);
  EXPECT_FALSE(WinStopTimer(hab, top, 6));
}

void QuitPoster(ULONG hwnd) {
  DosSleep(3000);  // virtual: wakes only when the test advances the clock
  WinPostMsg(static_cast<HWND>(hwnd), WM_CLOSE, MPVOID, MPVOID);
}

TEST_F(MessagesTest, GetMsgWaitsForTimersAndPostsFromOtherThreads) {
  HWND top = TopLevel(0, 0, 10, 10);
  WinStartTimer(hab, top, 1, 1000);
  TID tid;
  ASSERT_EQ(DosCreateThread(&tid, QuitPoster, top, 0, 65536), 0u);
  int timers = 0;
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
    if (qmsg.msg == WM_TIMER) {
      ++timers;
      PmTestAdvanceClock(1000);
    }
    WinDispatchMsg(hab, &qmsg);
    if (timers == 0 && qmsg.msg == WM_PAINT) PmTestAdvanceClock(1000);
  }
  DosWaitThread(&tid, DCWW_WAIT);
  EXPECT_GE(timers, 2);
  EXPECT_EQ(Spy::Get().Count(top, WM_CLOSE), 1u);
}

}  // namespace
