// The X11 driver's pointer: capture, the system pointers and those made from images, and where the
// pointer is.
#include "display/x11/x11_driver.h"

#include <X11/cursorfont.h>

#include <vector>

namespace pm::display {
namespace {

// The cursor font shapes of the system pointers.
unsigned CursorShapeOf(LONG systemPointer) {
  switch (systemPointer) {
    case SPTR_TEXT: return XC_xterm;
    case SPTR_WAIT: return XC_watch;
    case SPTR_SIZE:
    case SPTR_MOVE: return XC_fleur;
    case SPTR_SIZENWSE: return XC_bottom_right_corner;
    case SPTR_SIZENESW: return XC_bottom_left_corner;
    case SPTR_SIZEWE: return XC_sb_h_double_arrow;
    case SPTR_SIZENS: return XC_sb_v_double_arrow;
    case SPTR_ILLEGAL: return XC_circle;
    default: return XC_left_ptr;
  }
}

}  // namespace

void X11Driver::CaptureSurface(HWND window) {
  Locked lock(this);
  if (lost_) return;
  captured_ = window;
  Surface* s = Find(window);
  if (!s || !s->mapped) {
    XUngrabPointer(display_, CurrentTime);
  } else {
    XGrabPointer(display_, s->xid, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                 GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  }
  XFlush(display_);
}

void X11Driver::SetPointer(LONG systemPointer, const uint32_t* argb, LONG width, LONG height, LONG hotX,
                           LONG hotY) {
  Locked lock(this);
  if (lost_) return;
  ::Cursor cursor = 0;
  bool owned = false;
  if (argb && width > 0 && height > 0) {
    // A two-colour cursor: opaque dark pixels black, opaque light ones white, the rest transparent.
    int rowBytes = (width + 7) / 8;
    std::vector<char> source(static_cast<size_t>(rowBytes) * height), mask(source.size());
    for (LONG y = 0; y < height; ++y) {
      for (LONG x = 0; x < width; ++x) {
        uint32_t p = argb[y * width + x];
        unsigned luminance = (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
        char bit = static_cast<char>(1 << (x % 8));
        if ((p >> 24) >= 0x80) mask[y * rowBytes + x / 8] |= bit;
        if (luminance < 0x80) source[y * rowBytes + x / 8] |= bit;
      }
    }
    Pixmap sourceMap = XCreateBitmapFromData(display_, root_, source.data(), width, height);
    Pixmap maskMap = XCreateBitmapFromData(display_, root_, mask.data(), width, height);
    XColor black{}, white{};
    white.red = white.green = white.blue = 0xFFFF;
    cursor = XCreatePixmapCursor(display_, sourceMap, maskMap, &black, &white, static_cast<unsigned>(hotX),
                                 static_cast<unsigned>(hotY));
    XFreePixmap(display_, sourceMap);
    XFreePixmap(display_, maskMap);
    owned = true;
  } else {
    ::Cursor cached = systemCursors_[systemPointer];
    if (!cached) {
      pendingSystemPointer_ = systemPointer;
      return;
    }
    cursor = cached;
  }
  pendingSystemPointer_ = 0;
  UsePointer(cursor, owned);
  XFlush(display_);
}

// A system pointer is made once the pointer has come over a window: making the first one loads the
// cursor library and looks for the user's cursor theme, which a program used by keyboard never needs.
void X11Driver::MakePendingSystemPointer() {
  if (!pendingSystemPointer_ || !pointerArrived_) return;
  ::Cursor& cached = systemCursors_[pendingSystemPointer_];
  cached = XCreateFontCursor(display_, CursorShapeOf(pendingSystemPointer_));
  pendingSystemPointer_ = 0;
  UsePointer(cached, false);
}

void X11Driver::UsePointer(::Cursor cursor, bool owned) {
  for (auto& [hwnd, s] : surfaces_) XDefineCursor(display_, s.xid, cursor);
  if (cursorOwned_ && cursor_) XFreeCursor(display_, cursor_);
  cursor_ = cursor;
  cursorOwned_ = owned;
}

POINTL X11Driver::PointerPosition() {
  std::lock_guard<std::mutex> lock(mutex_);
  return pointer_;
}

}  // namespace pm::display
