// A message queue on the test thread and a spy window class that records what it receives.
#pragma once

#include <gtest/gtest.h>
#include <pm/pm.h>
#include <pm/pmtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <vector>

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

class WinTest : public testing::Test {
 protected:
  void SetUp() override {
    PmTestTakeClock();
    hab = WinInitialize(0);
    ASSERT_NE(hab, NULLHANDLE);
    hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_NE(hmq, NULLHANDLE);
    ASSERT_TRUE(WinRegisterClass(hab, "Spy", SpyWindowProc, CS_SIZEREDRAW, 8));
  }
  void TearDown() override {
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }
  HWND TopLevel(LONG x, LONG y, LONG cx, LONG cy, ULONG style = WS_VISIBLE) {
    return WinCreateWindow(HWND_DESKTOP, "Spy", "top", style, x, y, cx, cy, NULLHANDLE, HWND_TOP, 1, nullptr,
                           nullptr);
  }
  HWND Child(HWND parent, ULONG id, LONG x, LONG y, LONG cx, LONG cy, ULONG style = WS_VISIBLE) {
    return WinCreateWindow(parent, "Spy", "", style, x, y, cx, cy, parent, HWND_TOP, id, nullptr, nullptr);
  }
  HAB hab = NULLHANDLE;
  HMQ hmq = NULLHANDLE;
};
