// The extended frame's arithmetic on its slot record, its position array, its frame rectangles and
// its tracking record: pure functions, so that the placing can be checked apart from any window.
#pragma once

#include <brintel.h>

namespace brintel {

// A title bar keeps at least this many pixels beside a button, or the button gets no height.
inline constexpr LONG kMinTitleBarRest = 32;

// Sets slot `index` to `value` and answers the old value. An index outside the record changes
// nothing and answers 0.
ULONG ExchangeSlot(FRAMESLOTS* slots, ULONG index, ULONG value);

struct ButtonEntry {
  ULONG side;  // 0 left end of the title bar, 1 right end
  HWND hwnd;
};
// The button entries in use: the low 16 bits of the count slot, at most 16.
ULONG ButtonCount(const FRAMESLOTS& slots);
ButtonEntry ButtonAt(const FRAMESLOTS& slots, ULONG index);

// Enters a button by its placement code: the sign chooses the side (negative left, else right), the
// magnitude the place among that side's buttons counted from the outer end, 1 the outermost; 0, or a
// place beyond that side's buttons, puts it innermost. False, changing nothing, when the record
// holds FSLOT_MAXBUTTONS entries already.
bool InsertButton(FRAMESLOTS* slots, LONG placement, HWND button);
// Removes the button's entry; those behind it move up, keeping their order. False when it has none.
bool RemoveButton(FRAMESLOTS* slots, HWND button);

// The frame's control count with the extras: one for a line, visible or not, and every button entry.
USHORT FrameControlCount(USHORT frameCount, const FRAMESLOTS& slots);

// The line's entry is swps[n], its hwnd set and its cy the height it asked for. Puts it along the
// bottom (or, with `top`, the top) of the client entry swps[client], takes that band from the
// client, and answers n + 1.
ULONG PlaceDil(SWP* swps, ULONG n, ULONG client, bool top);

// The button's entry is swps[n], filled with the button's current position and size. Puts it at
// the left (side 0) or right end of the title bar entry swps[titleBar], which gives up the button's
// width, unless that would leave the title bar fewer than kMinTitleBarRest pixels: then the button
// gets no height and the title bar stays. Answers n + 1.
ULONG PlaceTitleBarButton(SWP* swps, ULONG n, ULONG titleBar, ULONG side);

// Counts a line `height` pixels high at the bottom of a rectangle converted by WM_CALCFRAMERECT:
// `toClient` 1 (frame to client) raises the bottom edge, 0 (client to frame) lowers it, anything
// else leaves it.
void AddDilBand(RECTL* rect, LONG height, ULONG toClient);

// The tracking record of a frame cx by cy on a desktop: its own rectangle (0, 0, cx, cy) to be
// mapped to the desktop, the desktop as boundary, and each locked axis held at its current size.
TRACKINFO FrameTrackInfo(LONG cx, LONG cy, const RECTL& desktop, bool fixedWidth, bool fixedHeight, ULONG fs);

}  // namespace brintel
