// Backbuffers of the X11 driver: window images in the server's pixel format, shared when possible.
#include "display/x11/x11_image.h"

#include "display/x11/x11_errors.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace pm::display::x11 {
namespace {

// Fits an 8-bit colour value to the width of the mask and moves it into place. With mask 0xF800,
// shift is 11 and bits is 5, so 0xFF becomes 0x1F and then 0xF800. A channel wider than 8 bits is
// filled from the top, its low bits left zero.
unsigned long Channel(uint32_t value8, unsigned long mask) {
  if (!mask) return 0;
  int shift = std::countr_zero(mask);
  int bits = std::popcount(mask);
  unsigned long v = bits >= 8 ? (static_cast<unsigned long>(value8) << (bits - 8)) : (value8 >> (8 - bits));
  return (v << shift) & mask;
}

bool IsLittleEndian() {
  return std::endian::native == std::endian::little;
}

}  // namespace

bool SharedMemoryWorks(Display* display) {
  if (!XShmQueryExtension(display)) return false;
  // A remote server has the extension but cannot attach our segment: try one small attach.
  XShmSegmentInfo probe{};
  probe.shmid = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
  if (probe.shmid < 0) return false;
  probe.shmaddr = static_cast<char*>(shmat(probe.shmid, nullptr, 0));
  bool works = false;
  if (probe.shmaddr != reinterpret_cast<char*>(-1)) {
    probe.readOnly = False;
    // A refused attach shows up only as an asynchronous X error, so the trap has to be open before
    // the request is made.
    ErrorTrap trap(display);
    XShmAttach(display, &probe);
    works = trap.Passed();
    if (works) {
      XShmDetach(display, &probe);
      XSync(display, False);
    }
    shmdt(probe.shmaddr);
  }
  // A System V segment outlives its process unless removed, so this runs whether or not the attach
  // worked.
  shmctl(probe.shmid, IPC_RMID, nullptr);
  return works;
}

Backbuffer::Backbuffer(Display* display, Visual* visual, int depth, bool shared)
    : display_(display), visual_(visual), depth_(depth), shared_(shared) {}

Backbuffer::~Backbuffer() {
  Destroy(picture_);
}

// Tries shared memory first and falls back to a plain image; the returned picture has a null image
// when neither could be made. It also sets nativeLayout_, which StoreRow relies on.
Backbuffer::Picture Backbuffer::Create(int width, int height) {
  Picture picture;
  if (shared_) {
    picture.shm = std::make_unique<XShmSegmentInfo>();
    XShmSegmentInfo* shm = picture.shm.get();
    // Made without pixels: the image is needed first because its bytes_per_line decides how large
    // the segment must be.
    XImage* image = XShmCreateImage(display_, visual_, depth_, ZPixmap, nullptr, shm, width, height);
    size_t bytes = image ? static_cast<size_t>(image->bytes_per_line) * height : 0;
    shm->shmid = image ? shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600) : -1;
    shm->shmaddr =
        shm->shmid < 0 ? reinterpret_cast<char*>(-1) : static_cast<char*>(shmat(shm->shmid, nullptr, 0));
    if (shm->shmaddr != reinterpret_cast<char*>(-1)) {
      image->data = shm->shmaddr;
      shm->readOnly = False;
      XShmAttach(display_, shm);
      // The server has to have attached before the segment is marked for removal, since a later
      // attach by id may be refused.
      XSync(display_, False);
      // Marked for removal now: the segment goes when both sides have detached, even after a crash.
      shmctl(shm->shmid, IPC_RMID, nullptr);
      memset(image->data, 0, bytes);
      picture.image = image;
    } else {
      // Out of shared memory: this and later pictures are plain ones.
      if (shm->shmid >= 0) shmctl(shm->shmid, IPC_RMID, nullptr);
      if (image) XDestroyImage(image);
      picture.shm.reset();
      shared_ = false;
    }
  }
  if (!picture.image) {
    // Passing 0 for the row length lets Xlib work it out from the width and the 32-bit padding;
    // the allocation below uses the result.
    picture.image = XCreateImage(display_, visual_, depth_, ZPixmap, 0, nullptr, width, height, 32, 0);
    if (!picture.image) return picture;
    picture.image->data =
        static_cast<char*>(calloc(static_cast<size_t>(picture.image->bytes_per_line), height));
  }
  const XImage* image = picture.image;
  bool nativeOrder = image->byte_order == (IsLittleEndian() ? LSBFirst : MSBFirst);
  // Only 32-bit pixels in this machine's byte order with red, green and blue at 0xRRGGBB can be
  // copied as memory; any other layout goes through Channel pixel by pixel.
  nativeLayout_ = image->bits_per_pixel == 32 && nativeOrder && image->red_mask == 0xFF0000 &&
                  image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
  return picture;
}

// Does nothing for a picture that was never made or is already destroyed, because the image
// pointer is cleared at the end.
void Backbuffer::Destroy(Picture& picture) {
  if (!picture.image) return;
  if (picture.shm) {
    XShmDetach(display_, picture.shm.get());
    XSync(display_, False);
    shmdt(picture.shm->shmaddr);
    // The pixels went away with the segment, so the image must not keep pointing at them.
    picture.image->data = nullptr;
  }
  XDestroyImage(picture.image);  // frees the pixels of a plain image
  picture.image = nullptr;
  picture.shm.reset();
}

// Sizes below 1 become 1. With no picture yet, only the size is noted, for CopyFrom to create from
// later. If the new picture cannot be made, the old one stays in use at its old size.
void Backbuffer::Resize(int width, int height) {
  width_ = width = std::max(width, 1);
  height_ = height = std::max(height, 1);
  if (!picture_.image) return;
  if (picture_.image->width == width && picture_.image->height == height) return;
  Picture next = Create(width, height);
  if (!next.image) return;
  if (picture_.image) {
    int rows = std::min(height, picture_.image->height);
    // Only the shared width is copied, row by row because the two row lengths can differ. Growing
    // from 100 to 150 pixels at 32 bits copies 400 bytes of each row.
    size_t bytes =
        static_cast<size_t>(std::min(width, picture_.image->width)) * next.image->bits_per_pixel / 8;
    for (int y = 0; y < rows; ++y) {
      memcpy(next.image->data + static_cast<size_t>(y) * next.image->bytes_per_line,
             picture_.image->data + static_cast<size_t>(y) * picture_.image->bytes_per_line, bytes);
    }
  }
  if (serverReading_) XSync(display_, False);
  serverReading_ = false;
  Destroy(picture_);
  picture_ = std::move(next);
}

// The caller has already clipped the run to the picture, and source points at the pixel that
// belongs at x, not at the start of its row.
void Backbuffer::StoreRow(const uint32_t* source, int x, int y, int count) {
  if (nativeLayout_) {
    memcpy(picture_.image->data + static_cast<size_t>(y) * picture_.image->bytes_per_line +
               static_cast<size_t>(x) * 4,
           source, static_cast<size_t>(count) * 4);
    return;
  }
  for (int i = 0; i < count; ++i) {
    uint32_t p = source[i];
    unsigned long pixel = Channel((p >> 16) & 0xFF, picture_.image->red_mask) |
                          Channel((p >> 8) & 0xFF, picture_.image->green_mask) |
                          Channel(p & 0xFF, picture_.image->blue_mask);
    // XPutPixel takes care of the image's depth and byte order.
    XPutPixel(picture_.image, x + i, y, pixel);
  }
}

// Changes only the picture; the window shows it after a Put. The first call with a usable image
// creates the picture.
void Backbuffer::CopyFrom(cairo_surface_t* image, const XRectangle& area) {
  if (!image || cairo_image_surface_get_format(image) != CAIRO_FORMAT_RGB24) return;
  if (!picture_.image) picture_ = Create(width_, height_);
  if (!picture_.image) return;
  int x0 = area.x, y0 = area.y;
  // The far edges come from the unclipped origin, so x0 and y0 are clamped only afterwards. An
  // area at x -5 with width 20 ends at 15 and copies columns 0 to 14.
  int x1 = std::min({area.x + area.width, picture_.image->width, cairo_image_surface_get_width(image)});
  int y1 = std::min({area.y + area.height, picture_.image->height, cairo_image_surface_get_height(image)});
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  if (x0 >= x1 || y0 >= y1) return;
  // The server may still be reading the shared pixels of the last put.
  if (serverReading_) XSync(display_, False);
  serverReading_ = false;
  const unsigned char* data = cairo_image_surface_get_data(image);
  int stride = cairo_image_surface_get_stride(image);
  for (int y = y0; y < y1; ++y) {
    StoreRow(reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride) + x0, x0, y, x1 - x0);
  }
}

// Source and destination coordinates are the same, so an area lands where it lies in the window.
// Before the first CopyFrom there is nothing to put.
void Backbuffer::Put(Drawable drawable, GC gc, const XRectangle& area) {
  if (!picture_.image) return;
  int x0 = std::max<int>(area.x, 0), y0 = std::max<int>(area.y, 0);
  int x1 = std::min(area.x + area.width, picture_.image->width),
      y1 = std::min(area.y + area.height, picture_.image->height);
  if (x0 >= x1 || y0 >= y1) return;
  if (picture_.shm) {
    // The last argument asks for no completion event, so serverReading_ stays set until an XSync
    // proves the server has finished with the pixels. XPutImage below copies them into the
    // request, so a plain picture may change at once.
    XShmPutImage(display_, drawable, gc, picture_.image, x0, y0, x0, y0, x1 - x0, y1 - y0, False);
    serverReading_ = true;
  } else {
    XPutImage(display_, drawable, gc, picture_.image, x0, y0, x0, y0, x1 - x0, y1 - y0);
  }
}

}  // namespace pm::display::x11
