// The scroll bar's arithmetic: where the arrows, the shaft and the thumb lie, and the position a
// dragged thumb stands for.
#include "pmwin/controls/scrollbar/scrollbar.h"

#include <algorithm>

namespace pm::win {

// Splits a bar's length into arrows, shaft and thumb, and turns a thumb's place back into a
// position. PositionAtThumb takes the parts LayOutScroll returned, so both reckon with the same
// room; neither keeps state.
ScrollParts LayOutScroll(LONG length, LONG thickness, const ScrollRange& range) {
  ScrollParts p;
  p.length = std::max<LONG>(length, 0);
  // A length of 20 and thickness of 16 give two arrows of 10 and no shaft.
  p.arrow = std::min(std::max<LONG>(thickness, 0), p.length / 2);
  p.shaftStart = p.arrow;
  p.shaftEnd = p.length - p.arrow;
  LONG shaft = p.shaftEnd - p.shaftStart;
  LONG thumb = thickness;
  if (range.visible > 0 && range.total > 0) {
    // A shaft of 200 showing 10 of 50 gets a thumb of 40; the product is widened against overflow.
    thumb = static_cast<LONG>(static_cast<long long>(shaft) * std::min(range.visible, range.total) / range.total);
  }
  // The raised upper bound keeps std::clamp valid for shafts under kMinThumb.
  thumb = std::clamp<LONG>(thumb, kMinThumb, std::max<LONG>(shaft, kMinThumb));
  p.thumbShown = !range.Empty() && shaft > kMinThumb;
  if (!p.thumbShown) {
    p.thumbStart = p.thumbEnd = p.shaftStart;
    return p;
  }
  LONG room = shaft - thumb;
  LONG at = std::clamp(range.position, range.first, range.last) - range.first;
  p.thumbStart = p.shaftStart + static_cast<LONG>(static_cast<long long>(room) * at / (range.last - range.first));
  p.thumbEnd = p.thumbStart + thumb;
  return p;
}

LONG PositionAtThumb(const ScrollParts& parts, const ScrollRange& range, LONG thumbStart) {
  if (range.Empty()) return range.first;
  LONG room = (parts.shaftEnd - parts.shaftStart) - (parts.thumbEnd - parts.thumbStart);
  if (room <= 0) return range.first;
  LONG offset = std::clamp<LONG>(thumbStart - parts.shaftStart, 0, room);
  long long span = range.last - range.first;
  // Half the room rounds to nearest: offset 47 of 100 over a span of 10 gives 5.
  return range.first + static_cast<LONG>((offset * span + room / 2) / room);
}

}  // namespace pm::win
