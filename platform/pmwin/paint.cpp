// Update regions, WM_PAINT generation, presentation spaces on the top-level images, presenting.
#include "pmwin/win.h"

#include "pmgpi/gpi.h"

#include <pm/pmtest.h>

#include <algorithm>
#include <atomic>

namespace pm::win {
namespace {

// Keeps track of what must be repainted and what must be shown. Invalidating merges rectangles
// into one update rectangle per window and wakes its queue; NextPaintLocked finds the next window
// due, and WinBeginPaint takes the rectangle over and returns a presentation space that draws on
// the top-level window's image. Releasing that space marks its area dirty on the top-level window,
// and PresentDirty hands dirty areas to the display driver. Functions ending in Locked expect the
// caller to hold S().mutex, which also guards the PS table.
struct PsRecord {
  HWND hwnd;
  RECTL area;  // what the PS may have drawn, in window coordinates
};

// Allocated once and never freed, so it can still be used while static objects are destroyed at
// exit.
std::unordered_map<HPS, PsRecord>& PsTable() {
  static auto* table = new std::unordered_map<HPS, PsRecord>;
  return *table;
}

// Every window up to the top-level one must have WS_VISIBLE. A chain that ends before reaching a
// top-level window counts as not showing.
bool ShowingLocked(const Window* w) {
  for (; w; w = Find(w->parent)) {
    if (!(w->style & WS_VISIBLE)) return false;
    if (IsTopLevel(w)) return true;
  }
  return false;
}

cairo_surface_t* ImageOfLocked(const Window* w) {
  Window* top = Find(TopLevelOf(w->hwnd));
  return top ? top->image : nullptr;
}

// Set by the test hook: the next back buffer is not made, as when the memory for it runs out.
constinit std::atomic<bool> gFailNextImage{false};

cairo_surface_t* ScratchImage() {
  static cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  return scratch;
}

HPS CreatePSLocked(Window* w, const std::vector<RECTL>& clip) {
  gpi::PsTarget target;
  target.image = ImageOfLocked(w);
  // Without an image the caller still gets a PS, so its painting code runs as usual; it draws on
  // the shared 1 by 1 scratch image with an empty clip list.
  if (!target.image) target.image = ScratchImage();
  POINTL origin = OriginInTopLevel(w);
  target.originX = origin.x;
  target.originY = origin.y;
  target.clip = target.image == ScratchImage() ? std::vector<RECTL>{} : clip;
  target.font = EffectiveFontLocked(w);
  return gpi::CreatePS(target);
}

void CollectPaintOrder(HWND hwnd, TID tid, HWND* found) {
  Window* w = Find(hwnd);
  if (!w || *found || !(w->style & WS_VISIBLE)) return;
  // A parent comes before its children. A window of another thread is passed over, but its
  // children are still searched; a hidden window rules out its whole subtree.
  if (w->hasUpdate && w->tid == tid && w->queue) {
    *found = hwnd;
    return;
  }
  for (HWND child : w->children) CollectPaintOrder(child, tid, found);
}

}  // namespace

std::vector<RECTL> VisibleRegionLocked(const Window* w) {
  if (!ShowingLocked(w)) return {};
  POINTL origin = OriginInTopLevel(w);
  // The region is worked out in coordinates of the top-level window, so ancestors and siblings can
  // be compared directly, and is turned back into window coordinates at the end.
  std::vector<RECTL> region{{origin.x, origin.y, origin.x + w->cx, origin.y + w->cy}};
  for (const Window* a = w; a && !IsTopLevel(a);) {
    const Window* parent = Find(a->parent);
    if (!parent) break;
    POINTL po = OriginInTopLevel(parent);
    RECTL bounds{po.x, po.y, po.x + parent->cx, po.y + parent->cy};
    for (RECTL& r : region) r = Intersect(r, bounds);
    // Applies to the ancestors too: siblings above a parent cut into this window when that parent
    // has WS_CLIPSIBLINGS.
    if (a->style & WS_CLIPSIBLINGS) {
      for (HWND sibling : parent->children) {
        if (sibling == a->hwnd) break;  // only siblings above it
        const Window* s = Find(sibling);
        if (s && (s->style & WS_VISIBLE))
          Subtract(region, {po.x + s->x, po.y + s->y, po.x + s->x + s->cx, po.y + s->y + s->cy});
      }
    }
    a = parent;
  }
  if (w->style & WS_CLIPCHILDREN) {
    for (HWND child : w->children) {
      const Window* c = Find(child);
      if (c && (c->style & WS_VISIBLE)) {
        Subtract(region,
                 {origin.x + c->x, origin.y + c->y, origin.x + c->x + c->cx, origin.y + c->y + c->cy});
      }
    }
  }
  std::vector<RECTL> out;
  for (const RECTL& r : region) {
    if (RectEmpty(r)) continue;
    // With the window's origin at x = 100, a piece from 120 to 180 becomes 20 to 80.
    out.push_back({r.xLeft - origin.x, r.yBottom - origin.y, r.xRight - origin.x, r.yTop - origin.y});
  }
  return out;
}

void InvalidateLocked(Window* w, const RECTL& rect, bool includeChildren) {
  // Hidden windows gather no update area, so showing one needs an invalidation of its own.
  if (!w || !ShowingLocked(w)) return;
  RECTL r = Intersect(rect, RECTL{0, 0, w->cx, w->cy});
  if (RectEmpty(r)) return;
  // There is one rectangle, not a region: 0 to 10 and 90 to 100 merge to 0 to 100, and the part
  // between is repainted as well.
  w->update = w->hasUpdate ? Union(w->update, r) : r;
  w->hasUpdate = true;
  if (w->queue) WakeQueue(w->queue);
  // Without WS_CLIPCHILDREN the parent's painting covers its children, so they paint again too.
  if (!includeChildren && (w->style & WS_CLIPCHILDREN)) return;
  for (HWND child : w->children) {
    Window* c = Find(child);
    if (!c || !(c->style & WS_VISIBLE)) continue;
    // A parent area from 50 to 100 is 20 to 70 in a child at x = 30; the recursive call cuts it to
    // the child's size.
    RECTL inChild{r.xLeft - c->x, r.yBottom - c->y, r.xRight - c->x, r.yTop - c->y};
    InvalidateLocked(c, inChild, includeChildren);
  }
}

void MarkDirtyLocked(Window* w, const RECTL& rectInWindow) {
  Window* top = Find(TopLevelOf(w->hwnd));
  if (!top || !top->image) return;
  POINTL origin = OriginInTopLevel(w);
  RECTL r{rectInWindow.xLeft + origin.x, rectInWindow.yBottom + origin.y, rectInWindow.xRight + origin.x,
          rectInWindow.yTop + origin.y};
  r = Intersect(r, RECTL{0, 0, top->cx, top->cy});
  if (RectEmpty(r)) return;
  top->dirty = top->hasDirty ? Union(top->dirty, r) : r;
  top->hasDirty = true;
}

// Clears nothing: the window stays due until WinBeginPaint or a validation resets hasUpdate, so
// the loop goes on producing WM_PAINT until then.
bool NextPaintLocked(TID tid, HWND* hwnd) {
  Window* desktop = Find(HWND_DESKTOP);
  if (!desktop) return false;
  HWND found = NULLHANDLE;
  for (HWND top : desktop->children) {
    CollectPaintOrder(top, tid, &found);
    if (found) break;
  }
  *hwnd = found;
  return found != NULLHANDLE;
}

void PresentDirty(TID tid) {
  struct Item {
    HWND hwnd;
    cairo_surface_t* image;
    RECTL rect;
  };
  std::vector<Item> items;
  {
    Guard lock(S().mutex);
    Window* desktop = Find(HWND_DESKTOP);
    if (!desktop) return;
    for (HWND top : desktop->children) {
      Window* w = Find(top);
      if (!w || !w->hasDirty || !w->image || w->tid != tid) continue;
      // Reset under the lock, so drawing released later sets it again and is presented next time.
      // A hidden window loses its dirty mark without being presented.
      w->hasDirty = false;
      if (!(w->style & WS_VISIBLE)) continue;
      // The extra reference keeps the image alive if ResizeImageLocked replaces it after the lock
      // is released; it is dropped once the driver has presented it.
      items.push_back({top, cairo_surface_reference(w->image), w->dirty});
    }
  }
  display::Driver* driver = display::Current();
  for (Item& item : items) {
    cairo_surface_flush(item.image);
    if (driver) driver->Present(item.hwnd, item.image, item.rect);
    cairo_surface_destroy(item.image);
  }
}

bool ResizeImageLocked(Window* w, LONG cx, LONG cy) {
  cx = std::max<LONG>(cx, 1);
  cy = std::max<LONG>(cy, 1);
  // An unchanged size keeps the image with its contents and its dirty area.
  if (w->image && cairo_image_surface_get_width(w->image) == cx &&
      cairo_image_surface_get_height(w->image) == cy) {
    return true;
  }
  if (gFailNextImage.exchange(false)) return false;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cx, cy);
  // Cairo reports failure through the surface's status, not a null pointer. The window keeps its
  // old image then, as that is replaced only after success.
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return false;
  }
  if (w->image) cairo_surface_destroy(w->image);
  w->image = image;
  // The dirty area belonged to the old image, whose contents are not copied to the new one.
  w->hasDirty = false;
  return true;
}

SIZEL LargestTopLevelSize() {
  return SIZEL{WinQuerySysValue(HWND_DESKTOP, SV_CXMAXTRACK), WinQuerySysValue(HWND_DESKTOP, SV_CYMAXTRACK)};
}

void LimitTopLevelSize(LONG* cx, LONG* cy) {
  SIZEL largest = LargestTopLevelSize();
  *cx = std::min(*cx, largest.cx);
  *cy = std::min(*cy, largest.cy);
}

}  // namespace pm::win

using namespace pm::win;

BOOL WinInvalidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren) {
  pthread_testcancel();
  bool syncPaint;
  {
    Guard lock(S().mutex);
    Window* w = Find(hwnd == HWND_DESKTOP ? NULLHANDLE : hwnd);
    if (!w) return FALSE;
    InvalidateLocked(w, prcl ? *prcl : RECTL{0, 0, w->cx, w->cy}, fIncludeChildren);
    // Decided under the lock but acted on after it is released, since WinUpdateWindow takes the
    // lock itself and calls window procedures. Only a window of the calling thread is painted at
    // once.
    syncPaint = (w->style & WS_SYNCPAINT) && w->queue == CurrentQueue() && w->hasUpdate;
  }
  if (syncPaint) WinUpdateWindow(hwnd);
  return TRUE;
}

BOOL WinValidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren) {
  pthread_testcancel();
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  std::vector<Window*> targets{w};
  if (fIncludeChildren) {
    // The list grows while it is walked, which takes in all descendants; an index stays valid when
    // the vector reallocates.
    for (size_t i = 0; i < targets.size(); ++i) {
      for (HWND child : targets[i]->children) {
        if (Window* c = Find(child)) targets.push_back(c);
      }
    }
  }
  for (Window* t : targets) {
    if (!t->hasUpdate) continue;
    // The given rectangle is measured against this window only; descendants are validated whole.
    if (!prcl || t != w) {
      t->hasUpdate = false;
      continue;
    }
    // One merged rectangle: validate it whole when the given rectangle covers it.
    RECTL both = Intersect(t->update, *prcl);
    // With an update from 0 to 100, validating 0 to 50 changes nothing, as what is left is not cut
    // down.
    if (both.xLeft == t->update.xLeft && both.xRight == t->update.xRight &&
        both.yBottom == t->update.yBottom && both.yTop == t->update.yTop) {
      t->hasUpdate = false;
    }
  }
  return TRUE;
}

BOOL WinQueryUpdateRect(HWND hwnd, PRECTL prcl) {
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  if (!w || !w->hasUpdate) {
    if (prcl) *prcl = RECTL{0, 0, 0, 0};
    return FALSE;
  }
  if (prcl) *prcl = w->update;
  return TRUE;
}

// Each round paints the first window due, so the search starts afresh after every WM_PAINT. The
// limit of 64 rounds stops windows that keep invalidating one another from holding the thread
// here.
BOOL WinUpdateWindow(HWND hwnd) {
  pthread_testcancel();
  // Paints the window and then its children, now, on the owner thread.
  for (int round = 0; round < 64; ++round) {
    HWND next = NULLHANDLE;
    {
      Guard lock(S().mutex);
      Window* w = Find(hwnd);
      if (!w) return FALSE;
      if (w->queue != CurrentQueue()) {
        // RunOnOwner takes the mutex itself and may wait for the other thread, so the lock must go
        // first. On the owner thread the call takes the direct path.
        lock.unlock();
        return RunOnOwner(hwnd, [hwnd] { WinUpdateWindow(hwnd); });
      }
      CollectPaintOrder(hwnd, w->tid, &next);
    }
    if (!next) return TRUE;
    CallProc(next, WM_PAINT, MPVOID, MPVOID);
    Guard lock(S().mutex);
    // A procedure that did not call WinBeginPaint leaves the update set; without this the next
    // round would find the same window again.
    if (Window* painted = Find(next); painted && painted->hasUpdate) painted->hasUpdate = false;
  }
  return TRUE;
}

HPS WinBeginPaint(HWND hwnd, HPS, PRECTL prclPaint) {
  pthread_testcancel();
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  if (!w) return NULLHANDLE;
  RECTL area = w->hasUpdate ? w->update : RECTL{0, 0, 0, 0};
  // Taken over at the start, so areas invalidated while painting form a new update.
  w->hasUpdate = false;
  std::vector<RECTL> clip = VisibleRegionLocked(w);
  // Drawing is limited to what is both visible and due. The table keeps the whole area for marking
  // dirty on release.
  for (RECTL& r : clip) r = Intersect(r, area);
  clip.erase(std::remove_if(clip.begin(), clip.end(), RectEmpty), clip.end());
  HPS hps = CreatePSLocked(w, clip);
  if (hps) PsTable()[hps] = PsRecord{hwnd, area};
  if (prclPaint) *prclPaint = area;
  return hps;
}

BOOL WinEndPaint(HPS hps) {
  return WinReleasePS(hps);
}

HPS WinGetPS(HWND hwnd) {
  pthread_testcancel();
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  if (!w) return NULLHANDLE;
  HPS hps = CreatePSLocked(w, VisibleRegionLocked(w));
  // What will be drawn is not known here, so the whole window counts as drawn on. A pending update
  // stays pending.
  if (hps) PsTable()[hps] = PsRecord{hwnd, RECTL{0, 0, w->cx, w->cy}};
  return hps;
}

BOOL WinReleasePS(HPS hps) {
  pthread_testcancel();
  Guard lock(S().mutex);
  auto it = PsTable().find(hps);
  if (it == PsTable().end()) return FALSE;
  // The window may have been destroyed in the meantime; the PS is freed all the same.
  if (Window* w = Find(it->second.hwnd)) {
    MarkDirtyLocked(w, it->second.area);
    // Wakes the owner's message loop, which calls PresentDirty before it waits again.
    if (w->queue) WakeQueue(w->queue);
  }
  PsTable().erase(it);
  return pm::gpi::DestroyPS(hps);
}

BOOL WinFillRect(HPS hps, PRECTL prcl, LONG lColor) {
  pthread_testcancel();
  if (!prcl) return FALSE;
  return pm::gpi::FillRect(hps, *prcl, lColor);
}

void PmTestFailNextImage() {
  pm::win::gFailNextImage.store(true);
}
