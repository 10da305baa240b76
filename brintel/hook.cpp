// The resume keys: entering and removing a frame's key, and the session's input hook that brings the
// frame back when its key is pressed in any program. The process that owns a frame also holds its key
// on the display, so that the key reaches it while another program has the keyboard.
#include <brintel.h>

#include "keytable.h"
#include "shared.h"

namespace brintel {
namespace {

constexpr char kKeyTaken[] = "The requested hook key is actually used by another window!\nIt cannot be installed!";
constexpr char kTableFull[] = "Hook keys storage space limit reached!\nThis key cannot be installed!";

HMODULE LibraryModule() {
  HMODULE module = NULLHANDLE;
  DosQueryModuleHandle("brintel", &module);
  return module;
}

PFN HookProcedure() {
  return reinterpret_cast<PFN>(reinterpret_cast<void*>(HookFunc));
}

// The hook is set exactly while the table holds a record; both happen under the data's lock.
void SetSessionHook(HAB hab) {
  WinSetHook(hab, NULLHANDLE, HK_INPUT, HookProcedure(), LibraryModule());
}

void ReleaseSessionHook(HAB hab) {
  WinReleaseHook(hab, NULLHANDLE, HK_INPUT, HookProcedure(), LibraryModule());
}

void DropDeadOwnersLocked(SharedData& data, HAB hab) {
  if (DropDeadOwners(data) && data.cHookKeys == 0) ReleaseSessionHook(hab);
}

void Warn(const char* text) {
  WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text, "WARNING", 0, MB_OK | MB_ICONEXCLAMATION);
}

Entered Enter(HWND frame, const HOOKKEY& key) {
  HAB hab = WinQueryAnchorBlock(frame);
  SharedData* data = Shared();
  SharedLock lock(data);
  if (!lock) return Entered::NoKey;
  DropDeadOwnersLocked(*data, hab);
  bool first = data->cHookKeys == 0;
  Entered entered = EnterKey(*data, frame, key, ThisProcess());
  if (entered == Entered::Added && first) SetSessionHook(hab);
  return entered;
}

bool Remove(HWND frame) {
  HAB hab = WinQueryAnchorBlock(frame);
  SharedData* data = Shared();
  SharedLock lock(data);
  if (!lock) return false;
  DropDeadOwnersLocked(*data, hab);
  if (!RemoveKey(*data, frame)) return false;
  if (data->cHookKeys == 0) ReleaseSessionHook(hab);
  return true;
}

// A dialog whose process ended while it silenced the keys no longer does.
KeyTable ReadTable() {
  SharedData* data = Shared();
  SharedLock lock(data);
  if (!lock) return KeyTable{0, 0, {}};
  if (data->fHookEnabled != 1 && !IsRunning(data->silencer)) Silence(*data, false, ProcessId{});
  return CopyTable(*data);
}

void ForgetDeadOwners(HAB hab) {
  SharedData* data = Shared();
  SharedLock lock(data);
  if (lock) DropDeadOwnersLocked(*data, hab);
}

}  // namespace
}  // namespace brintel

using namespace brintel;

BOOL InstallHook(HWND hwndFrame, PHOOKKEY pKey) {
  if (!pKey) return FALSE;
  const HOOKKEY key = *pKey;
  switch (Enter(hwndFrame, key)) {
    case Entered::NoKey: return FALSE;
    case Entered::Conflict: Warn(kKeyTaken); return FALSE;
    case Entered::Full: Warn(kTableFull); return FALSE;
    case Entered::Replaced:
    case Entered::Added: break;
  }
  // Said on stderr when another program of the display holds the key: it then acts only while a
  // program of this platform has the keyboard.
  WinGrabGlobalKey(hwndFrame, key.keyCode, key.keyFlags);
  return TRUE;
}

BOOL UninstallHook(HWND hwndFrame) {
  if (!Remove(hwndFrame)) return FALSE;
  WinReleaseGlobalKey(hwndFrame);
  return TRUE;
}

// The whole flags byte is compared, so only a fresh press with the same shift state matches; the
// scan code and repeat count in the high half of mp1 are not.
BOOL EXPENTRY HookFunc(HAB hab, PQMSG pqmsg, ULONG) {
  if (!pqmsg || pqmsg->msg != WM_CHAR) return FALSE;
  const USHORT flags = SHORT1FROMMP(pqmsg->mp1);
  if (flags & KC_KEYUP) return FALSE;
  const KeyTable table = ReadTable();
  if (table.fHookEnabled == 0) return FALSE;
  const HOOKENTRY* entry = FindKey(table, LONGFROMMP(pqmsg->mp2), static_cast<UCHAR>(flags & 0xFF));
  if (!entry) return FALSE;
  // A frame whose process ended is gone with it: its key is free again.
  if (!IsRunning(entry->owner)) {
    ForgetDeadOwners(hab);
    return FALSE;
  }
  if (entry->hwndFrame == pqmsg->hwnd) return FALSE;
  WinSetWindowPos(entry->hwndFrame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE | SWP_ACTIVATE);
  return TRUE;
}
