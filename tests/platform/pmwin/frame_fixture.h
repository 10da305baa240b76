// Frames for tests: a spy client, frame controls looked up by id, and positions as comparable boxes.
#pragma once

#include "box.h"
#include "win_fixture.h"

namespace frametest {

using testsupport::Box;
using testsupport::BoxOf;

class FrameTest : public WinTest {
 protected:
  // A frame with the given creation flags and a spy client, shown at (x, y) with size cx by cy.
  HWND Frame(ULONG flags, LONG x, LONG y, LONG cx, LONG cy, HMODULE hmod = NULLHANDLE, USHORT id = 0) {
    FRAMECDATA fcd{sizeof(FRAMECDATA), flags, hmod, id};
    HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Title", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0,
                                 &fcd, nullptr);
    EXPECT_NE(frame, NULLHANDLE);
    client = WinCreateWindow(frame, "Spy", "", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_CLIENT, nullptr,
                             nullptr);
    EXPECT_NE(client, NULLHANDLE);
    WinSetWindowPos(frame, HWND_TOP, x, y, cx, cy, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
    return frame;
  }

  // Messages the spy windows received, in order, as (window, message) for the messages asked about.
  std::vector<std::pair<HWND, ULONG>> Seen(std::initializer_list<ULONG> only) {
    std::vector<std::pair<HWND, ULONG>> out;
    std::lock_guard<std::mutex> lock(Spy::Get().mutex);
    for (const SpyRecord& r : Spy::Get().records) {
      for (ULONG m : only) {
        if (r.msg == m) out.emplace_back(r.hwnd, r.msg);
      }
    }
    return out;
  }
  std::vector<SpyRecord> Records(HWND hwnd, ULONG msg) {
    std::vector<SpyRecord> out;
    std::lock_guard<std::mutex> lock(Spy::Get().mutex);
    for (const SpyRecord& r : Spy::Get().records) {
      if (r.hwnd == hwnd && r.msg == msg) out.push_back(r);
    }
    return out;
  }

  HWND client = NULLHANDLE;
};

}  // namespace frametest
