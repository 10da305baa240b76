// The resume-key table's rules: at most one record per frame, a key for at most one frame, records in
// the order in which their frames were first entered; and the processes behind them.
#include "keytable.h"

#include <unistd.h>

#include <cstring>

namespace brintel {
namespace {

// A linear search whose first hit is the only one, since EnterKey adds a record only when this
// finds none. Callers must rule out -1 before they use the result as an index.
LONG IndexOfFrame(const SharedData& data, HWND frame) {
  for (ULONG i = 0; i < data.cHookKeys; ++i) {
    if (data.hookKeys[i].hwndFrame == frame) return static_cast<LONG>(i);
  }
  return -1;
}

bool SameKey(const HOOKENTRY& entry, ULONG keyCode, UCHAR keyFlags) {
  return entry.keyCode == keyCode && entry.keyFlags == keyFlags;
}

// The index must be below cHookKeys, or the unsigned length wraps. With 5 records and index 1, 5 -
// 1 - 1 = 3 records move up, the count becomes 4 and the vacated slot 4 is cleared.
void RemoveAt(SharedData& data, ULONG index) {
  memmove(&data.hookKeys[index], &data.hookKeys[index + 1], (data.cHookKeys - index - 1) * sizeof(HOOKENTRY));
  --data.cHookKeys;
  data.hookKeys[data.cHookKeys] = HOOKENTRY{};
}

}  // namespace

ProcessId ThisProcess() {
  ProcessId self{static_cast<PID>(getpid()), 0};
  DosQueryProcessStart(self.pid, &self.start);
  return self;
}

bool IsRunning(const ProcessId& process) {
  ULONGLONG start = 0;
  return DosQueryProcessStart(process.pid, &start) == NO_ERROR && start == process.start;
}

// The order of the tests decides the answer: a conflict wins even when the frame has a record,
// which then keeps its old key, and a frame with a record can still change its key in a full
// table.
Entered CheckKey(const SharedData& data, HWND frame, const HOOKKEY& key) {
  if (key.keyCode == 0 && key.keyFlags == 0) return Entered::NoKey;
  for (ULONG i = 0; i < data.cHookKeys; ++i) {
    const HOOKENTRY& entry = data.hookKeys[i];
    if (SameKey(entry, key.keyCode, key.keyFlags) && entry.hwndFrame != frame) return Entered::Conflict;
  }
  if (IndexOfFrame(data, frame) >= 0) return Entered::Replaced;
  return data.cHookKeys == kMaxHookKeys ? Entered::Full : Entered::Added;
}

Entered EnterKey(SharedData& data, HWND frame, const HOOKKEY& key, const ProcessId& owner) {
  Entered entered = CheckKey(data, frame, key);
  // Only the key changes here; the record keeps its place and the owner stored when it was added.
  if (entered == Entered::Replaced) {
    HOOKENTRY& entry = data.hookKeys[IndexOfFrame(data, frame)];
    entry.keyCode = key.keyCode;
    entry.keyFlags = key.keyFlags;
  } else if (entered == Entered::Added) {
    data.hookKeys[data.cHookKeys] = HOOKENTRY{key.keyCode, key.keyFlags, frame, owner};
    ++data.cHookKeys;  // last, so that a holder dying before it leaves the table as it was
  }
  return entered;
}

bool RemoveKey(SharedData& data, HWND frame) {
  LONG index = IndexOfFrame(data, frame);
  if (index < 0) return false;
  RemoveAt(data, static_cast<ULONG>(index));
  return true;
}

bool KeyOfFrame(const SharedData& data, HWND frame, HOOKKEY* key) {
  LONG index = IndexOfFrame(data, frame);
  if (index < 0) return false;
  *key = HOOKKEY{data.hookKeys[index].keyCode, data.hookKeys[index].keyFlags};
  return true;
}

bool DropDeadOwners(SharedData& data) {
  bool dropped = false;
  // The index stays put after a removal, because the next record has moved into that position and
  // must be tested too.
  for (ULONG i = 0; i < data.cHookKeys;) {
    if (IsRunning(data.hookKeys[i].owner)) {
      ++i;
    } else {
      RemoveAt(data, i);
      dropped = true;
    }
  }
  if (data.fHookEnabled != 1 && !IsRunning(data.silencer)) Silence(data, false, ProcessId{});
  return dropped;
}

// When the keys are let act again, the silencer passed in is ignored and the stored one cleared.
void Silence(SharedData& data, bool silent, const ProcessId& silencer) {
  data.fHookEnabled = silent ? 0 : 1;
  data.silencer = silent ? silencer : ProcessId{};
}

KeyTable CopyTable(const SharedData& data) {
  KeyTable table;
  table.fHookEnabled = data.fHookEnabled;
  table.cHookKeys = data.cHookKeys;
  memcpy(table.hookKeys, data.hookKeys, sizeof table.hookKeys);
  return table;
}

// The result points into the table passed in, so it must not outlive that copy.
const HOOKENTRY* FindKey(const KeyTable& table, ULONG keyCode, UCHAR keyFlags) {
  for (ULONG i = 0; i < table.cHookKeys; ++i) {
    if (SameKey(table.hookKeys[i], keyCode, keyFlags)) return &table.hookKeys[i];
  }
  return nullptr;
}

}  // namespace brintel
