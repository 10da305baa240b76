// Internals of the help manager: help instances and the windows tied to them, the help tables,
// where help libraries are found, and the help window.
#pragma once

#include <pm/pmhelp.h>
#include <pm/pmres.h>
#include <pm/pmwin.h>

#include "helpmgr/document.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pm::help {

// ---- Help tables (tables.cpp) --------------------------------------------------------------------

// A program's help table with the subtables it names, copied out of its resources.
struct HelpTables {
  std::vector<ResHelpItem> entries;
  std::map<ULONG, std::vector<std::pair<ULONG, ULONG>>> subtables;

  const ResHelpItem* EntryFor(ULONG windowId) const;
  // The panel of an item in the subtable of the window's entry.
  std::optional<ULONG> PanelFor(const ResHelpItem& entry, ULONG item) const;
};

// Null when the resources hold no help table of that id.
std::optional<HelpTables> LoadHelpTables(const PmResources* resources, ULONG tableId);

// What a help request for a window (and an item of it) comes to.
struct Lookup {
  enum class Outcome { Panel, ItemNotFound, NoEntry };
  Outcome outcome = Outcome::NoEntry;
  ULONG panel = 0;     // the item's panel, or the extended help when there is no item
  ULONG extended = 0;  // the entry's extended help
};
Lookup LookUp(const HelpTables& tables, ULONG windowId, std::optional<ULONG> item);

// ---- Finding a library (locate.cpp) -----------------------------------------------------------------

// Where a library named `name` lies, tried in the documented order; a name with a '/' is taken as
// it is. Null when it is nowhere.
std::optional<std::string> FindLibraryFile(const std::string& name);

// ---- Instances (instance.cpp) -------------------------------------------------------------------------

struct Instance {
  std::string title;
  std::string libraryName;
  // The library file, found and checked when the instance is made; its contents are read again at the
  // first request, so that a program whose help is never asked for does not hold them.
  std::string libraryFile;
  std::unique_ptr<Library> library;  // null until then, and when it could not be loaded
  HelpTables tables;
  bool showPanelIds = false;
  HWND active = NULLHANDLE;  // set by HM_SET_ACTIVE_WINDOW
  HWND viewer = NULLHANDLE;  // the help window's frame, made at the first panel shown
};

Instance* InstanceOf(HWND hwndHelp);  // null unless hwndHelp is a live help instance
// The instance's library, read at the first call; null when it could not be.
const Library* LibraryOf(Instance& inst);
// The window that answers for the application: the active window, else the client of the first
// frame tied to the instance (or that frame).
HWND ApplicationWindow(HWND hwndHelp);

// The built-in help on using help, and whether a library is it.
const Library& UsingHelpLibrary();

// Shows a panel of a library in the instance's help window, making the window when needed;
// 0 or HMERR_PANEL_NOT_FOUND.
ULONG ShowPanel(HWND hwndHelp, const Library& library, uint32_t panelId);
ULONG ShowIndex(HWND hwndHelp);
// The instance whose help window holds the window, NULLHANDLE when it lies in none.
HWND InstanceOfHelpWindow(HWND hwnd);
// The panel on show in the instance's help window, 0 when none is.
uint32_t ShownPanel(HWND hwndHelp);
ULONG ShowContents(HWND hwndHelp);

// ---- Requests from F1, help buttons and menus (request.cpp) --------------------------------------------
void InstallRequestHandler();

}  // namespace pm::help
