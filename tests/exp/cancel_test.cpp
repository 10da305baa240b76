// cancel_test.cpp: calculation threads killed inside ExpCompile or ExpRun end at once, unwound, leaking
// nothing (the AddressSanitizer build checks the leaks), and leave ans and the variables intact.
#include <gtest/gtest.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "exp.h"

namespace {

// Every wait is bounded: a broken evaluator fails the test instead of hanging it.
constexpr auto kBound = std::chrono::seconds(60);

class Signal {
 public:
  void raise() {
    std::lock_guard guard(lock_);
    raised_ = true;
    changed_.notify_all();
  }
  bool wait() {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, kBound, [this] { return raised_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool raised_ = false;
};

enum class Killed { InCompile, InRun };

// One calculation thread, as the calculator runs it: a local program, compile, run.
struct Calculation {
  std::string expression;
  Killed where = Killed::InRun;
  bool cancelBeforeEntry = false;  // the request is already pending when the evaluator is entered
  Signal entering;
  Signal cancelled;
  std::atomic<bool> unwound{false};
  std::atomic<bool> returned{false};

  void body() {
    struct Witness {
      std::atomic<bool>& unwound;
      ~Witness() { unwound = true; }
    } witness{unwound};
    ExpProgram program;
    int32_t position;
    double value;
    if (cancelBeforeEntry) pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    if (where == Killed::InRun && ExpCompile(&program, expression.c_str(), &position, 0) != EXP_COMPILED)
      return;
    entering.raise();
    if (cancelBeforeEntry) {
      cancelled.wait();  // a cancellation point, but cancellation is off until the next line
      pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, nullptr);
    }
    if (where == Killed::InCompile)
      ExpCompile(&program, expression.c_str(), &position, 0);
    else
      ExpRun(&program, &value);
    returned = true;
  }

  static void* entry(void* self) {
    static_cast<Calculation*>(self)->body();
    return nullptr;
  }
};

double valueOf(const char* text) {
  ExpProgram program;
  int32_t position;
  double value = 0;
  EXPECT_EQ(ExpCompile(&program, text, &position, 0), EXP_COMPILED) << text;
  EXPECT_EQ(ExpRun(&program, &value), EXP_RAN) << text;
  return value;
}

// Starts the calculation, kills it as soon as it enters the evaluator and checks how it ended.
void killAndCheck(std::unique_ptr<Calculation> calculation) {
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, nullptr, &Calculation::entry, calculation.get()), 0);
  ASSERT_TRUE(calculation->entering.wait());
  EXPECT_STREQ(ExpVer(), "1.00");  // the main thread may ask for the version meanwhile
  ASSERT_EQ(pthread_cancel(thread), 0);
  calculation->cancelled.raise();

  timespec deadline;
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec += std::chrono::seconds(kBound).count();
  void* result = nullptr;
  int joined = pthread_timedjoin_np(thread, &result, &deadline);
  if (joined != 0) {
    pthread_detach(thread);
    calculation.release();  // still in use by the thread that would not die
    FAIL() << "the calculation thread did not end";
  }
  EXPECT_EQ(result, PTHREAD_CANCELED);
  EXPECT_FALSE(calculation->returned) << "the evaluator returned instead of being cancelled";
  EXPECT_TRUE(calculation->unwound) << "the thread's destructors did not run";
}

std::unique_ptr<Calculation> calculation(std::string expression, Killed where, bool cancelBeforeEntry) {
  auto c = std::make_unique<Calculation>();
  c->expression = std::move(expression);
  c->where = where;
  c->cancelBeforeEntry = cancelBeforeEntry;
  return c;
}

// GCC 12's AddressSanitizer trips over its own stale stack shadow when a thread is unwound by
// cancellation out of the compiler's nested frames (its no-return handler reads that shadow before
// clearing it). The compile-kill cases are proven under ThreadSanitizer and clang's AddressSanitizer;
// under GCC's they are skipped.
#if defined(__SANITIZE_ADDRESS__) && !defined(__clang__)
#define SKIP_UNDER_GCC_ASAN() \
  GTEST_SKIP() << "GCC 12 AddressSanitizer misreads the stack after a cancellation unwind"
#else
#define SKIP_UNDER_GCC_ASAN() (void)0
#endif

std::string flatSum(int terms) {
  std::string text = "1";
  for (int i = 1; i < terms; ++i) text += "+1";
  return text;
}

TEST(Cancel, ALongSumKilledMidRunEndsAtOnceAndKeepsAnsAndVariables) {
  valueOf("kept = 12");
  killAndCheck(calculation("kept = sum(i; 1; 1e9; sin(i) * cos(i))", Killed::InRun, false));
  EXPECT_EQ(valueOf("ans + kept"), 24);  // and the store's lock was not left taken
}

TEST(Cancel, AHugeExpressionKilledWhileCompiling) {
  SKIP_UNDER_GCC_ASAN();
  killAndCheck(calculation(flatSum(3'000'000), Killed::InCompile, false));
  EXPECT_EQ(valueOf("1+1"), 2);
}

// With the request pending before the call, these show that each kind of work reaches a cancellation
// point by itself, without relying on when the request arrives.
TEST(Cancel, CompilingReachesACancellationPoint) {
  SKIP_UNDER_GCC_ASAN();
  killAndCheck(calculation("1+2", Killed::InCompile, true));
}

TEST(Cancel, RunningALoopReachesACancellationPoint) {
  killAndCheck(calculation("sum(i; 1; 1e6; i)", Killed::InRun, true));
}

TEST(Cancel, RunningLongStraightCodeReachesACancellationPoint) {
  killAndCheck(calculation(flatSum(100'000), Killed::InRun, true));
}

}  // namespace
