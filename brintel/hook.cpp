// The resume keys: entering and removing a frame's key, and the session's input hook that brings the
// frame back when its key is pressed in any program. The process that owns a frame also holds its key
// on the display, so that the key reaches it while another program has the keyboard; a key that the
// display will not let it hold is refused, since it would never work.
#include <brintel.h>

#include "keytable.h"
#include "shared.h"

namespace brintel {
namespace {

constexpr char kKeyTaken[] = "The requested hook key is actually used by another window!\nIt cannot be installed!";
constexpr char kTableFull[] = "Hook keys storage space limit reached!\nThis key cannot be installed!";
constexpr char kKeyHeld[] =
    "The requested hook key is actually used by another program!\nIt cannot be installed!";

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

// What entering the key would answer, and the frame's present key (empty when it has none).
Entered Check(HWND frame, const HOOKKEY& key, HOOKKEY* present) {
  HAB hab = WinQueryAnchorBlock(frame);
  SharedData* data = Shared();
  SharedLock lock(data);
  if (!lock) return Entered::NoKey;
  DropDeadOwnersLocked(*data, hab);
  *present = HOOKKEY{0, 0};
  KeyOfFrame(*data, frame, present);
  return CheckKey(*data, frame, key);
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

ULONG Refusal(Entered entered) {
  switch (entered) {
    case Entered::Conflict: return HOOK_TAKEN;
    case Entered::Full: return HOOK_FULL;
    case Entered::NoKey: return HOOK_NOKEY;
    case Entered::Replaced:
    case Entered::Added: break;
  }
  return HOOK_INSTALLED;
}

// The frame's display key goes back to what it was before a refused installation.
void HoldAgain(HWND frame, const HOOKKEY& present) {
  if (present.keyCode == 0 && present.keyFlags == 0) {
    WinReleaseGlobalKey(frame);
  } else {
    WinGrabGlobalKey(frame, present.keyCode, present.keyFlags);
  }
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

// The display's key is taken before the table's record is written, so that a key that cannot work
// never enters the table; the table is checked first, so that no key of another frame is taken.
ULONG TryInstallHook(HWND hwndFrame, PHOOKKEY pKey) {
  if (!pKey) return HOOK_NOKEY;
  const HOOKKEY key = *pKey;
  HOOKKEY present{};
  if (ULONG refused = Refusal(Check(hwndFrame, key, &present))) return refused;
  if (!WinGrabGlobalKey(hwndFrame, key.keyCode, key.keyFlags)) {
    HoldAgain(hwndFrame, present);
    return HOOK_HELDELSEWHERE;
  }
  // Another process may have entered the key in between.
  ULONG refused = Refusal(Enter(hwndFrame, key));
  if (refused) HoldAgain(hwndFrame, present);
  return refused;
}

BOOL InstallHook(HWND hwndFrame, PHOOKKEY pKey) {
  switch (TryInstallHook(hwndFrame, pKey)) {
    case HOOK_INSTALLED: return TRUE;
    case HOOK_TAKEN: Warn(kKeyTaken); break;
    case HOOK_FULL: Warn(kTableFull); break;
    case HOOK_HELDELSEWHERE: Warn(kKeyHeld); break;
  }
  return FALSE;
}

BOOL QueryHook(HWND hwndFrame, PHOOKKEY pKey) {
  SharedData* data = Shared();
  SharedLock lock(data);
  HOOKKEY key{};
  if (!lock || !KeyOfFrame(*data, hwndFrame, &key)) return FALSE;
  if (pKey) *pKey = key;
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
