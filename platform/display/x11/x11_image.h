// A surface's picture on the X side: what presenting sends to the server and Expose repaints from.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <cairo.h>

#include <cstdint>
#include <memory>

namespace pm::display::x11 {

// Whether the server can share memory with this process (MIT-SHM on a local display). Must be asked
// with the driver's lock held; the answer holds for the connection's life.
bool SharedMemoryWorks(Display* display);

// Holds a copy of the window's image in the server's pixel format, in shared memory when the server
// offers it. Areas are in X orientation: origin at the top-left corner, y downwards.
class Backbuffer {
 public:
  Backbuffer(Display* display, Visual* visual, int depth, bool shared);
  ~Backbuffer();
  Backbuffer(const Backbuffer&) = delete;
  Backbuffer& operator=(const Backbuffer&) = delete;

  // Keeps the part that both sizes share; the rest starts black. The picture itself is made when
  // the first image is copied in: windows that are never shown (menus until they pop up) cost nothing.
  void Resize(int width, int height);
  // Copies an area of a CAIRO_FORMAT_RGB24 image whose row 0 is the window's top row.
  void CopyFrom(cairo_surface_t* image, const XRectangle& area);
  void Put(Drawable drawable, GC gc, const XRectangle& area);

  int Width() const { return picture_.image ? picture_.image->width : 0; }
  int Height() const { return picture_.image ? picture_.image->height : 0; }

 private:
  // A shared image keeps a pointer to its segment's description (in its obdata): the description
  // lives on the heap, beside the image.
  struct Picture {
    XImage* image = nullptr;
    std::unique_ptr<XShmSegmentInfo> shm;
  };
  Picture Create(int width, int height);
  void Destroy(Picture& picture);
  void StoreRow(const uint32_t* source, int x, int y, int count);

  Display* display_;
  Visual* visual_;
  int depth_;
  bool shared_;
  bool nativeLayout_ = false;   // the server's pixels are cairo's xRGB words: rows copy as they are
  bool serverReading_ = false;  // a shared-memory put may still be in progress
  int width_ = 1, height_ = 1;  // the size the picture has, or gets when it is made
  Picture picture_;
};

}  // namespace pm::display::x11
