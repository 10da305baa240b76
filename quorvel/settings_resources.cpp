// Dialog templates 20, 21 and 22: the settings notebook's pages "Defaults", "Memory" and "Extra",
// each 150 x 90 dialog units in "10.Helv", one control per settings field.
#include <pm/pmres.h>

#include <string>
#include <utility>
#include <vector>

#include "quorvel.h"

namespace {

// Builds the notebook's page templates in code. Each page function lists its own controls from
// bottom-left coordinates, with y growing upwards, and Page wraps them in a frame and adds the two
// buttons that the pages share. The control ids are the link to settingswindow.cpp, which fills
// and reads the controls by them, so an id and the page it lies on must match the tables there.
// SettingsDialogs hands out the finished set.
constexpr ULONG kNoId = 0xFFFF;
constexpr ULONG kGroupBox = SS_GROUPBOX | WS_GROUP;
constexpr ULONG kCheckBox = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr ULONG kLabel = SS_TEXT | DT_LEFT | WS_GROUP;
constexpr ULONG kSpin = SPBS_MASTER | SPBS_NUMERICONLY | SPBS_JUSTRIGHT | WS_TABSTOP;
constexpr ULONG kButton = BS_PUSHBUTTON | BS_NOPOINTERFOCUS | WS_TABSTOP;

// Adds WS_VISIBLE to whatever style is passed, so callers name only what is particular to the
// control. Page uses it for the frame too.
ResDialogItem Control(const char* className, ULONG id, std::string text, ULONG style, LONG x, LONG y, LONG cx,
                      LONG cy) {
  ResDialogItem item;
  item.className = className;
  item.id = id;
  item.text = std::move(text);
  item.style = style | WS_VISIBLE;
  item.x = x;
  item.y = y;
  item.cx = cx;
  item.cy = cy;
  return item;
}

// A label in black, whatever colour the page's text has.
ResDialogItem Label(std::string text, LONG x, LONG y, LONG cx) {
  ResDialogItem item = Control(WC_STATIC, kNoId, std::move(text), kLabel, x, y, cx, 10);
  item.presParams = {ResPresParam::Color(PP_FOREGROUNDCOLORINDEX, static_cast<ULONG>(CLR_BLACK))};
  return item;
}

// The shared buttons are appended after the page's own items and so come last in the tab order.
// They take y 3 to 18, which is why the pages' lowest group boxes start at 24 or higher.
ResDialog Page(ULONG id, const char* title, std::vector<ResDialogItem> items) {
  ResDialog d{id, Control(WC_FRAME, id, title, WS_CLIPSIBLINGS | WS_SAVEBITS, 0, 0, 150, 90), {}};
  d.frame.presParams = {ResPresParam::Text(PP_FONTNAMESIZE, "10.Helv")};
  d.items = std::move(items);
  d.items.push_back(Control(WC_BUTTON, IDC_UNDO, "~Undo", kButton, 5, 3, 50, 15));
  // BS_HELP makes the button send WM_HELP instead of WM_COMMAND, so no handler needs an id to tell
  // it by.
  d.items.push_back(Control(WC_BUTTON, kNoId, "~Help", kButton | BS_HELP, 95, 3, 50, 15));
  return d;
}

// The lower box spans y 24 to 69 and the upper one starts at 69. Check boxes stand 15 units apart,
// so a new one needs its box enlarged and everything above it moved.
ResDialog DefaultsPage() {
  return Page(
      IDD_SETTINGS1, "settings1",
      {
          Control(WC_STATIC, kNoId, "General options", kGroupBox, 5, 69, 140, 60),
          Control(WC_BUTTON, IDC_SOUND, "Sound", kCheckBox, 15, 107, 120, 10),
          Control(WC_BUTTON, IDC_SELECTALL, "Select all if no selection", kCheckBox, 15, 92, 120, 10),
          Control(WC_BUTTON, IDC_AUTOMINIMIZE, "Auto minimize", kCheckBox, 15, 77, 120, 10),
          Control(WC_STATIC, kNoId, "Display options", kGroupBox, 5, 24, 140, 45),
          Control(WC_BUTTON, IDC_CLIPBOARDBUTTONS, "Clipboard buttons", kCheckBox, 15, 46, 120, 10),
          Control(WC_BUTTON, IDC_DYNAMICINFOLINE, "Dynamic Information Line", kCheckBox, 15, 31, 120, 10),
      });
}

// The note is split over two controls because static text without DT_WORDBREAK stays on one line.
ResDialog MemoryPage() {
  return Page(IDD_SETTINGS2, "settings2",
              {
                  Control(WC_STATIC, kNoId, "Input field", kGroupBox, 5, 94, 140, 30),
                  Label("max chars:", 15, 102, 70),
                  Control(WC_SPINBUTTON, IDC_MAXCHARS, "", kSpin | SPBS_FASTSPIN, 90, 102, 45, 10),
                  Control(WC_STATIC, kNoId, "Expressions' Buffer", kGroupBox, 5, 59, 140, 30),
                  Label("elements' number:", 15, 67, 80),
                  Control(WC_SPINBUTTON, IDC_BUFFERELEMENTS, "", kSpin | SPBS_FASTSPIN, 90, 67, 45, 10),
                  Control(WC_STATIC, kNoId, "NOTE: Changing this values, all",
                          SS_TEXT | DT_CENTER | WS_GROUP | WS_TABSTOP, 5, 39, 140, 10),
                  Control(WC_STATIC, kNoId, "stored expressions will be lost!",
                          SS_TEXT | DT_CENTER | WS_GROUP, 5, 29, 140, 10),
              });
}

ResDialog ExtraPage() {
  ResDialogItem slider =
      Control(WC_SLIDER, IDC_PRIORITYLEVEL, "",
              SLS_HORIZONTAL | SLS_SNAPTOINCREMENT | SLS_PRIMARYSCALE2 | WS_TABSTOP, 15, 47, 120, 12);
  // The 32 increments belong to scale 2, which SLS_PRIMARYSCALE2 makes the one in use. They give
  // arm positions 0 to 31, so the count must stay kPriorityLevelLimit + 1. A spacing of 0 lets the
  // slider work it out.
  slider.ctlData = ResDialogItem::CtlData(SLDCDATA{sizeof(SLDCDATA), 0, 0, 32, 0});
  return Page(IDD_SETTINGS3, "settings3",
              {
                  Control(WC_STATIC, kNoId, "Significant digit", kGroupBox, 5, 94, 140, 30),
                  Label("decimal points:", 15, 101, 70),
                  Control(WC_SPINBUTTON, IDC_DECIMALPOINTS, "", kSpin, 90, 101, 45, 10),
                  Control(WC_STATIC, kNoId, "Computational thread", kGroupBox, 5, 29, 140, 55),
                  Label("priority level:", 15, 61, 70),
                  slider,
                  Control(WC_STATIC, kNoId, "lowest", SS_TEXT | DT_LEFT | WS_GROUP, 15, 36, 50, 10),
                  Control(WC_STATIC, kNoId, "highest", SS_TEXT | DT_RIGHT | WS_GROUP, 85, 36, 50, 10),
              });
}

}  // namespace

std::vector<ResDialog> SettingsDialogs() {
  return {DefaultsPage(), MemoryPage(), ExtraPage()};
}
