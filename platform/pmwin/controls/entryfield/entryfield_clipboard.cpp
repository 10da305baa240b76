// The entry field's clipboard keys and messages, through the clipboard API as any program uses it.
#include <pm/doscalls.h>
#include <pm/pmclip.h>

#include "pmwin/controls/entryfield/entryfield.h"

#include <cstring>
#include <optional>
#include <vector>

namespace pm::win {
namespace {

// What is read of a text for `chars` characters: up to four bytes each, as much again for the line
// breaks and tabs that become single spaces, and some more for blank lines before the text. A text of
// many megabytes is neither held in memory nor waited for.
size_t PasteBytesFor(size_t chars) {
  return chars * 8 + 4096;
}

}  // namespace

std::optional<std::string> EntryClipboardText(HWND hwnd, size_t maxChars) {
  HAB hab = WinQueryAnchorBlock(hwnd);
  if (!WinOpenClipbrd(hab)) return std::nullopt;
  std::optional<std::string> text;
  std::vector<char> buffer(PasteBytesFor(maxChars) + 1);
  if (WinQueryClipbrdText(hab, buffer.data(), static_cast<ULONG>(buffer.size()))) text = buffer.data();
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
