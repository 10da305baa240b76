// The calculator driven through its commands, clipboard and mouse: a stored settings record before
// start, desktop positions of child windows, commands from each source, and the clipboard's text.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "app_fixture.h"

namespace quorveltest {

class UiTest : public AppTest {
 protected:
  // Starts with `record` stored in the profile as the program itself stores it.
  void StartWith(SETTINGS record) {
    ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "Quorvel", "Settings", &record, sizeof record));
    Start();
  }

  // A point of `hwnd` (its own coordinates) on the desktop; by default the window's centre.
  static POINTL OnDesktop(HWND hwnd, std::optional<POINTL> local = std::nullopt) {
    SWP swp = PosOf(hwnd);
    POINTL point = local.value_or(POINTL{swp.cx / 2, swp.cy / 2});
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &point, 1);
    return point;
  }

  void MoveMouse(POINTL desktop) {
    PmTestMouseMove(desktop.x, desktop.y);
    Pump();
  }
  void Click(HWND hwnd) {
    POINTL at = OnDesktop(hwnd);
    PmTestClick(1, at.x, at.y);
    Pump();
  }

  void Command(USHORT id, USHORT source) {
    WinSendMsg(app.client, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(source, FALSE));
    Pump();
  }

  // Lets the clipboard watch take its next look.
  void NextClipboardLook() {
    PmTestAdvanceClock(CLIPBOARD_POLL_MS);
    Pump();
  }

  static void Select(HWND field, USHORT first, USHORT after) {
    WinSendMsg(field, EM_SETSEL, MPFROM2SHORT(first, after), 0);
  }
  static std::pair<USHORT, USHORT> Selection(HWND field) {
    MRESULT sel = WinSendMsg(field, EM_QUERYSEL, 0, 0);
    return {SHORT1FROMMR(sel), SHORT2FROMMR(sel)};
  }

  // The clipboard's text, or nothing when it holds none.
  static std::optional<std::string> ClipboardText() {
    char text[4096];
    if (!PmTestQueryClipboardText(text, sizeof text)) return std::nullopt;
    return std::string(text);
  }

  bool Minimized() { return (WinQueryWindowULong(app.frame, QWL_STYLE) & WS_MINIMIZED) != 0; }
};

}  // namespace quorveltest
