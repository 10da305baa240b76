// Resources: each module (the program, each library) declares its strings, messages, menus,
// accelerator tables, dialogs, pointers, bitmaps and help tables as C++ tables in its own resource
// source and registers them under its module name. Loading with module NULLHANDLE finds the
// calling module's own resources.
#pragma once

#include <pm/pmdef.h>

#include <string>
#include <vector>

struct ResText {  // a string or a message
  ULONG id;
  std::string text;
};

struct ResMenuItem {
  std::string text;  // "~Open\tCtrl+O"; "#100" with MIS_BITMAP names bitmap 100
  ULONG id = 0;
  ULONG style = 0;       // MIS_*
  ULONG attributes = 0;  // MIA_*
  std::vector<ResMenuItem> submenu;
  ULONG submenuStyle = 0;  // MS_* of the submenu (e.g. MS_CONDITIONALCASCADE)
};

struct ResMenu {
  ULONG id;
  std::vector<ResMenuItem> items;
};

struct ResAccel {
  ULONG flags;  // AF_*
  ULONG key;    // a virtual key with AF_VIRTUALKEY, else a character
  ULONG command;
};

struct ResAccelTable {
  ULONG id;
  std::vector<ResAccel> entries;
};

struct ResPresParam {
  ULONG id;
  std::vector<BYTE> value;
  static ResPresParam Text(ULONG id, const std::string& text) {
    ResPresParam p{id, std::vector<BYTE>(text.begin(), text.end())};
    p.value.push_back(0);
    return p;
  }
  static ResPresParam Color(ULONG id, ULONG rgb) {
    return ResPresParam{id, {BYTE(rgb), BYTE(rgb >> 8), BYTE(rgb >> 16), BYTE(rgb >> 24)}};
  }
};

// A window of a dialog template. Positions and sizes are in dialog units (a quarter of the dialog
// font's average character width across, an eighth of its height up), from the lower-left corner.
struct ResDialogItem {
  std::string
      className;  // "#1" (WC_FRAME), "#3" (WC_BUTTON), "#5" (WC_STATIC), "#6" (WC_ENTRYFIELD) or a name
  ULONG id = 0;
  std::string text;
  ULONG style = 0;
  LONG x = 0, y = 0, cx = 0, cy = 0;
  std::vector<ResPresParam> presParams;
  ULONG frameFlags = 0;       // FCF_* for a frame
  std::vector<BYTE> ctlData;  // the control's creation data (a slider's SLDCDATA ...), as bytes
  template <class T>
  static std::vector<BYTE> CtlData(const T& data) {
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&data);
    return std::vector<BYTE>(bytes, bytes + sizeof data);
  }
};

struct ResDialog {
  ULONG id;
  ResDialogItem frame;               // the dialog's frame window
  std::vector<ResDialogItem> items;  // its children, in tab order
};

// A picture as 16-colour pixel art, one text row per pixel row from the top. Each character is a
// colour: '0' black, '1' dark blue, '2' dark green, '3' dark cyan, '4' dark red, '5' dark pink,
// '6' brown, '7' pale grey, '8' dark grey, '9' blue, 'A' green, 'B' cyan, 'C' red, 'D' pink,
// 'E' yellow, 'F' white; '.' is transparent.
struct ResPixelArt {
  ULONG id;
  LONG hotX = 0, hotY = 0;  // pointers only, from the lower-left corner
  std::vector<std::string> rows;
};

// Help tables as the help manager reads them: a window (by id) to a subtable and an extended-help
// panel; a subtable maps item ids to help panels.
struct ResHelpItem {
  ULONG windowId;
  ULONG subtableId;
  ULONG extendedHelpPanel;
};
struct ResHelpTable {
  ULONG id;
  std::vector<ResHelpItem> items;
};
struct ResHelpSubtable {
  ULONG id;
  std::vector<std::pair<ULONG, ULONG>> itemToPanel;
};

struct PmResources {
  std::vector<ResText> strings;
  std::vector<ResText> messages;
  std::vector<ResMenu> menus;
  std::vector<ResAccelTable> accelTables;
  std::vector<ResDialog> dialogs;
  std::vector<ResPixelArt> pointers;  // icons and pointers, 32 x 32
  std::vector<ResPixelArt> bitmaps;
  std::vector<ResHelpTable> helpTables;
  std::vector<ResHelpSubtable> helpSubtables;
};

// Registers a module's resources under its name; `addressInModule` is any address inside the
// module (a function or variable of it), which lets NULLHANDLE find the caller's own module.
// The tables must live as long as the process.
HMODULE PmRegisterResources(PCSZ moduleName, const PmResources* resources, const void* addressInModule);
// A module's tables; NULLHANDLE means the calling module's. Null when it registered none.
const PmResources* PmQueryResources(HMODULE hmod);

// ---- Loading ------------------------------------------------------------------------------------
// Every loader takes NULLHANDLE for the calling module's own resources.

// Copy string (message) idString of the module into the buffer, cut to cchBufferMax - 1 bytes
// without splitting a character; answer the bytes copied, 0 (and an empty buffer) when there is
// no such string.
LONG WinLoadString(HAB hab, HMODULE hmod, ULONG idString, LONG cchBufferMax, PSZ pchBuffer);
LONG WinLoadMessage(HAB hab, HMODULE hmod, ULONG idMessage, LONG cchBufferMax, PSZ pchBuffer);
// A pointer or icon for WinSetPointer, buttons and statics; loading one twice gives the same handle.
HPOINTER WinLoadPointer(HWND hwndDesktop, HMODULE hmod, ULONG idres);
BOOL WinDestroyPointer(HPOINTER hptr);
