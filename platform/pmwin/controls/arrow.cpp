// Filled arrowheads drawn line by line, since the presentation space fills no polygons.
#include "pmwin/controls/arrow.h"

#include <pm/pmgpi.h>

#include <algorithm>

namespace pm::win {

void DrawArrow(HPS hps, const RECTL& box, ArrowDirection direction, LONG rgb) {
  LONG cx = box.xRight - box.xLeft, cy = box.yTop - box.yBottom;
  bool vertical = direction == ArrowDirection::Up || direction == ArrowDirection::Down;
  // The head's depth is half its base, so the base is odd and the tip one pixel.
  LONG base = std::min(vertical ? cx : cy, 2 * (vertical ? cy : cx)) * 3 / 5;
  LONG depth = std::max<LONG>((base + 1) / 2, 1);
  LONG midX = box.xLeft + cx / 2, midY = box.yBottom + cy / 2;
  GpiSetColor(hps, rgb);
  for (LONG row = 0; row < depth; ++row) {
    LONG half = depth - 1 - row;  // the widest row first
    POINTL from, to;
    switch (direction) {
      case ArrowDirection::Up:
        from = {midX - half, midY - depth / 2 + row};
        to = {midX + half, from.y};
        break;
      case ArrowDirection::Down:
        from = {midX - half, midY + depth / 2 - row};
        to = {midX + half, from.y};
        break;
      case ArrowDirection::Right:
        from = {midX - depth / 2 + row, midY - half};
        to = {from.x, midY + half};
        break;
      case ArrowDirection::Left:
        from = {midX + depth / 2 - row, midY - half};
        to = {from.x, midY + half};
        break;
    }
    GpiMove(hps, &from);
    GpiLine(hps, &to);
  }
}

}  // namespace pm::win
