// The client's interaction with the user: the clipboard watch, hints in the information line, the
// context menu with its emphasis box, and the busy state while a calculation runs.
#pragma once

#include <pm/pm.h>

#include <optional>

void WatchClipboard(HWND hwndClient);
void EndHint(HWND hwndClient);
// The wait pointer while busy (handled, TRUE), else a hint for the control the pointer entered.
std::optional<MRESULT> OnClientMouseMove(HWND hwndClient, MPARAM mp1);
void ShowContextMenu(HWND hwndClient, MPARAM mp1);
void RemoveContextEmphasis(HWND hwndClient);
void EnterBusyState(HWND hwndClient);
void LeaveBusyState(HWND hwndClient);
// The information line shows `text` until the expression next changes, which shows "Ready!" again
// (a stopped calculation, a resume key refused at start).
void ShowUntilExpressionChanges(PCSZ text);
