// The dialog manager: dialogs made from templates, modeless and modal, and their dismissal.
#include <pm/pmframe.h>

#include "pmgpi/gpi.h"
#include "pmwin/control.h"
#include "pmwin/dialog/dialog.h"
#include "pmwin/resources.h"
#include "pmwin/win.h"

#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace pm::win {
namespace {

// What the dialog manager knows of each dialog, from its creation to its destruction.
struct DialogState {
  PFNWP proc = nullptr;
  HWND initialFocus = NULLHANDLE;  // given the focus when the dialog is first processed
  bool modal = false;              // inside WinProcessDlg
  bool dismissed = false;
  bool endedInInit = false;  // dismissed by its WM_INITDLG: the first WinProcessDlg returns at once
  ULONG result = 0;
  HWND disabledOwner = NULLHANDLE;  // the window a modal run disabled, enabled again at its end
};

// Dialogs are looked up from any thread (WinDismissDlg), so the table has a lock of its own; it is
// never held while a window procedure runs.
struct DialogTable {
  std::mutex mutex;
  std::unordered_map<HWND, DialogState> dialogs;
};

DialogTable& Dialogs() {
  static auto* table = new DialogTable;  // outlives every thread that may still dismiss a dialog
  return *table;
}

// Runs `f` on the dialog's state under the table's lock; false when hwnd is no dialog.
template <typename F>
bool Update(HWND hwnd, F&& f) {
  DialogTable& t = Dialogs();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.dialogs.find(hwnd);
  if (it == t.dialogs.end()) return false;
  f(it->second);
  return true;
}

std::optional<DialogState> Snapshot(HWND hwnd) {
  std::optional<DialogState> copy;
  Update(hwnd, [&](DialogState& d) { copy = d; });
  return copy;
}

// Enables again the window that a modal run disabled, once.
void ReleaseOwner(HWND hwnd) {
  HWND owner = NULLHANDLE;
  Update(hwnd, [&](DialogState& d) { owner = std::exchange(d.disabledOwner, NULLHANDLE); });
  if (owner) WinEnableWindow(owner, TRUE);
}

MRESULT EXPENTRY DialogFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PFNWP proc = nullptr;
  Update(hwnd, [&](DialogState& d) { proc = d.proc; });
  MRESULT result = proc ? proc(hwnd, msg, mp1, mp2) : WinDefDlgProc(hwnd, msg, mp1, mp2);
  if (msg == WM_DESTROY) {
    ReleaseOwner(hwnd);
    DialogTable& t = Dialogs();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.dialogs.erase(hwnd);
  }
  return result;
}

// Presentation parameters as WinCreateWindow takes them: a byte count, then (id, size, bytes).
std::vector<BYTE> PackPresParams(const std::vector<ResPresParam>& params) {
  if (params.empty()) return {};
  std::vector<BYTE> out(sizeof(ULONG));
  auto append = [&](const void* data, size_t n) {
    const auto* bytes = static_cast<const BYTE*>(data);
    out.insert(out.end(), bytes, bytes + n);
  };
  for (const ResPresParam& p : params) {
    ULONG id = p.id, cb = static_cast<ULONG>(p.value.size());
    append(&id, sizeof id);
    append(&cb, sizeof cb);
    append(p.value.data(), p.value.size());
  }
  ULONG total = static_cast<ULONG>(out.size() - sizeof(ULONG));
  memcpy(out.data(), &total, sizeof total);
  return out;
}

HWND TopLevelOwner(HWND dialog) {
  HWND owner = WinQueryWindow(dialog, QW_OWNER);
  Guard lock(S().mutex);
  if (!owner || !Find(owner)) return NULLHANDLE;
  HWND top = TopLevelOf(owner);
  if (!top || top == HWND_DESKTOP || top == HWND_OBJECT || IsDescendant(dialog, top)) return NULLHANDLE;
  return top;
}

bool FocusInside(HWND dialog) {
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  return focus && WinIsChild(focus, dialog);
}

}  // namespace

bool IsDialog(HWND hwnd) {
  return Snapshot(hwnd).has_value();
}

// ---- Building dialogs ----------------------------------------------------------------------------------

POINTL DialogUnitsToPixels(const std::string& fontNameSize, LONG x, LONG y) {
  FONTMETRICS fm{};
  if (!gpi::QueryFontMetrics(fontNameSize, &fm)) gpi::QueryFontMetrics(gpi::DefaultFont(), &fm);
  return POINTL{x * fm.lAveCharWidth / 4, y * fm.lMaxBaselineExt / 8};
}

HWND CreateDialogFrame(HWND hwndParent, HWND hwndOwner, const ResDialogItem& frame, HMODULE hmod,
                       ULONG idResources) {
  std::string cls =
      frame.className.empty() || frame.className == WC_FRAME ? kDialogFrameClass : frame.className;
  if (hwndParent != HWND_DESKTOP && cls == kDialogFrameClass) cls = WC_FRAME;
  FRAMECDATA fcd{sizeof(FRAMECDATA), frame.frameFlags, hmod, static_cast<USHORT>(idResources)};
  std::vector<BYTE> pp = PackPresParams(frame.presParams);
  return WinCreateWindow(hwndParent, cls.c_str(), frame.text.c_str(), frame.style & ~WS_VISIBLE, 0, 0, 0, 0,
                         hwndOwner, HWND_TOP, frame.id, &fcd, pp.empty() ? nullptr : pp.data());
}

HWND CreateDialogItem(HWND dialog, const ResDialogItem& item, const RECTL& rect, PVOID ctlData) {
  std::vector<BYTE> pp = PackPresParams(item.presParams);
  // Items are made in template order, each below the ones before: z-order is the tab order.
  return WinCreateWindow(dialog, item.className.c_str(), item.text.c_str(), item.style, rect.xLeft,
                         rect.yBottom, rect.xRight - rect.xLeft, rect.yTop - rect.yBottom, dialog,
                         HWND_BOTTOM, item.id, ctlData, pp.empty() ? nullptr : pp.data());
}

void SizeDialogForClient(HWND dialog, LONG x, LONG y, LONG cx, LONG cy, POINTL* clientOrigin) {
  RECTL r{0, 0, cx, cy};
  WinCalcFrameRect(dialog, &r, FALSE);
  *clientOrigin = POINTL{-r.xLeft, -r.yBottom};
  WinSetWindowPos(dialog, NULLHANDLE, x, y, r.xRight - r.xLeft, r.yTop - r.yBottom, SWP_MOVE | SWP_SIZE);
}

HWND StartDialog(HWND dialog, PFNWP proc, PVOID createParams, bool show, HWND focus) {
  if (!focus) focus = FirstFocusItem(dialog);
  {
    DialogTable& t = Dialogs();
    std::lock_guard<std::mutex> lock(t.mutex);
    DialogState& d = t.dialogs[dialog];
    d.proc = proc;
    d.initialFocus = focus;
  }
  WinSetWindowPtr(dialog, QWP_PFNWP, reinterpret_cast<PVOID>(DialogFrameProc));
  // TRUE from WM_INITDLG: the procedure has placed the focus itself.
  bool focusPlaced = WinSendMsg(dialog, WM_INITDLG, MPFROMHWND(focus), createParams) != nullptr;
  if (!WinIsWindow(NULLHANDLE, dialog)) return NULLHANDLE;
  Update(dialog, [&](DialogState& d) {
    if (focusPlaced) d.initialFocus = NULLHANDLE;
    d.endedInInit = d.dismissed;
  });
  if (show) WinShowWindow(dialog, TRUE);
  // A dialog that is on show gets its focus now; a hidden one when it is processed.
  bool topLevel = WinQueryWindow(dialog, QW_PARENT) == HWND_DESKTOP;
  if (!focusPlaced && topLevel && focus && WinIsWindowVisible(dialog) && !FocusInside(dialog)) {
    WinSetFocus(HWND_DESKTOP, focus);
  }
  return WinIsWindow(NULLHANDLE, dialog) ? dialog : NULLHANDLE;
}

HWND CreateDialogFromTemplate(HWND hwndParent, HWND hwndOwner, const ResDialog& tmpl, PFNWP proc,
                              HMODULE hmod, PVOID createParams) {
  HWND dialog = CreateDialogFrame(hwndParent, hwndOwner, tmpl.frame, hmod, tmpl.id);
  if (!dialog) return NULLHANDLE;
  std::string font;
  {
    Guard lock(S().mutex);
    if (Window* w = Find(dialog)) font = EffectiveFontLocked(w);
  }
  // The template gives the size of the dialog's inside; its frame controls and border come on top.
  POINTL at = DialogUnitsToPixels(font, tmpl.frame.x, tmpl.frame.y);
  POINTL size = DialogUnitsToPixels(font, tmpl.frame.cx, tmpl.frame.cy);
  POINTL origin;
  SizeDialogForClient(dialog, at.x, at.y, size.x, size.y, &origin);
  for (const ResDialogItem& item : tmpl.items) {
    POINTL p = DialogUnitsToPixels(font, item.x, item.y);
    POINTL s = DialogUnitsToPixels(font, item.cx, item.cy);
    RECTL rect{origin.x + p.x, origin.y + p.y, origin.x + p.x + s.x, origin.y + p.y + s.y};
    std::vector<BYTE> ctlData = item.ctlData;  // WinCreateWindow takes its creation data writable
    CreateDialogItem(dialog, item, rect, ctlData.empty() ? nullptr : ctlData.data());
  }
  return StartDialog(dialog, proc, createParams, tmpl.frame.style & WS_VISIBLE);
}

}  // namespace pm::win

using namespace pm::win;

namespace {

HWND LoadDialog(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams, const void* caller) {
  HMODULE module = ResolveModule(hmod, caller);
  const PmResources* res = ResourcesOf(module);
  if (!res) return NULLHANDLE;
  for (const ResDialog& d : res->dialogs) {
    if (d.id == idDlg) {
      return CreateDialogFromTemplate(hwndParent ? hwndParent : HWND_DESKTOP, hwndOwner, d, pfnDlgProc,
                                      module, pCreateParams);
    }
  }
  return NULLHANDLE;
}

}  // namespace

HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams) {
  pthread_testcancel();
  return LoadDialog(hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams,
                    __builtin_return_address(0));
}

ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams) {
  pthread_testcancel();
  HWND dialog =
      LoadDialog(hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams, __builtin_return_address(0));
  if (!dialog) return DID_ERROR;
  ULONG result = WinProcessDlg(dialog);
  WinDestroyWindow(dialog);
  return result;
}

ULONG WinProcessDlg(HWND hwndDlg) {
  pthread_testcancel();
  std::optional<DialogState> state = Snapshot(hwndDlg);
  if (!state) return DID_ERROR;
  // Without a display nobody could answer it.
  if (pm::display::Driver* driver = pm::display::Current(); driver && driver->Lost()) return DID_ERROR;
  if (state->endedInInit) {
    Update(hwndDlg, [](DialogState& d) { d.endedInInit = false; });
    return state->result;
  }
  Update(hwndDlg, [](DialogState& d) {
    d.modal = true;
    d.dismissed = false;
  });
  HWND owner = TopLevelOwner(hwndDlg);
  if (owner && WinIsWindowEnabled(owner)) {
    Update(hwndDlg, [&](DialogState& d) { d.disabledOwner = owner; });
    WinEnableWindow(owner, FALSE);
  }
  WinSetWindowPos(hwndDlg, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER);
  if (!FocusInside(hwndDlg)) {
    HWND focus = state->initialFocus;
    if (focus && WinIsWindow(NULLHANDLE, focus) && WinIsChild(focus, hwndDlg)) {
      WinSetFocus(HWND_DESKTOP, focus);
    } else {
      WinSetActiveWindow(HWND_DESKTOP, hwndDlg);
    }
  }
  // The loop serves every window of the thread, so the others keep painting and answering.
  HAB hab = WinQueryAnchorBlock(hwndDlg);
  QMSG qmsg;
  for (;;) {
    state = Snapshot(hwndDlg);
    if (!state) return DID_ERROR;  // destroyed while it ran
    if (state->dismissed) break;
    if (!WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
      WinPostMsg(NULLHANDLE, WM_QUIT, qmsg.mp1, qmsg.mp2);  // the program's own loop must see it too
      WinDismissDlg(hwndDlg, DID_ERROR);
      continue;
    }
    WinDispatchMsg(hab, &qmsg);
  }
  Update(hwndDlg, [](DialogState& d) { d.modal = false; });
  return state->result;
}

BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult) {
  pthread_testcancel();
  if (!Snapshot(hwndDlg)) return FALSE;
  // The owner is enabled again before the dialog goes, so that it can take the activation back.
  HWND owner = TopLevelOwner(hwndDlg);
  ReleaseOwner(hwndDlg);
  bool hadFocus = FocusInside(hwndDlg) || WinQueryFocus(HWND_DESKTOP) == hwndDlg;
  WinShowWindow(hwndDlg, FALSE);
  if (hadFocus && owner && WinIsWindowEnabled(owner)) WinSetActiveWindow(HWND_DESKTOP, owner);
  // Marked last: a modal loop that sees it ends, and a caller on another thread is done by then.
  bool modal = false;
  Update(hwndDlg, [&](DialogState& d) {
    d.dismissed = true;
    d.result = usResult;
    modal = d.modal;
  });
  if (modal) WinPostMsg(hwndDlg, WM_NULL, MPVOID, MPVOID);  // wakes the loop, from any thread
  return TRUE;
}
