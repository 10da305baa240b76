// The calculator started in the test's own process on the headless driver: a profile of its own,
// the program's state reset, keys, mouse and commands in; window texts, focus, selections, alarms,
// the clipboard and the profile out. CalcAppTest also records every text of the information line.
#pragma once

#include <gtest/gtest.h>
#include <pm/pm.h>
#include <pm/pmtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "calcthread.h"
#include "globals.h"
#include "quorvel.h"
#include "settings.h"
#include "startup.h"

namespace quorveltest {

inline std::string Text(HWND hwnd) {
  char text[9000];
  WinQueryWindowText(hwnd, sizeof text, text);
  return text;
}

inline SWP PosOf(HWND hwnd) {
  SWP swp{};
  WinQueryWindowPos(hwnd, &swp);
  return swp;
}

// Each test process has a profile of its own, removed at the end.
class ProfileTest : public testing::Test {
 protected:
  void SetUp() override {
    profile_ = testing::TempDir() + "quorvel-" + std::to_string(getpid()) + ".sqlite";
    setenv("PM_PROFILE", profile_.c_str(), 1);
  }
  void TearDown() override {
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((profile_ + suffix).c_str());
  }
  std::string profile_;
};

class AppTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    PmTestTakeClock();
    PmTestSetScreenSize(1024, 768);
    // The program's state, and the profile the platform keeps open, outlive a test when several run
    // in one process.
    PrfWriteProfileData(HINI_USERPROFILE, "Quorvel", nullptr, nullptr, 0);
    ResetProgramState();
    // So do the driver's clipboard, selection and alarms.
    PmTestSetClipboardText(nullptr);
    PmTestSetPrimaryText(nullptr);
    PmTestClearAlarms();
  }
  void TearDown() override {
    WaitForCalculationEnd();
    if (started_) Close();
    for (HSWITCH task : tasks_) WinRemoveSwitchEntry(task);
    ProfileTest::TearDown();
  }

  // Starts the calculator as main() does, up to its message loop.
  void Start() {
    ASSERT_TRUE(StartQuorvel(app));
    started_ = true;
    Pump();
  }
  // Starts with `record` stored in the profile as the program itself stores it.
  void StartWith(SETTINGS record) {
    StoreRecord(record);
    Start();
  }
  // The record the program finds in its profile at start-up.
  void StoreRecord(SETTINGS record) {
    ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "Quorvel", "Settings", &record, sizeof record));
  }

  // Closes it as Alt+F4 would and runs the shutdown.
  void Close() {
    WinSendMsg(app.client, WM_CLOSE, 0, 0);
    Pump();
    EndQuorvel(app);
    started_ = false;
  }

  void Pump() { PmTestPumpMessages(); }

  // Processes messages until `condition` holds; the calculation thread works in real time, in the
  // idle scheduling class, so a loaded machine can keep it waiting for a long time.
  bool PumpUntil(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      PmTestPumpMessages();
      if (condition()) return true;
      std::this_thread::yield();
    }
    return false;
  }

  HWND Child(ULONG id) { return WinWindowFromID(app.client, id); }
  HWND Input() { return Child(ID_INFIELD); }
  HWND Output() { return Child(ID_OUTFIELD); }

  // ---- Keys, mouse and commands -------------------------------------------------------------------

  void Key(ULONG vk, ULONG shift = 0) {
    PmTestKey(vk, shift);
    Pump();
  }
  void Type(const char* text) {
    PmTestType(text);
    Pump();
  }

  // A point of `hwnd` (its own coordinates) on the desktop; by default the window's centre.
  static POINTL OnDesktop(HWND hwnd, std::optional<POINTL> local = std::nullopt) {
    SWP swp = PosOf(hwnd);
    POINTL point = local.value_or(POINTL{swp.cx / 2, swp.cy / 2});
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &point, 1);
    return point;
  }
  void MoveMouse(POINTL desktop) {
    PmTestMouseMove(desktop.x, desktop.y);
    Pump();
  }
  void Click(HWND hwnd) {
    POINTL at = OnDesktop(hwnd);
    PmTestClick(1, at.x, at.y);
    Pump();
  }

  void Command(USHORT id, USHORT source) {
    WinSendMsg(app.client, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(source, FALSE));
    Pump();
  }

  // Lets the clipboard watch take its next look.
  void NextClipboardLook() {
    PmTestAdvanceClock(CLIPBOARD_POLL_MS);
    Pump();
  }

  // ---- Calculations ---------------------------------------------------------------------------------

  // Types the expression into the empty input field, presses Enter and waits for the outcome.
  void Calculate(const char* expression) {
    WinSetWindowText(Input(), "");
    WinSetFocus(HWND_DESKTOP, Input());
    Type(expression);
    Key(VK_NEWLINE);
    WaitForCalculationEnd();
  }

  // Puts the text into the input field as it is (also characters a keyboard would not give), with the
  // caret at its end as after typing, and presses Enter; returns at once, with the calculation running.
  void StartCalculation(const std::string& expression) {
    WinSetWindowText(Input(), expression.c_str());
    WinSetFocus(HWND_DESKTOP, Input());
    Key(VK_END);
    Key(VK_NEWLINE);
  }

  // As StartCalculation, then waits until the calculation thread has ended.
  void CalculateText(const std::string& expression) {
    StartCalculation(expression);
    WaitForCalculationEnd();
  }

  // The thread hands the focus back after it has re-enabled the client: only its end makes the
  // program's state final.
  void WaitForCalculationEnd() {
    if (tidEvaluation == 0) return;
    TID tid = tidEvaluation;
    ASSERT_TRUE(PumpUntil([&] { return DosWaitThread(&tid, DCWW_NOWAIT) != ERROR_THREAD_NOT_TERMINATED; }))
        << "the calculation thread did not end";
    Pump();
  }

  // ---- What the user sees -----------------------------------------------------------------------------

  static void Select(HWND field, USHORT first, USHORT after) {
    WinSendMsg(field, EM_SETSEL, MPFROM2SHORT(first, after), 0);
  }
  static std::pair<USHORT, USHORT> Selection(HWND field) {
    MRESULT sel = WinSendMsg(field, EM_QUERYSEL, 0, 0);
    return {SHORT1FROMMR(sel), SHORT2FROMMR(sel)};
  }
  static USHORT FirstChar(HWND field) { return SHORT1FROMMR(WinSendMsg(field, EM_QUERYFIRSTCHAR, 0, 0)); }

  static std::vector<ULONG> Alarms() {
    std::vector<ULONG> alarms;
    for (ULONG i = 0; i < PmTestAlarmCount(); ++i) alarms.push_back(PmTestAlarmAt(i));
    return alarms;
  }

  // The clipboard's text, or nothing when it holds none.
  static std::optional<std::string> ClipboardText() {
    char text[4096];
    if (!PmTestQueryClipboardText(text, sizeof text)) return std::nullopt;
    return std::string(text);
  }

  bool Minimized() { return (WinQueryWindowULong(app.frame, QWL_STYLE) & WS_MINIMIZED) != 0; }

  // A task-list entry of some other window of this session, there until the test ends.
  void AddTask(const char* title, ULONG visibility) {
    SWCNTRL entry{};
    entry.uchVisibility = visibility;
    entry.fbJump = SWL_JUMPABLE;
    std::strncpy(entry.szSwtitle, title, sizeof entry.szSwtitle - 1);
    HSWITCH task = WinAddSwitchEntry(&entry);
    ASSERT_NE(task, NULLHANDLE);
    tasks_.push_back(task);
  }

  Quorvel app;

 private:
  bool started_ = false;
  std::vector<HSWITCH> tasks_;
};

// One text change of the information line, with the client's state at that moment. The line belongs
// to the window thread, so a change sent by the calculation thread is recorded while that thread
// waits for it: the snapshot cannot race with the calculation's end.
struct DilChange {
  std::string text;
  bool clientEnabled;
  HWND focus;
  HPOINTER pointer;
};

class CalcAppTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    dilChanges().clear();
  }

  void StartWatchingDil() {
    Start();
    watchedClient() = app.client;
    oldDilProc() = WinSubclassWindow(hwndDIL, RecordingDilProc);
    ASSERT_NE(oldDilProc(), nullptr);
  }

  std::vector<std::string> DilTexts() const {
    std::vector<std::string> texts;
    for (const DilChange& change : dilChanges()) texts.push_back(change.text);
    return texts;
  }

  static std::vector<DilChange>& dilChanges() {
    static std::vector<DilChange> changes;
    return changes;
  }

 private:
  static PFNWP& oldDilProc() {
    static PFNWP proc = nullptr;
    return proc;
  }
  static HWND& watchedClient() {
    static HWND client = NULLHANDLE;
    return client;
  }

  static MRESULT EXPENTRY RecordingDilProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto* params = static_cast<const WNDPARAMS*>(PVOIDFROMMP(mp1));
    if (msg == WM_SETWINDOWPARAMS && params && (params->fsStatus & WPM_TEXT)) {
      dilChanges().push_back({std::string(params->pszText, params->cchText),
                              WinIsWindowEnabled(watchedClient()) != FALSE, WinQueryFocus(HWND_DESKTOP),
                              PmTestCurrentPointer()});
    }
    return oldDilProc()(hwnd, msg, mp1, mp2);
  }
};

}  // namespace quorveltest
