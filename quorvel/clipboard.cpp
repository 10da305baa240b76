// The clipboard commands over the system clipboard.
#include "clipboard.h"

#include <cstring>
#include <vector>

#include "globals.h"
#include "quorvel.h"
#include "settings.h"
#include "textbuf.h"

namespace {

// Selections count characters while std::string counts bytes, so both ends are converted first. In
// "aé2", characters [1, 2) are bytes [1, 3), the two bytes of "é". An empty or reversed range
// gives an empty string.
std::string Substring(const std::string& text, size_t firstChar, size_t afterChar) {
  size_t from = BytesOfChars(text.c_str(), firstChar);
  size_t to = BytesOfChars(text.c_str(), afterChar);
  return to > from ? text.substr(from, to - from) : std::string();
}

// `cbBuffer` is in bytes and includes the terminating zero; a longer text comes back cut.
std::string FieldText(HWND field, size_t cbBuffer) {
  std::vector<char> text(cbBuffer);
  WinQueryWindowText(field, LONG(text.size()), text.data());
  return text.data();
}

struct Selection {
  ULONG first, after;
};
Selection QuerySelection(HWND field) {
  MRESULT sel = WinSendMsg(field, EM_QUERYSEL, 0, 0);
  return {SHORT1FROMMR(sel), SHORT2FROMMR(sel)};
}

}  // namespace

std::string OneLine(const std::string& text) {
  std::string line;
  bool control = false;
  for (size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    // C0 and DEL are single bytes; the C1 controls are U+0080..U+009F, 0xC2 0x80..0x9F in UTF-8.
    bool c1 = byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    bool isControl = byte < 0x20 || byte == 0x7F || c1;
    // Only the first control character of a run adds a space, while ordinary spaces are all kept
    // until the ends are trimmed. "1\r\n\t+ 2 " becomes "1 + 2".
    if (isControl && !control) line.push_back(' ');
    if (!isControl) line.push_back(text[i]);
    // Steps over the second byte of a C1 control, which would otherwise be copied as a stray byte.
    if (c1) ++i;
    control = isControl;
  }
  size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return line.substr(first, line.find_last_not_of(' ') + 1 - first);
}

std::string ComposePaste(const std::string& fieldText, const std::string& clipboardText, ULONG first,
                         ULONG after, ULONG maxChars) {
  std::string pasted = OneLine(clipboardText);
  // With "12+34", the selection [3, 5) and "7" on the clipboard, the result is "12+7".
  std::string text = first < after ? Substring(fieldText, 0, first) + pasted +
                                         fieldText.substr(BytesOfChars(fieldText.c_str(), after))
                                   : pasted;
  // Cuts on a character boundary, so no multi-byte character is split. The end goes first: pasting
  // "999" over [1, 2) of "1234" gives "199934", and with maxChars 5 "19993".
  text.resize(BytesOfChars(text.c_str(), maxChars));
  return text;
}

std::string ComposeCopy(const std::string& result, ULONG first, ULONG after, BOOL selectAll) {
  // A selection wins whatever `selectAll` says.
  if (first < after) return Substring(result, first, after);
  return selectAll ? result : std::string();
}

void PasteSource(HWND client) {
  HWND input = WinWindowFromID(client, ID_INFIELD);
  LONG maxChars = ReadSetting(settings.maxChars);
  std::string fieldText = FieldText(input, ExpressionBufferBytes(maxChars));
  HAB hab = WinQueryAnchorBlock(client);
  if (!WinOpenClipbrd(hab)) return;
  // The watch looks every two seconds, so the text may have gone since: then nothing changes. Of a
  // long text only the start is read, as much as the input can take.
  std::vector<char> clipboardText(ClipboardBufferBytes(maxChars));
  std::string text;
  bool hasText = WinQueryClipbrdText(hab, clipboardText.data(), ULONG(clipboardText.size()));
  if (hasText) {
    Selection sel = QuerySelection(input);
    text = ComposePaste(fieldText, clipboardText.data(), sel.first, sel.after, ULONG(maxChars));
  }
  WinCloseClipbrd(hab);
  // The field is set after the clipboard is closed, so the clipboard is not held open while the
  // field handles its new text.
  if (hasText) WinSetWindowText(input, text.c_str());
}

void CopyResult(HWND client) {
  PVOID block = nullptr;
  // The block is handed to the clipboard, so it must be shared memory that can be given to other
  // processes. If there is none, the clipboard keeps its contents.
  if (DosAllocSharedMem(&block, nullptr, CCH_RESULT, PAG_COMMIT | PAG_WRITE | OBJ_GIVEABLE) != NO_ERROR)
    return;
  std::memset(block, 0, CCH_RESULT);
  HWND output = WinWindowFromID(client, ID_OUTFIELD);
  Selection sel = QuerySelection(output);
  std::string copied =
      ComposeCopy(FieldText(output, CCH_RESULT), sel.first, sel.after, ReadSetting(settings.selectAll));
  CopyText(static_cast<char*>(block), CCH_RESULT, copied.c_str());

  HAB hab = WinQueryAnchorBlock(client);
  if (!WinOpenClipbrd(hab)) {
    // The clipboard has not taken the block yet, so it is still this function's to free.
    DosFreeMem(block);
    return;
  }
  WinEmptyClipbrd(hab);
  WinSetClipbrdData(hab, reinterpret_cast<uintptr_t>(block), CF_TEXT,
                    CFI_POINTER);  // the block is the clipboard's now
  WinCloseClipbrd(hab);
}
