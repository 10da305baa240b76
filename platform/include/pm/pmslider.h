// The linear slider (WC_SLIDER): an arm moved along a shaft in increments of a scale.
#pragma once

#include <pm/pmdef.h>
#include <pm/pmframe.h>  // the class name

// ---- Styles ----------------------------------------------------------------------------------
#define SLS_HORIZONTAL 0x00000000UL
#define SLS_CENTER 0x00000000UL
#define SLS_SNAPTOINCREMENT 0x00000008UL  // a dragged arm comes to rest on the nearest increment
#define SLS_READONLY 0x00000080UL
#define SLS_HOMELEFT 0x00000000UL
#define SLS_PRIMARYSCALE1 0x00000000UL
#define SLS_PRIMARYSCALE2 0x00000400UL  // scale 2, drawn below the shaft, positions the arm

// Creation data: the number of increments of each scale and their spacing in pixels (0: spread
// evenly over the shaft).
typedef struct _SLDCDATA {
  ULONG cbSize;
  USHORT usScale1Increments;
  USHORT usScale1Spacing;
  USHORT usScale2Increments;
  USHORT usScale2Spacing;
} SLDCDATA, *PSLDCDATA;

// ---- Messages --------------------------------------------------------------------------------
// mp1 = MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE or SMA_RANGEVALUE); the answer is
// the increment, or with SMA_RANGEVALUE MPFROM2SHORT(pixels from home, pixels of the whole range).
#define SLM_QUERYSLIDERINFO 0x036C
#define SLM_QUERYTICKSIZE 0x036E  // mp1 = the increment; -> its tick length
// mp1 = as SLM_QUERYSLIDERINFO, mp2 = the increment or the pixels from home.
#define SLM_SETSLIDERINFO 0x0371
#define SLM_SETTICKSIZE 0x0372  // mp1 = MPFROM2SHORT(increment or SMA_SETALLTICKS, length in pixels)

#define SMA_SLIDERARMPOSITION 0x0003
#define SMA_RANGEVALUE 0x0000
#define SMA_INCREMENTVALUE 0x0001
#define SMA_SETALLTICKS 0xFFFF

// ---- Notifications (WM_CONTROL to the owner: mp1 = MPFROM2SHORT(id, code), mp2 = the arm's
// position in pixels from home) -------------------------------------------------------------------
#define SLN_CHANGE 0x0001       // the arm came to rest at a new place
#define SLN_SLIDERTRACK 0x0002  // the arm is being dragged
#define SLN_SETFOCUS 0x0003
#define SLN_KILLFOCUS 0x0004
