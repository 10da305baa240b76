// Dialog 1000, "Program's resume key": how to choose the key, and the three buttons.
#include <pm/pm.h>

#include "hookdialog.h"

namespace brintel {
namespace {

// The text lines share this id, so it cannot single one of them out.
constexpr ULONG kNoId = 0xFFFF;
constexpr ULONG kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

ResDialogItem Item(const char* className, ULONG id, const char* text, ULONG style, LONG x, LONG y, LONG cx,
                   LONG cy) {
  ResDialogItem item;
  item.className = className;
  item.id = id;
  item.text = text;
  item.style = style;
  item.x = x;
  item.y = y;
  item.cx = cx;
  item.cy = cy;
  return item;
}

// A line spans x 10 to 250 in the 260 wide dialog. The callers pass y falling in steps of 8,
// because y counts upwards from the bottom edge.
ResDialogItem Line(const char* text, LONG y) {
  return Item(WC_STATIC, kNoId, text, SS_TEXT | DT_LEFT | WS_GROUP | WS_VISIBLE, 10, y, 240, 10);
}

}  // namespace

// The blanks in the texts are as the user has always seen them. Under them, the key the dialog holds.
ResDialog GetHookDialog() {
  ResDialog d{IDD_GETHOOK, {}, {}};
  d.frame = Item(WC_FRAME, IDD_GETHOOK, "Program's resume key", FS_DLGBORDER, 0, 0, 260, 92);
  d.frame.frameFlags = FCF_TITLEBAR;
  d.items = {
      Line("To choose the program resume key you have to:", 76),
      Line(" a) press any key and hold it for at  least  3  seconds", 68),
      Line("    until beep (also combination with special keys such", 60),
      Line("    as ALT, SHIFT and CONTROL are allowed );", 52),
      Line(" b) if you had made a mistake return to point (a);", 44),
      Line(" c) select the INSTALL button;", 36),
      Item(WC_STATIC, DID_KEYNAME, "Resume key: none", SS_TEXT | DT_LEFT | WS_GROUP | WS_VISIBLE, 10, 24, 240,
           10),
      Item(WC_BUTTON, DID_ASBEFORE, "~As Before", kButton | BS_DEFAULT | WS_GROUP, 23, 6, 55, 14),
      Item(WC_BUTTON, DID_INSTALL, "~Install", kButton, 102, 6, 55, 14),
      Item(WC_BUTTON, DID_UNINSTALL, "~Uninstall", kButton, 179, 6, 55, 14),
  };
  return d;
}

}  // namespace brintel
