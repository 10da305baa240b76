// Icons for task bars at the sizes they show, made from the window's pixel-art picture.
#include "display/x11/x11_icon.h"

namespace pm::display::x11 {
namespace {

// The picture at `to` pixels square, each target pixel taken from the source pixel under its centre.
void AppendResized(std::vector<long>* items, const uint32_t* argb, long width, long height, long toWidth,
                   long toHeight) {
  items->push_back(toWidth);
  items->push_back(toHeight);
  for (long y = 0; y < toHeight; ++y) {
    long sy = (2 * y + 1) * height / (2 * toHeight);
    for (long x = 0; x < toWidth; ++x) {
      long sx = (2 * x + 1) * width / (2 * toWidth);
      items->push_back(static_cast<long>(argb[sy * width + sx]));
    }
  }
}

}  // namespace

std::vector<long> IconSizes(const uint32_t* argb, long width, long height) {
  std::vector<long> items;
  if (!argb || width <= 0 || height <= 0) return items;
  AppendResized(&items, argb, width, height, width, height);
  if (width == 32 && height == 32) AppendResized(&items, argb, width, height, 16, 16);
  AppendResized(&items, argb, width, height, width * 3 / 2, height * 3 / 2);
  AppendResized(&items, argb, width, height, width * 2, height * 2);
  return items;
}

}  // namespace pm::display::x11
