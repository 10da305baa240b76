// The shared window state, lookups and rectangle arithmetic.
#include "pmwin/win.h"

#include <algorithm>

namespace pm::win {

State& S() {
  static State* state = new State;  // never destroyed: threads may still run during exit
  return *state;
}

Window* Find(HWND hwnd) {
  auto& windows = S().windows;
  auto it = windows.find(hwnd);
  return it == windows.end() ? nullptr : it->second.get();
}

HWND TopLevelOf(HWND hwnd) {
  Window* w = Find(hwnd);
  while (w && w->parent != HWND_DESKTOP && w->parent != HWND_OBJECT && w->parent != NULLHANDLE) {
    Window* parent = Find(w->parent);
    if (!parent) break;
    w = parent;
  }
  return w ? w->hwnd : NULLHANDLE;
}

HWND ActivationTargetOf(HWND hwnd) {
  HWND top = TopLevelOf(hwnd);
  // A popup hands activation to its owner's top-level window, as many levels as it takes.
  for (int depth = 0; depth < 16; ++depth) {
    Window* w = Find(top);
    if (!w || !w->noActivate || !w->owner || w->owner == HWND_DESKTOP) break;
    top = TopLevelOf(w->owner);
  }
  return top;
}

bool IsDescendant(HWND hwnd, HWND ancestor) {
  for (Window* w = Find(hwnd); w; w = Find(w->parent)) {
    if (w->hwnd == ancestor) return true;
  }
  return false;
}

POINTL OriginInTopLevel(const Window* w) {
  POINTL p{0, 0};
  while (w && w->parent != HWND_DESKTOP && w->parent != HWND_OBJECT && w->parent != NULLHANDLE) {
    p.x += w->x;
    p.y += w->y;
    w = Find(w->parent);
  }
  return p;
}

POINTL OriginOnDesktop(const Window* w) {
  POINTL p{0, 0};
  while (w && w->hwnd != HWND_DESKTOP && w->hwnd != HWND_OBJECT) {
    p.x += w->x;
    p.y += w->y;
    w = Find(w->parent);
  }
  return p;
}

Window* ChildAtLocked(const Window* parent, POINTL p) {
  for (HWND child : parent->children) {
    Window* c = Find(child);
    if (c && (c->style & WS_VISIBLE) && !(c->style & WS_MINIMIZED) && p.x >= c->x && p.y >= c->y &&
        p.x < c->x + c->cx && p.y < c->y + c->cy) {
      return c;
    }
  }
  return nullptr;
}

bool RectEmpty(const RECTL& r) {
  return r.xRight <= r.xLeft || r.yTop <= r.yBottom;
}

RECTL Intersect(const RECTL& a, const RECTL& b) {
  RECTL r{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom), std::min(a.xRight, b.xRight),
          std::min(a.yTop, b.yTop)};
  if (RectEmpty(r)) r = RECTL{0, 0, 0, 0};
  return r;
}

RECTL Union(const RECTL& a, const RECTL& b) {
  if (RectEmpty(a)) return b;
  if (RectEmpty(b)) return a;
  return RECTL{std::min(a.xLeft, b.xLeft), std::min(a.yBottom, b.yBottom), std::max(a.xRight, b.xRight),
               std::max(a.yTop, b.yTop)};
}

void Subtract(std::vector<RECTL>& region, const RECTL& cut) {
  if (RectEmpty(cut)) return;
  std::vector<RECTL> out;
  for (const RECTL& r : region) {
    RECTL i = Intersect(r, cut);
    if (RectEmpty(i)) {
      out.push_back(r);
      continue;
    }
    // Up to four pieces: below, above, left and right of the cut.
    if (r.yBottom < i.yBottom) out.push_back({r.xLeft, r.yBottom, r.xRight, i.yBottom});
    if (i.yTop < r.yTop) out.push_back({r.xLeft, i.yTop, r.xRight, r.yTop});
    if (r.xLeft < i.xLeft) out.push_back({r.xLeft, i.yBottom, i.xLeft, i.yTop});
    if (i.xRight < r.xRight) out.push_back({i.xRight, i.yBottom, r.xRight, i.yTop});
  }
  region.swap(out);
}

}  // namespace pm::win
