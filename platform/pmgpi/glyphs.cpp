// Glyph images rendered as cairo renders them for the fonts' options, kept per font, and composited
// through one coverage mask per text.
#include "pmgpi/glyphs.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <climits>
#include <cmath>

namespace pm::gpi {
namespace {

// Passes 12.0, refuses 12.5, NaN and infinities. The bound keeps a later cast to int defined and
// leaves room to add an image's own offset to the result.
bool Whole(double value) {
  return std::isfinite(value) && value == std::nearbyint(value) && std::fabs(value) < INT_MAX / 2;
}

// Whether the context draws with OVER in whole device pixels, untransformed but for a shift, as the
// glyph images are placed.
bool DrawnInWholePixels(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  double offsetX = 0, offsetY = 0, scaleX = 1, scaleY = 1;
  // A whole user-space position lands on a whole device pixel only if the surface's own offset is
  // whole too, so it is tested like the matrix's shift.
  cairo_surface_get_device_offset(cairo_get_target(cr), &offsetX, &offsetY);
  cairo_surface_get_device_scale(cairo_get_target(cr), &scaleX, &scaleY);
  return m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0 && Whole(m.x0) && Whole(m.y0) && Whole(offsetX) &&
         Whole(offsetY) && scaleX == 1 && scaleY == 1 && cairo_get_operator(cr) == CAIRO_OPERATOR_OVER;
}

// Reads the first value of a property; one that is missing or of another type gives the fallback.
template <typename T>
T PatternValue(FcResult (*get)(const FcPattern*, const char*, int, T*), FcPattern* pattern,
               const char* object, T fallback) {
  T value = fallback;
  return get(pattern, object, 0, &value) == FcResultMatch ? value : fallback;
}

}  // namespace

int GlyphLoadFlags(FcPattern* match) {
  bool antialias = PatternValue<FcBool>(FcPatternGetBool, match, FC_ANTIALIAS, FcTrue);
  bool hinting = PatternValue<FcBool>(FcPatternGetBool, match, FC_HINTING, FcTrue);
  bool autohint = PatternValue<FcBool>(FcPatternGetBool, match, FC_AUTOHINT, FcFalse);
  bool vertical = PatternValue<FcBool>(FcPatternGetBool, match, FC_VERTICAL_LAYOUT, FcFalse);
  bool embolden = PatternValue<FcBool>(FcPatternGetBool, match, FC_EMBOLDEN, FcFalse);
  // Full hinting as the fallback means a pattern that names no hint style ends at -1, since only
  // slight hinting passes the test below.
  int hintStyle = PatternValue<int>(FcPatternGetInteger, match, FC_HINT_STYLE, FC_HINT_FULL);
  int rgba = PatternValue<int>(FcPatternGetInteger, match, FC_RGBA, FC_RGBA_UNKNOWN);
  FcMatrix* matrix = nullptr;
  bool slanted = FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch;
  if (!antialias || !hinting || autohint || vertical || embolden || slanted || hintStyle != FC_HINT_SLIGHT ||
      (rgba != FC_RGBA_UNKNOWN && rgba != FC_RGBA_NONE)) {
    return -1;
  }
  // An embedded bitmap, where the pattern lets cairo use one, comes back as a bitmap glyph, which is
  // left to cairo.
  return FT_LOAD_TARGET_LIGHT;
}

// Each failure after the face is locked still reaches the unlock at the end and leaves drawable
// false, which makes Place refuse the whole text.
GlyphImages::Image GlyphImages::Render(cairo_scaled_font_t* scaled, unsigned long index) const {
  Image image;
  FT_Face face = cairo_ft_scaled_font_lock_face(scaled);  // sized and transformed for this font
  if (!face) return image;
  if (!FT_HAS_COLOR(face) && FT_Load_Glyph(face, static_cast<FT_UInt>(index), loadFlags_) == 0 &&
      face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Outline* outline = &face->glyph->outline;
    FT_BBox box;
    // The control box encloses the curves' control points, so it can be larger than the ink but
    // never cuts it.
    FT_Outline_Get_CBox(outline, &box);
    // Outline units are 1/64 pixel. Masking with -64 rounds down, for negatives too: xMin -10
    // becomes -64 and xMax 130 becomes 192, giving left -1 and width 4.
    box.xMin &= -64;
    box.yMin &= -64;
    box.xMax = (box.xMax + 63) & -64;
    box.yMax = (box.yMax + 63) & -64;
    image.width = static_cast<int>((box.xMax - box.xMin) >> 6);
    image.height = static_cast<int>((box.yMax - box.yMin) >> 6);
    image.left = static_cast<int>(box.xMin >> 6);
    // FreeType's y runs up and the image's runs down: a yMax of 640 puts the top row at -10.
    image.top = -static_cast<int>(box.yMax >> 6);
    // Set before the size is tested, so that a blank glyph such as a space counts as drawn and
    // does not send the text back to cairo.
    image.drawable = true;
    if (image.width > 0 && image.height > 0) {
      image.coverage.assign(static_cast<size_t>(image.width) * image.height, 0);
      FT_Bitmap bitmap{};
      bitmap.rows = static_cast<unsigned>(image.height);
      bitmap.width = static_cast<unsigned>(image.width);
      // A positive pitch stores the top row first, and rows lie exactly width bytes apart, as
      // Composite indexes them.
      bitmap.pitch = image.width;
      bitmap.buffer = image.coverage.data();
      bitmap.num_grays = 256;
      bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
      // Moves the box's lower left corner to the bitmap's origin. The shift is whole pixels, so
      // the coverage is the same as at the glyph's own place.
      FT_Outline_Translate(outline, -box.xMin, -box.yMin);
      image.drawable = FT_Outline_Get_Bitmap(face->glyph->library, outline, &bitmap) == 0;
    } else {
      image.width = image.height = 0;
    }
  }
  cairo_ft_scaled_font_unlock_face(scaled);
  return image;
}

const GlyphImages::Image& GlyphImages::Find(cairo_scaled_font_t* scaled, unsigned long index) const {
  auto it = images_.find(index);
  // The key is the glyph index alone, so one object must serve one scaled font. Failed renders are
  // kept as well and not tried again. Map elements stay put when the table grows, so the pointers
  // Place hands out remain valid after the lock is released.
  if (it == images_.end()) it = images_.emplace(index, Render(scaled, index)).first;
  return it->second;
}

bool GlyphImages::Place(cairo_scaled_font_t* scaled, const cairo_glyph_t* glyphs, int count,
                        std::vector<Placed>* placed) const {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < count; ++i) {
    if (!Whole(glyphs[i].x) || !Whole(glyphs[i].y)) return false;
    const Image& image = Find(scaled, glyphs[i].index);
    if (!image.drawable) return false;
    if (image.width == 0) continue;
    placed->push_back(
        {&image, static_cast<int>(glyphs[i].x) + image.left, static_cast<int>(glyphs[i].y) + image.top});
  }
  return true;
}

bool GlyphImages::Composite(cairo_t* cr, const std::vector<Placed>& placed) {
  int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
  for (const Placed& p : placed) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x + p.image->width);
    y1 = std::max(y1, p.y + p.image->height);
  }
  // The mask covers only what the clip can show: of a long line a window shows a part.
  double clipX0, clipY0, clipX1, clipY1;
  cairo_clip_extents(cr, &clipX0, &clipY0, &clipX1, &clipY1);
  // Clamped while still a double, because casting a clip edge beyond int's range would be
  // undefined.
  x0 = std::max(x0, static_cast<int>(std::max(std::floor(clipX0), double{INT_MIN})));
  y0 = std::max(y0, static_cast<int>(std::max(std::floor(clipY0), double{INT_MIN})));
  x1 = std::min(x1, static_cast<int>(std::min(std::ceil(clipX1), double{INT_MAX})));
  y1 = std::min(y1, static_cast<int>(std::min(std::ceil(clipY1), double{INT_MAX})));
  // Text wholly outside the clip counts as drawn.
  if (x0 >= x1 || y0 >= y1) return true;
  // Where glyphs overlap, their coverage adds up to at most full, as in cairo's own mask.
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, x1 - x0, y1 - y0);
  if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(mask);
    return false;
  }
  cairo_surface_flush(mask);
  uint8_t* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  for (const Placed& p : placed) {
    // With y0 100, y1 110 and an image 20 rows high at y 95, rows 5 to 14 are copied, and row 5
    // lands on mask row 0.
    int firstRow = std::max(0, y0 - p.y), endRow = std::min(p.image->height, y1 - p.y);
    int firstCol = std::max(0, x0 - p.x), endCol = std::min(p.image->width, x1 - p.x);
    for (int row = firstRow; row < endRow; ++row) {
      const uint8_t* from = &p.image->coverage[static_cast<size_t>(row) * p.image->width];
      uint8_t* to = data + static_cast<ptrdiff_t>(p.y - y0 + row) * stride + (p.x - x0);
      for (int col = firstCol; col < endCol; ++col) {
        // The sum is made as int: 200 + 100 gives 255, where a byte would wrap to 44.
        to[col] = static_cast<uint8_t>(std::min(255, to[col] + from[col]));
      }
    }
  }
  cairo_surface_mark_dirty(mask);
  cairo_mask_surface(cr, mask, x0, y0);
  cairo_surface_destroy(mask);
  return true;
}

bool GlyphImages::Show(cairo_t* cr, cairo_scaled_font_t* scaled, const cairo_glyph_t* glyphs,
                       int count) const {
  if (!DrawnInWholePixels(cr)) return false;
  std::vector<Placed> placed;
  placed.reserve(static_cast<size_t>(count));
  // A refusal midway leaves some images in the local list, but nothing has been painted yet, so
  // the caller can still have cairo draw the whole text.
  if (!Place(scaled, glyphs, count, &placed)) return false;
  return placed.empty() || Composite(cr, placed);
}

}  // namespace pm::gpi
