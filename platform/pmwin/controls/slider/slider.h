// Internals of the linear slider: where its shaft, arm and ticks lie, and how pixels and
// increments convert. Pure functions, tested without windows.
#pragma once

#include <pm/pmdef.h>

namespace pm::win {

// A horizontal slider with its home at the left and the primary scale's ticks below the shaft.
struct SliderGeometry {
  RECTL shaft{};      // the groove the arm runs in
  LONG armWidth = 0;  // the arm spans the band above the ticks
  LONG armBottom = 0, armTop = 0;
  LONG home = 0;     // x of the arm's centre at the first increment
  LONG range = 0;    // pixels from the first increment to the last
  LONG tickTop = 0;  // ticks hang down from here

  RECTL ArmRect(LONG pixelsFromHome) const;
};

// `tickRoom` is the longest tick; `spacing` 0 spreads the increments over the whole shaft.
SliderGeometry LayoutSlider(LONG cx, LONG cy, LONG tickRoom, USHORT increments, USHORT spacing);

// Increment i of n in pixels from home, and the increment nearest to a pixel offset (held within
// the scale).
LONG PixelsOfIncrement(LONG increment, USHORT increments, LONG range);
LONG NearestIncrement(LONG pixelsFromHome, USHORT increments, LONG range);

}  // namespace pm::win
