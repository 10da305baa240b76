// Accelerator tables: which key presses each kind of entry turns into which command message,
// and the tables' life.
#include <cstring>

#include "menu_fixture.h"

namespace {

using menutest::MenuTest;

using AccelTest = MenuTest;

// One simulated key and the outcome expected of it. CharMessage packs the four fields after the
// name into a WM_CHAR, and the test compares the message WinTranslateAccel leaves behind with the
// last two. An expectedMsg of 0 also means the call must return FALSE, and expectedCommand is then
// not looked at.
struct KeyCase {
  const char* name;
  USHORT flags;  // KC_*
  USHORT character;
  USHORT virtualKey;
  UCHAR scanCode;
  ULONG expectedMsg;  // 0: not translated
  USHORT expectedCommand;
};

// mp1 carries the flags in its low word, then a repeat count of 1 and the scan code; mp2 carries
// the character low and the virtual key high. KC_* flags tell the translator which of these fields
// to believe, so a case may leave the others at 0.
QMSG CharMessage(HWND hwnd, const KeyCase& k) {
  return QMSG{
      hwnd,   WM_CHAR, MPFROMSH2CH(k.flags, 1, k.scanCode), MPFROM2SHORT(k.character, k.virtualKey), 0,
      {0, 0}, 0};
}

TEST_F(AccelTest, EachKindOfEntryMatchesItsKeys) {
  ACCEL entries[] = {
      {AF_VIRTUALKEY, VK_ESC, 101},
      {AF_CHAR | AF_CONTROL, 'c', 102},
      {AF_CHAR, 'x', 103},
      {AF_SCANCODE | AF_SHIFT, 0x3B, 104},
      {AF_VIRTUALKEY | AF_ALT, VK_F4, SC_CLOSE},
      {AF_VIRTUALKEY | AF_LONEKEY, VK_ALT, 105},
      {AF_VIRTUALKEY | AF_HELP, VK_F1, 300},
      {AF_VIRTUALKEY | AF_SYSCOMMAND | AF_ALT, VK_F4, SC_CLOSE},
  };
  // Without this flag Alt+F4 would come out as WM_COMMAND, while its case expects WM_SYSCOMMAND.
  entries[4].fs |= AF_SYSCOMMAND;
  // A table is a header with its entries straight after it, so it is built in raw bytes. There
  // must be room for all eight entries, since the memcpy below writes all of them although cAccel
  // counts seven.
  std::vector<BYTE> storage(sizeof(ACCELTABLE) + sizeof entries);
  auto* table = reinterpret_cast<PACCELTABLE>(storage.data());
  table->cAccel = 7;  // the last entry stays out
  memcpy(table->aaccel, entries, sizeof entries);
  HACCEL accel = WinCreateAccelTable(hab, table);
  ASSERT_NE(accel, NULLHANDLE);

  // Keeping KC_CHAR apart from KC_VIRTUALKEY tests the entry kinds separately: Esc carries
  // character 27, but without KC_CHAR only its virtual key counts. Plain F1 has scan code 0x3B
  // like entry 104, yet that entry wants Shift, so the key goes on to the help entry.
  const USHORT vk = KC_VIRTUALKEY | KC_SCANCODE, ch = KC_CHAR;
  const KeyCase cases[] = {
      {"Esc", vk, 27, VK_ESC, 1, WM_COMMAND, 101},
      {"Shift+Esc has another shift state", vk | KC_SHIFT, 27, VK_ESC, 1, 0, 0},
      {"Esc released", vk | KC_KEYUP, 27, VK_ESC, 1, 0, 0},
      {"Esc repeated", vk | KC_PREVDOWN, 27, VK_ESC, 1, WM_COMMAND, 101},
      {"Ctrl+c", ch | KC_CTRL, 'c', 0, 0, WM_COMMAND, 102},
      {"Ctrl+Shift+C: case and Shift do not matter for characters", ch | KC_CTRL | KC_SHIFT, 'C', 0, 0,
       WM_COMMAND, 102},
      {"Ctrl+c as a control character", ch | KC_CTRL, 3, 0, 0, WM_COMMAND, 102},
      {"c without Ctrl", ch, 'c', 0, 0, 0, 0},
      {"x", ch, 'x', 0, 0, WM_COMMAND, 103},
      {"X", ch | KC_SHIFT, 'X', 0, 0, WM_COMMAND, 103},
      {"Alt+x", ch | KC_ALT, 'x', 0, 0, 0, 0},
      {"Shift+F1 by scan code", KC_SCANCODE | KC_VIRTUALKEY | KC_SHIFT, 0, VK_F1, 0x3B, WM_COMMAND, 104},
      {"Alt+F4 as a system command", vk | KC_ALT, 0, VK_F4, 0x3E, WM_SYSCOMMAND, SC_CLOSE},
      {"F4 alone", vk, 0, VK_F4, 0x3E, 0, 0},
      {"Alt pressed", vk | KC_ALT, 0, VK_ALT, 0x38, 0, 0},
      {"Alt released alone", vk | KC_ALT | KC_KEYUP | KC_LONEKEY, 0, VK_ALT, 0x38, WM_COMMAND, 105},
      {"F1 asks for help", vk, 0, VK_F1, 0x3B, WM_HELP, 300},
  };
  HWND target = TopLevel(0, 0, 50, 50);
  for (const KeyCase& k : cases) {
    // The message starts with no window, so finding the target in it afterwards shows that the
    // translation filled it in.
    QMSG m = CharMessage(NULLHANDLE, k);
    BOOL translated = WinTranslateAccel(hab, target, accel, &m);
    EXPECT_EQ(translated, k.expectedMsg != 0) << k.name;
    if (!translated) {
      EXPECT_EQ(m.msg, ULONG{WM_CHAR}) << k.name;
      continue;
    }
    EXPECT_EQ(m.hwnd, target) << k.name;
    EXPECT_EQ(m.msg, k.expectedMsg) << k.name;
    EXPECT_EQ(SHORT1FROMMP(m.mp1), k.expectedCommand) << k.name;
    EXPECT_EQ(SHORT1FROMMP(m.mp2), CMDSRC_ACCELERATOR) << k.name;
    // The high word of mp2 says whether the mouse caused the command; for a key it is FALSE.
    EXPECT_EQ(SHORT2FROMMP(m.mp2), FALSE) << k.name;
  }
  QMSG notAKey{target, WM_MOUSEMOVE, MPVOID, MPVOID, 0, {0, 0}, 0};
  EXPECT_FALSE(WinTranslateAccel(hab, target, accel, &notAKey));

  // With no buffer the call answers the bytes needed: the header up to aaccel plus seven entries,
  // which also shows that the eighth was not taken in.
  EXPECT_EQ(WinCopyAccelTable(accel, nullptr, 0), offsetof(ACCELTABLE, aaccel) + 7 * sizeof(ACCEL));
  // A buffer with room for two entries gets a shortened table whose cAccel is 2, not 7, so that a
  // reader never walks past what was copied.
  std::vector<BYTE> copy(offsetof(ACCELTABLE, aaccel) + 2 * sizeof(ACCEL));
  EXPECT_EQ(WinCopyAccelTable(accel, reinterpret_cast<PACCELTABLE>(copy.data()), copy.size()), copy.size());
  EXPECT_EQ(reinterpret_cast<PACCELTABLE>(copy.data())->cAccel, 2);
  EXPECT_EQ(reinterpret_cast<PACCELTABLE>(copy.data())->aaccel[1].cmd, 102);

  EXPECT_TRUE(WinDestroyAccelTable(accel));
  EXPECT_FALSE(WinDestroyAccelTable(accel));
  // Esc matched entry 101 earlier with the same table, so a refusal now can only come from the
  // table being gone.
  QMSG esc = CharMessage(NULLHANDLE, cases[0]);
  EXPECT_FALSE(WinTranslateAccel(hab, target, accel, &esc));
}

TEST_F(AccelTest, KeysTypedIntoAChildReachTheTopWindowAsCommands) {
  HACCEL accel = WinLoadAccelTable(hab, NULLHANDLE, 10);
  ASSERT_NE(accel, NULLHANDLE);
  HWND top = TopLevel(0, 0, 200, 100);
  HWND child = Child(top, 1, 10, 10, 50, 20);
  // The top window answers WM_TRANSLATEACCEL, which climbs from the focus window to it.
  Spy::Get().handlers[WM_TRANSLATEACCEL] = [&](HWND hwnd, MPARAM mp1, MPARAM) -> MRESULT {
    // The message first reaches the focused child. Handing it to the default procedure lets it
    // climb to the parent; answering here for any window would bypass the route under test.
    if (hwnd != top) return WinDefWindowProc(hwnd, WM_TRANSLATEACCEL, mp1, MPVOID);
    return MRFROMLONG(WinTranslateAccel(hab, hwnd, accel, static_cast<PQMSG>(mp1)));
  };
  WinSetFocus(HWND_DESKTOP, child);
  PmTestPumpMessages();
  // Focus messages are pumped out before clearing, so the records checked below come from the keys
  // alone.
  Spy::Get().records.clear();
  PmTestKey(VK_ESC, 0);
  PmTestKeyDown('c', 0, 0, KC_CTRL, FALSE);
  PmTestType("c");
  PmTestPumpMessages();
  std::vector<Command> expected{{WM_COMMAND, 101, CMDSRC_ACCELERATOR, FALSE},
                                {WM_COMMAND, 102, CMDSRC_ACCELERATOR, FALSE}};
  EXPECT_EQ(Commands(top), expected);
  // Keys that no entry holds still reach the focus window.
  size_t plainChars = 0;
  for (const SpyRecord& r : Spy::Get().records) {
    if (r.hwnd == child && r.msg == WM_CHAR && SHORT1FROMMP(r.mp2) == 'c' && !(SHORT1FROMMP(r.mp1) & KC_CTRL))
      ++plainChars;
  }
  EXPECT_EQ(plainChars, 2u);  // press and release of the plain c
  // The handler refers to locals of this test by reference, so it must not outlive the test in the
  // shared Spy.
  Spy::Get().handlers.erase(WM_TRANSLATEACCEL);
}

}  // namespace
