// Costs of the window core: sending a message on one thread and across threads, and painting.
#include <benchmark/benchmark.h>
#include <pm/pm.h>
#include <pm/pmtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// WM_USER comes back with its first parameter at once, so a send measures the delivery and hardly
// any work in the window.
MRESULT EchoWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_USER) return mp1;
  if (msg == WM_PAINT) {
    RECTL area;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &area);
    WinFillRect(hps, &area, CLR_PALEGRAY);
    GpiSetColor(hps, CLR_BLACK);
    POINTL at{8, 60};
    // The counts are the string lengths without the terminator, 27 here and 24 below, and must
    // change with the text.
    GpiCharStringAt(hps, &at, 27, "The quick brown fox jumps 1");
    at = {8, 20};
    GpiCharStringAt(hps, &at, 24, "over the lazy dog 3.1415");
    WinEndPaint(hps);
    return nullptr;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

struct Desktop {
  HAB hab;
  HMQ hmq;
  Desktop() {
    setenv("PM_DRIVER", "headless", 1);
    // The process id gives each running benchmark process its own session name.
    std::string session = "bench-" + std::to_string(getpid());
    setenv("PM_SESSION", session.c_str(), 1);
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "Echo", EchoWindowProc, 0, 0);
  }
  ~Desktop() { PmTestRemoveSession(); }
  HWND Window(LONG cx, LONG cy) {
    return WinCreateWindow(HWND_DESKTOP, "Echo", "", WS_VISIBLE, 0, 0, cx, cy, NULLHANDLE, HWND_TOP, 1,
                           nullptr, nullptr);
  }
};

// Made by the first benchmark that asks and kept until exit, so the message queue belongs to the
// thread that runs the benchmarks.
Desktop& TheDesktop() {
  static Desktop desktop;
  return desktop;
}

void BM_SendSameThread(benchmark::State& state) {
  HWND hwnd = TheDesktop().Window(10, 10);
  uintptr_t sum = 0;
  for (auto _ : state) sum += LONGFROMMR(WinSendMsg(hwnd, WM_USER, MPFROMLONG(1), MPVOID));
  benchmark::DoNotOptimize(sum);
  WinDestroyWindow(hwnd);
}
BENCHMARK(BM_SendSameThread);

// The window's thread runs its message loop; the benchmark thread sends to it.
void BM_SendCrossThreadRoundTrip(benchmark::State& state) {
  // Called for its effect: "Echo" must be registered before the owner thread creates a window of
  // that class.
  TheDesktop();
  std::atomic<HWND> target{NULLHANDLE};
  std::thread owner([&] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    target =
        WinCreateWindow(HWND_OBJECT, "Echo", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
    // The loop ends on WM_QUIT; the window then goes before its queue, on the thread that created
    // both.
    WinDestroyWindow(target);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  });
  while (!target) std::this_thread::yield();
  uintptr_t sum = 0;
  for (auto _ : state) sum += LONGFROMMR(WinSendMsg(target, WM_USER, MPFROMLONG(1), MPVOID));
  benchmark::DoNotOptimize(sum);
  // Posted, not sent: it has to pass through the queue for WinGetMsg to return FALSE. The join
  // keeps target alive while the owner still uses it.
  WinPostMsg(target, WM_QUIT, MPVOID, MPVOID);
  owner.join();
}
// The sending thread mostly waits, so its CPU time alone would miss the owner's share.
BENCHMARK(BM_SendCrossThreadRoundTrip)->UseRealTime();

void BM_Paint300x100WithText(benchmark::State& state) {
  HWND hwnd = TheDesktop().Window(300, 100);
  for (auto _ : state) {
    // Without a new invalid area, WinUpdateWindow would have nothing to paint after the first
    // iteration.
    WinInvalidateRect(hwnd, nullptr, FALSE);
    WinUpdateWindow(hwnd);
  }
  WinDestroyWindow(hwnd);
}
BENCHMARK(BM_Paint300x100WithText);

}  // namespace

BENCHMARK_MAIN();
