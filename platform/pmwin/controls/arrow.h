// A filled arrowhead, as spin buttons and page buttons draw them.
#pragma once

#include <pm/pmdef.h>

namespace pm::win {

enum class ArrowDirection { Up, Down, Left, Right };

// Centred in `box`, as large as fits with a margin; `rgb` as 0xRRGGBB on an RGB space.
void DrawArrow(HPS hps, const RECTL& box, ArrowDirection direction, LONG rgb);

}  // namespace pm::win
