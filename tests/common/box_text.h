// What a dialog or message box shows: its title and the texts of its items, top first, the title bar
// left out.
#pragma once

#include <pm/pm.h>

#include <string>
#include <vector>

struct BoxText {
  std::string title;
  std::vector<std::string> texts;
};

inline BoxText ReadBoxText(HWND box) {
  BoxText seen;
  char text[512];
  WinQueryWindowText(box, sizeof text, text);
  seen.title = text;
  for (HWND item = WinQueryWindow(box, QW_TOP); item; item = WinQueryWindow(item, QW_NEXT)) {
    if (WinQueryWindowUShort(item, QWS_ID) == FID_TITLEBAR) continue;
    WinQueryWindowText(item, sizeof text, text);
    seen.texts.push_back(text);
  }
  return seen;
}
