// Where help requests leave the window services: F1, help buttons and help menu items end up here,
// and the help manager, a module above the window services, takes them from here.
#pragma once

#include <pm/pmdef.h>

namespace pm::win {

struct HelpRequest {
  enum class Context { Window, Menu };
  Context context = Context::Window;
  HWND window = NULLHANDLE;  // the window WM_HELP reached, or the root of the open menu
  USHORT item = 0;           // the highlighted menu item (Context::Menu)
};

// The help manager installs its handler once; until then requests go nowhere.
using HelpHandler = void (*)(const HelpRequest& request);
void SetHelpHandler(HelpHandler handler);
void RequestHelp(const HelpRequest& request);

}  // namespace pm::win
