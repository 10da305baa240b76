// Rectangles: the arithmetic painting and the controls use, and the public helpers over it.
#include "pmwin/win.h"

#include <algorithm>

namespace pm::win {

// Does arithmetic on rectangles whose left and bottom edges are inside and whose right and top
// edges are outside, with y growing upwards. RectEmpty decides what counts as empty; Intersect and
// Union rely on it, and Subtract uses Intersect to cut holes into a list of rectangles. The public
// helpers add null checks around the same arithmetic.
bool RectEmpty(const RECTL& r) {
  return r.xRight <= r.xLeft || r.yTop <= r.yBottom;
}

// A miss, touching edges included, always gives {0, 0, 0, 0}.
RECTL Intersect(const RECTL& a, const RECTL& b) {
  RECTL r{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom), std::min(a.xRight, b.xRight),
          std::min(a.yTop, b.yTop)};
  if (RectEmpty(r)) r = RECTL{0, 0, 0, 0};
  return r;
}

// An empty side is ignored, so its coordinates cannot stretch the result.
RECTL Union(const RECTL& a, const RECTL& b) {
  if (RectEmpty(a)) return b;
  if (RectEmpty(b)) return a;
  return RECTL{std::min(a.xLeft, b.xLeft), std::min(a.yBottom, b.yBottom), std::max(a.xRight, b.xRight),
               std::max(a.yTop, b.yTop)};
}

// Disjoint input stays disjoint. Cutting {3, 3, 6, 6} from {0, 0, 10, 10} leaves {0, 0, 10, 3}
// below, {0, 6, 10, 10} above, {0, 3, 3, 6} left and {6, 3, 10, 6} right.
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

using namespace pm::win;

BOOL WinPtInRect(HAB, PRECTL prcl, PPOINTL pptl) {
  return prcl && pptl && pptl->x >= prcl->xLeft && pptl->x < prcl->xRight && pptl->y >= prcl->yBottom &&
         pptl->y < prcl->yTop;
}

// Negative amounts shrink the rectangle and can leave it empty.
BOOL WinInflateRect(HAB, PRECTL prcl, LONG cx, LONG cy) {
  if (!prcl) return FALSE;
  prcl->xLeft -= cx;
  prcl->xRight += cx;
  prcl->yBottom -= cy;
  prcl->yTop += cy;
  return TRUE;
}

BOOL WinOffsetRect(HAB, PRECTL prcl, LONG cx, LONG cy) {
  if (!prcl) return FALSE;
  prcl->xLeft += cx;
  prcl->xRight += cx;
  prcl->yBottom += cy;
  prcl->yTop += cy;
  return TRUE;
}

BOOL WinSetRect(HAB, PRECTL prcl, LONG xLeft, LONG yBottom, LONG xRight, LONG yTop) {
  if (!prcl) return FALSE;
  *prcl = RECTL{xLeft, yBottom, xRight, yTop};
  return TRUE;
}

BOOL WinSetRectEmpty(HAB, PRECTL prcl) {
  if (!prcl) return FALSE;
  *prcl = RECTL{0, 0, 0, 0};
  return TRUE;
}

// A null pointer counts as empty.
BOOL WinIsRectEmpty(HAB, PRECTL prcl) {
  return !prcl || RectEmpty(*prcl);
}

BOOL WinCopyRect(HAB, PRECTL prclDst, PRECTL prclSrc) {
  if (!prclDst || !prclSrc) return FALSE;
  *prclDst = *prclSrc;
  return TRUE;
}

// The destination may also be a source, since the result is complete before it is stored. FALSE
// can also mean there is no overlap.
BOOL WinIntersectRect(HAB, PRECTL prclDst, PRECTL prclSrc1, PRECTL prclSrc2) {
  if (!prclDst || !prclSrc1 || !prclSrc2) return FALSE;
  *prclDst = Intersect(*prclSrc1, *prclSrc2);
  return !RectEmpty(*prclDst);
}

BOOL WinUnionRect(HAB, PRECTL prclDst, PRECTL prclSrc1, PRECTL prclSrc2) {
  if (!prclDst || !prclSrc1 || !prclSrc2) return FALSE;
  *prclDst = Union(*prclSrc1, *prclSrc2);
  return !RectEmpty(*prclDst);
}

// Compares edges only, so two empty rectangles with different edges are not equal.
BOOL WinEqualRect(HAB, PRECTL prcl1, PRECTL prcl2) {
  return prcl1 && prcl2 && prcl1->xLeft == prcl2->xLeft && prcl1->xRight == prcl2->xRight &&
         prcl1->yBottom == prcl2->yBottom && prcl1->yTop == prcl2->yTop;
}
