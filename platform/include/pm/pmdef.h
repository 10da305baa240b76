// Base types, handles and parameter-packing macros shared by every PM module.
#pragma once

#include <cstddef>
#include <cstdint>

// Gives the PM headers one vocabulary: fixed-width integers, 32-bit handles, pointer-wide message
// parameters, and the geometry structs. A sender packs values into an MPARAM with an MPFROM macro,
// a window procedure unpacks them with the matching FROMMP macro, and its answer travels back the
// same way through MRESULT. Packing and unpacking must agree on layout, since nothing in the
// parameter records which macro built it.
typedef uint32_t ULONG;
typedef int32_t LONG;
typedef uint16_t USHORT;
typedef int16_t SHORT;
typedef uint8_t UCHAR;
typedef uint8_t BYTE;
typedef char CHAR;
// A plain 32-bit integer, so a true value need not equal TRUE: test it against zero, as 2 is true
// but differs from TRUE.
typedef uint32_t BOOL;
typedef void VOID;
typedef ULONG APIRET;
typedef ULONG ERRORID;

typedef ULONG* PULONG;
typedef LONG* PLONG;
typedef USHORT* PUSHORT;
typedef SHORT* PSHORT;
typedef UCHAR* PUCHAR;
typedef BYTE* PBYTE;
typedef CHAR* PCHAR;
typedef CHAR* PSZ;
typedef const CHAR* PCSZ;
typedef BOOL* PBOOL;
typedef void* PVOID;
typedef PVOID* PPVOID;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define NULLHANDLE 0UL

// Handles are 32-bit values; window handles are unique across the user's processes.
typedef ULONG LHANDLE;
// The handle types are aliases of one integer type, so the compiler accepts an HPS where an HWND
// is expected.
typedef LHANDLE HWND;
typedef LHANDLE HAB;
typedef LHANDLE HMQ;
typedef LHANDLE HPS;
typedef LHANDLE HDC;
typedef LHANDLE HPOINTER;
typedef LHANDLE HBITMAP;
typedef LHANDLE HACCEL;
typedef LHANDLE HMODULE;
typedef LHANDLE HSWITCH;
typedef LHANDLE HINI;
typedef LHANDLE HAPP;
typedef LHANDLE HOBJECT;
typedef HWND* PHWND;
typedef HMODULE* PHMODULE;

typedef ULONG PID;
typedef ULONG TID;
typedef PID* PPID;
typedef TID* PTID;

// Message parameters carry 32 bits in the original; here they are wide enough for a pointer.
typedef void* MPARAM;
typedef void* MRESULT;
typedef MPARAM* PMPARAM;

typedef MRESULT (*PFNWP)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#define EXPENTRY
#define APIENTRY

#define MPVOID ((MPARAM)0)
// Keeps the full pointer width; taking it out again with LONGFROMMP would cut a 64-bit address to
// its low 32 bits.
#define MPFROMP(p) ((MPARAM)(p))
#define MPFROMHWND(hwnd) ((MPARAM)(uintptr_t)(ULONG)(hwnd))
#define MPFROMCHAR(ch) ((MPARAM)(uintptr_t)(USHORT)(ch))
#define MPFROMSHORT(s) ((MPARAM)(uintptr_t)(USHORT)(s))
// Each half is cut to 16 bits so a negative s1 cannot spill into s2: (-1, 3) packs to 0x0003FFFF.
// Widening to ULONG before the shift keeps it unsigned.
#define MPFROM2SHORT(s1, s2) ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
#define MPFROMSH2CH(s, uch1, uch2)                                             \
  ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s)) | (((ULONG)(UCHAR)(uch1)) << 16) | \
                       (((ULONG)(UCHAR)(uch2)) << 24)))
// Zero-extends: -1 becomes 0xFFFFFFFF, and LONGFROMMP gives back a ULONG that needs a cast to LONG
// to be negative again.
#define MPFROMLONG(l) ((MPARAM)(uintptr_t)(ULONG)(l))

#define PVOIDFROMMP(mp) ((PVOID)(mp))
#define HWNDFROMMP(mp) ((HWND)(ULONG)(uintptr_t)(mp))
#define CHAR1FROMMP(mp) ((UCHAR)((uintptr_t)(mp)))
#define CHAR2FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 8))
#define CHAR3FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 16))
#define CHAR4FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 24))
#define SHORT1FROMMP(mp) ((USHORT)(uintptr_t)(mp))
#define SHORT2FROMMP(mp) ((USHORT)((uintptr_t)(mp) >> 16))
#define LONGFROMMP(mp) ((ULONG)(uintptr_t)(mp))

#define MRFROMP(p) ((MRESULT)(p))
#define MRFROMSHORT(s) ((MRESULT)(uintptr_t)(USHORT)(s))
#define MRFROM2SHORT(s1, s2) ((MRESULT)(uintptr_t)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
#define MRFROMLONG(l) ((MRESULT)(uintptr_t)(ULONG)(l))
#define PVOIDFROMMR(mr) ((PVOID)(mr))
#define SHORT1FROMMR(mr) ((USHORT)(uintptr_t)(mr))
#define SHORT2FROMMR(mr) ((USHORT)((uintptr_t)(mr) >> 16))
#define LONGFROMMR(mr) ((ULONG)(uintptr_t)(mr))

// The low half comes first: MAKEULONG(0x5678, 0x1234) is 0x12345678.
#define MAKEULONG(l, h) ((ULONG)(((USHORT)(l)) | ((ULONG)((USHORT)(h))) << 16))
#define MAKELONG(l, h) ((LONG)MAKEULONG(l, h))
#define MAKEUSHORT(l, h) ((USHORT)(((UCHAR)(l)) | ((USHORT)((UCHAR)(h))) << 8))
#define LOUSHORT(l) ((USHORT)((ULONG)(l)))
#define HIUSHORT(l) ((USHORT)(((ULONG)(l)) >> 16))
#define LOUCHAR(w) ((UCHAR)(w))
#define HIUCHAR(w) ((UCHAR)(((USHORT)(w)) >> 8))

typedef struct _POINTL {
  LONG x;
  LONG y;
} POINTL, *PPOINTL;

typedef struct _SIZEL {
  LONG cx;
  LONG cy;
} SIZEL, *PSIZEL;

// Rectangles are inclusive-exclusive: xLeft/yBottom inside, xRight/yTop outside.
typedef struct _RECTL {
  // With xLeft 2 and xRight 5, columns 2, 3 and 4 are covered, so the width is xRight - xLeft.
  LONG xLeft;
  LONG yBottom;
  LONG xRight;
  LONG yTop;
} RECTL, *PRECTL;

typedef ULONG COLOR;
typedef LONG* PCOLOR;
