// Drawing helpers every control uses: its colours, font and text, pointer images, focus rectangles.
#pragma once

#include <pm/pmgpi.h>
#include <pm/pmwin.h>

#include <string>

namespace pm::win {

// A colour from the window's presentation parameters (the RGB one, then the index one), inherited,
// else the system colour; as 0xRRGGBB.
LONG PresColor(HWND hwnd, ULONG ppRgb, ULONG ppIndex, LONG sysclrDefault);
// Switches a presentation space to RGB colours (every colour below is 0xRRGGBB or a SYSCLR_*).
void UseRgb(HPS hps);
// Draws a pointer's image with its lower-left corner at (x, y); halftone leaves every other pixel out.
bool DrawPointer(HPS hps, HPOINTER hptr, LONG x, LONG y, bool halftone);
bool PointerSize(HPOINTER hptr, SIZEL* size);
// A dotted rectangle inside `rect`, the keyboard focus indication.
void DrawFocusRect(HPS hps, const RECTL& rect, LONG color);
void FillRgb(HPS hps, const RECTL& rect, LONG rgb);
// The font a window draws with: its own or inherited presentation parameter, "" for the default.
std::string WindowFontName(HWND hwnd);
// The height of a line of text in the space's font.
LONG LineHeight(HPS hps);
// The window's text, and whether its mnemonic (the character after '~') is `character`, ignoring case.
std::string WindowText(HWND hwnd);
bool MatchesMnemonic(HWND hwnd, ULONG character);

}  // namespace pm::win
