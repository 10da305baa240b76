// The resume-key table in the library's shared data: its rules, applied by the caller under the
// data's lock, and the copy that readers take.
#pragma once

#include "shared.h"

namespace brintel {

ProcessId ThisProcess();
// False once the process has ended, also when another one got its id since.
bool IsRunning(const ProcessId& process);

enum class Entered {
  NoKey,     // the key is empty: nothing changed
  Conflict,  // another frame holds the key: nothing changed
  Full,      // the table is full and the frame has no record: nothing changed
  Replaced,  // the frame's record holds the key now (it may have held it before)
  Added,     // a new record, behind the others
};

// Enters `key` for `frame`, whose process is `owner`.
Entered EnterKey(SharedData& data, HWND frame, const HOOKKEY& key, const ProcessId& owner);
// What EnterKey would answer, without changing anything.
Entered CheckKey(const SharedData& data, HWND frame, const HOOKKEY& key);
// Removes the frame's record, the ones behind it moving up; false when it had none.
bool RemoveKey(SharedData& data, HWND frame);
// The frame's key into *key; false when it has none.
bool KeyOfFrame(const SharedData& data, HWND frame, HOOKKEY* key);

// Drops the records whose frames' processes have ended, and lets the keys act again when the process
// whose key dialog silenced them has ended. True when records were dropped.
bool DropDeadOwners(SharedData& data);

// The dialog of process `silencer` silences every resume key (`silent`), or lets them act again.
void Silence(SharedData& data, bool silent, const ProcessId& silencer);

// What a reader needs, copied in one piece under the lock.
struct KeyTable {
  ULONG fHookEnabled = 1;
  ULONG cHookKeys = 0;
  HOOKENTRY hookKeys[kMaxHookKeys]{};
};
KeyTable CopyTable(const SharedData& data);

// The first record of the table for a key press (mp2, and the low byte of the flags); null for none.
const HOOKENTRY* FindKey(const KeyTable& table, ULONG keyCode, UCHAR keyFlags);

}  // namespace brintel
