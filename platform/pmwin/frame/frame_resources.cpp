// What a frame takes from resources and menus: its icon (also the desktop's icon for the window),
// accelerator table, menu bar and system menu, and opening those menus from the keyboard.
#include "pmwin/frame/frame.h"

#include <pm/pmmenu.h>

#include "doscalls/dos.h"
#include "pmwin/resources.h"
#include "pmwin/win.h"

#include <mutex>

namespace pm::win {
namespace {

// Resources come from the program's main module when the frame names none.
HMODULE ResourceModule(const FrameData* data) {
  return data->hmodResources ? data->hmodResources : pm::dos::MainModule();
}

// The picture of a system menu made for FCF_SYSMENU: a bar, as on a window's close box.
HBITMAP SystemMenuGlyph() {
  // One picture serves the system menus of all frames; it is made on first use, and call_once
  // keeps two threads from registering it twice.
  static std::once_flag once;
  static HBITMAP glyph = NULLHANDLE;
  std::call_once(once, [] {
    PointerImage image;
    image.width = 14;
    image.height = 14;
    image.argb.assign(14 * 14, 0);
    for (LONG row = 6; row < 9; ++row) {
      // Pixels left at 0 are transparent. The bar covers columns 2 to 11, black in rows 6 and 7
      // and white in row 8.
      for (LONG col = 2; col < 12; ++col) image.argb[row * 14 + col] = row == 8 ? 0xFFFFFFFF : 0xFF000000;
    }
    glyph = RegisterPointerImage(std::move(image));
  });
  return glyph;
}

// MIT_END appends, so the order of the calls is the order in the menu.
void InsertItem(HWND menu, USHORT id, USHORT style, HWND submenu, ULONG handle, PCSZ text) {
  MENUITEM item{MIT_END, style, 0, id, submenu, handle};
  WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&item), MPFROMP(text));
}

// A title-bar button whose submenu holds the frame's system commands.
void CreateSystemMenu(HWND frame, ULONG flags) {
  // Created without a size: ComputeFrameLayout gives it its square in the title-bar row.
  HWND sysMenu = WinCreateWindow(frame, WC_MENU, "", MS_TITLEBUTTON | WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP,
                                 FID_SYSMENU, nullptr, nullptr);
  if (!sysMenu) return;
  // A child of the desktop, so the frame's edges do not clip it, but owned by the title-bar
  // button.
  HWND commands = WinCreateWindow(HWND_DESKTOP, WC_MENU, "", 0, 0, 0, 0, 0, sysMenu, HWND_TOP, SC_SYSMENU,
                                  nullptr, nullptr);
  if (!commands) return;
  // MIS_SYSCOMMAND makes a choice arrive as WM_SYSCOMMAND instead of WM_COMMAND.
  constexpr USHORT kCommand = MIS_TEXT | MIS_SYSCOMMAND;
  // FCF_MINMAX covers both button flags, so either button alone is enough for this item.
  if (flags & FCF_MINMAX) InsertItem(commands, SC_RESTORE, kCommand, NULLHANDLE, 0, "~Restore\tAlt+F5");
  InsertItem(commands, SC_MOVE, kCommand, NULLHANDLE, 0, "~Move\tAlt+F7");
  if (flags & FCF_SIZEBORDER) InsertItem(commands, SC_SIZE, kCommand, NULLHANDLE, 0, "~Size\tAlt+F8");
  if (flags & FCF_MINBUTTON) InsertItem(commands, SC_MINIMIZE, kCommand, NULLHANDLE, 0, "Mi~nimize\tAlt+F9");
  if (flags & FCF_MAXBUTTON) InsertItem(commands, SC_MAXIMIZE, kCommand, NULLHANDLE, 0, "Ma~ximize\tAlt+F10");
  InsertItem(commands, 0, MIS_SEPARATOR, NULLHANDLE, 0, "");
  InsertItem(commands, SC_CLOSE, kCommand, NULLHANDLE, 0, "~Close\tAlt+F4");
  InsertItem(sysMenu, SC_SYSMENU, MIS_BITMAP | MIS_SUBMENU, commands, SystemMenuGlyph(), "");
}

}  // namespace

// The handle is remembered in any case; the picture goes to the display only for a top-level frame
// whose icon has a known image.
void SetFrameIcon(HWND frame, FrameData* data, HPOINTER icon) {
  data->icon = icon;
  const PointerImage* image = icon ? FindPointerImage(icon) : nullptr;
  if (!image || WinQueryWindow(frame, QW_PARENT) != HWND_DESKTOP) return;
  if (display::Driver* driver = display::Current()) {
    driver->SetSurfaceIcon(frame, image->argb.data(), image->width, image->height);
  }
}

// Icon, accelerator table and menu share the one resource id.
void LoadFrameResources(HWND frame, FrameData* data) {
  HMODULE hmod = ResourceModule(data);
  if (data->flags & FCF_ICON)
    SetFrameIcon(frame, data, WinLoadPointer(HWND_DESKTOP, hmod, data->idResources));
  if (data->flags & FCF_ACCELTABLE) {
    data->accel = WinLoadAccelTable(WinQueryAnchorBlock(frame), hmod, data->idResources);
    // After a failed load both fields say there is no table, so keys go untranslated and nothing
    // is destroyed later.
    data->ownsAccel = data->accel != NULLHANDLE;
  }
  if (data->flags & FCF_SYSMENU) CreateSystemMenu(frame, data->flags);
  if (data->flags & FCF_MENU) WinLoadMenu(frame, hmod, data->idResources);
}

// Destroys only a table that LoadFrameResources loaded; one that came from elsewhere is just
// forgotten. A second call does nothing, as both fields are reset.
void ReleaseFrameResources(FrameData* data) {
  if (data->ownsAccel) WinDestroyAccelTable(data->accel);
  data->accel = NULLHANDLE;
  data->ownsAccel = false;
}

bool TranslateFrameAccel(HWND frame, FrameData* data, PQMSG qmsg) {
  return data->accel && WinTranslateAccel(WinQueryAnchorBlock(frame), frame, data->accel, qmsg);
}

void OpenFrameMenu(HWND frame, ULONG id) {
  if (HWND menu = WinWindowFromID(frame, id)) {
    // The first flag opens the submenu at once, which is wanted for the system menu; the menu bar
    // only enters menu mode.
    WinSendMsg(menu, MM_STARTMENUMODE, MPFROM2SHORT(id == FID_SYSMENU, FALSE), MPVOID);
  }
}

}  // namespace pm::win
