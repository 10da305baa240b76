// Test support: steps that a test takes inside a modal loop (a dialog, a message box). They run when
// the loop dispatches the message that Post() leaves for them, with the active window, and may pump
// messages, press keys and advance the clock themselves; they must end the loop.
#pragma once

#include <pm/pm.h>

#include <functional>
#include <string>
#include <utility>

namespace testsupport {

class ModalScript {
 public:
  explicit ModalScript(HAB hab) {
    WinRegisterClass(hab, "ModalScript", WindowProc, 0, 0);
    window_ = WinCreateWindow(HWND_OBJECT, "ModalScript", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0, nullptr,
                              nullptr);
  }
  ~ModalScript() {
    WinDestroyWindow(window_);
    Steps() = nullptr;
  }
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;

  // The steps run at the next dispatch of this thread's loop, which is the modal one about to start;
  // with a title, at the first dispatch that finds a window of that title active (the loop may begin
  // only after other messages were handled).
  void Post(std::function<void(HWND active)> steps, const char* activeTitle = nullptr) {
    Steps() = std::move(steps);
    Title() = activeTitle ? activeTitle : "";
    Tries() = 0;
    WinPostMsg(window_, WM_USER, MPVOID, MPVOID);
  }

 private:
  static std::function<void(HWND)>& Steps() {
    static std::function<void(HWND)> steps;
    return steps;
  }
  static std::string& Title() {
    static std::string title;
    return title;
  }
  static int& Tries() {
    static int tries = 0;
    return tries;
  }
  static bool TitledAsAsked(HWND active) {
    if (Title().empty()) return true;
    char text[256] = {};
    WinQueryWindowText(active, sizeof text, text);
    return Title() == text;
  }
  static MRESULT WindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_USER || !Steps()) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    if (!TitledAsAsked(active)) {
      if (++Tries() < 1000) WinPostMsg(hwnd, WM_USER, MPVOID, MPVOID);
      return MRFROMLONG(0);
    }
    auto steps = std::exchange(Steps(), nullptr);
    steps(active);
    return MRFROMLONG(0);
  }

  HWND window_ = NULLHANDLE;
};

}  // namespace testsupport
