// Threads: ids, killing at cancellation points, waiting, ending, sleeping in virtual time.
#include <pm/doscalls.h>

#include "common/clock.h"
#include "doscalls/dos.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

namespace {

// Upper limit of each wait that could otherwise hang the test. A wait returns as soon as its event
// comes, so the full 20 seconds pass only when something has failed.
constexpr auto kBound = std::chrono::seconds(20);

// What the threads under test report. Thread functions take a ULONG, so they find it here,
// made afresh for each test.
struct Probe {
  // Released by a thread function once its locals are built and its lock is taken, so a test that
  // acquires it knows there is something to unwind.
  std::binary_semaphore started{0};
  std::binary_semaphore unwound{0};
  // Set only behind the call in which a thread should have been ended; if it is true there, the
  // thread ran on. SpinsOnTestCancel also uses it as its loop condition.
  std::atomic<bool> finished{false};
  // The kernel's id of the thread, which WaitUntilBlocked needs for the path under /proc; the TID
  // of the DOS calls is another number.
  std::atomic<pid_t> kernelTid{0};
  std::atomic<TID> seenTid{0};
  // Held by a thread function for as long as it runs. A test can take it afterwards only if the
  // guard's destructor ran on the thread that was ended.
  std::mutex held;
};
// Thread functions read this pointer without a lock, so a thread from one test must have ended
// before the next SetUp replaces the Probe.
std::unique_ptr<Probe> probe;

class DosThreads : public testing::Test {
 protected:
  void SetUp() override { probe = std::make_unique<Probe>(); }
};

// Declared first in the thread functions that use it, so it is destroyed last: by the time
// `unwound` is released, the lock guard and the vector declared after it are gone, and the test
// may check the mutex at once.
struct SignalsUnwinding {
  ~SignalsUnwinding() { probe->unwound.release(); }
};

// True once the thread is blocked in the kernel, that is, inside the wait it was about to enter.
bool WaitUntilBlocked(pid_t kernelTid) {
  // The state has to be polled, since the kernel offers no event for "this thread now sleeps". If
  // the thread has already gone, the file does not open, the text stays empty and the loop runs on
  // to the deadline.
  auto deadline = std::chrono::steady_clock::now() + kBound;
  std::string path = "/proc/self/task/" + std::to_string(kernelTid) + "/stat";
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream stat(path);
    std::string text;
    std::getline(stat, text);
    // The command name stands in parentheses and may itself hold spaces or ')', so the last ')' is
    // the one to look for. In "12 (a) b) S 1" it is the one after b, and two characters on stands
    // the state, S for an interruptible sleep.
    size_t close = text.rfind(')');
    if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S') return true;
    std::this_thread::yield();
  }
  return false;
}

// DosWaitThread(DCWW_WAIT) on a thread of its own, so that the test's wait stays bounded. A waiter
// whose wait ended is joined, so that its thread is gone before the next test looks at the threads;
// one still waiting is left to the process.
class Waiter {
 public:
  // The state is shared with the thread by a copied shared_ptr, so a detached thread that wakes
  // late still writes to live memory after the Waiter has gone.
  explicit Waiter(TID tid) : state_(std::make_shared<State>()) {
    thread_ = std::thread([state = state_, tid] {
      // Stored before `started` is released, so Waiting never reads the initial 0.
      state->kernelTid = gettid();
      state->started.release();
      // DosWaitThread takes the id by address and may write to it: asked about 0, any thread, it
      // puts the id of the one that ended here.
      TID answered = tid;
      state->rc = DosWaitThread(&answered, DCWW_WAIT);
      state->answered = answered;
      // Released last, after both results are stored, so Result reads a complete pair.
      state->done.release();
    });
  }
  ~Waiter() {
    // Joining a thread that is still waiting could block for good, and destroying a std::thread
    // that is neither joined nor detached ends the process, so one of the two must happen here.
    if (answered_) {
      thread_.join();
    } else {
      thread_.detach();
    }
  }
  Waiter(const Waiter&) = delete;
  Waiter& operator=(const Waiter&) = delete;

  // Returns once the waiter is blocked in its wait.
  bool Waiting() { return state_->started.try_acquire_for(kBound) && WaitUntilBlocked(state_->kernelTid); }
  // The result and the thread id answered, or nothing if the wait did not end in time.
  std::optional<std::pair<APIRET, TID>> Result() {
    // `done` is released once, so Result has an answer once; a second call would wait the full
    // bound and return nothing.
    if (!state_->done.try_acquire_for(kBound)) return std::nullopt;
    answered_ = true;
    return std::make_pair(state_->rc.load(), state_->answered.load());
  }

 private:
  struct State {
    std::binary_semaphore started{0};
    std::binary_semaphore done{0};
    std::atomic<pid_t> kernelTid{0};
    std::atomic<APIRET> rc{~0u};
    std::atomic<TID> answered{0};
  };
  std::shared_ptr<State> state_;
  std::thread thread_;
  bool answered_ = false;
};

// True once the thread has ended, whether the wait saw it end or found it gone already.
bool Ended(TID tid) {
  // The temporary Waiter lives to the end of this statement, so its thread is already joined when
  // the result is examined. No result at all, a wait that timed out, counts as not ended.
  auto result = Waiter(tid).Result();
  return result && (result->first == NO_ERROR || result->first == ERROR_INVALID_THREADID);
}

void RecordsItsId(ULONG) {
  probe->seenTid = pm::dos::CurrentTid();
}

TEST_F(DosThreads, InitialThreadIsOneAndCreatedThreadsCountOn) {
  EXPECT_EQ(pm::dos::CurrentTid(), 1u);
  TID previous = 1;
  for (int i = 0; i < 3; ++i) {
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(&tid, RecordsItsId, 0, CREATE_READY | STACK_SPARSE, 8196), NO_ERROR);
    // The previous thread has ended by now, so a larger id also shows that its number was not
    // handed out again.
    EXPECT_GT(tid, previous);
    ASSERT_TRUE(Ended(tid));
    EXPECT_EQ(probe->seenTid, tid);
    previous = tid;
  }
  // A thread the DOS calls did not create gets an id from the same rising count when it asks for
  // it. The join comes before the read, so a plain TID is enough.
  TID foreign = 0;
  std::thread([&] { foreign = pm::dos::CurrentTid(); }).join();
  EXPECT_GT(foreign, previous);
}

TEST_F(DosThreads, CreateRefusesBadArguments) {
  TID tid = 0;
  EXPECT_EQ(DosCreateThread(nullptr, RecordsItsId, 0, 0, 8196), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosCreateThread(&tid, nullptr, 0, 0, 8196), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosCreateThread(&tid, RecordsItsId, 0, 1 /* suspended */, 8196), ERROR_INVALID_PARAMETER);
  // Two of the refused calls were given &tid; neither may have written to it.
  EXPECT_EQ(tid, 0u);
}

// ---- Killing ----------------------------------------------------------------------------

void SleepsInDosSleep(ULONG) {
  SignalsUnwinding unwinding;
  std::vector<char> heap(1 << 20);  // leaks unless the thread unwinds
  std::lock_guard<std::mutex> lock(probe->held);
  probe->started.release();
  // 600 seconds is far beyond kBound, so the sleep cannot end by itself while the test waits for
  // the kill.
  DosSleep(600'000);
  probe->finished = true;
}

void SpinsOnTestCancel(ULONG) {
  SignalsUnwinding unwinding;
  std::vector<char> heap(1 << 20);
  std::lock_guard<std::mutex> lock(probe->held);
  // From here on pthread_testcancel is the only place where the thread can be cancelled, and since
  // nobody sets `finished` for it, only the kill ends the loop.
  probe->started.release();
  while (!probe->finished.load()) pthread_testcancel();
}

void WaitsForThreadOne(ULONG) {
  SignalsUnwinding unwinding;
  std::vector<char> heap(1 << 20);
  std::lock_guard<std::mutex> lock(probe->held);
  probe->started.release();
  TID initial = 1;
  DosWaitThread(&initial, DCWW_WAIT);  // thread 1 ends only with the process
  probe->finished = true;
}

struct KillCase {
  const char* name;
  PFNTHREAD function;
  bool virtualTime;
  bool inBlockingSyscall;  // cancelled out of a system call by a signal, not at a library wait
};

#if defined(__SANITIZE_THREAD__)
// GCC defines a macro of its own for this sanitizer, while Clang answers through __has_feature.
// That call stands in the constant, not in the #elif, because a compiler without __has_feature
// could not parse such a condition.
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
constexpr bool kThreadSanitizer = __has_feature(thread_sanitizer);
#else
constexpr bool kThreadSanitizer = false;
#endif

// GoogleTest picks this up by the parameter's type and prints the case's name; without it a
// failure would show the bytes of the struct.
void PrintTo(const KillCase& c, std::ostream* os) {
  *os << c.name;
}

class KilledThread : public DosThreads, public testing::WithParamInterface<KillCase> {};

TEST_P(KilledThread, EndsAtOnceReleasingWhatItHeld) {
  if (kThreadSanitizer && GetParam().inBlockingSyscall) {
    GTEST_SKIP() << "ThreadSanitizer loses track of a thread cancelled inside a blocking system call";
  }
  // Taken before the thread exists, so that its sleep runs on the virtual clock. Nothing here
  // advances that clock, so the sleep can end only by the kill.
  if (GetParam().virtualTime) pm::clock::TakeVirtual();
  TID tid = 0;
  ASSERT_EQ(DosCreateThread(&tid, GetParam().function, 0, 0, 8196), NO_ERROR);
  // Killed any earlier, the thread might not have built its SignalsUnwinding yet, and `unwound`
  // would never be released.
  ASSERT_TRUE(probe->started.try_acquire_for(kBound));

  EXPECT_EQ(DosKillThread(tid), NO_ERROR);
  ASSERT_TRUE(probe->unwound.try_acquire_for(kBound)) << "the killed thread did not unwind";
  // `unwound` comes from a destructor, a little before the thread is really over, so the wait may
  // still see it end or find it gone. After that wait the id must be unknown to both calls.
  TID gone = tid;
  EXPECT_THAT(DosWaitThread(&gone, DCWW_WAIT), testing::AnyOf(NO_ERROR, ERROR_INVALID_THREADID));
  EXPECT_EQ(DosWaitThread(&gone, DCWW_NOWAIT), ERROR_INVALID_THREADID);
  EXPECT_EQ(DosKillThread(tid), ERROR_INVALID_THREADID);
  EXPECT_FALSE(probe->finished);
  EXPECT_TRUE(probe->held.try_lock()) << "a lock of the killed thread stayed taken";
  // The Probe is destroyed later, and destroying a mutex that is still locked is undefined.
  probe->held.unlock();
}

INSTANTIATE_TEST_SUITE_P(AtEachKindOfWait, KilledThread,
                         testing::Values(KillCase{"DosSleepInVirtualTime", SleepsInDosSleep, true, false},
                                         KillCase{"DosSleepInRealTime", SleepsInDosSleep, false, false},
                                         KillCase{"LoopWithTestCancel", SpinsOnTestCancel, false, false},
                                         KillCase{"DosWaitThread", WaitsForThreadOne, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

void ReturnsAtOnce(ULONG) {}

TEST_F(DosThreads, KillRefusesThreadsItMayNotEnd) {
  TID ended = 0;
  ASSERT_EQ(DosCreateThread(&ended, ReturnsAtOnce, 0, 0, 8196), NO_ERROR);
  // Waiting for the end makes the id a stale one; while the thread still ran, killing it could
  // succeed.
  ASSERT_TRUE(Ended(ended));

  // `registered` says that the foreign id is stored, and `release` keeps that thread alive while
  // the table is tried, so its id is refused for its origin and not because the thread has ended.
  std::binary_semaphore registered{0}, release{0};
  std::atomic<TID> foreign{0};
  std::thread foreignThread([&] {
    foreign = pm::dos::CurrentTid();
    EXPECT_EQ(DosKillThread(foreign), ERROR_INVALID_THREADID) << "the calling thread";
    registered.release();
    release.try_acquire_for(kBound);
  });
  ASSERT_TRUE(registered.try_acquire_for(kBound));

  struct {
    const char* what;
    TID tid;
  } refused[] = {{"thread 1", 1},
                 {"no id", 0},
                 {"ended", ended},
                 {"never made", 0x7fffffff},
                 {"not made by DosCreateThread", foreign}};
  for (const auto& row : refused) EXPECT_EQ(DosKillThread(row.tid), ERROR_INVALID_THREADID) << row.what;
  release.release();
  foreignThread.join();
}

// ---- Waiting, ending and sleeping ---------------------------------------------------------

void SleepsThenFinishes(ULONG msec) {
  // Stored before `started` is released, because the tests read it right after acquiring that
  // semaphore.
  probe->kernelTid = gettid();
  probe->started.release();
  DosSleep(msec);
  probe->finished = true;
}

TEST_F(DosThreads, SleepInVirtualTimeWakesWhenTheClockReachesItsEnd) {
  pm::clock::TakeVirtual();
  TID tid = 0;
  ASSERT_EQ(DosCreateThread(&tid, SleepsThenFinishes, 100, 0, 8196), NO_ERROR);
  ASSERT_TRUE(probe->started.try_acquire_for(kBound));
  // The sleep must have begun before the clock moves. Had it begun after the first Advance, it
  // would end at 99 + 100 = 199, and the thread would still sleep at 100.
  ASSERT_TRUE(WaitUntilBlocked(probe->kernelTid));

  pm::clock::Advance(99);
  TID query = tid;
  // DCWW_NOWAIT answers at once, so it can be asked on the test's own thread; at 99 of 100 the
  // sleeper has to be alive still.
  EXPECT_EQ(DosWaitThread(&query, DCWW_NOWAIT), ERROR_THREAD_NOT_TERMINATED);
  EXPECT_FALSE(probe->finished);

  pm::clock::Advance(1);
  EXPECT_TRUE(Ended(tid));
  EXPECT_TRUE(probe->finished);
  // The virtual clock stands still now, so a sleep of 0 must return without waiting for an
  // Advance.
  EXPECT_EQ(DosSleep(0), NO_ERROR);
}

TEST_F(DosThreads, WaitForAnyAnswersWhichThreadEnded) {
  pm::clock::TakeVirtual();
  TID tid = 0;
  ASSERT_EQ(DosCreateThread(&tid, SleepsThenFinishes, 10, 0, 8196), NO_ERROR);
  ASSERT_TRUE(probe->started.try_acquire_for(kBound));
  // Id 0 asks about any thread; one is running and none has ended, so the answer is "not
  // terminated" rather than "invalid id".
  TID any = 0;
  EXPECT_EQ(DosWaitThread(&any, DCWW_NOWAIT), ERROR_THREAD_NOT_TERMINATED);

  Waiter waiter(0);
  ASSERT_TRUE(waiter.Waiting());
  // Both threads must be blocked before the clock moves: the waiter, so that it sees the thread
  // end instead of finding nobody left, and the sleeper, so that its 10 count from the present
  // time.
  ASSERT_TRUE(WaitUntilBlocked(probe->kernelTid));
  pm::clock::Advance(10);
  auto result = waiter.Result();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->first, NO_ERROR);
  EXPECT_EQ(result->second, tid);
}

TEST_F(DosThreads, WaitRefusesItselfUnknownIdsAndBadOptions) {
  TID self = pm::dos::CurrentTid();
  EXPECT_EQ(DosWaitThread(&self, DCWW_WAIT), ERROR_INVALID_THREADID);
  TID unknown = 0x7fffffff;
  EXPECT_EQ(DosWaitThread(&unknown, DCWW_WAIT), ERROR_INVALID_THREADID);
  // Holds only while no thread of an earlier test is left, which is why Waiter joins the threads
  // whose wait ended.
  TID none = 0;
  EXPECT_EQ(DosWaitThread(&none, DCWW_WAIT), ERROR_INVALID_THREADID) << "no other thread to wait for";
  // The calling thread's own id is refused too, but with another code, so this result shows that
  // the option is checked first.
  EXPECT_EQ(DosWaitThread(&self, 7), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosWaitThread(nullptr, DCWW_WAIT), ERROR_INVALID_PARAMETER);
}

void ExitsHalfway(ULONG) {
  SignalsUnwinding unwinding;
  std::vector<char> heap(1 << 20);
  // Must not return: `finished` stays false, and the vector and the signal are destroyed on the
  // way out.
  DosExit(EXIT_THREAD, 0);
  probe->finished = true;
}

TEST_F(DosThreads, ExitEndsOnlyTheCallingThreadAndUnwindsIt) {
  TID tid = 0;
  ASSERT_EQ(DosCreateThread(&tid, ExitsHalfway, 0, 0, 8196), NO_ERROR);
  ASSERT_TRUE(probe->unwound.try_acquire_for(kBound));
  EXPECT_TRUE(Ended(tid));
  EXPECT_FALSE(probe->finished);
}

TEST(ExitDeathTest, EndsTheProcessFromThreadOneOrWhenAsked) {
  // This style runs the test binary afresh for each death test instead of going on in a forked
  // copy of a process that may have several threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Thread one ending itself ends the process, with its result, 4, as the exit code.
  EXPECT_EXIT(DosExit(EXIT_THREAD, 4), testing::ExitedWithCode(4), "");
  // The call comes from a second thread, and the join never returns, because the whole process
  // exits with 3.
  EXPECT_EXIT({ std::thread([] { DosExit(EXIT_PROCESS, 3); }).join(); }, testing::ExitedWithCode(3), "");
}

// ---- Information blocks --------------------------------------------------------------------

TEST_F(DosThreads, InfoBlocksDescribeTheCallingThreadAndTheProcess) {
  PTIB tib = nullptr;
  PPIB pib = nullptr;
  ASSERT_EQ(DosGetInfoBlocks(&tib, &pib), NO_ERROR);
  ASSERT_NE(tib, nullptr);
  ASSERT_NE(tib->tib_ptib2, nullptr);
  EXPECT_EQ(tib->tib_ptib2->tib2_ultid, 1u);
  // The ordinal is the kernel's thread id, unlike tib2_ultid above, which is the DOS id 1.
  EXPECT_EQ(tib->tib_ordinal, static_cast<ULONG>(gettid()));
  // A local lies on the current stack, so its address must fall into the range from tib_pstack,
  // included, up to tib_pstacklimit, not included.
  int local = 0;
  EXPECT_GE(static_cast<void*>(&local), tib->tib_pstack);
  EXPECT_LT(static_cast<void*>(&local), tib->tib_pstacklimit);

  ASSERT_NE(pib, nullptr);
  EXPECT_EQ(pib->pib_ulpid, static_cast<PID>(getpid()));
  EXPECT_EQ(pib->pib_ulppid, static_cast<PID>(getppid()));
  // readlink writes no closing NUL, so the buffer starts zeroed and one byte of it is held back.
  char exe[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  EXPECT_STREQ(pib->pib_pchcmd, exe);
  // The arguments start behind the NUL of the program's path. In "prog\0a b\0\0" this points at
  // the a, and strlen + 1 = 4 further on stands the second closing NUL.
  const char* arguments = pib->pib_pchcmd + strlen(pib->pib_pchcmd) + 1;
  EXPECT_EQ(arguments[strlen(arguments) + 1], '\0') << "the command ends in two NULs";
  std::vector<std::string> environment;
  // The strings follow one another, each with its NUL, and an empty one ends the list:
  // "A=1\0B=2\0\0" gives two entries.
  for (const char* p = pib->pib_pchenv; *p != '\0'; p += strlen(p) + 1) environment.emplace_back(p);
  // PM_SESSION has to be set where the test runs, since a null pointer from getenv cannot be
  // appended to a string.
  EXPECT_THAT(environment, testing::Contains(std::string("PM_SESSION=") + getenv("PM_SESSION")));

  std::thread([&] {
    // The second thread must get a block of its own with its own id. The null second argument
    // shows that one block can be asked for alone.
    PTIB other = nullptr;
    ASSERT_EQ(DosGetInfoBlocks(&other, nullptr), NO_ERROR);
    EXPECT_NE(other, tib);
    EXPECT_EQ(other->tib_ptib2->tib2_ultid, pm::dos::CurrentTid());
  }).join();
}

}  // namespace
