// Clipboard services: text in UTF-8 handed over as a pointer (CF_TEXT with CFI_POINTER).
#pragma once

#include <pm/pmdef.h>

#define CF_TEXT 1

#define CFI_OWNERFREE 0x0001
#define CFI_OWNERDISPLAY 0x0002
#define CFI_POINTER 0x0400

// The clipboard is opened by one thread of the process at a time; an open from another thread waits
// until the holder closes it (or ends). Opening it again on the thread that holds it succeeds.
BOOL WinOpenClipbrd(HAB hab);
BOOL WinCloseClipbrd(HAB hab);
// Empties the clipboard of this and every other program. The clipboard must be open.
BOOL WinEmptyClipbrd(HAB hab);

// Clipboard data is a pointer: a ULONG cannot hold one here, so data travels as uintptr_t.
// WinSetClipbrdData takes CF_TEXT with CFI_POINTER: ulData points to NUL-terminated UTF-8 text in a
// block from DosAllocSharedMem. The clipboard keeps a copy and frees the block with DosFreeMem.
BOOL WinSetClipbrdData(HAB hab, uintptr_t ulData, ULONG fmt, ULONG rgfFmtInfo);
// The text on the clipboard as a pointer to NUL-terminated UTF-8, valid until WinCloseClipbrd;
// 0 when the clipboard holds no text or is not open on this thread.
uintptr_t WinQueryClipbrdData(HAB hab, ULONG fmt);
// The start of the clipboard's text, as much as a buffer of cbBuffer bytes holds whole characters of,
// NUL-terminated; FALSE when the clipboard holds no text or is not open on this thread. No more of a
// large text is read, from another program either, than the buffer takes. An extension of this
// platform, for programs that take only the start of a text.
BOOL WinQueryClipbrdText(HAB hab, PCHAR pchBuffer, ULONG cbBuffer);
// Whether the clipboard holds data of the format (CFI_POINTER for text); needs no open clipboard,
// and is cheap enough to be polled.
BOOL WinQueryClipbrdFmtInfo(HAB hab, ULONG fmt, PULONG prgfFmtInfo);
