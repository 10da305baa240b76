// A client class that records what it receives, and extended
// frames with an information line, as the calculator makes them.
#pragma once

#include <brintel.h>
#include <gtest/gtest.h>
#include <pm/pm.h>
#include <pm/pmtest.h>

#include <string>
#include <vector>

#include "box.h"
#include "queue_fixture.h"

namespace brinteltest {

using testsupport::Box;
using testsupport::BoxOf;

// The client: keeps WM_CLOSE to itself (the default would post WM_QUIT) and counts it.
inline int gClientCloses = 0;
inline MRESULT ClientWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CLOSE) {
    ++gClientCloses;
    return MRFROMLONG(0);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The calculator's frame controls.
constexpr ULONG kFrameFlags = FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_NOBYTEALIGN;
constexpr ULONG kDilId = 5;

class BrintelTest : public testsupport::QueueTest {
 protected:
  BrintelTest() : QueueTest(800, 600) {}

  void SetUp() override {
    QueueTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WinRegisterClass(hab, "Client", ClientWindowProc, CS_SIZEREDRAW, 8));
    gClientCloses = 0;
  }

  // A frame of `className` with the calculator's controls and a client, shown at (x, y), cx by cy.
  HWND Frame(PCSZ className = WC_BRINTEL, LONG x = 100, LONG y = 100, LONG cx = 400, LONG cy = 150) {
    FRAMECDATA fcd{sizeof(FRAMECDATA), kFrameFlags, NULLHANDLE, 0};
    HWND frame = WinCreateWindow(HWND_DESKTOP, className, "Quorvel", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0,
                                 &fcd, nullptr);
    EXPECT_NE(frame, NULLHANDLE);
    client = WinCreateWindow(frame, "Client", "", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, FID_CLIENT,
                             nullptr, nullptr);
    EXPECT_NE(client, NULLHANDLE);
    WinSetWindowPos(frame, HWND_TOP, x, y, cx, cy, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
    return frame;
  }

  // A line as the calculator creates it: hidden, one pair, its text in the value field.
  HWND Line(HWND frame, PCSZ text = "Ready!", ULONG style = 0, const DILCTLDATA* pairs = nullptr,
            PVOID presParams = nullptr) {
    return WinCreateWindow(frame, WC_DIL, text, WS_CLIPCHILDREN | WS_SYNCPAINT | style, 0, 0, 0, 0, frame,
                           HWND_TOP, kDilId, const_cast<DILCTLDATA*>(pairs), presParams);
  }

  static ULONG Slot(HWND frame, ULONG index, ULONG value) {
    return LONGFROMMR(WinSendMsg(frame, BM_SLOT, MPFROMSHORT(index), MPFROMLONG(value)));
  }

  static std::string Text(HWND hwnd) {
    char text[512];
    WinQueryWindowText(hwnd, sizeof text, text);
    return text;
  }

  static std::string OwnFont(HWND hwnd) {
    char font[256] = {};
    WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, nullptr, sizeof font - 1, font, QPF_NOINHERIT);
    return font;
  }

  static FONTMETRICS Metrics(HWND hwnd) {
    HPS hps = WinGetPS(hwnd);
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    return fm;
  }

  HWND client = NULLHANDLE;
};

}  // namespace brinteltest
