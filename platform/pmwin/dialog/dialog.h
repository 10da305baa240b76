// Internals of the dialog manager: the template builder shared by WinLoadDlg and WinMessageBox, and
// what the dialog procedure asks of a dialog.
#pragma once

#include <pm/pmdlg.h>
#include <pm/pmres.h>
#include <pm/pmwin.h>

#include <string>

namespace pm::win {

// Dialog units in pixels for a font: x units are a quarter of the average character width,
// y units an eighth of the line height.
POINTL DialogUnitsToPixels(const std::string& fontNameSize, LONG x, LONG y);

// A dialog is built in steps: its frame (hidden), its size, its items, then StartDialog, which hands
// it to its procedure with WM_INITDLG and shows it when asked.
HWND CreateDialogFrame(HWND hwndParent, HWND hwndOwner, const ResDialogItem& frame, HMODULE hmod,
                       ULONG idResources);
// Sizes the frame so that its inside is cx by cy; `clientOrigin` is where that inside starts.
void SizeDialogForClient(HWND dialog, LONG x, LONG y, LONG cx, LONG cy, POINTL* clientOrigin);
HWND CreateDialogItem(HWND dialog, const ResDialogItem& item, const RECTL& rect, PVOID ctlData);
// `focus` is the item to focus first; NULLHANDLE: the first tab stop.
HWND StartDialog(HWND dialog, PFNWP proc, PVOID createParams, bool show, HWND focus = NULLHANDLE);
// The whole of it from a template in dialog units.
HWND CreateDialogFromTemplate(HWND hwndParent, HWND hwndOwner, const ResDialog& tmpl, PFNWP proc,
                              HMODULE hmod, PVOID createParams);

// Whether hwnd was made by the dialog manager (and is not yet destroyed).
bool IsDialog(HWND hwnd);

// The item that gets the focus when the dialog gets it: the first tab stop that can take the focus.
HWND FirstFocusItem(HWND dialog);
// Gives an item the focus as the keyboard does: an entry field has its whole text selected.
void FocusDialogItem(HWND item);

}  // namespace pm::win
