// Dialogs from templates: dialog units, WM_INITDLG, the dialog keyboard (Enter, Esc, Tab order, arrows
// in a group, mnemonics), modal runs with their owner disabled, and the dialog item helpers.
#include <pm/pm.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "win_fixture.h"

namespace {

constexpr ULONG kDialogId = 100;
constexpr ULONG kEntry = 10, kLabel = 11, kCheck = 12, kRadio1 = 13, kRadio2 = 14, kDisabled = 20;

// Builds a template item with WS_VISIBLE added to the given style; position and size are in dialog
// units, not pixels.
ResDialogItem Item(const char* cls, ULONG id, const char* text, ULONG style, LONG x, LONG y, LONG cx,
                   LONG cy) {
  return ResDialogItem{cls, id, text, static_cast<ULONG>(WS_VISIBLE | style), x, y, cx, cy, {}, 0, {}};
}

// The table is built on the first call and lives until the program ends, so the pointer given to
// PmRegisterResources stays good for as long as it may be used.
const PmResources& DialogResources() {
  static const PmResources resources = [] {
    PmResources r;
    ResDialog d;
    d.id = kDialogId;
    d.frame =
        ResDialogItem{WC_FRAME, kDialogId, "Test dialog", FS_DLGBORDER, 10, 10, 160, 90, {}, FCF_TITLEBAR, {}};
    // The order here is the Tab order, and a group runs from one WS_GROUP to the next: label and
    // entry field, check box, the two radio buttons, then OK, Cancel and Off. The second radio
    // button has no WS_TABSTOP, so Tab passes it and the arrows reach it. Moving an item changes
    // what the keyboard tests expect.
    d.items = {
        Item(WC_STATIC, kLabel, "~Name", SS_TEXT | WS_GROUP | WS_TABSTOP, 5, 70, 30, 10),
        Item(WC_ENTRYFIELD, kEntry, "", ES_MARGIN | WS_TABSTOP, 40, 70, 100, 10),
        Item(WC_BUTTON, kCheck, "~Check", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 5, 50, 60, 10),
        Item(WC_BUTTON, kRadio1, "One", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 5, 35, 60, 10),
        Item(WC_BUTTON, kRadio2, "Two", BS_AUTORADIOBUTTON, 70, 35, 60, 10),
        Item(WC_BUTTON, DID_OK, "OK", BS_PUSHBUTTON | BS_DEFAULT | WS_GROUP | WS_TABSTOP, 5, 5, 40, 14),
        Item(WC_BUTTON, DID_CANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 50, 5, 40, 14),
        Item(WC_BUTTON, kDisabled, "Off", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 95, 5, 40, 14),
    };
    r.dialogs = {d};
    // The same dialog shown at once, for modeless use.
    d.id = kDialogId + 1;
    d.frame.style |= WS_VISIBLE;
    r.dialogs.push_back(d);
    return r;
  }();
  return resources;
}

// What the dialog procedure saw.
struct DialogLog {
  std::vector<ULONG> messages;
  std::vector<std::pair<USHORT, USHORT>> commands;  // id, source
  HWND initFocus = NULLHANDLE;
  PVOID initParams = nullptr;
  // Starts true, so the modal test passes only if a command came while the owner was disabled.
  bool ownerEnabledAtCommand = true;
  HWND owner = NULLHANDLE;
};
// Global because a window procedure gets no pointer to the fixture; SetUp replaces it with a fresh
// log for each test.
DialogLog g_log;

MRESULT EXPENTRY LoggingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  g_log.messages.push_back(msg);
  if (msg == WM_INITDLG) {
    // WM_INITDLG brings the item about to get the focus in mp1 and the caller's creation parameter
    // in mp2.
    g_log.initFocus = HWNDFROMMP(mp1);
    g_log.initParams = mp2;
  }
  if (msg == WM_COMMAND) {
    g_log.commands.push_back({SHORT1FROMMP(mp1), SHORT1FROMMP(mp2)});
    // Read before the default procedure gets the command, since that is what dismisses the dialog,
    // after which the owner is enabled again.
    if (g_log.owner) g_log.ownerEnabledAtCommand = WinIsWindowEnabled(g_log.owner);
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class DialogTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    g_log = DialogLog{};
    // A failure here is fatal, so GoogleTest skips the test body and no test runs without its
    // templates.
    ASSERT_NE(PmRegisterResources("dlgtest", &DialogResources(), &DialogResources()), NULLHANDLE);
    owner = TopLevel(0, 0, 400, 300);
    g_log.owner = owner;
  }
  HWND Load(ULONG id = kDialogId, PVOID params = nullptr) {
    return WinLoadDlg(HWND_DESKTOP, owner, LoggingDlgProc, NULLHANDLE, id, params);
  }
  // Within the fixture and its tests this hides the free function Item that builds template
  // entries.
  HWND Item(HWND dialog, ULONG id) { return WinWindowFromID(dialog, id); }
  SWP Pos(HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return swp;
  }
  HWND owner = NULLHANDLE;
};

TEST_F(DialogTest, TemplateInDialogUnitsOfTheDialogFontWithInitDlgFirst) {
  int params = 42;
  HWND dialog = Load(kDialogId, &params);
  ASSERT_NE(dialog, NULLHANDLE);
  EXPECT_FALSE(WinIsWindowVisible(dialog)) << "the template is not WS_VISIBLE";
  ASSERT_FALSE(g_log.messages.empty());
  EXPECT_EQ(g_log.messages.front(), static_cast<ULONG>(WM_INITDLG));
  EXPECT_EQ(g_log.initParams, &params);
  EXPECT_EQ(g_log.initFocus, Item(dialog, kEntry)) << "the first tab stop that takes the focus";
  EXPECT_EQ(WinQueryWindowText(dialog, 0, nullptr), 0);
  char title[32];
  WinQueryWindowText(dialog, sizeof title, title);
  EXPECT_STREQ(title, "Test dialog");

  // A dialog unit is a quarter of the average character width across and an eighth of the line
  // height up; the template's size is that of the inside, within the border and under the title bar.
  HPS hps = WinGetPS(dialog);
  FONTMETRICS fm{};
  GpiQueryFontMetrics(hps, sizeof fm, &fm);
  WinReleasePS(hps);
  SWP frame = Pos(dialog);
  RECTL inside{0, 0, frame.cx, frame.cy};
  // With TRUE the call turns the frame's rectangle into that of the area inside it, in the
  // dialog's own coordinates.
  WinCalcFrameRect(dialog, &inside, TRUE);
  // With an average character width of 6, for example, 160 units would make 160 x 6 / 4 = 240
  // pixels.
  EXPECT_EQ(inside.xRight - inside.xLeft, 160 * fm.lAveCharWidth / 4);
  EXPECT_EQ(inside.yTop - inside.yBottom, 90 * fm.lMaxBaselineExt / 8);
  EXPECT_EQ(frame.x, 10 * fm.lAveCharWidth / 4);
  EXPECT_EQ(frame.y, 10 * fm.lMaxBaselineExt / 8);
  SWP check = Pos(Item(dialog, kCheck));
  // Items are placed from the lower left corner of the inside, not of the frame, hence the added
  // border offset.
  EXPECT_EQ(check.x, inside.xLeft + 5 * fm.lAveCharWidth / 4);
  EXPECT_EQ(check.y, inside.yBottom + 50 * fm.lMaxBaselineExt / 8);
  EXPECT_EQ(check.cx, 60 * fm.lAveCharWidth / 4);
  EXPECT_EQ(check.cy, 10 * fm.lMaxBaselineExt / 8);
  // Items belong to the dialog: it is their parent and owner.
  EXPECT_EQ(WinQueryWindow(Item(dialog, kCheck), QW_OWNER), dialog);
}

TEST_F(DialogTest, EscSendsDidCancelAndHidesAModelessDialog) {
  HWND dialog = Load(kDialogId + 1);
  ASSERT_TRUE(WinIsWindowVisible(dialog));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Item(dialog, kEntry)) << "a dialog on show takes the focus";
  Key(VK_ESC);
  ASSERT_EQ(g_log.commands.size(), 1u);
  EXPECT_EQ(g_log.commands[0].first, DID_CANCEL);
  EXPECT_FALSE(WinIsWindowVisible(dialog));
  EXPECT_TRUE(WinIsWindow(hab, dialog)) << "dismissing a modeless dialog hides it";
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), owner) << "the activation goes back to the owner";
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonOrTheFocusedPushButton) {
  HWND dialog = Load(kDialogId + 1);
  Key(VK_NEWLINE);  // from the entry field: the default button
  ASSERT_EQ(g_log.commands.size(), 1u);
  EXPECT_EQ(g_log.commands[0], std::make_pair(USHORT(DID_OK), USHORT(CMDSRC_PUSHBUTTON)));
  EXPECT_FALSE(WinIsWindowVisible(dialog));

  // Dismissing only hid the dialog, so the same window can be shown again and used for the second
  // press.
  WinShowWindow(dialog, TRUE);
  WinSetFocus(HWND_DESKTOP, Item(dialog, DID_CANCEL));
  Key(VK_ENTER);
  ASSERT_EQ(g_log.commands.size(), 2u);
  EXPECT_EQ(g_log.commands[1].first, DID_CANCEL);
  // Cancel has already hidden the dialog, yet WM_CLOSE still comes through as a third command.
  WinSendMsg(dialog, WM_CLOSE, MPVOID, MPVOID);  // closing is cancelling
  ASSERT_EQ(g_log.commands.size(), 3u);
  EXPECT_EQ(g_log.commands[2].first, DID_CANCEL);
}

TEST_F(DialogTest, TabAndShiftTabFollowTheTabStopsSkippingStaticsAndDisabledItems) {
  HWND dialog = Load(kDialogId + 1);
  std::vector<ULONG> order;
  // The focus is noted before each Tab, so six rounds give the starting item and five moves, the
  // last of them wrapping from Cancel back to the entry field.
  for (int i = 0; i < 6; ++i) {
    order.push_back(WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID));
    Key(VK_TAB);
  }
  EXPECT_EQ(order, (std::vector<ULONG>{kEntry, kCheck, kRadio1, DID_OK, DID_CANCEL, kEntry}));
  order.clear();
  // The sixth Tab above left the focus on the check box. Here it is noted after each key, so the
  // first entry is the item before the check box, and the second shows the wrap back to Cancel.
  for (int i = 0; i < 3; ++i) {
    Key(VK_TAB, KC_SHIFT);
    order.push_back(WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID));
  }
  EXPECT_EQ(order, (std::vector<ULONG>{kEntry, DID_CANCEL, DID_OK}));

  // Tabbing into an entry field selects its text.
  WinSetDlgItemText(dialog, kEntry, "abc");
  WinSetFocus(HWND_DESKTOP, Item(dialog, kLabel));
  Key(VK_TAB);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Item(dialog, kEntry));
  MRESULT sel = WinSendDlgItemMsg(dialog, kEntry, EM_QUERYSEL, MPVOID, MPVOID);
  EXPECT_EQ(SHORT1FROMMR(sel), 0);
  EXPECT_EQ(SHORT2FROMMR(sel), 3);
}

TEST_F(DialogTest, EnumDlgItemWalksTabStopsAndGroups) {
  HWND dialog = Load();
  HWND entry = Item(dialog, kEntry), label = Item(dialog, kLabel), r1 = Item(dialog, kRadio1),
       r2 = Item(dialog, kRadio2), ok = Item(dialog, DID_OK), cancel = Item(dialog, DID_CANCEL);
  // The enumeration goes by style: the label counts as a tab stop here, though the Tab key passes
  // it over because a static does not take the focus.
  EXPECT_EQ(WinEnumDlgItem(dialog, NULLHANDLE, EDI_FIRSTTABITEM), label);
  EXPECT_EQ(WinEnumDlgItem(dialog, NULLHANDLE, EDI_LASTTABITEM), cancel)
      << "the disabled item is no tab stop";
  EXPECT_EQ(WinEnumDlgItem(dialog, cancel, EDI_NEXTTABITEM), label);
  EXPECT_EQ(WinEnumDlgItem(dialog, label, EDI_PREVTABITEM), cancel);
  EXPECT_EQ(WinEnumDlgItem(dialog, r2, EDI_NEXTTABITEM), ok);
  // The entry field has no WS_GROUP of its own, so its group begins at the label before it.
  EXPECT_EQ(WinEnumDlgItem(dialog, entry, EDI_FIRSTGROUPITEM), label);
  EXPECT_EQ(WinEnumDlgItem(dialog, r1, EDI_LASTGROUPITEM), r2);
  EXPECT_EQ(WinEnumDlgItem(dialog, r1, EDI_NEXTGROUPITEM), r2);
  EXPECT_EQ(WinEnumDlgItem(dialog, r2, EDI_NEXTGROUPITEM), r1);
  // Going back from OK, the first of its group, wraps to the last, Off, which is disabled, and so
  // on to Cancel.
  EXPECT_EQ(WinEnumDlgItem(dialog, ok, EDI_PREVGROUPITEM), cancel) << "the disabled button is skipped";
}

TEST_F(DialogTest, ArrowsMoveWithinAGroupAndMnemonicsPressTheirItems) {
  HWND dialog = Load(kDialogId + 1);
  HWND r1 = Item(dialog, kRadio1), r2 = Item(dialog, kRadio2);
  WinSetFocus(HWND_DESKTOP, r1);
  Key(VK_DOWN);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), r2);
  // The button is checked by the focus arriving on it, with no press of its own.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(r2, BM_QUERYCHECK, MPVOID, MPVOID)), 1u);
  Key(VK_RIGHT);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), r1) << "the group wraps round";
  EXPECT_EQ(LONGFROMMR(WinSendMsg(r2, BM_QUERYCHECK, MPVOID, MPVOID)), 0u);

  CharKey('c', 0);  // the focus is on a button, which leaves letters to the dialog
  EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(dialog, kCheck, BM_QUERYCHECK, MPVOID, MPVOID)), 1u);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Item(dialog, kCheck));
  CharKey('n', KC_ALT);  // a label's mnemonic focuses the item after it
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Item(dialog, kEntry));
  CharKey('c', 0);  // typed into the entry field, not a mnemonic
  // Still 1: had the letter been taken as a mnemonic, the box would have toggled to 0, as it does
  // with Alt below.
  EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(dialog, kCheck, BM_QUERYCHECK, MPVOID, MPVOID)), 1u);
  char text[8];
  WinQueryDlgItemText(dialog, kEntry, sizeof text, text);
  EXPECT_STREQ(text, "c");
  CharKey('c', KC_ALT);  // Alt reaches the mnemonic from an entry field too
  EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(dialog, kCheck, BM_QUERYCHECK, MPVOID, MPVOID)), 0u);
}

TEST_F(DialogTest, ModalDialogDisablesItsOwnerAndReturnsTheDismissalResult) {
  PmTestKey(VK_ENTER, 0);  // read by the modal loop
  ULONG result = WinDlgBox(HWND_DESKTOP, owner, LoggingDlgProc, NULLHANDLE, kDialogId, nullptr);
  EXPECT_EQ(result, static_cast<ULONG>(DID_OK));
  EXPECT_FALSE(g_log.ownerEnabledAtCommand);
  EXPECT_TRUE(WinIsWindowEnabled(owner));

  // Both keys wait in the queue for the modal loop: Tab moves the focus, and Esc cancels wherever
  // the focus is.
  PmTestKey(VK_TAB, 0);
  PmTestKey(VK_ESC, 0);
  result = WinDlgBox(HWND_DESKTOP, owner, LoggingDlgProc, NULLHANDLE, kDialogId, nullptr);
  EXPECT_EQ(result, static_cast<ULONG>(DID_CANCEL));
  EXPECT_TRUE(WinIsWindowEnabled(owner));
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, owner, LoggingDlgProc, NULLHANDLE, 999, nullptr),
            static_cast<ULONG>(DID_ERROR))
      << "no such template";
}

TEST_F(DialogTest, ModalLoopKeepsOtherWindowsOfTheThreadPaintingAndEndsFromAnotherThread) {
  // Stands clear of the owner, which ends at x = 400. The pump gets its first painting done, so
  // that the paint seen later comes from the invalidation below.
  HWND other = TopLevel(500, 0, 100, 100);
  PmTestPumpMessages();
  HWND dialog = Load();
  // The other window asks for the dialog's end only when it has been painted inside the loop.
  Spy::Get().handlers[WM_PAINT] = [&](HWND hwnd, MPARAM mp1, MPARAM mp2) {
    // The default procedure has to paint first: while the area stays invalid, WM_PAINT would go on
    // being produced. The Esc it then queues is what ends the loop.
    MRESULT r = WinDefWindowProc(hwnd, WM_PAINT, mp1, mp2);
    if (hwnd == other) PmTestKey(VK_ESC, 0);
    return r;
  };
  WinInvalidateRect(other, nullptr, FALSE);
  // Should the loop never paint, a watchdog ends the dialog from another thread.
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    // Waiting on the flag covers a notification that comes before the wait starts as well as a
    // false wake-up. A timeout dismisses with 999, which the check for DID_CANCEL turns into a
    // failure.
    if (!finished.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) WinDismissDlg(dialog, 999);
  });
  ULONG result = WinProcessDlg(dialog);
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  finished.notify_all();
  // The thread uses locals of this test by reference, and a std::thread destroyed while still
  // joinable ends the program.
  watchdog.join();
  // The handler holds references to locals, so it must not outlive them.
  Spy::Get().handlers.clear();
  EXPECT_EQ(result, static_cast<ULONG>(DID_CANCEL));
  EXPECT_GE(Spy::Get().Count(other, WM_PAINT), 1u);

  // Dismissing from another thread, once the loop runs, wakes the loop and ends it.
  std::thread dismisser;
  Spy::Get().handlers[WM_USER] = [&](HWND, MPARAM, MPARAM) {
    // Started from a message that the modal loop dispatches, so the loop is certain to be running
    // when the dismissal comes.
    dismisser = std::thread([&] { WinDismissDlg(dialog, 7); });
    return MRFROMLONG(0);
  };
  WinPostMsg(other, WM_USER, MPVOID, MPVOID);
  // The dialog outlived its first dismissal and is run a second time; the 7 given to WinDismissDlg
  // comes back as the result.
  EXPECT_EQ(WinProcessDlg(dialog), 7u);
  dismisser.join();
  Spy::Get().handlers.clear();
  // Neither dismissal destroyed the window, so the test does it.
  WinDestroyWindow(dialog);
}

TEST_F(DialogTest, QuitEndsTheModalLoopAndStaysForTheProgramsLoop) {
  // Queued before the dialog exists, so its loop meets the quit message without a key having been
  // pressed.
  WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, owner, LoggingDlgProc, NULLHANDLE, kDialogId, nullptr),
            static_cast<ULONG>(DID_ERROR));
  QMSG qmsg;
  // Looks without removing and without a filter: the quit message is still there and is the next
  // one the program's own loop would get.
  ASSERT_TRUE(WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(qmsg.msg, static_cast<ULONG>(WM_QUIT));
  EXPECT_TRUE(WinIsWindowEnabled(owner));
}

TEST_F(DialogTest, ItemHelpersReachItemsById) {
  HWND dialog = Load();
  EXPECT_TRUE(WinSetDlgItemText(dialog, kEntry, "-123"));
  char text[16];
  // The count leaves out the terminating null: "-123" gives 4.
  EXPECT_EQ(WinQueryDlgItemText(dialog, kEntry, sizeof text, text), 4u);
  EXPECT_STREQ(text, "-123");
  EXPECT_EQ(WinQueryDlgItemTextLength(dialog, kEntry), 4);
  SHORT value = 0;
  EXPECT_TRUE(WinQueryDlgItemShort(dialog, kEntry, &value, TRUE));
  EXPECT_EQ(value, -123);
  EXPECT_FALSE(WinQueryDlgItemShort(dialog, kEntry, &value, FALSE)) << "unsigned: no minus sign";
  WinSetDlgItemText(dialog, kEntry, "12a");
  // Text after the digits makes the whole conversion fail; it does not stop at 12.
  EXPECT_FALSE(WinQueryDlgItemShort(dialog, kEntry, &value, TRUE));
  // FALSE asks for an unsigned number; the same 16 bits taken as signed would be -1.
  EXPECT_TRUE(WinSetDlgItemShort(dialog, kEntry, 65535, FALSE));
  WinQueryDlgItemText(dialog, kEntry, sizeof text, text);
  EXPECT_STREQ(text, "65535");
  WinSendDlgItemMsg(dialog, kCheck, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
  EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(dialog, kCheck, BM_QUERYCHECK, MPVOID, MPVOID)), 1u);
  // With no item of that id there is nobody to answer, and the result is null.
  EXPECT_EQ(WinSendDlgItemMsg(dialog, 4242, BM_QUERYCHECK, MPVOID, MPVOID), nullptr);
}

}  // namespace
