// Pixel-exact lines, boxes and rectangles: no anti-aliasing, every pixel of a figure mixed once.
#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "pmgpi/gpi.h"

namespace pm::gpi {
namespace {

uint32_t Mix(LONG mix, uint32_t src, uint32_t dst) {
  uint32_t r;
  switch (mix) {
    case FM_OR: r = src | dst; break;
    case FM_XOR: r = src ^ dst; break;
    case FM_LEAVEALONE: r = dst; break;
    case FM_AND: r = src & dst; break;
    case FM_SUBTRACT: r = ~src & dst; break;
    case FM_MASKSRCNOT: r = src & ~dst; break;
    case FM_ZERO: r = 0; break;
    case FM_NOTMERGESRC: r = ~(src | dst); break;
    case FM_NOTXORSRC: r = ~(src ^ dst); break;
    case FM_INVERT: r = ~dst; break;
    case FM_MERGESRCNOT: r = src | ~dst; break;
    case FM_NOTCOPYSRC: r = ~src; break;
    case FM_MERGENOTSRC: r = ~src | dst; break;
    case FM_NOTMASKSRC: r = ~(src & dst); break;
    case FM_ONE: r = 0xFFFFFF; break;
    default: r = src; break;  // FM_DEFAULT, FM_OVERPAINT
  }
  return 0xFF000000u | (r & 0xFFFFFFu);
}

// On and off pixels of each line type, repeated along the line.
const char* LinePattern(LONG lineType) {
  switch (lineType) {
    case LINETYPE_DOT:
    case LINETYPE_ALTERNATE: return "10";
    case LINETYPE_SHORTDASH: return "11110000";
    case LINETYPE_DASHDOT: return "1111100100";
    case LINETYPE_DOUBLEDOT: return "101000";
    case LINETYPE_LONGDASH: return "111111110000";
    case LINETYPE_DASHDOUBLEDOT: return "111110010100";
    case LINETYPE_INVISIBLE: return "0";
    default: return "1";
  }
}

class LinePatternCursor {
 public:
  explicit LinePatternCursor(LONG lineType) : pattern_(LinePattern(lineType)), length_(strlen(pattern_)) {}
  bool On(uint64_t step) const { return pattern_[step % length_] == '1'; }

 private:
  const char* pattern_;
  size_t length_;
};

// Mixes one colour into the pixels of a presentation space, in window coordinates, within its clip.
class Canvas {
 public:
  Canvas(PresentationSpace& ps, COLOR rgb, LONG mix) : ps_(ps), src_(rgb & 0xFFFFFF), mix_(mix) {
    cairo_surface_flush(ps.image);
    data_ = cairo_image_surface_get_data(ps.image);
    stride_ = cairo_image_surface_get_stride(ps.image);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  ~Canvas() {
    if (dirty_.x0 < dirty_.x1) {
      cairo_surface_mark_dirty_rectangle(ps_.image, dirty_.x0, ps_.imageHeight - dirty_.y1,
                                         dirty_.x1 - dirty_.x0, dirty_.y1 - dirty_.y0);
    }
  }

  // The clip's bounds in window coordinates (exclusive ends).
  int64_t Left() const { return int64_t{ps_.clipBounds.x0} - ps_.originX; }
  int64_t Right() const { return int64_t{ps_.clipBounds.x1} - ps_.originX; }
  int64_t Bottom() const { return int64_t{ps_.clipBounds.y0} - ps_.originY; }
  int64_t Top() const { return int64_t{ps_.clipBounds.y1} - ps_.originY; }
  bool Empty() const { return ps_.clip.empty(); }

  // Mixes the pixel if it is visible; answers whether it was.
  bool Pixel(int64_t wx, int64_t wy) {
    int64_t x = wx + ps_.originX, y = wy + ps_.originY;
    for (const DeviceRect& r : ps_.clip) {
      if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) {
        Fill(
            {static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + 1), static_cast<LONG>(y + 1)});
        return true;
      }
    }
    return false;
  }

  // Mixes the pixels of a window rectangle given with exclusive ends.
  void Rect(int64_t wx0, int64_t wy0, int64_t wx1, int64_t wy1) {
    auto clampX = [&](int64_t v) {
      return static_cast<LONG>(std::clamp<int64_t>(v + ps_.originX, 0, ps_.imageWidth));
    };
    auto clampY = [&](int64_t v) {
      return static_cast<LONG>(std::clamp<int64_t>(v + ps_.originY, 0, ps_.imageHeight));
    };
    DeviceRect want{clampX(wx0), clampY(wy0), clampX(wx1), clampY(wy1)};
    for (const DeviceRect& r : ps_.clip) {
      DeviceRect part{std::max(want.x0, r.x0), std::max(want.y0, r.y0), std::min(want.x1, r.x1),
                      std::min(want.y1, r.y1)};
      if (part.x0 < part.x1 && part.y0 < part.y1) Fill(part);
    }
  }

 private:
  void Fill(const DeviceRect& r) {
    for (LONG y = r.y0; y < r.y1; ++y) {
      auto* row =
          reinterpret_cast<uint32_t*>(data_ + static_cast<ptrdiff_t>(ps_.imageHeight - 1 - y) * stride_);
      for (LONG x = r.x0; x < r.x1; ++x) row[x] = Mix(mix_, src_, row[x]);
    }
    if (dirty_.x0 >= dirty_.x1) {
      dirty_ = r;
    } else {
      dirty_ = {std::min(dirty_.x0, r.x0), std::min(dirty_.y0, r.y0), std::max(dirty_.x1, r.x1),
                std::max(dirty_.y1, r.y1)};
    }
  }

  PresentationSpace& ps_;
  uint32_t src_;
  LONG mix_;
  unsigned char* data_;
  int stride_;
  DeviceRect dirty_{0, 0, 0, 0};
};

// The pixels of a line from a to b, both ends included: pixel i of n + 1 lies i steps along the
// longer axis and round(i * m / n) along the shorter one (m, n the axis lengths), halves rounding
// away from a. Computing each pixel directly lets a long line be walked only where it is visible.
class LineWalk {
 public:
  LineWalk(POINTL a, POINTL b) : a_(a) {
    int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
    xMajor_ = std::llabs(dx) >= std::llabs(dy);
    n_ = xMajor_ ? std::llabs(dx) : std::llabs(dy);
    m_ = xMajor_ ? std::llabs(dy) : std::llabs(dx);
    sx_ = dx < 0 ? -1 : 1;
    sy_ = dy < 0 ? -1 : 1;
  }
  int64_t Steps() const { return n_; }
  bool XMajor() const { return xMajor_; }
  int64_t MinorOffset(int64_t i) const { return n_ == 0 ? 0 : (2 * i * m_ + n_) / (2 * n_); }
  int64_t X(int64_t i) const { return a_.x + sx_ * (xMajor_ ? i : MinorOffset(i)); }
  int64_t Y(int64_t i) const { return a_.y + sy_ * (xMajor_ ? MinorOffset(i) : i); }
  // The steps whose major coordinate lies in [lo, hi), intersected with [first, n].
  void Range(int64_t lo, int64_t hi, int64_t first, int64_t* from, int64_t* to) const {
    int64_t start = xMajor_ ? a_.x : a_.y;
    int64_t s = xMajor_ ? sx_ : sy_;
    int64_t i0 = s > 0 ? lo - start : start - (hi - 1);
    int64_t i1 = s > 0 ? hi - 1 - start : start - lo;
    *from = std::max(i0, first);
    *to = std::min(i1, n_);
  }

 private:
  POINTL a_;
  bool xMajor_;
  int64_t n_, m_, sx_, sy_;
};

// One quarter of the ellipse with half-axes a and b, from (0, b) to (a, 0), each step to the
// neighbour nearest the curve: an 8-connected path without gaps.
std::vector<POINTL> QuarterEllipse(LONG a, LONG b) {
  std::vector<POINTL> points{{0, b}};
  const int64_t a2 = int64_t{a} * a, b2 = int64_t{b} * b, ab2 = a2 * b2;
  auto error = [&](int64_t x, int64_t y) { return std::llabs(x * x * b2 + y * y * a2 - ab2); };
  LONG x = 0, y = b;
  while (x < a || y > 0) {
    LONG bestX = x, bestY = y;
    int64_t best = INT64_MAX;
    auto consider = [&](LONG cx, LONG cy) {
      int64_t e = error(cx, cy);
      if (e < best) best = e, bestX = cx, bestY = cy;
    };
    if (x < a && y > 0) consider(x + 1, y - 1);
    if (x < a) consider(x + 1, y);
    if (y > 0) consider(x, y - 1);
    x = bestX;
    y = bestY;
    points.push_back({x, y});
  }
  return points;
}

// Rounding larger than this is never wanted and would only make the corner paths long.
constexpr LONG kMaxRoundingRadius = 1 << 14;

}  // namespace

void PaintRect(PresentationSpace& ps, const RECTL& rect, COLOR rgb, LONG mix) {
  if (ps.clip.empty() || rect.xLeft >= rect.xRight || rect.yBottom >= rect.yTop) return;
  Canvas canvas(ps, rgb, mix);
  canvas.Rect(rect.xLeft, rect.yBottom, rect.xRight, rect.yTop);
}

void PaintLine(PresentationSpace& ps, POINTL from, POINTL to) {
  // A line that continues the previous one does not mix their common pixel a second time, and
  // its line type carries on where the previous line stopped.
  const int64_t first = ps.lineContinues ? 1 : 0;
  if (!ps.lineContinues) ps.patternStep = 0;
  LineWalk walk(from, to);
  const uint64_t startStep = ps.patternStep;
  ps.patternStep += static_cast<uint64_t>(walk.Steps() + 1 - first);
  ps.lineContinues = true;
  if (ps.clip.empty() || ps.lineType == LINETYPE_INVISIBLE || ps.mix == FM_LEAVEALONE) return;

  Canvas canvas(ps, ResolveColor(ps, ps.color, false), ps.mix);
  LinePatternCursor pattern(ps.lineType);
  int64_t lo, hi;
  if (walk.XMajor()) {
    walk.Range(canvas.Left(), canvas.Right(), first, &lo, &hi);
  } else {
    walk.Range(canvas.Bottom(), canvas.Top(), first, &lo, &hi);
  }
  for (int64_t i = lo; i <= hi; ++i) {
    if (pattern.On(startStep + static_cast<uint64_t>(i - first))) canvas.Pixel(walk.X(i), walk.Y(i));
  }
}

void PaintBox(PresentationSpace& ps, POINTL corner1, POINTL corner2, LONG hRound, LONG vRound, LONG control) {
  if (ps.clip.empty() || ps.mix == FM_LEAVEALONE) return;
  const LONG x0 = std::min(corner1.x, corner2.x), x1 = std::max(corner1.x, corner2.x);
  const LONG y0 = std::min(corner1.y, corner2.y), y1 = std::max(corner1.y, corner2.y);
  // Half-axes of the corner ellipses, at most half the box so that opposite corners meet.
  auto half = [](LONG round, LONG side) {
    return static_cast<LONG>(
        std::min<int64_t>({std::llabs(int64_t{round}) / 2, side / 2, kMaxRoundingRadius}));
  };
  LONG a = half(hRound, x1 - x0), b = half(vRound, y1 - y0);
  if (a == 0 || b == 0) a = b = 0;
  const std::vector<POINTL> quarter = QuarterEllipse(a, b);
  const LONG cxL = x0 + a, cxR = x1 - a, cyB = y0 + b, cyT = y1 - b;

  Canvas canvas(ps, ResolveColor(ps, ps.color, false), ps.mix);
  if (control != DRO_OUTLINE) {
    // The outline lies inside the filled area, so a filled box needs no outline of its own.
    std::vector<LONG> reach(static_cast<size_t>(b) + 1, 0);  // widest dx of the corner at each dy
    for (const POINTL& p : quarter) reach[p.y] = std::max(reach[p.y], p.x);
    const int64_t rowFrom = std::max<int64_t>(y0, canvas.Bottom()),
                  rowTo = std::min<int64_t>(y1, canvas.Top() - 1);
    for (int64_t y = rowFrom; y <= rowTo; ++y) {
      LONG dx = y < cyB ? reach[cyB - y] : y > cyT ? reach[y - cyT] : a;
      canvas.Rect(cxL - dx, y, int64_t{cxR} + dx + 1, y + 1);
    }
    return;
  }

  // The outline as one closed path, counter-clockwise from the left end of the bottom edge. A pixel
  // that ends one piece and starts the next is visited once; pixels met again (in boxes only a
  // pixel or two across) are not mixed again.
  LinePatternCursor pattern(ps.lineType);
  std::unordered_set<uint64_t> mixed;
  uint64_t step = 0;
  bool started = false;
  POINTL last{0, 0};
  auto paint = [&](int64_t x, int64_t y) {
    uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
    if (!mixed.count(key) && canvas.Pixel(x, y)) mixed.insert(key);
  };
  auto visit = [&](int64_t x, int64_t y) {
    if (started && x == last.x && y == last.y) return;
    started = true;
    last = {static_cast<LONG>(x), static_cast<LONG>(y)};
    if (pattern.On(step++)) paint(x, y);
  };
  // Straight pieces may be long: only their visible part is walked, the rest only counted.
  auto edge = [&](POINTL from, POINTL to) {
    LineWalk walk(from, to);
    const int64_t first = started && from.x == last.x && from.y == last.y ? 1 : 0;
    const uint64_t base = step - static_cast<uint64_t>(first);  // the step of pixel 0
    int64_t lo, hi;
    if (walk.XMajor()) {
      walk.Range(canvas.Left(), canvas.Right(), first, &lo, &hi);
    } else {
      walk.Range(canvas.Bottom(), canvas.Top(), first, &lo, &hi);
    }
    for (int64_t i = lo; i <= hi; ++i) {
      if (pattern.On(base + static_cast<uint64_t>(i))) paint(walk.X(i), walk.Y(i));
    }
    step = base + static_cast<uint64_t>(walk.Steps()) + 1;
    started = true;
    last = to;
  };
  auto arc = [&](LONG cx, LONG cy, int sx, int sy, bool reverse) {
    for (size_t k = 0; k < quarter.size(); ++k) {
      const POINTL& p = quarter[reverse ? quarter.size() - 1 - k : k];
      visit(int64_t{cx} + sx * p.x, int64_t{cy} + sy * p.y);
    }
  };
  edge({cxL, y0}, {cxR, y0});
  arc(cxR, cyB, 1, -1, false);
  edge({x1, cyB}, {x1, cyT});
  arc(cxR, cyT, 1, 1, true);
  edge({cxR, y1}, {cxL, y1});
  arc(cxL, cyT, -1, 1, false);
  edge({x0, cyT}, {x0, cyB});
  arc(cxL, cyB, -1, -1, true);
}

}  // namespace pm::gpi
