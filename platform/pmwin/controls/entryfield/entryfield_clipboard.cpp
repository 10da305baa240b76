// The entry field's clipboard keys and messages, through the clipboard API as any program uses it.
#include <pm/doscalls.h>
#include <pm/pmclip.h>

#include "pmwin/controls/entryfield/entryfield.h"

#include <cstring>
#include <optional>

namespace pm::win {

std::optional<std::string> EntryClipboardText(HWND hwnd) {
  HAB hab = WinQueryAnchorBlock(hwnd);
  if (!WinOpenClipbrd(hab)) return std::nullopt;
  std::optional<std::string> text;
  if (uintptr_t data = WinQueryClipbrdData(hab, CF_TEXT)) text = reinterpret_cast<const char*>(data);
  WinCloseClipbrd(hab);
  return text;
}

bool EntryClipboardSetText(HWND hwnd, const std::string& utf8) {
  PVOID block = nullptr;
  if (DosAllocSharedMem(&block, nullptr, static_cast<ULONG>(utf8.size() + 1),
                        PAG_COMMIT | PAG_WRITE | OBJ_GIVEABLE)) {
    return false;
  }
  memcpy(block, utf8.c_str(), utf8.size() + 1);
  HAB hab = WinQueryAnchorBlock(hwnd);
  if (!WinOpenClipbrd(hab)) {
    DosFreeMem(block);
    return false;
  }
  WinEmptyClipbrd(hab);
  // The block is handed over: the clipboard frees it, whether it could take the text or not.
  bool ok = WinSetClipbrdData(hab, reinterpret_cast<uintptr_t>(block), CF_TEXT, CFI_POINTER);
  WinCloseClipbrd(hab);
  return ok;
}

}  // namespace pm::win
