// The calculator with its information line watched, its stored settings chosen before start-up, and
// waits that last until the calculation thread itself has ended.
#pragma once

#include <pm/pm.h>
#include <pm/pmtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app_fixture.h"
#include "interaction.h"

namespace quorveltest {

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
    // The program's globals, and the profile the platform keeps open, outlive a test when several run
    // in one process.
    PrfWriteProfileData(HINI_USERPROFILE, "Quorvel", nullptr, nullptr, 0);
    settings = kDefaultSettings;
    resultshowed = FALSE;
    fBusy = FALSE;
    dilChanges().clear();
  }

  void TearDown() override {
    WaitForCalculationEnd();
    AppTest::TearDown();
  }

  // The record the program finds in its profile at start-up.
  void StoreRecord(SETTINGS record) {
    ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "Quorvel", "Settings", &record, sizeof record));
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

  std::pair<USHORT, USHORT> Selection(HWND field) {
    MRESULT sel = WinSendMsg(field, EM_QUERYSEL, 0, 0);
    return {SHORT1FROMMR(sel), SHORT2FROMMR(sel)};
  }
  USHORT FirstChar(HWND field) { return SHORT1FROMMR(WinSendMsg(field, EM_QUERYFIRSTCHAR, 0, 0)); }

  std::vector<ULONG> Alarms() {
    std::vector<ULONG> alarms;
    for (ULONG i = 0; i < PmTestAlarmCount(); ++i) alarms.push_back(PmTestAlarmAt(i));
    return alarms;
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
