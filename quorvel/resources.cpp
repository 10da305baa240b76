// The calculator's resources: its strings, hint messages, menu, accelerator table, the
// product-information dialog, and its pictures drawn as 16-colour pixel art.
#include <pm/pmres.h>

#include <string>
#include <utility>
#include <vector>

#include "quorvel.h"

namespace {

constexpr LONG kHotSpot = 16;
constexpr ULONG kNoId = 0xFFFF;  // separators and dialog items that nobody addresses

// ---- Pictures ------------------------------------------------------------------------------------
// The window icon: the sum from n = 1 to 10 of e to the power -n squared, on a card. The copy and
// paste buttons: a clipboard with a blue arrow going in, and with a green arrow coming out. The
// system-menu button: a summation sign and an exponential on a raised grey square.

// clang-format off
constexpr const char* kSummationIcon[] = {
    ".00000000000000000000000000000..",
    "0FFFFFFFFFFFFFFFFFFFFFFFFFFFFF0.",
    "0FFFFFFFFFFFFFFFFFFFFFFFFFFFFF08",
    "0FFFF0FFF0FFFFFFFFFFFFFFFFFFFF08",
    "0FFF00FF0F0FFFFFFFFFFFFFFFFFFF08",
    "0FFFF0FF0F0FFFFFFFFFFFFFFFFFFF08",
    "0FFFF0FF0F0FFFFFFFFFFFFFFFFFFF08",
    "0FFF000FF0FFFFFFFFFFFFFFFFFFFF08",
    "0FFFFFFFFFFFFFFFFFFFFFFFFFFFFF08",
    "0F11111111111FFFFFFFFFFFFF44FF08",
    "0F11111111111FFFFFFFFFFFFFFF4F08",
    "0F11FFFFFFF11FFFFFFFFFFFFFF4FF08",
    "0FF11FFFFFFF1FFFFFFFFFF44F444F08",
    "0FFF11FFFFFFFFFFFFFF44F4F4FFFF08",
    "0FFFF11FFFFFFFFFFFFFFFF4F4FFFF08",
    "0FFFFF11FFFFFFFFFFFFFFF4F4FFFF08",
    "0FFFFF11FFFFFFFFFFFFFFFFFFFFFF08",
    "0FFFF11FFFFFFFF111FFFFFFFFFFFF08",
    "0FFF11FFFFFFFF1FFF1FFFFFFFFFFF08",
    "0FF11FFFFFFF1F11111FFFFFFFFFFF08",
    "0F11FFFFFFF11F1FFFFFFFFFFFFFFF08",
    "0F11111111111F1FFF1FFFFFFFFFFF08",
    "0F11111111111FF111FFFFFFFFFFFF08",
    "0FFFFFFFFFFFFFFFFFFFFFFFFFFFFF08",
    "0FFFFFFFFFF0FFFFFFFFFFFFFFFFFF08",
    "0F00FF000F00FFFFFFFFFFFFFFFFFF08",
    "0F0F0FFFFFF0FFFFFFFFFFFFFFFFFF08",
    "0F0F0F000FF0FFFFFFFFFFFFFFFFFF08",
    "0F0F0FFFFF000FFFFFFFFFFFFFFFFF08",
    "0FFFFFFFFFFFFFFFFFFFFFFFFFFFFF08",
    ".00000000000000000000000000000.8",
    "..888888888888888888888888888888",
};

constexpr const char* kCopyIcon[] = {
    "................................",
    "........000000000...............",
    ".......08807770880..............",
    "...0000877777777780000..........",
    "..066608888888888806660.........",
    ".06666088888888888066660........",
    ".06666088888888888066660........",
    ".06668088888888888086660........",
    ".0668FF00000000000FF8660........",
    ".0668FFFFFFFFFFFFFFF8660........",
    ".0668FFFFFFFFFFFFFFF8660........",
    ".0668FF888888888880F8660........",
    ".0668FFFFFFFFFFFF0908660........",
    ".0668FFFFFFFFFFF09908660........",
    ".0668FF888888880999000000000000.",
    ".0668FFFFFFFFF099999999999999990",
    ".0668FFFFFFFF0999999999999999990",
    ".0668FF8888809999999999999999990",
    ".0668FFFFFFFF0999999999999999990",
    ".0668FFFFFFFFF099999999999999990",
    ".0668FF888888880999000000000000.",
    ".0668FFFFFFFFFFF09908660........",
    ".0668FFFFFFFFFFFF0908660........",
    ".0668FF888888888880F8660........",
    ".0668FFFFFFFFFFFFFFF8660........",
    ".0668FFFFFFFFFFFFFFF8660........",
    ".0668FFFFFFFFFFFFFFF8660........",
    ".0668FFFFFFFFFFFFFFF8660........",
    ".06668888888888888886660........",
    ".06666666666666666666660........",
    "..066666666666666666660.........",
    "...0000000000000000000..........",
};

constexpr const char* kPasteIcon[] = {
    "................................",
    "........000000000...............",
    ".......08807770880..............",
    "...0000877777777780000..........",
    "..066608888888888806660.........",
    ".06666088888888888066660........",
    ".06666088888888888066660........",
    ".06668088888888888086660........",
    ".0668FF00000000000FF8660........",
    ".0668FFFFFFFFFFFFFFF8660........",
    ".0668FFFFFFFFFFFFFFF8660........",
    ".0668FF88888888888FF8660.0......",
    ".0668FFFFFFFFFFFFFFF86600A0.....",
    ".0668FFFFFFFFFFFFFFF86600AA0....",
    ".0668FF888888000000000000AAA0...",
    ".0668FFFFFFF0AAAAAAAAAAAAAAAA0..",
    ".0668FFFFFFF0AAAAAAAAAAAAAAAAA0.",
    ".0668FF888880AAAAAAAAAAAAAAAAAA0",
    ".0668FFFFFFF0AAAAAAAAAAAAAAAAA0.",
    ".0668FFFFFFF0AAAAAAAAAAAAAAAA0..",
    ".0668FF888888000000000000AAA0...",
    ".0668FFFFFFFFFFFFFFF86600AA0....",
    ".0668FFFFFFFFFFFFFFF86600A0.....",
    ".0668FF88888888888FF8660.0......",
    ".0668FFFFFFFFFFFFFFF8660........",
    ".0668FFFFFFFFFFFFFFF8660........",
    ".0668FFFFFFFFFFFFFFF8660........",
    ".0668FFFFFFFFFFFFFFF8660........",
    ".06668888888888888886660........",
    ".06666666666666666666660........",
    "..066666666666666666660.........",
    "...0000000000000000000..........",
};

constexpr const char* kSystemMenuBitmap[] = {
    "FFFFFFFFFFFFFFFFFFFF",
    "F7777777777777777780",
    "F7777777777777777780",
    "F7777777777777777780",
    "F7777777777777777780",
    "F7111111177777777780",
    "F7117771177777474780",
    "F7711777177777747780",
    "F7771177777777474780",
    "F7777117777777777780",
    "F7777117777117777780",
    "F7771177771771777780",
    "F7711777171111777780",
    "F7117771171777777780",
    "F7111111177111777780",
    "F7777777777777777780",
    "F7777777777777777780",
    "F7777777777777777780",
    "F8888888888888888880",
    "F0000000000000000000",
};
// clang-format on

template <size_t N>
std::vector<std::string> Rows(const char* const (&rows)[N]) {
  return std::vector<std::string>(rows, rows + N);
}

// ---- Menu ----------------------------------------------------------------------------------------

ResMenuItem Item(std::string text, ULONG id, ULONG style, ULONG attributes = 0,
                 std::vector<ResMenuItem> submenu = {}) {
  ResMenuItem item;
  item.text = std::move(text);
  item.id = id;
  item.style = style;
  item.attributes = attributes;
  item.submenu = std::move(submenu);
  return item;
}

ResMenuItem Separator() {
  return Item("", kNoId, MIS_SEPARATOR, MIA_DISABLED);
}

// One bitmap item whose submenu holds everything: loaded as the frame's system menu, and again to
// take its submenu as the context menu. The checked items are the defaults of the two cascades.
ResMenu MainMenu() {
  constexpr ULONG kSubmenu = MIS_TEXT | MIS_SUBMENU;
  std::vector<ResMenuItem> open = {Item("~Program", IDM_PROGRAM, 0, MIA_CHECKED)};
  std::vector<ResMenuItem> help = {
      Item("Help ~index", IDM_HELPINDEX, MIS_TEXT),
      Item("~General help", IDM_GENERALHELP, 0, MIA_CHECKED),
      Item("~Using help", IDM_USINGHELP, MIS_TEXT),
      Item("~Keys help", IDM_KEYSHELP, MIS_TEXT),
      Separator(),
      Item("~Product information", IDM_PRODUCTINFO, MIS_TEXT),
  };
  // The window commands are carried out by the frame: they arrive as WM_SYSCOMMAND.
  std::vector<ResMenuItem> window = {
      Item("~Restore\tAlt+F5", SC_RESTORE, MIS_SYSCOMMAND),
      Item("~Move\tAlt+F7", SC_MOVE, MIS_SYSCOMMAND),
      Item("~Size\tAlt+F8", SC_SIZE, MIS_SYSCOMMAND),
      Item("Mi~nimize\tAlt+F9", SC_MINIMIZE, MIS_SYSCOMMAND),
      Separator(),
      Item("~Close\tAlt+F4", SC_CLOSE, MIS_SYSCOMMAND),
      Separator(),
      Item("Window lis~t\tCtrl+Esc", SC_TASKMANAGER, MIS_SYSCOMMAND),
  };
  std::vector<ResMenuItem> all = {
      Item("~Open", IDM_OPEN, kSubmenu, 0, std::move(open)),
      Item("~Settings", IDM_SETTINGS, MIS_TEXT),
      Item("~Help", IDM_HELP, kSubmenu, 0, std::move(help)),
      Separator(),
      Item("~Paste source\tShift+Ins", IDM_PASTESOURCE, MIS_TEXT),
      Item("Cop~y result\tCtrl+Ins", IDM_COPYRESULT, MIS_TEXT),
      Separator(),
      Item("~Fonts...", IDM_FONTS, MIS_TEXT),
      Item("Co~lors...", IDM_COLORS, MIS_TEXT),
      Item("~Restore defaults", IDM_RESTOREDEFAULTS, MIS_TEXT),
      Separator(),
      Item("~Window", SC_SYSMENU, kSubmenu, 0, std::move(window)),
      Separator(),
      Item("~Close\tAlt+F4", SC_CLOSE, MIS_SYSCOMMAND),
  };
  return ResMenu{
      ID_RESOURCE,
      {Item("#" + std::to_string(IDB_SYSMENU), SC_SYSMENU, MIS_BITMAP | MIS_SUBMENU, 0, std::move(all))}};
}

// ---- Product-information dialog ------------------------------------------------------------------

ResDialogItem Window(const char* className, ULONG id, std::string text, ULONG style, LONG x, LONG y, LONG cx,
                     LONG cy, std::vector<ResPresParam> presParams = {}) {
  ResDialogItem item;
  item.className = className;
  item.id = id;
  item.text = std::move(text);
  item.style = style;
  item.x = x;
  item.y = y;
  item.cx = cx;
  item.cy = cy;
  item.presParams = std::move(presParams);
  return item;
}

ResDialogItem Static(ULONG id, std::string text, ULONG style, LONG x, LONG y, LONG cx, LONG cy,
                     std::vector<ResPresParam> presParams = {}) {
  return Window(WC_STATIC, id, std::move(text), style | WS_VISIBLE, x, y, cx, cy, std::move(presParams));
}

ResPresParam Font(const char* nameSize) {
  return ResPresParam::Text(PP_FONTNAMESIZE, nameSize);
}

// The version texts are filled in when the dialog is first shown. Without a procedure of its own
// the dialog runs under the default one, so "~Ok" and Esc hide it.
ResDialog ProductInfoDialog() {
  constexpr ULONG kTitle = SS_TEXT | DT_CENTER | WS_GROUP;
  constexpr ULONG kLabel = SS_TEXT | DT_RIGHT | WS_GROUP;
  constexpr ULONG kValue = SS_TEXT | DT_LEFT | DT_TOP | WS_GROUP;
  const ResPresParam black = ResPresParam::Color(PP_FOREGROUNDCOLORINDEX, static_cast<ULONG>(CLR_BLACK));
  ResDialog d{IDD_PRODUCTINFO, {}, {}};
  d.frame = Window(WC_FRAME, IDD_PRODUCTINFO, "Product informations",
                   FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS, 0, 0, 200, 60);
  d.frame.frameFlags = FCF_TITLEBAR;
  d.items = {
      Static(kNoId, "#" + std::to_string(ID_RESOURCE), SS_ICON, 30, 35, 20, 20),
      Static(kNoId, "Quorvel", kTitle, 55, 40, 140, 15, {Font("16.Times New Roman Bold Italic")}),
      Static(kNoId, "Quorvel calculator, 2026", kTitle, 55, 30, 140, 10,
             {Font("12.Times New Roman Bold Italic")}),
      Static(kNoId, "Front-end version: ", kLabel, 10, 15, 100, 10, {Font("8.Courier")}),
      Static(IDC_PI_VERSION, "", kValue, 110, 15, 35, 10, {Font("8.Courier"), black}),
      Static(kNoId, "Kernel version: ", kLabel, 10, 5, 100, 10, {Font("8.Courier")}),
      Static(IDC_PI_EXPVERSION, "", kValue, 110, 5, 35, 10, {Font("8.Courier"), black}),
      Window(WC_BUTTON, kNoId, "~Ok", BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_VISIBLE, 150, 8, 40, 15),
  };
  return d;
}

// ---- The whole table -----------------------------------------------------------------------------

PmResources Build() {
  PmResources r;
  r.strings = {
      {IDS_APPNAME, "Quorvel"},
      {IDS_CLIENTCLASS, "Quorvel"},
      {IDS_HELPTITLE, "Quorvel - Help Window"},
      {IDS_HELPFILE, "quorvel.hlp"},
  };
  // The hints: the message number is the id of the control under the mouse pointer.
  r.messages = {
      {ID_INFIELD, "Input Field - type here your expression"},
      {ID_INFIELDBUTTON, "Paste from the Clipboard to the Input Field"},
      {ID_OUTFIELD, "Output Field - here appears the result"},
      {ID_OUTFIELDBUTTON, "Copy from the Output Field to the Clipboard"},
  };
  r.menus = {MainMenu()};
  r.accelTables = {{ID_RESOURCE, {{AF_VIRTUALKEY, VK_ESC, IDK_STOP}}}};
  r.dialogs = SettingsDialogs();
  r.dialogs.push_back(ProductInfoDialog());
  r.pointers = {
      {ID_RESOURCE, kHotSpot, kHotSpot, Rows(kSummationIcon)},
      {IDP_COPY, kHotSpot, kHotSpot, Rows(kCopyIcon)},
      {IDP_PASTE, kHotSpot, kHotSpot, Rows(kPasteIcon)},
  };
  r.bitmaps = {{IDB_SYSMENU, 0, 0, Rows(kSystemMenuBitmap)}};
  r.helpTables = HelpTableResources();
  r.helpSubtables = HelpSubtableResources();
  return r;
}

}  // namespace

void RegisterQuorvelResources() {
  // Registered once; the tables live as long as the process. The pointer to them is a variable of
  // this module, which lets a load with NULLHANDLE from the program's code find them.
  static const PmResources* const resources = new PmResources(Build());
  [[maybe_unused]] static const HMODULE module = PmRegisterResources("quorvel", resources, &resources);
}
