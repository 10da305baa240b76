// The dialog manager: dialogs from templates, modal and modeless, their default procedure and
// keyboard, dialog items, and message boxes.
#pragma once

#include <pm/pmdef.h>

// ---- Dialog results and item ids ---------------------------------------------------------------
#define DID_OK 1
#define DID_CANCEL 2
#define DID_ERROR 0xFFFF

// ---- WM_QUERYDLGCODE answers: what kind of item a window is for the dialog keyboard --------------
#define DLGC_ENTRYFIELD 0x0001
#define DLGC_BUTTON 0x0002
#define DLGC_RADIOBUTTON 0x0004
#define DLGC_STATIC 0x0008
#define DLGC_DEFAULT 0x0010
#define DLGC_PUSHBUTTON 0x0020
#define DLGC_CHECKBOX 0x0040
#define DLGC_SCROLLBAR 0x0080
#define DLGC_MENU 0x0100
#define DLGC_TABONCLICK 0x0200
#define DLGC_MLE 0x0400

// ---- WinEnumDlgItem ------------------------------------------------------------------------------
#define EDI_FIRSTTABITEM 0
#define EDI_LASTTABITEM 1
#define EDI_NEXTTABITEM 2
#define EDI_PREVTABITEM 3
#define EDI_FIRSTGROUPITEM 4
#define EDI_LASTGROUPITEM 5
#define EDI_NEXTGROUPITEM 6
#define EDI_PREVGROUPITEM 7

// ---- Dialogs -------------------------------------------------------------------------------------
// hmod NULLHANDLE: the calling module's own resources.
HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams);
ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams);
// Runs the dialog modally until it is dismissed; the owner is disabled meanwhile.
ULONG WinProcessDlg(HWND hwndDlg);
// Hides the dialog and, when it runs modally, ends its loop with this result.
BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult);
MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
HWND WinEnumDlgItem(HWND hwndDlg, HWND hwnd, ULONG code);

BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer);
LONG WinQueryDlgItemTextLength(HWND hwndDlg, ULONG idItem);
MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned);
BOOL WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, PSHORT pResult, BOOL fSigned);

// ---- Message boxes -------------------------------------------------------------------------------
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_RETRYCANCEL 0x0002
#define MB_ABORTRETRYIGNORE 0x0003
#define MB_YESNO 0x0004
#define MB_YESNOCANCEL 0x0005
#define MB_CANCEL 0x0006
#define MB_ENTER 0x0007
#define MB_ENTERCANCEL 0x0008

#define MB_NOICON 0x0000
#define MB_CUANOTIFICATION 0x0000
#define MB_ICONQUESTION 0x0010
#define MB_ICONEXCLAMATION 0x0020
#define MB_CUAWARNING 0x0020
#define MB_ICONASTERISK 0x0030
#define MB_ICONHAND 0x0040
#define MB_CUACRITICAL 0x0040
#define MB_QUERY MB_ICONQUESTION
#define MB_WARNING MB_CUAWARNING
#define MB_INFORMATION MB_ICONASTERISK
#define MB_CRITICAL MB_CUACRITICAL
#define MB_ERROR MB_CRITICAL

#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200

#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_HELP 0x2000
#define MB_MOVEABLE 0x4000
#define MB_NONMODAL 0x8000

#define MBID_OK 1
#define MBID_CANCEL 2
#define MBID_ABORT 3
#define MBID_RETRY 4
#define MBID_IGNORE 5
#define MBID_YES 6
#define MBID_NO 7
#define MBID_HELP 8
#define MBID_ENTER 9
#define MBID_ERROR 0xFFFF

// Shows a modal message box: the caption as its title, the text word-wrapped, the buttons and icon
// that flStyle names. Answers the MBID_* of the button chosen (Esc chooses Cancel where there is
// one), or MBID_ERROR.
ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle);
