// The clipboard API: opened by one thread of the process at a time; the text itself lives with the
// display driver, which shares it with other programs.
#include <pm/doscalls.h>
#include <pm/pmclip.h>

#include "common/utf8.h"
#include "pmwin/win.h"

#include <condition_variable>
#include <cstdint>

namespace pm::win {
namespace {

struct Clipboard {
  std::mutex mutex;
  std::condition_variable closed;
  TID holder = 0;  // the thread that has it open, 0 when closed
  // What WinQueryClipbrdData handed out: it stays valid until the clipboard is closed.
  bool queried = false;
  std::string text;
};

Clipboard& Board() {
  static auto* board = new Clipboard;  // never destroyed: threads may close it during exit
  return *board;
}

void CloseLocked(Clipboard& board) {
  board.holder = 0;
  board.queried = false;
  board.text.clear();
  board.closed.notify_all();
}

// Closes the clipboard when the thread holding it ends without closing it (returned or killed).
struct HolderGuard {
  bool holds = false;
  ~HolderGuard() {
    if (!holds) return;
    Clipboard& board = Board();
    std::lock_guard<std::mutex> lock(board.mutex);
    if (board.holder == dos::CurrentTid()) CloseLocked(board);
  }
};
thread_local HolderGuard tlsHolder;

bool HeldByCaller() {
  Clipboard& board = Board();
  std::lock_guard<std::mutex> lock(board.mutex);
  return board.holder != 0 && board.holder == dos::CurrentTid();
}

}  // namespace
}  // namespace pm::win

using namespace pm::win;

BOOL WinOpenClipbrd(HAB) {
  pthread_testcancel();
  if (!pm::display::Current()) return FALSE;
  Clipboard& board = Board();
  TID me = pm::dos::CurrentTid();
  std::unique_lock<std::mutex> lock(board.mutex);
  // A cancellation point: a thread killed while waiting leaves without the clipboard.
  board.closed.wait(lock, [&] { return board.holder == 0 || board.holder == me; });
  board.holder = me;
  tlsHolder.holds = true;
  return TRUE;
}

BOOL WinCloseClipbrd(HAB) {
  pthread_testcancel();
  Clipboard& board = Board();
  std::lock_guard<std::mutex> lock(board.mutex);
  if (board.holder == 0 || board.holder != pm::dos::CurrentTid()) return FALSE;
  CloseLocked(board);
  tlsHolder.holds = false;
  return TRUE;
}

BOOL WinEmptyClipbrd(HAB) {
  pthread_testcancel();
  pm::display::Driver* driver = pm::display::Current();
  if (!driver || !HeldByCaller()) return FALSE;
  driver->EmptyClipboard();
  return TRUE;
}

BOOL WinSetClipbrdData(HAB, uintptr_t ulData, ULONG fmt, ULONG rgfFmtInfo) {
  pthread_testcancel();
  pm::display::Driver* driver = pm::display::Current();
  if (!driver || !ulData || fmt != CF_TEXT || !(rgfFmtInfo & CFI_POINTER) || !HeldByCaller()) return FALSE;
  auto* block = reinterpret_cast<char*>(ulData);
  std::string text(block);
  // The block is the clipboard's now; it keeps its own copy.
  DosFreeMem(block);
  {
    Clipboard& board = Board();
    std::lock_guard<std::mutex> lock(board.mutex);
    board.queried = false;
  }
  return driver->SetClipboardText(text);
}

uintptr_t WinQueryClipbrdData(HAB, ULONG fmt) {
  pthread_testcancel();
  pm::display::Driver* driver = pm::display::Current();
  if (!driver || fmt != CF_TEXT || !HeldByCaller()) return 0;
  Clipboard& board = Board();
  {
    std::lock_guard<std::mutex> lock(board.mutex);
    if (board.queried) return reinterpret_cast<uintptr_t>(board.text.c_str());
  }
  std::string text;
  if (!driver->QueryClipboardText(&text, SIZE_MAX)) return 0;
  std::lock_guard<std::mutex> lock(board.mutex);
  board.text = std::move(text);
  board.queried = true;
  return reinterpret_cast<uintptr_t>(board.text.c_str());
}

BOOL WinQueryClipbrdText(HAB, PCHAR pchBuffer, ULONG cbBuffer) {
  pthread_testcancel();
  pm::display::Driver* driver = pm::display::Current();
  if (!driver || !pchBuffer || cbBuffer == 0 || !HeldByCaller()) return FALSE;
  std::string text;
  Clipboard& board = Board();
  bool queried;
  {
    std::lock_guard<std::mutex> lock(board.mutex);
    queried = board.queried;
    if (queried) text = board.text.substr(0, cbBuffer - 1);
  }
  if (!queried && !driver->QueryClipboardText(&text, cbBuffer - 1)) return FALSE;
  pm::utf8::CopyPrefix(text, pchBuffer, cbBuffer);
  return TRUE;
}

BOOL WinQueryClipbrdFmtInfo(HAB, ULONG fmt, PULONG prgfFmtInfo) {
  pthread_testcancel();
  if (!prgfFmtInfo) return FALSE;
  *prgfFmtInfo = 0;
  pm::display::Driver* driver = pm::display::Current();
  if (!driver || fmt != CF_TEXT || !driver->ClipboardHasText()) return FALSE;
  *prgfFmtInfo = CFI_POINTER;
  return TRUE;
}
