// The slider's geometry: shaft, arm and ticks in the window, increments in pixels and back.
#include "pmwin/controls/slider/slider.h"

#include <algorithm>

namespace pm::win {

// Lays the slider out from the window's size and converts between increments and pixels, without
// keeping state. LayoutSlider fixes home and range; the conversions work in offsets within that
// range, and ArmRect adds home.
RECTL SliderGeometry::ArmRect(LONG pixelsFromHome) const {
  LONG centre = home + pixelsFromHome;
  return RECTL{centre - armWidth / 2, armBottom, centre - armWidth / 2 + armWidth, armTop};
}

SliderGeometry LayoutSlider(LONG cx, LONG cy, LONG tickRoom, USHORT increments, USHORT spacing) {
  SliderGeometry g;
  // A height of 30 with ticks of 5 leaves a band of 24, with the arm's bottom at 6 and the ticks
  // from 5 down.
  LONG band = std::max<LONG>(cy - tickRoom - 1, 6);
  g.armTop = cy;
  g.armBottom = cy - band;
  g.armWidth = std::clamp<LONG>(band / 2 + 1, 7, 11);
  g.tickTop = g.armBottom - 1;
  LONG shaftHeight = std::max<LONG>(band / 3, 4);
  LONG shaftBottom = g.armBottom + (band - shaftHeight) / 2;
  g.shaft = RECTL{0, shaftBottom, cx, shaftBottom + shaftHeight};
  g.home = g.armWidth / 2 + 1;
  LONG available = std::max<LONG>(cx - g.armWidth - 2, 0);
  // A width of 100 and an arm of 11 leave 87 pixels, so spacing 10 for 11 increments is cut from
  // 100 to 87.
  g.range =
      spacing > 0 && increments > 1 ? std::min<LONG>(LONG{spacing} * (increments - 1), available) : available;
  return g;
}

LONG PixelsOfIncrement(LONG increment, USHORT increments, LONG range) {
  if (increments < 2) return 0;
  increment = std::clamp<LONG>(increment, 0, increments - 1);
  return range * increment / (increments - 1);
}

LONG NearestIncrement(LONG pixelsFromHome, USHORT increments, LONG range) {
  if (increments < 2 || range <= 0) return 0;
  pixelsFromHome = std::clamp<LONG>(pixelsFromHome, 0, range);
  LONG steps = increments - 1;
  // Rounds to nearest, undoing the truncation above: over 87 pixels, increment 5 of 11 lies at 43,
  // and 43 gives 5 again.
  return (pixelsFromHome * steps + range / 2) / range;
}

}  // namespace pm::win
