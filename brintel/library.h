// What the library's modules share inside it: the frame's slot record as other windows reach it,
// the procedures that are not exported, and the library's resources.
#pragma once

#include <brintel.h>
#include <pm/pmres.h>

#include <atomic>

namespace brintel {

// A system class's window procedure, fetched with the window's anchor block at the first need and
// kept in `cache` for the process.
PFNWP FetchSystemProc(std::atomic<PFNWP>& cache, HWND hwnd, PCSZ className);
// Hands a message to `proc`, or to the default procedure when it could not be had.
MRESULT PassOn(PFNWP proc, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The slot record of a WC_BRINTEL frame; null for a window of another class, and for a frame whose
// record was released at its WM_CLOSE.
FRAMESLOTS* FrameSlotsOf(HWND frame);

MRESULT EXPENTRY DILFIELDWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY TitleBarButtonWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Draws the sunken one-pixel border round a value field into its line's presentation space.
void DILShadedBorder(HPS hps, HWND hwndLine, HWND hwndField);

// False while the line hands its font down to its fields: a field must not hand it back up then.
bool DilTakesFontFromFields(HWND line);

// The library's resource tables, built on first use.
const PmResources& LibraryResources();

}  // namespace brintel
