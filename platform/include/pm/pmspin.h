// The spin button (WC_SPINBUTTON): a numeric field with up and down arrows between two limits.
#pragma once

#include <pm/pmdef.h>
#include <pm/pmframe.h>  // the class name

// ---- Styles ----------------------------------------------------------------------------------
#define SPBS_ALLCHARACTERS 0x00000000UL
#define SPBS_NUMERICONLY 0x00000001UL
#define SPBS_READONLY 0x00000002UL
#define SPBS_JUSTDEFAULT 0x00000000UL
#define SPBS_JUSTRIGHT 0x00000004UL
#define SPBS_JUSTLEFT 0x00000008UL
#define SPBS_JUSTCENTER 0x0000000CUL
#define SPBS_SERVANT 0x00000000UL
#define SPBS_MASTER 0x00000010UL
#define SPBS_NOBORDER 0x00000020UL
#define SPBS_FASTSPIN 0x00000100UL  // an arrow held down spins faster the longer it is held

// ---- Messages --------------------------------------------------------------------------------
#define SPBM_QUERYLIMITS 0x0201      // mp1 = PLONG upper, mp2 = PLONG lower
#define SPBM_SETTEXTLIMIT 0x0202     // mp1 = the field's limit in characters
#define SPBM_SPINUP 0x0203           // mp1 = the number of steps
#define SPBM_SPINDOWN 0x0204         // mp1 = the number of steps
#define SPBM_QUERYVALUE 0x0205       // mp1 = storage, mp2 = MPFROM2SHORT(cchBuffer, SPBQ_*); -> valid
#define SPBM_SETLIMITS 0x0207        // mp1 = upper, mp2 = lower
#define SPBM_SETCURRENTVALUE 0x0208  // mp1 = the value, held within the limits

// SPBM_QUERYVALUE: with cchBuffer 0 the storage is a LONG, otherwise a text buffer of that size.
// The answer is TRUE when the field holds a valid value within the limits.
#define SPBQ_UPDATEIFVALID 0  // a valid text becomes the value; an invalid one is replaced by the value
#define SPBQ_ALWAYSUPDATE 1   // as above, a number outside the limits is taken at the nearer limit
#define SPBQ_DONOTUPDATE 3    // the field and the value stay as they are

// ---- Notifications (WM_CONTROL to the owner: mp1 = MPFROM2SHORT(id, code), mp2 = the spin button)
#define SPBN_UPARROW 0x020A
#define SPBN_DOWNARROW 0x020B
#define SPBN_ENDSPIN 0x020C
#define SPBN_CHANGE 0x020D
#define SPBN_SETFOCUS 0x020E
#define SPBN_KILLFOCUS 0x020F
