// A window's icon as task bars and window lists take it: the picture at the sizes they show.
#pragma once

#include <cstdint>
#include <vector>

namespace pm::display::x11 {

// The items of _NET_WM_ICON for an ARGB picture: for each size, its width, its height and its
// pixels. Pixel art is enlarged by whole and half steps pixel for pixel, so that it stays sharp; the
// picture's own size comes first, then 16 (taken one pixel in every two) when it is 32, and 1.5 and 2
// times its size.
std::vector<long> IconSizes(const uint32_t* argb, long width, long height);

}  // namespace pm::display::x11
