// The list box control (WC_LISTBOX): a column of text items, one of them selected, scrolled with its
// own scroll bar, the keys and the mouse wheel. It tells its owner of a new selection (LN_SELECT)
// and of Enter or a double click (LN_ENTER) through WM_CONTROL (mp1 = (id, code), mp2 = itself).
#pragma once

#include <pm/pmdef.h>

#define LS_MULTIPLESEL 0x0001L
#define LS_OWNERDRAW 0x0002L
#define LS_NOADJUSTPOS 0x0004L
#define LS_HORZSCROLL 0x0008L

// Item indexes and their special values.
#define LIT_END (-1)             // LM_INSERTITEM: at the end
#define LIT_SORTASCENDING (-2)   // LM_INSERTITEM: in order of the text, ignoring case
#define LIT_SORTDESCENDING (-3)
#define LIT_NONE (-1)            // no item: the answer of a failed search or of an empty selection
#define LIT_FIRST (-1)           // LM_QUERYSELECTION: from the start
#define LIT_ERROR (-3)
#define LIT_MEMERROR (-2)

#define LM_QUERYITEMCOUNT 0x0160       // -> number of items
#define LM_INSERTITEM 0x0161           // mp1 = index or LIT_*, mp2 = text -> the index it got
#define LM_SETTOPINDEX 0x0162          // mp1 = the item shown first
#define LM_DELETEITEM 0x0163           // mp1 = index -> items left
#define LM_SELECTITEM 0x0164           // mp1 = index or LIT_NONE, mp2 = TRUE to select, FALSE to deselect
#define LM_QUERYSELECTION 0x0165       // mp1 = LIT_FIRST -> the selected index or LIT_NONE
#define LM_SETITEMTEXT 0x0166          // mp1 = index, mp2 = text
#define LM_QUERYITEMTEXTLENGTH 0x0167  // mp1 = index -> bytes, LIT_ERROR for no such item
#define LM_QUERYITEMTEXT 0x0168        // mp1 = (index, cchMax), mp2 = buffer -> bytes copied
#define LM_SETITEMHANDLE 0x0169        // mp1 = index, mp2 = a value of the program's
#define LM_QUERYITEMHANDLE 0x016A      // mp1 = index -> the value
#define LM_SEARCHSTRING 0x016B         // mp1 = (LSS_* flags, start index or LIT_FIRST), mp2 = text -> index
#define LM_SETITEMHEIGHT 0x016C        // mp1 = pixels
#define LM_QUERYTOPINDEX 0x016D        // -> the item shown first
#define LM_DELETEALL 0x016E

#define LSS_CASESENSITIVE 0x0001
#define LSS_SUBSTRING 0x0002
#define LSS_PREFIX 0x0004

#define LN_SELECT 1
#define LN_SETFOCUS 2
#define LN_KILLFOCUS 3
#define LN_SCROLL 4
#define LN_ENTER 5
