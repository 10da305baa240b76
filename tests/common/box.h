// A window's or a rectangle's place, comparable and printable, for expectations on layouts.
#pragma once

#include <pm/pm.h>

#include <ostream>

namespace testsupport {

struct Box {
  LONG x, y, cx, cy;
  bool operator==(const Box&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.x << ", " << b.y << ", " << b.cx << " x " << b.cy << ")";
}
inline Box BoxOf(const SWP& swp) {
  return Box{swp.x, swp.y, swp.cx, swp.cy};
}
inline Box BoxOf(HWND hwnd) {
  SWP swp{};
  WinQueryWindowPos(hwnd, &swp);
  return BoxOf(swp);
}
inline Box BoxOf(const RECTL& r) {
  return Box{r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom};
}

}  // namespace testsupport
