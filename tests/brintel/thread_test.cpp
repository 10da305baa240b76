// A calculation thread writes status texts into the line and reads them back; the line's thread
// carries the requests out.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "brintel_fixture.h"

namespace brinteltest {
namespace {

using DilThreadTest = BrintelTest;

TEST_F(DilThreadTest, OtherThreadSetsAndReadsTheLinesText) {
  HWND frame = Frame();
  HWND line = Line(frame);
  WinShowWindow(line, TRUE);
  std::atomic<bool> done{false};
  std::string seen;
  std::thread worker([&] {
    HAB workerHab = WinInitialize(0);
    HMQ workerHmq = WinCreateMsgQueue(workerHab, 0);
    WinSetWindowText(line, "Compiling...");
    seen = Text(line);
    WinSetWindowText(line, "Run: no error !");
    WinDestroyMsgQueue(workerHmq);
    WinTerminate(workerHab);
    done = true;
  });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done && std::chrono::steady_clock::now() < deadline) PmTestPumpMessages();
  worker.join();
  EXPECT_EQ(seen, "Compiling...");
  EXPECT_EQ(Text(WinWindowFromID(line, 0)), "Run: no error !");
}

}  // namespace
}  // namespace brinteltest
