// The frame-extension library: its exported functions, window classes, the frame's slot record,
// the information line's styles and control data, and the resume keys.
#pragma once

#include <pm/pm.h>

#define BRINTEL_API extern "C" __attribute__((visibility("default")))

// ---- Window classes (registered privately in every process that loads the library) -------------
#define WC_BRINTEL "WC_BRINTEL"
#define WC_DIL "WC_DIL"
#define WC_DILFIELD "WC_DILFIELD"
#define WC_TITLEBARBUTTON "WC_TITLEBARBUTTON"

// ---- The extended frame's slot record ----------------------------------------------------------
// 36 slots of 32 bits, read and written with BM_SLOT on a WC_BRINTEL frame: mp1 = the slot index in
// its low 16 bits, mp2 = the new value; the result is the slot's previous value. A new lock takes
// effect at the next tracking, a new line or button at the next WM_UPDATEFRAME.
#define BM_SLOT WM_USER
#define FSLOT_FIXEDWIDTH 0   // non-zero: tracking keeps the frame's width
#define FSLOT_FIXEDHEIGHT 1  // non-zero: tracking keeps the frame's height
#define FSLOT_DIL 2          // the frame's information line, 0 if none
#define FSLOT_BUTTONCOUNT 3  // title-bar button entries in use, 0 to 16, in the low 16 bits
#define FSLOT_BUTTONS 4      // 16 entries of two slots: side (0 left, 1 right), then the button
#define FSLOT_COUNT 36
#define FSLOT_MAXBUTTONS 16

typedef struct _FRAMESLOTS {
  ULONG aulSlot[FSLOT_COUNT];
} FRAMESLOTS, *PFRAMESLOTS;

// ---- The information line (WC_DIL) and its fields (WC_DILFIELD) --------------------------------
#define DILS_TOP 0x0001L  // line style: along the top edge of the client instead of the bottom

// Field styles: the two low bits choose the text's alignment (3 aligns left).
#define DILF_LEFT 0x0000L
#define DILF_CENTER 0x0001L
#define DILF_RIGHT 0x0002L

#define DIL_MAXFIELDS 16

// The creation data of a line: an array of pairs ended by the first record whose pszLabel is null
// (an empty label makes a pair without one); at most the first 16 are used. sWidth is the value
// field's width in average character widths of the line's font: above 0 fixed, else flexible with
// at least -sWidth of them.
typedef struct _DILCTLDATA {
  PSZ pszLabel;
  ULONG idValue;
  SHORT sWidth;
  PSZ pszValue;
  USHORT flValueStyle;
} DILCTLDATA, *PDILCTLDATA;

// ---- Resume keys -----------------------------------------------------------------------------------
// A key as WM_CHAR gives it: keyCode = mp2 (character, virtual key << 16), keyFlags = the low byte
// of the KC_* flags. Both 0: no key. Stored in 8 bytes, the last three unused.
typedef struct _HOOKKEY {
  ULONG keyCode;
  UCHAR keyFlags;
} HOOKKEY, *PHOOKKEY;

// ---- Exported functions --------------------------------------------------------------------------
// Per-process entry: flag 0 when the library is loaded into a process, 1 when it is freed from it.
// Answers 1 for success, 0 otherwise (also for any other flag). Called by the system only.
BRINTEL_API ULONG _DLL_InitTerm(HMODULE hmod, ULONG flag);
BRINTEL_API MRESULT EXPENTRY BrintelWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BRINTEL_API MRESULT EXPENTRY DILWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Makes the submenu of item idItem (in hwndMenu or any of its submenus) a conditional cascade whose
// default is its checked item (the lowest one when several are). FALSE when the item is missing or
// has no submenu, and then nothing changes.
BRINTEL_API BOOL SetConditionalMenu(HWND hwndMenu, USHORT idItem);

// Resume keys: a key that restores and activates its frame from any program of the desktop session.
// One table of at most 16 keys serves every process; a key belongs to one frame, a frame has one key.
// The frame's process holds the key on the display, so that no other program there receives it.
// Why TryInstallHook did or did not install a key:
#define HOOK_INSTALLED 0      // the frame's key is now the one asked for (entered, replaced, or so already)
#define HOOK_NOKEY 1          // the key is empty
#define HOOK_TAKEN 2          // another frame of the session has the key
#define HOOK_FULL 3           // the table is full and the frame has no key in it
#define HOOK_HELDELSEWHERE 4  // another program of the display holds the key
// Installs *pKey for the frame without a word to the user; on any refusal nothing changes.
BRINTEL_API ULONG TryInstallHook(HWND hwndFrame, PHOOKKEY pKey);
// TryInstallHook, whose refusals (other than an empty key) are each told in a warning box. TRUE when
// the frame's key is now *pKey.
BRINTEL_API BOOL InstallHook(HWND hwndFrame, PHOOKKEY pKey);
// TRUE when the frame's key was removed, FALSE when it had none.
BRINTEL_API BOOL UninstallHook(HWND hwndFrame);
// TRUE when the frame has a key; it is copied to *pKey unless pKey is null.
BRINTEL_API BOOL QueryHook(HWND hwndFrame, PHOOKKEY pKey);
// Lets the user choose the frame's key in a modal dialog: a key held for three seconds can be
// installed. *pKey is written only when the dialog installs a key (that key) or removes the frame's
// key (both fields 0); leaving it any other way leaves *pKey and the frame's key as they were. Answers
// TRUE after "~Install" or "~Uninstall" succeeded, else 0. No resume key acts while it is open.
BRINTEL_API ULONG GetHook(HWND hwndFrame, PHOOKKEY pKey);
BRINTEL_API MRESULT EXPENTRY GetHookWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The session's input hook that acts on the keys; set while at least one key is entered.
BRINTEL_API BOOL EXPENTRY HookFunc(HAB hab, PQMSG pqmsg, ULONG fs);
