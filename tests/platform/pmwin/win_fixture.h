// A spy window class that records what it receives.
#pragma once

#include <gtest/gtest.h>
#include <pm/pm.h>
#include <pm/pmtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "queue_fixture.h"

struct SpyRecord {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1, mp2;
};

// Messages seen by every "Spy" window, and optional per-message handlers that replace the default.
class Spy {
 public:
  static Spy& Get() {
    static Spy spy;
    return spy;
  }
  std::vector<SpyRecord> records;
  std::map<ULONG, std::function<MRESULT(HWND, MPARAM, MPARAM)>> handlers;
  std::mutex mutex;

  std::vector<ULONG> MessagesTo(HWND hwnd, std::initializer_list<ULONG> only) {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<ULONG> out;
    for (const SpyRecord& r : records) {
      if (r.hwnd != hwnd) continue;
      for (ULONG m : only) {
        if (m == r.msg) out.push_back(r.msg);
      }
    }
    return out;
  }
  size_t Count(HWND hwnd, ULONG msg) { return MessagesTo(hwnd, {msg}).size(); }

  // Each test starts with no record and no handler of an earlier one.
  void Reset() {
    std::lock_guard<std::mutex> lock(mutex);
    records.clear();
    handlers.clear();
  }
};

inline MRESULT SpyWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Spy& spy = Spy::Get();
  std::function<MRESULT(HWND, MPARAM, MPARAM)> handler;
  {
    std::lock_guard<std::mutex> lock(spy.mutex);
    spy.records.push_back({hwnd, msg, mp1, mp2});
    auto it = spy.handlers.find(msg);
    if (it != spy.handlers.end()) handler = it->second;
  }
  if (handler) return handler(hwnd, mp1, mp2);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class WinTest : public testsupport::QueueTest {
 protected:
  void SetUp() override {
    Spy::Get().Reset();
    QueueTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WinRegisterClass(hab, "Spy", SpyWindowProc, CS_SIZEREDRAW, 8));
  }
  void TearDown() override {
    QueueTest::TearDown();
    Spy::Get().Reset();
  }
  HWND TopLevel(LONG x, LONG y, LONG cx, LONG cy, ULONG style = WS_VISIBLE) {
    return WinCreateWindow(HWND_DESKTOP, "Spy", "top", style, x, y, cx, cy, NULLHANDLE, HWND_TOP, 1, nullptr,
                           nullptr);
  }
  // A key pressed and released, and what it brought processed.
  static void Key(ULONG vk, ULONG shift = 0) {
    PmTestKey(vk, shift);
    PmTestPumpMessages();
  }
  // A character key by its code, for keys that have no virtual key.
  static void CharKey(ULONG c, ULONG shift) {
    PmTestKeyDown(c, 0, 0, shift, FALSE);
    PmTestKeyUp(c, 0, 0, shift);
    PmTestPumpMessages();
  }
  HWND Child(HWND parent, ULONG id, LONG x, LONG y, LONG cx, LONG cy, ULONG style = WS_VISIBLE) {
    return WinCreateWindow(parent, "Spy", "", style, x, y, cx, cy, parent, HWND_TOP, id, nullptr, nullptr);
  }
};
