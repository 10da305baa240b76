// The calculator started in the test's own process on the headless driver: keys in; window texts,
// focus, alarms and the profile out.
#pragma once

#include <gtest/gtest.h>
#include <pm/pm.h>
#include <pm/pmtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "calcthread.h"
#include "quorvel.h"
#include "settings.h"
#include "startup.h"

namespace quorveltest {

inline std::string Text(HWND hwnd) {
  char text[9000];
  WinQueryWindowText(hwnd, sizeof text, text);
  return text;
}

inline SWP PosOf(HWND hwnd) {
  SWP swp{};
  WinQueryWindowPos(hwnd, &swp);
  return swp;
}

// Each test process has a profile of its own, removed at the end.
class ProfileTest : public testing::Test {
 protected:
  void SetUp() override {
    profile_ = testing::TempDir() + "quorvel-" + std::to_string(getpid()) + ".sqlite";
    setenv("PM_PROFILE", profile_.c_str(), 1);
  }
  void TearDown() override {
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((profile_ + suffix).c_str());
  }
  std::string profile_;
};

class AppTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    PmTestTakeClock();
    PmTestSetScreenSize(1024, 768);
  }
  void TearDown() override {
    if (started_) Close();
    ProfileTest::TearDown();
  }

  // Starts the calculator as main() does, up to its message loop.
  void Start() {
    ASSERT_TRUE(StartQuorvel(app));
    started_ = true;
    Pump();
  }

  // Closes it as Alt+F4 would and runs the shutdown.
  void Close() {
    WinSendMsg(app.client, WM_CLOSE, 0, 0);
    Pump();
    EndQuorvel(app);
    started_ = false;
  }

  void Pump() { PmTestPumpMessages(); }

  // Processes messages until `condition` holds; the calculation thread works in real time, in the
  // idle scheduling class, so a loaded machine can keep it waiting for a long time.
  bool PumpUntil(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      PmTestPumpMessages();
      if (condition()) return true;
      std::this_thread::yield();
    }
    return false;
  }

  HWND Child(ULONG id) { return WinWindowFromID(app.client, id); }
  HWND Input() { return Child(ID_INFIELD); }
  HWND Output() { return Child(ID_OUTFIELD); }

  void Key(ULONG vk, ULONG shift = 0) {
    PmTestKey(vk, shift);
    Pump();
  }
  void Type(const char* text) {
    PmTestType(text);
    Pump();
  }
  // Types the expression into the empty input field, presses Enter and waits for the outcome.
  void Calculate(const char* expression) {
    WinSetWindowText(Input(), "");
    WinSetFocus(HWND_DESKTOP, Input());
    Type(expression);
    Key(VK_NEWLINE);
    // The thread gives the focus back after the client is enabled: wait for its end.
    TID tid = tidEvaluation;
    ASSERT_TRUE(PumpUntil([&] { return DosWaitThread(&tid, DCWW_NOWAIT) != ERROR_THREAD_NOT_TERMINATED; }))
        << expression;
    Pump();
  }

  Quorvel app;

 private:
  bool started_ = false;
};

}  // namespace quorveltest
