// Accelerator tables: loading them from resources and turning key presses into commands.
#include <pm/pmmenu.h>

#include "pmwin/resources.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace pm::win {
namespace {

// Accelerator tables live in one process-wide map from handle to entries, filled by
// WinLoadAccelTable and WinCreateAccelTable. WinTranslateAccel decodes a WM_CHAR, looks for the
// first entry that fits and rewrites the message in place as a command. The mutex guards both the
// map and the handle counter; Tables() returns the object unlocked, so each user takes the lock
// itself.
struct AccelTables {
  std::mutex mutex;
  std::unordered_map<HACCEL, std::vector<ACCEL>> tables;
  // Handles count up and are not given back when a table is destroyed, so a stale handle finds
  // nothing rather than a newer table.
  HACCEL next = 0x1000;
};

AccelTables& Tables() {
  static auto* tables = new AccelTables;  // tables may be used until the process ends
  return *tables;
}

HACCEL AddTable(std::vector<ACCEL> entries) {
  AccelTables& t = Tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  HACCEL handle = t.next++;
  t.tables[handle] = std::move(entries);
  return handle;
}

// WM_CHAR decoded once.
struct CharMsg {
  USHORT flags;
  UCHAR scanCode;
  USHORT character;
  USHORT virtualKey;
};

// mp1 holds the flags in its low half and the scan code in its top byte; mp2 holds the character
// low and the virtual key high.
CharMsg DecodeChar(const QMSG& m) {
  return CharMsg{SHORT1FROMMP(m.mp1), CHAR4FROMMP(m.mp1), SHORT1FROMMP(m.mp2), SHORT2FROMMP(m.mp2)};
}

// Letters match in either case; with Ctrl a keyboard may give the control character instead.
ULONG FoldCharacter(ULONG c) {
  // Ctrl+A may arrive as 1, and 1 | 0x60 is 0x61, 'a'; an entry for 'A' folds to the same value on
  // the next line.
  if (c >= 1 && c < 0x20) c |= 0x60;
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  return c;
}

// An entry for '+' without AF_SHIFT matches whether or not Shift is down, while a virtual key
// entry without AF_SHIFT is refused when Shift is down.
bool ShiftStateMatches(const ACCEL& a, USHORT flags) {
  ULONG want =
      (a.fs & AF_SHIFT ? KC_SHIFT : 0) | (a.fs & AF_CONTROL ? KC_CTRL : 0) | (a.fs & AF_ALT ? KC_ALT : 0);
  ULONG have = flags & (KC_SHIFT | KC_CTRL | KC_ALT);
  // A character may need Shift to be typed at all, so Shift counts for characters only when asked for.
  bool isCharacter = !(a.fs & (AF_VIRTUALKEY | AF_SCANCODE));
  if (isCharacter && !(a.fs & AF_SHIFT)) have &= ~KC_SHIFT;
  return want == have;
}

bool Matches(const ACCEL& a, const CharMsg& c) {
  bool released = c.flags & KC_KEYUP;
  bool lone = a.fs & AF_LONEKEY;
  // Ordinary entries fire on the press; AF_LONEKEY entries fire on the release, and only if the
  // message is flagged KC_LONEKEY.
  if (released != lone || (lone && !(c.flags & KC_LONEKEY))) return false;
  // A lone Alt or Shift carries its own shift flag; other keys must come with the entry's exact state.
  if (!lone && !ShiftStateMatches(a, c.flags)) return false;
  if (a.fs & AF_VIRTUALKEY) return (c.flags & KC_VIRTUALKEY) && c.virtualKey == a.key;
  if (a.fs & AF_SCANCODE) return (c.flags & KC_SCANCODE) && c.scanCode == a.key;
  // A message without a character carries 0 here, which must not match an entry whose key is 0.
  return (c.flags & KC_CHAR) && c.character != 0 && FoldCharacter(c.character) == FoldCharacter(a.key);
}

ULONG CommandMessage(const ACCEL& a) {
  if (a.fs & AF_SYSCOMMAND) return WM_SYSCOMMAND;
  if (a.fs & AF_HELP) return WM_HELP;
  return WM_COMMAND;
}

}  // namespace
}  // namespace pm::win

using namespace pm::win;

HACCEL WinLoadAccelTable(HAB, HMODULE hmod, ULONG idAccelTable) {
  pthread_testcancel();
  // The return address identifies the calling code, so it has to be taken in this function itself
  // and not in a helper.
  const PmResources* res = ResourcesOf(ResolveModule(hmod, __builtin_return_address(0)));
  if (!res) return NULLHANDLE;
  for (const ResAccelTable& table : res->accelTables) {
    if (table.id != idAccelTable) continue;
    std::vector<ACCEL> entries;
    for (const ResAccel& e : table.entries) {
      entries.push_back(
          ACCEL{static_cast<USHORT>(e.flags), static_cast<USHORT>(e.key), static_cast<USHORT>(e.command)});
    }
    return AddTable(std::move(entries));
  }
  return NULLHANDLE;
}

HACCEL WinCreateAccelTable(HAB, PACCELTABLE pAccelTable) {
  pthread_testcancel();
  if (!pAccelTable) return NULLHANDLE;
  return AddTable(std::vector<ACCEL>(pAccelTable->aaccel, pAccelTable->aaccel + pAccelTable->cAccel));
}

BOOL WinDestroyAccelTable(HACCEL haccel) {
  pthread_testcancel();
  AccelTables& t = Tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.tables.erase(haccel) ? TRUE : FALSE;
}

ULONG WinCopyAccelTable(HACCEL haccel, PACCELTABLE pAccelTable, ULONG cbCopyMax) {
  pthread_testcancel();
  AccelTables& t = Tables();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.tables.find(haccel);
  if (it == t.tables.end()) return 0;
  const std::vector<ACCEL>& entries = it->second;
  const size_t header = offsetof(ACCELTABLE, aaccel);
  const size_t whole = header + entries.size() * sizeof(ACCEL);
  if (!pAccelTable) return static_cast<ULONG>(whole);
  // Both sides are unsigned, so without this test the subtraction below would wrap to a huge room.
  if (cbCopyMax < header) return 0;
  // Only whole entries are copied: with a 4-byte header and 6-byte entries, 20 bytes hold (20 - 4)
  // / 6 = 2 of them, and 16 is returned.
  size_t fit = std::min(entries.size(), (cbCopyMax - header) / sizeof(ACCEL));
  pAccelTable->cAccel = static_cast<USHORT>(fit);
  pAccelTable->codepage = 0;
  if (fit > 0) memcpy(pAccelTable->aaccel, entries.data(), fit * sizeof(ACCEL));
  return static_cast<ULONG>(header + fit * sizeof(ACCEL));
}

BOOL WinTranslateAccel(HAB, HWND hwnd, HACCEL haccel, PQMSG pqmsg) {
  pthread_testcancel();
  if (!pqmsg || pqmsg->msg != WM_CHAR) return FALSE;
  CharMsg c = DecodeChar(*pqmsg);
  // The entry is copied out because another thread may destroy the table once the lock is gone.
  std::optional<ACCEL> match;
  {
    AccelTables& t = Tables();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.tables.find(haccel);
    if (it == t.tables.end()) return FALSE;
    for (const ACCEL& a : it->second) {
      if (Matches(a, c)) {
        match = a;
        break;
      }
    }
  }
  if (!match) return FALSE;
  // The message is changed only after a match, so on FALSE the caller can go on with the original
  // key press.
  pqmsg->hwnd = hwnd;
  pqmsg->msg = CommandMessage(*match);
  pqmsg->mp1 = MPFROMSHORT(match->cmd);
  pqmsg->mp2 = MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE);
  return TRUE;
}

BOOL WinSetAccelTable(HAB, HACCEL haccel, HWND hwndFrame) {
  pthread_testcancel();
  if (!hwndFrame) return FALSE;
  return WinSendMsg(hwndFrame, WM_SETACCELTABLE, MPFROMLONG(haccel), MPVOID) ? TRUE : FALSE;
}

HACCEL WinQueryAccelTable(HAB, HWND hwndFrame) {
  pthread_testcancel();
  if (!hwndFrame) return NULLHANDLE;
  return LONGFROMMR(WinSendMsg(hwndFrame, WM_QUERYACCELTABLE, MPVOID, MPVOID));
}
