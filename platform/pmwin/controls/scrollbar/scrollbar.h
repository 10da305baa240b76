// Internals of the scroll bar: its range and where its parts lie, pure arithmetic tested without
// windows.
#pragma once

#include <pm/pmdef.h>

namespace pm::win {

struct ScrollRange {
  LONG first = 0, last = 0;  // the positions the thumb can stand at, first <= last
  LONG position = 0;
  LONG visible = 0, total = 0;  // the thumb's share of the shaft; 0 for a square thumb
  bool Empty() const { return last <= first; }
};

// Along the bar's axis, from its top (vertical) or left (horizontal) end: the two arrows, the
// shaft between them and the thumb in the shaft, as [start, end) offsets.
struct ScrollParts {
  LONG length = 0, arrow = 0;
  LONG shaftStart = 0, shaftEnd = 0;
  LONG thumbStart = 0, thumbEnd = 0;
  bool thumbShown = false;  // not when the range is empty or the shaft too short
};

inline constexpr LONG kMinThumb = 8;

ScrollParts LayOutScroll(LONG length, LONG thickness, const ScrollRange& range);
// The position whose thumb starts at `thumbStart` along the axis, held within the range.
LONG PositionAtThumb(const ScrollParts& parts, const ScrollRange& range, LONG thumbStart);

}  // namespace pm::win
