// Presentation spaces: the handle table, their clip, attributes, current position, lines and boxes.
#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

#include "pmgpi/gpi.h"

namespace pm::gpi {
namespace {

// Keeps drawing targets under numeric handles in a mutex-guarded table and serves the calls that
// change or use their state. CreatePS checks the image, reduces the clip to disjoint rectangles
// and enters the space; later calls fetch it through LookupPS. They hold a shared pointer, so a
// space removed by DestroyPS lives on until the last running call lets go. The mutex is held for
// table access, not while drawing. Line and box calls check coordinates first, then paint from the
// current position; lineContinues carries over whether the next line joins the previous one.
struct PsTable {
  std::mutex mutex;
  std::unordered_map<HPS, std::shared_ptr<PresentationSpace>> spaces;
  HPS next = 0x50000001;
};

// Never destroyed: a thread still drawing while the process exits must not find it gone.
PsTable& Table() {
  static PsTable* table = new PsTable;
  return *table;
}

// Ends are exclusive, so rectangles that merely touch do not intersect: [0,10) and [10,20) give 10
// >= 10. The result is built in r first, so out may point at an input, and it stays untouched on
// false.
bool Intersect(const DeviceRect& a, const DeviceRect& b, DeviceRect* out) {
  DeviceRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  if (r.x0 >= r.x1 || r.y0 >= r.y1) return false;
  *out = r;
  return true;
}

// The parts of r outside cut, as at most four rectangles.
void Subtract(const DeviceRect& r, const DeviceRect& cut, std::vector<DeviceRect>* out) {
  DeviceRect common;
  if (!Intersect(r, cut, &common)) {
    out->push_back(r);
    return;
  }
  // Full-width bands come first, then side pieces only as high as the common part, so the pieces
  // never overlap. Cutting {2,3,5,6} from {0,0,10,10} gives {0,0,10,3}, {0,6,10,10}, {0,3,2,6} and
  // {5,3,10,6}.
  if (r.y0 < common.y0) out->push_back({r.x0, r.y0, r.x1, common.y0});
  if (common.y1 < r.y1) out->push_back({r.x0, common.y1, r.x1, r.y1});
  if (r.x0 < common.x0) out->push_back({r.x0, common.y0, common.x0, common.y1});
  if (common.x1 < r.x1) out->push_back({common.x1, common.y0, r.x1, common.y1});
}

// The visible parts in image pixels, made disjoint so that no pixel is mixed twice.
std::vector<DeviceRect> DeviceClip(const PsTarget& target, LONG width, LONG height) {
  const DeviceRect bounds{0, 0, width, height};
  std::vector<DeviceRect> result;
  for (const RECTL& rect : target.clip) {
    // The sums are widened to 64 bits and clamped before narrowing, so extreme coordinates plus
    // the origin cannot overflow a LONG.
    int64_t x0 = int64_t{rect.xLeft} + target.originX, x1 = int64_t{rect.xRight} + target.originX;
    int64_t y0 = int64_t{rect.yBottom} + target.originY, y1 = int64_t{rect.yTop} + target.originY;
    auto clamp = [](int64_t v, LONG hi) { return static_cast<LONG>(std::clamp<int64_t>(v, 0, hi)); };
    DeviceRect r{clamp(x0, width), clamp(y0, height), clamp(x1, width), clamp(y1, height)};
    // A rectangle wholly outside the image clamps to zero width or height and is dropped here.
    if (!Intersect(r, bounds, &r)) continue;
    std::vector<DeviceRect> pieces{r};
    for (const DeviceRect& existing : result) {
      std::vector<DeviceRect> rest;
      for (const DeviceRect& piece : pieces) Subtract(piece, existing, &rest);
      pieces.swap(rest);
    }
    result.insert(result.end(), pieces.begin(), pieces.end());
  }
  return result;
}

bool InRange(const POINTL& p) {
  return p.x >= -kMaxCoordinate && p.x <= kMaxCoordinate && p.y >= -kMaxCoordinate && p.y <= kMaxCoordinate;
}

}  // namespace

PresentationSpace::~PresentationSpace() {
  if (cr) cairo_destroy(cr);
}

std::shared_ptr<PresentationSpace> LookupPS(HPS hps) {
  PsTable& table = Table();
  std::lock_guard lock(table.mutex);
  auto it = table.spaces.find(hps);
  return it == table.spaces.end() ? nullptr : it->second;
}

HPS CreatePS(const PsTarget& target) {
  cairo_surface_t* image = target.image;
  if (!image || cairo_surface_status(image) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE) {
    return NULLHANDLE;
  }
  cairo_format_t format = cairo_image_surface_get_format(image);
  // Both formats hold 32 bits per pixel, which the raster code relies on when it walks rows as
  // uint32_t.
  if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return NULLHANDLE;

  auto ps = std::make_shared<PresentationSpace>();
  // No reference is taken here, so the caller must keep the image alive while the space is drawn
  // on.
  ps->image = image;
  ps->imageWidth = cairo_image_surface_get_width(image);
  ps->imageHeight = cairo_image_surface_get_height(image);
  ps->originX = target.originX;
  ps->originY = target.originY;
  ps->clip = DeviceClip(target, ps->imageWidth, ps->imageHeight);
  if (!ps->clip.empty()) {
    // Starting from the first rectangle rather than zeros keeps the origin out of the bounds:
    // {5,5,10,10} and {20,2,30,8} give {5,2,30,10}.
    ps->clipBounds = ps->clip.front();
    for (const DeviceRect& r : ps->clip) {
      ps->clipBounds = {std::min(ps->clipBounds.x0, r.x0), std::min(ps->clipBounds.y0, r.y0),
                        std::max(ps->clipBounds.x1, r.x1), std::max(ps->clipBounds.y1, r.y1)};
    }
  }
  ps->defaultForeground = target.foreground & 0xFFFFFF;
  ps->defaultBackground = target.background & 0xFFFFFF;
  ps->font = FindFont(target.font);
  if (!ps->font) ps->font = FindFont("");
  // Spaces in the table always have a font; the text code dereferences it unchecked.
  if (!ps->font) return NULLHANDLE;

  PsTable& table = Table();
  std::lock_guard lock(table.mutex);
  HPS hps = table.next++;
  // Restarting at 1 keeps the failure value from being handed out as a handle.
  if (table.next == NULLHANDLE) table.next = 1;
  table.spaces.emplace(hps, std::move(ps));
  return hps;
}

bool DestroyPS(HPS hps) {
  // Declared outside the locked block so that a final release, with its cairo_destroy, happens
  // after the mutex is free.
  std::shared_ptr<PresentationSpace> doomed;
  PsTable& table = Table();
  {
    std::lock_guard lock(table.mutex);
    auto it = table.spaces.find(hps);
    if (it == table.spaces.end()) return false;
    doomed = std::move(it->second);
    table.spaces.erase(it);
  }
  return true;
}

bool IsPS(HPS hps) {
  return LookupPS(hps) != nullptr;
}

bool SetFont(HPS hps, const std::string& fontNameSize) {
  auto ps = LookupPS(hps);
  if (!ps) return false;
  auto font = FindFont(fontNameSize);
  if (!font) return false;
  ps->font = std::move(font);
  return true;
}

bool FillRect(HPS hps, const RECTL& rect, LONG color) {
  auto ps = LookupPS(hps);
  if (!ps || !IsValidColor(*ps, color)) return false;
  // The space's own mix is ignored, and the current position and line pattern are left as they
  // were.
  PaintRect(*ps, rect, ResolveColor(*ps, color, false), FM_OVERPAINT);
  return true;
}

cairo_t* TextContext(PresentationSpace& ps) {
  if (ps.clip.empty()) return nullptr;
  if (!ps.cr) {
    ps.cr = cairo_create(ps.image);
    for (const DeviceRect& r : ps.clip) {
      // Device rows count from the bottom, cairo's from the top: at height 100, rows 10 to 30
      // become y 70, height 20.
      cairo_rectangle(ps.cr, r.x0, ps.imageHeight - r.y1, r.x1 - r.x0, r.y1 - r.y0);
    }
    cairo_clip(ps.cr);
  }
  return ps.cr;
}

}  // namespace pm::gpi

using pm::gpi::LookupPS;

BOOL GpiSetMix(HPS hps, LONG lMixMode) {
  auto ps = LookupPS(hps);
  if (!ps || lMixMode < FM_DEFAULT || lMixMode > FM_ONE || lMixMode == 3) return FALSE;
  ps->mix = lMixMode;
  return TRUE;
}

LONG GpiQueryMix(HPS hps) {
  auto ps = LookupPS(hps);
  return ps ? ps->mix : FM_ERROR;
}

BOOL GpiSetBackMix(HPS hps, LONG lMixMode) {
  auto ps = LookupPS(hps);
  if (!ps) return FALSE;
  // BM_DEFAULT is stored as given; the text code then paints no background, as for BM_LEAVEALONE.
  switch (lMixMode) {
    case BM_DEFAULT:
    case BM_OR:
    case BM_OVERPAINT:
    case BM_XOR:
    case BM_LEAVEALONE: ps->backMix = lMixMode; return TRUE;
    default: return FALSE;
  }
}

LONG GpiQueryBackMix(HPS hps) {
  auto ps = LookupPS(hps);
  return ps ? ps->backMix : BM_ERROR;
}

BOOL GpiSetLineType(HPS hps, LONG lLineType) {
  auto ps = LookupPS(hps);
  if (!ps || lLineType < LINETYPE_DEFAULT || lLineType > LINETYPE_ALTERNATE) return FALSE;
  // A joined line keeps its running pattern step, now applied to the new type's pattern.
  ps->lineType = lLineType;
  return TRUE;
}

LONG GpiQueryLineType(HPS hps) {
  auto ps = LookupPS(hps);
  return ps ? ps->lineType : LINETYPE_ERROR;
}

BOOL GpiMove(HPS hps, const POINTL* pptlPoint) {
  return GpiSetCurrentPosition(hps, pptlPoint);
}

BOOL GpiSetCurrentPosition(HPS hps, const POINTL* pptlPoint) {
  auto ps = LookupPS(hps);
  if (!ps || !pptlPoint || !pm::gpi::InRange(*pptlPoint)) return FALSE;
  ps->position = *pptlPoint;
  ps->lineContinues = false;
  return TRUE;
}

BOOL GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint) {
  auto ps = LookupPS(hps);
  if (!ps || !pptlPoint) return FALSE;
  *pptlPoint = ps->position;
  return TRUE;
}

LONG GpiLine(HPS hps, const POINTL* pptlEndPoint) {
  return GpiPolyLine(hps, 1, pptlEndPoint);
}

LONG GpiPolyLine(HPS hps, LONG lCount, const POINTL* aptlPoints) {
  auto ps = LookupPS(hps);
  if (!ps || lCount < 0 || (lCount > 0 && !aptlPoints)) return GPI_ERROR;
  // All points are checked before the first is painted, so a bad one leaves image and position
  // unchanged.
  for (LONG i = 0; i < lCount; ++i) {
    if (!pm::gpi::InRange(aptlPoints[i])) return GPI_ERROR;
  }
  for (LONG i = 0; i < lCount; ++i) {
    // PaintLine sets lineContinues, so later segments skip their shared first pixel: (0,0) to
    // (4,0) to (4,3) takes 5 steps, then 3.
    pm::gpi::PaintLine(*ps, ps->position, aptlPoints[i]);
    ps->position = aptlPoints[i];
  }
  return GPI_OK;
}

LONG GpiBox(HPS hps, LONG lControl, const POINTL* pptlPoint, LONG lHRound, LONG lVRound) {
  auto ps = LookupPS(hps);
  if (!ps || !pptlPoint || !pm::gpi::InRange(*pptlPoint)) return GPI_ERROR;
  if (lControl != DRO_FILL && lControl != DRO_OUTLINE && lControl != DRO_OUTLINEFILL) return GPI_ERROR;
  pm::gpi::PaintBox(*ps, ps->position, *pptlPoint, lHRound, lVRound, lControl);
  // The position stays at the first corner, but the next line from there paints its first pixel
  // and restarts the pattern.
  ps->lineContinues = false;
  return GPI_OK;
}
