// The X11 driver's presenting: the window layer's images copied into the surfaces' back buffers and
// put on the server at the flush.
#include "display/x11/x11_driver.h"

#include <algorithm>

namespace pm::display {

void X11Driver::Present(HWND window, cairo_surface_t* image, const RECTL& rect) {
  Locked lock(this);
  if (lost_) return;
  Surface* s = Find(window);
  if (!s || !image) return;
  int height = cairo_image_surface_get_height(image);
  XRectangle r;
  LONG top = std::max<LONG>(height - rect.yTop, 0), left = std::max<LONG>(rect.xLeft, 0);
  LONG bottom = std::min<LONG>(height - rect.yBottom, height);
  LONG right = std::min<LONG>(rect.xRight, cairo_image_surface_get_width(image));
  if (right <= left || bottom <= top) return;
  r.x = static_cast<short>(left);
  r.y = static_cast<short>(top);
  r.width = static_cast<unsigned short>(right - left);
  r.height = static_cast<unsigned short>(bottom - top);
  s->backbuffer->CopyFrom(image, r);
  // The window layer presents once every window of the thread has painted: the image is complete.
  if (s->mapWhenPainted) {
    s->mapWhenPainted = false;
    Map(*s);
    XFlush(display_);
  }
  // Many small rectangles are sent as their union: one put costs more than a few extra pixels.
  constexpr size_t kMaxRectangles = 8;
  if (s->dirty.size() >= kMaxRectangles) {
    XRectangle u = s->dirty.front();
    for (const XRectangle& d : s->dirty) {
      int x1 = std::max(u.x + u.width, d.x + d.width), y1 = std::max(u.y + u.height, d.y + d.height);
      u.x = std::min(u.x, d.x);
      u.y = std::min(u.y, d.y);
      u.width = static_cast<unsigned short>(x1 - u.x);
      u.height = static_cast<unsigned short>(y1 - u.y);
    }
    s->dirty.assign(1, u);
  }
  s->dirty.push_back(r);
}

void X11Driver::PutDirty(Surface& s) {
  // Also while the window seems unmapped: the server may have mapped it already, and the Expose
  // that came with mapping may have been answered before this part was painted.
  for (const XRectangle& r : s.dirty) s.backbuffer->Put(s.xid, gc_, r);
  s.dirty.clear();
}

void X11Driver::Flush() {
  Locked lock(this);
  if (lost_) return;
  for (auto& [hwnd, s] : surfaces_) {
    if (!s.dirty.empty()) PutDirty(s);
  }
  MakePendingSystemPointer();
  XFlush(display_);
}

}  // namespace pm::display
