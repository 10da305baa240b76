// Images: creating and reading the window layer's images, and drawing bitmaps (icons) into them.
#include <cairo.h>

#include <algorithm>

#include "pmgpi/gpi.h"

namespace pm::gpi {
namespace {

// Mixes one straight-alpha pixel over dst, a byte at a time, adding 127 so that the division by
// 255 rounds to nearest. With alpha 128, a source byte of 200 over 100 gives (25600 + 12700 + 127)
// / 255 = 150. Alpha 0 gives back dst's colour, and the result's top byte is 0xFF in either path.
uint32_t Blend(uint32_t argb, uint32_t dst) {
  const uint32_t alpha = argb >> 24;
  if (alpha == 0xFF) return 0xFF000000u | (argb & 0xFFFFFF);
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    uint32_t s = (argb >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
    out |= ((s * alpha + d * (255 - alpha) + 127) / 255) << shift;
  }
  return out;
}

}  // namespace

bool DrawImage(HPS hps, const uint32_t* argb, LONG width, LONG height, LONG x, LONG y) {
  auto ps = LookupPS(hps);
  if (!ps || !argb || width < 0 || height < 0) return false;
  if (x < -kMaxCoordinate || x > kMaxCoordinate || y < -kMaxCoordinate || y > kMaxCoordinate) return false;
  if (width == 0 || height == 0 || ps->clip.empty()) return true;
  // Cairo must finish any pending drawing before the pixels are touched directly.
  cairo_surface_flush(ps->image);
  unsigned char* data = cairo_image_surface_get_data(ps->image);
  const int stride = cairo_image_surface_get_stride(ps->image);
  // The bitmap's pixels in image coordinates (PM orientation): columns left..left+width,
  // rows bottom..bottom+height, its first row on top.
  const int64_t left = int64_t{x} + ps->originX, bottom = int64_t{y} + ps->originY;
  // The clip rectangles are disjoint and inside the image, so no pixel is blended twice and no
  // further bounds check on the image is needed.
  for (const DeviceRect& r : ps->clip) {
    const int64_t x0 = std::max<int64_t>(r.x0, left), x1 = std::min<int64_t>(r.x1, left + width);
    const int64_t y0 = std::max<int64_t>(r.y0, bottom), y1 = std::min<int64_t>(r.y1, bottom + height);
    if (x0 >= x1 || y0 >= y1) continue;
    for (int64_t iy = y0; iy < y1; ++iy) {
      // Source rows run downwards while iy runs upwards: with bottom 10 and height 16, iy 25 reads
      // row 0 and iy 10 reads row 15.
      const uint32_t* src = argb + (bottom + height - 1 - iy) * width;
      auto* dst = reinterpret_cast<uint32_t*>(data + (ps->imageHeight - 1 - iy) * stride);
      for (int64_t ix = x0; ix < x1; ++ix) dst[ix] = Blend(src[ix - left], dst[ix]);
    }
    // Tells cairo which pixels changed behind its back; its y counts from the top, hence
    // imageHeight - y1.
    cairo_surface_mark_dirty_rectangle(ps->image, static_cast<int>(x0),
                                       static_cast<int>(ps->imageHeight - y1), static_cast<int>(x1 - x0),
                                       static_cast<int>(y1 - y0));
  }
  return true;
}

cairo_surface_t* CreateImage(LONG cx, LONG cy) {
  if (cx <= 0 || cy <= 0) return nullptr;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cx, cy);
  // Cairo reports a failed creation through the surface's status, not by a null pointer.
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return nullptr;
  }
  return image;
}

// Drops one reference; the pixels last until every other holder has released the surface.
void DestroyImage(cairo_surface_t* image) {
  if (image) cairo_surface_destroy(image);
}

COLOR ImagePixel(cairo_surface_t* image, LONG x, LONG y) {
  if (!image || cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE) return 0xFFFFFFFFu;
  const LONG width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
  if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;
  cairo_surface_flush(image);
  const unsigned char* row = cairo_image_surface_get_data(image) +
                             static_cast<ptrdiff_t>(height - 1 - y) * cairo_image_surface_get_stride(image);
  // Masking off the unused or alpha byte keeps a real pixel distinct from the 0xFFFFFFFF failure
  // value.
  return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
}

}  // namespace pm::gpi
