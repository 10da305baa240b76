// Resume keys under test: frames to bring back, a window that types, the library's key table as its
// shared data holds it, and the warning boxes read from inside their modal loops.
#pragma once

#include <brintel.h>

#include <ostream>
#include <string>
#include <vector>

#include "box_text.h"
#include "brintel_fixture.h"
#include "shared.h"

namespace brinteltest {

// Keys as the headless driver delivers them: the table holds mp2 and the low byte of the flags.
constexpr ULONG kF1Scan = 0x3B;
constexpr HOOKKEY kCtrlF1{VK_F1 << 16, KC_CTRL | KC_VIRTUALKEY | KC_SCANCODE};
constexpr HOOKKEY kAltX{'x', KC_ALT | KC_CHAR | KC_SCANCODE};

// A message box or dialog as the user saw it.
struct Shown {
  std::string title;
  std::vector<std::string> texts;  // of its items, top first
};

inline bool operator==(const Shown& a, const Shown& b) {
  return a.title == b.title && a.texts == b.texts;
}
inline std::ostream& operator<<(std::ostream& out, const Shown& box) {
  out << box.title << ":";
  for (const std::string& text : box.texts) out << " [" << text << "]";
  return out;
}

// Windows of class "Typist" record the keys they receive.
struct Typed {
  HWND hwnd;
  USHORT flags;
  ULONG mp2;
};
inline std::vector<Typed> gTyped;
inline MRESULT TypistWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CHAR) gTyped.push_back({hwnd, SHORT1FROMMP(mp1), LONGFROMMP(mp2)});
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The texts of the items that show one.
inline Shown ReadBox(HWND box) {
  BoxText shown = ReadBoxText(box);
  Shown seen{shown.title, {}};
  for (std::string& text : shown.texts) {
    if (!text.empty()) seen.texts.push_back(std::move(text));
  }
  return seen;
}

// The window that reads a warning box from inside its modal loop (on WM_USER) and answers it with
// Enter. While another window is active it looks again at the next turn of the loop, a bounded number
// of times, so that it finds a box that comes after a dialog.
inline std::vector<Shown> gBoxes;
inline int gInspections = 0;
inline MRESULT InspectorWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_USER) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  HWND active = WinQueryActiveWindow(HWND_DESKTOP);
  Shown box = ReadBox(active);
  if (box.title == "WARNING") {
    gBoxes.push_back(box);
    PmTestKey(VK_ENTER, 0);
  } else if (++gInspections < 100) {
    WinPostMsg(hwnd, WM_USER, MPVOID, MPVOID);
  }
  return MRFROMLONG(0);
}

class ResumeKeyTest : public BrintelTest {
 protected:
  void SetUp() override {
    BrintelTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WinRegisterClass(hab, "Typist", TypistWindowProc, 0, 0));
    ASSERT_TRUE(WinRegisterClass(hab, "Inspector", InspectorWindowProc, 0, 0));
    inspector = WinCreateWindow(HWND_OBJECT, "Inspector", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0, nullptr,
                                nullptr);
    gTyped.clear();
    gBoxes.clear();
    // Where keys go while the frames are away: another program's window, as far as they know.
    typist = WinCreateWindow(HWND_DESKTOP, "Typist", "elsewhere", WS_VISIBLE, 500, 400, 200, 100, NULLHANDLE,
                             HWND_TOP, 1, nullptr, nullptr);
    WinSetActiveWindow(HWND_DESKTOP, typist);
    WinSetFocus(HWND_DESKTOP, typist);
    PmTestPumpMessages();
  }
  void TearDown() override {
    for (HWND frame : frames) UninstallHook(frame);
    BrintelTest::TearDown();
  }

  // A WC_BRINTEL frame, remembered so that its key goes at the end of the test.
  HWND NewFrame(LONG x = 100, LONG y = 100) {
    HWND frame = Frame(WC_BRINTEL, x, y, 300, 120);
    frames.push_back(frame);
    return frame;
  }

  // InstallHook with the boxes it shows read and answered.
  BOOL Install(HWND frame, HOOKKEY key) {
    Inspect();
    BOOL result = InstallHook(frame, &key);
    gInspections = 100;  // no box came: the inspector stops looking
    PmTestPumpMessages();
    return result;
  }
  // The inspector looks for a warning box from the next turn of this thread's loop on.
  void Inspect() {
    gInspections = 0;
    WinPostMsg(inspector, WM_USER, MPVOID, MPVOID);
  }

  // The key table as every process sees it.
  static const brintel::SharedData& Table() {
    return *static_cast<const brintel::SharedData*>(PmOpenSessionSegment(
        brintel::kSharedSegmentName, sizeof(brintel::SharedData), brintel::kSharedLayout, nullptr, nullptr));
  }
  static std::vector<HWND> FramesInTable() {
    std::vector<HWND> out;
    for (ULONG i = 0; i < Table().cHookKeys; ++i) out.push_back(Table().hookKeys[i].hwndFrame);
    return out;
  }

  // The session's hook is set while this answers TRUE (and stays so).
  bool SessionHookSet() {
    HMODULE module = NULLHANDLE;
    DosQueryModuleHandle("brintel", &module);
    PFN hook = reinterpret_cast<PFN>(reinterpret_cast<void*>(HookFunc));
    if (!WinReleaseHook(hab, NULLHANDLE, HK_INPUT, hook, module)) return false;
    WinSetHook(hab, NULLHANDLE, HK_INPUT, hook, module);
    return true;
  }

  static void Minimize(HWND frame) {
    WinSetWindowPos(frame, HWND_BOTTOM, 0, 0, 0, 0, SWP_MINIMIZE | SWP_DEACTIVATE | SWP_ZORDER);
    PmTestPumpMessages();
  }
  static bool Minimized(HWND frame) { return WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED; }
  static bool Active(HWND frame) { return WinQueryActiveWindow(HWND_DESKTOP) == frame; }

  // Key presses and releases, and what they brought processed.
  static void Press(ULONG character, ULONG vk, ULONG shift, BOOL repeat = FALSE) {
    PmTestKeyDown(character, vk, vk == VK_F1 ? kF1Scan : 0, shift, repeat);
    PmTestPumpMessages();
  }
  static void Release(ULONG character, ULONG vk, ULONG shift) {
    PmTestKeyUp(character, vk, vk == VK_F1 ? kF1Scan : 0, shift);
    PmTestPumpMessages();
  }

  HWND inspector = NULLHANDLE;
  HWND typist = NULLHANDLE;
  std::vector<HWND> frames;
};

}  // namespace brinteltest
