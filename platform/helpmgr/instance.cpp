// Help instances: made from a HELPINIT with the program's help tables and its help library, tied to
// frames, and the window procedure that carries out the requests programs send them.
#include "helpmgr/help.h"

#include <pm/pmframe.h>

#include "helpmgr/helpfile.h"
#include "pmwin/control.h"
#include "pmwin/resources.h"

#include <mutex>

namespace pm::help {
namespace {

using Result = std::optional<MRESULT>;

constexpr const char* kInstanceClass = "#HelpInstance";
constexpr LONG kMaxChain = 64;  // parents and owners walked at most, against a cycle of owners

// Which frame is tied to which instance. Frames and instances may belong to any thread.
struct Associations {
  std::mutex mutex;
  std::map<HWND, HWND> instanceOf;  // frame -> instance
};

Associations& Ties() {
  // Allocated and never deleted, so no destructor runs at process exit while another thread may
  // still be looking up a tie.
  static auto* ties = new Associations;  // used until the process ends
  return *ties;
}

// Drops every frame tied to the instance, since one instance may serve several. The iterator comes
// either from erase or from std::next, because an erased one must not be advanced.
void Untie(HWND instance) {
  Associations& a = Ties();
  std::lock_guard<std::mutex> lock(a.mutex);
  for (auto it = a.instanceOf.begin(); it != a.instanceOf.end();) {
    it = it->second == instance ? a.instanceOf.erase(it) : std::next(it);
  }
}

HWND TiedInstance(HWND hwnd) {
  Associations& a = Ties();
  std::lock_guard<std::mutex> lock(a.mutex);
  auto it = a.instanceOf.find(hwnd);
  return it == a.instanceOf.end() ? NULLHANDLE : it->second;
}

// First means lowest in the map's order of handles, not the frame tied earliest. Frames that have
// been destroyed are passed over, because their ties may still be in the map.
HWND FirstTiedFrame(HWND instance) {
  Associations& a = Ties();
  std::lock_guard<std::mutex> lock(a.mutex);
  for (const auto& [frame, tied] : a.instanceOf) {
    if (tied == instance && WinIsWindow(NULLHANDLE, frame)) return frame;
  }
  return NULLHANDLE;
}

// ---- Requests -----------------------------------------------------------------------------------------

Result DisplayHelp(HWND hwnd, Instance& inst, MPARAM mp1, MPARAM mp2) {
  // The second parameter decides how the first is read: as a pointer to a panel name, or as a
  // number in its low 16 bits. A null name, an unknown name and an instance without a library all
  // end in the same error.
  if (LONGFROMMP(mp2) == HM_PANELNAME) {
    const char* name = static_cast<const char*>(mp1);
    const Library* library = LibraryOf(inst);
    const Panel* panel = library && name ? library->FindByName(name) : nullptr;
    if (!panel) return MRFROMLONG(HMERR_PANEL_NOT_FOUND);
    return MRFROMLONG(ShowPanel(hwnd, *library, panel->id));
  }
  USHORT id = SHORT1FROMMP(mp1);
  // Panel id 0 stands for the built-in help on using help, which needs no library file and so
  // works even when the instance's own could not be loaded.
  if (id == 0) return MRFROMLONG(ShowPanel(hwnd, UsingHelpLibrary(), UsingHelpLibrary().panels.front().id));
  const Library* library = LibraryOf(inst);
  if (!library) return MRFROMLONG(HMERR_PANEL_NOT_FOUND);
  return MRFROMLONG(ShowPanel(hwnd, *library, id));
}

// The keys panel is the active window's to name.
Result KeysHelp(HWND hwnd, Instance& inst) {
  HWND app = ApplicationWindow(hwnd);
  // Zero means no panel, both as the application's reply and when there is no application window
  // to ask.
  ULONG panel = app ? LONGFROMMR(WinSendMsg(app, HM_QUERY_KEYS_HELP, MPVOID, MPVOID)) : 0;
  // The application runs its own code while it answers and may destroy this instance. The handle
  // is therefore looked up again before `inst` is touched, as the reference would dangle once the
  // state is released.
  if (!panel || !InstanceOf(hwnd)) return MRFROMLONG(HMERR_NO_KEYS_PANEL);
  const Library* library = LibraryOf(inst);
  if (!library) return MRFROMLONG(HMERR_PANEL_NOT_FOUND);
  return MRFROMLONG(ShowPanel(hwnd, *library, panel));
}

Result ExtendedHelp(HWND hwnd, Instance& inst) {
  HWND app = ApplicationWindow(hwnd);
  // The help table is keyed by window id, so the entry is found through the id of the window that
  // answers for the application. Having no such window and having no entry for it give the same
  // error.
  const ResHelpItem* entry = app ? inst.tables.EntryFor(WinQueryWindowUShort(app, QWS_ID)) : nullptr;
  if (!entry) return MRFROMLONG(HMERR_HELPITEM_NOT_FOUND);
  const Library* library = LibraryOf(inst);
  if (!library) return MRFROMLONG(HMERR_PANEL_NOT_FOUND);
  return MRFROMLONG(ShowPanel(hwnd, *library, entry->extendedHelpPanel));
}

// The handle is stored unchecked, and may be null to clear the choice. ApplicationWindow tests
// that it is still a window each time it is used.
Result SetActiveWindow(Instance& inst, HWND active) {
  inst.active = active;
  return MRFROMLONG(TRUE);
}

Result Query(HWND hwnd, const Instance& inst, USHORT what) {
  switch (what) {
    case HMQW_COVERPAGE: return MRFROMLONG(inst.viewer);
    case HMQW_ACTIVEWINDOW: return MRFROMLONG(inst.active);
    case HMQW_VIEWEDPAGE: return MRFROMLONG(ShownPanel(hwnd));
    default: return MRFROMLONG(0);
  }
}

Result Dismiss(Instance& inst) {
  if (inst.viewer) WinSendMsg(inst.viewer, WM_CLOSE, MPVOID, MPVOID);
  return MRFROMLONG(0);
}

// The help window is closed first, while the instance's state still exists for anything that asks
// for it during the close. The ties go next, and the state is released last; after that no
// reference to the Instance may be used. The empty result lets the default procedure see
// WM_DESTROY too.
Result OnDestroy(HWND hwnd) {
  if (Instance* inst = InstanceOf(hwnd); inst && inst->viewer) {
    WinSendMsg(inst->viewer, WM_CLOSE, MPVOID, MPVOID);
  }
  Untie(hwnd);
  win::ReleaseState<Instance>(hwnd);
  return std::nullopt;
}

Result Dispatch(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Instance* inst = win::StateOf<Instance>(hwnd);
  // Messages that arrive while the window is being created, before its state is attached, go to
  // the default procedure.
  if (!inst) return std::nullopt;
  switch (msg) {
    case WM_DESTROY: return OnDestroy(hwnd);
    case HM_DISPLAY_HELP: return DisplayHelp(hwnd, *inst, mp1, mp2);
    case HM_HELP_INDEX: return MRFROMLONG(ShowIndex(hwnd));
    case HM_HELP_CONTENTS: return MRFROMLONG(ShowContents(hwnd));
    case HM_KEYS_HELP: return KeysHelp(hwnd, *inst);
    case HM_EXT_HELP: return ExtendedHelp(hwnd, *inst);
    case HM_SET_ACTIVE_WINDOW: return SetActiveWindow(*inst, HWNDFROMMP(mp1));
    case HM_DISMISS_WINDOW: return Dismiss(*inst);
    case HM_QUERY: return Query(hwnd, *inst, SHORT2FROMMP(mp1));
    default: return std::nullopt;
  }
}

MRESULT EXPENTRY InstanceWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (Result result = Dispatch(hwnd, msg, mp1, mp2)) return *result;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The help table named by a HELPINIT: a resource id in the 0xFFFF high-word form.
std::optional<HelpTables> TablesOf(const HELPINIT& init, const void* caller) {
  auto raw = reinterpret_cast<uintptr_t>(init.phtHelpTable);
  // The value must be exactly 0xFFFF above its low 16 bits, so 0xFFFF0064 names table 100, while
  // an ordinary pointer or null yields no tables.
  if ((raw >> 16) != 0xFFFF) return std::nullopt;
  HMODULE module = win::ResolveModule(init.hmodHelpTableModule, caller);
  return LoadHelpTables(win::ResourcesOf(module), static_cast<ULONG>(raw & 0xFFFF));
}

// The library is read whole once, so that a missing or damaged file is reported at once; what was
// read is let go until the first request needs it.
ULONG CheckLibrary(Instance& inst) {
  std::optional<std::string> path = FindLibraryFile(inst.libraryName);
  if (!path) return HMERR_OPEN_LIB_FILE;
  LoadError error = LoadError::None;
  if (!LoadLibraryFile(*path, &error)) {
    // A file that was found but cannot be opened counts as a read error; the open error is kept
    // for a library that was not found at all.
    return error == LoadError::Invalid ? HMERR_INVALID_LIB_FILE : HMERR_READ_LIB_FILE;
  }
  inst.libraryFile = std::move(*path);
  return 0;
}

}  // namespace

Instance* InstanceOf(HWND hwndHelp) {
  if (!hwndHelp || !WinIsWindow(NULLHANDLE, hwndHelp)) return nullptr;
  char cls[32];
  WinQueryClassName(hwndHelp, sizeof cls, cls);
  // The class is compared before the state is fetched, because a window of another class would
  // hold a state of another type.
  if (std::string(cls) != kInstanceClass) return nullptr;
  return win::StateOf<Instance>(hwndHelp);
}

// Loads on first use and keeps the result for the life of the instance, so the pointer stays good
// until the instance is destroyed. Callers must be ready for null.
const Library* LibraryOf(Instance& inst) {
  if (!inst.library && !inst.libraryFile.empty()) {
    LoadError error = LoadError::None;
    if (std::optional<Library> library = LoadLibraryFile(inst.libraryFile, &error)) {
      inst.library = std::make_unique<Library>(std::move(*library));
    }
    // Read once: a file damaged or removed since it was checked leaves the instance without its
    // library, as a bad file at the start does.
    inst.libraryFile.clear();
  }
  return inst.library.get();
}

HWND ApplicationWindow(HWND hwndHelp) {
  Instance* inst = InstanceOf(hwndHelp);
  if (!inst) return NULLHANDLE;
  if (inst->active && WinIsWindow(NULLHANDLE, inst->active)) return inst->active;
  HWND frame = FirstTiedFrame(hwndHelp);
  // Programs usually handle messages in the client window, so it is preferred to the frame; a
  // frame without a client answers itself.
  HWND client = frame ? WinWindowFromID(frame, FID_CLIENT) : NULLHANDLE;
  return client ? client : frame;
}

}  // namespace pm::help

using namespace pm::help;

// Problems with the help table or the library do not stop the creation: the window is still made
// and the code is left in ulReturnCode. A caller must look at that field as well as at the handle.
HWND WinCreateHelpInstance(HAB, PHELPINIT init) {
  pthread_testcancel();
  // Taken here and not in a helper, since it must be the address in the program that made this
  // call; TablesOf uses it to resolve the module holding the help table.
  const void* caller = __builtin_return_address(0);
  if (!init) return NULLHANDLE;
  if (init->cb != sizeof(HELPINIT)) {
    init->ulReturnCode = HMERR_INVALID_INIT_STRUCTURE;
    return NULLHANDLE;
  }
  WinRegisterClass(NULLHANDLE, kInstanceClass, InstanceWindowProc, 0, pm::win::kControlWindowData);
  InstallRequestHandler();
  auto inst = std::make_unique<Instance>();
  inst->title = init->pszHelpWindowTitle ? init->pszHelpWindowTitle : "";
  inst->libraryName = init->pszHelpLibraryName ? init->pszHelpLibraryName : "";
  inst->showPanelIds = init->fShowPanelId == CMIC_SHOW_PANEL_ID;
  std::optional<HelpTables> tables = TablesOf(*init, caller);
  init->ulReturnCode = tables ? CheckLibrary(*inst) : HMERR_HELPTABLE_UNDEFINE;
  if (tables) inst->tables = std::move(*tables);
  // A child of the object window, so it is never shown and serves only to receive messages.
  HWND hwnd = WinCreateWindow(HWND_OBJECT, kInstanceClass, nullptr, 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0,
                              nullptr, nullptr);
  if (!hwnd) return NULLHANDLE;
  pm::win::AttachState(hwnd, std::move(inst));
  return hwnd;
}

BOOL WinDestroyHelpInstance(HWND hwndHelpInstance) {
  pthread_testcancel();
  if (!InstanceOf(hwndHelpInstance)) return FALSE;
  return WinDestroyWindow(hwndHelpInstance);
}

BOOL WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp) {
  pthread_testcancel();
  if (!hwndApp || !WinIsWindow(NULLHANDLE, hwndApp)) return FALSE;
  // Checked before the lock is taken, which keeps the window calls out of the locked section.
  if (hwndHelpInstance && !InstanceOf(hwndHelpInstance)) return FALSE;
  Associations& a = Ties();
  std::lock_guard<std::mutex> lock(a.mutex);
  if (hwndHelpInstance) {
    // A window has one instance at most: a new tie replaces the old one. A null instance removes
    // the tie, and that succeeds even if there was none.
    a.instanceOf[hwndApp] = hwndHelpInstance;
  } else {
    a.instanceOf.erase(hwndApp);
  }
  return TRUE;
}

// Climbs from the window until it meets one tied to a live instance. A tie to a dead instance does
// not end the search, so an outer frame can still answer.
HWND WinQueryHelpInstance(HWND hwndApp) {
  pthread_testcancel();
  HWND hwnd = hwndApp;
  for (LONG steps = 0; hwnd && hwnd != HWND_DESKTOP && hwnd != HWND_OBJECT && steps < kMaxChain; ++steps) {
    if (!WinIsWindow(NULLHANDLE, hwnd)) return NULLHANDLE;
    HWND instance = TiedInstance(hwnd);
    if (instance && InstanceOf(instance)) return instance;
    HWND parent = WinQueryWindow(hwnd, QW_PARENT);
    // The parent is followed while it is a real window. At the top, where the parent is the
    // desktop or the object window, the walk goes on through the owner, so a dialog can reach the
    // instance of the frame that owns it.
    hwnd = parent && parent != HWND_DESKTOP && parent != HWND_OBJECT ? parent : WinQueryWindow(hwnd, QW_OWNER);
  }
  return NULLHANDLE;
}
