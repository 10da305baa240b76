// Reads and answers the message boxes that the program opens while a test drives it.
#pragma once

#include <pm/pm.h>
#include <pm/pmtest.h>

#include <string>
#include <vector>

#include "box_text.h"

namespace quorveltest {

// What a message box showed, read from inside its own modal loop.
struct SeenBox {
  std::string title;
  std::vector<std::string> texts;  // of its items, title bar excepted
  bool quitBeforeAnswer = false;
};

inline bool QuitPosted() {
  QMSG qmsg;
  return WinPeekMsg(NULLHANDLE, &qmsg, NULLHANDLE, WM_QUIT, WM_QUIT, PM_NOREMOVE);
}

// A box runs its own loop, which dispatches the watch's posted message: the watch reads the box,
// answers it with Enter and looks again for the next one. Once the program's own window (or another
// that is no box) is active it stops looking, so a missing box can never hang a test.
class BoxWatch {
 public:
  explicit BoxWatch(HWND frame) {
    Frame() = frame;
    Boxes().clear();
    LastBox() = NULLHANDLE;
    WinRegisterClass(WinQueryAnchorBlock(frame), kWatchClass, WatchProc, 0, 0);
    watch_ = WinCreateWindow(HWND_OBJECT, kWatchClass, nullptr, 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0,
                             nullptr, nullptr);
    WinPostMsg(watch_, kInspect, 0, 0);
  }
  ~BoxWatch() { WinDestroyWindow(watch_); }
  BoxWatch(const BoxWatch&) = delete;
  BoxWatch& operator=(const BoxWatch&) = delete;

  static std::vector<SeenBox>& Boxes() {
    static std::vector<SeenBox> boxes;
    return boxes;
  }

 private:
  static constexpr ULONG kInspect = WM_USER + 100;
  static constexpr char kWatchClass[] = "QuorvelTestBoxWatch";

  static HWND& Frame() {
    static HWND frame = NULLHANDLE;
    return frame;
  }
  // The box answered last: it is still active until its loop has taken the Enter.
  static HWND& LastBox() {
    static HWND box = NULLHANDLE;
    return box;
  }

  // A message box is a dialog with a button "OK" (or its other answers) and no frame of the program.
  static bool IsMessageBox(HWND hwnd) {
    if (!hwnd || hwnd == Frame()) return false;
    char text[256];
    for (HWND item = WinQueryWindow(hwnd, QW_TOP); item; item = WinQueryWindow(item, QW_NEXT)) {
      WinQueryWindowText(item, sizeof text, text);
      if (std::string(text) == "OK") return true;
    }
    return false;
  }

  static MRESULT EXPENTRY WatchProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != kInspect) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    HWND box = WinQueryActiveWindow(HWND_DESKTOP);
    if (!IsMessageBox(box)) return 0;
    if (box == LastBox() && WinIsWindowVisible(box)) {
      WinPostMsg(hwnd, kInspect, 0, 0);
      return 0;
    }
    LastBox() = box;
    BoxText shown = ReadBoxText(box);
    SeenBox seen{shown.title, shown.texts};
    seen.quitBeforeAnswer = QuitPosted();
    Boxes().push_back(seen);
    PmTestKey(VK_ENTER, 0);
    WinPostMsg(hwnd, kInspect, 0, 0);
    return 0;
  }

  HWND watch_ = NULLHANDLE;
};

}  // namespace quorveltest
