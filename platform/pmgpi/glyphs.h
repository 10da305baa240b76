// Glyph images of one font, rendered and kept by the platform and composited into a drawing.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

typedef struct _FcPattern FcPattern;

namespace pm::gpi {

// The FreeType load flags under which cairo renders the glyphs of a matched face with the fonts'
// rendering options (grey anti-aliasing, slight hinting), or -1 when the face's pattern asks for
// anything more (synthetic bold or slant, another hinting, sub-pixel order, no anti-aliasing): cairo
// then draws that face's text itself.
int GlyphLoadFlags(FcPattern* match);

// Draws text the way cairo's own text drawing does, pixel for pixel, from images of its own. Each
// text cairo draws into an image passes through a table of glyph pointers that cairo keeps for the
// whole process, a quarter of a megabyte filled as it is made; a program that draws its text here
// never makes it.
class GlyphImages {
 public:
  explicit GlyphImages(int loadFlags) : loadFlags_(loadFlags) {}

  // Draws the glyphs in the context's source, through its clip, as cairo_show_glyphs would. False,
  // with nothing drawn, for what only cairo draws: a glyph that is not an outline, a coloured face,
  // a position between pixels, a transformed context or another operator than OVER.
  bool Show(cairo_t* cr, cairo_scaled_font_t* scaled, const cairo_glyph_t* glyphs, int count) const;

 private:
  struct Image {
    bool drawable = false;
    int left = 0, top = 0;  // of the coverage's top-left pixel, from the glyph's origin (y down)
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;  // width * height, rows top to bottom
  };
  struct Placed {
    const Image* image;
    int x, y;  // of the image's top-left pixel, in user space
  };
  const Image& Find(cairo_scaled_font_t* scaled, unsigned long index) const;  // under mutex_
  Image Render(cairo_scaled_font_t* scaled, unsigned long index) const;
  // The images of the glyphs that show something, where they go; false for a glyph only cairo draws.
  bool Place(cairo_scaled_font_t* scaled, const cairo_glyph_t* glyphs, int count,
             std::vector<Placed>* placed) const;
  // Composites the placed images through one mask in the context's source; false when no mask can
  // be made.
  static bool Composite(cairo_t* cr, const std::vector<Placed>& placed);

  const int loadFlags_;
  mutable std::mutex mutex_;
  mutable std::unordered_map<unsigned long, Image> images_;
};

}  // namespace pm::gpi
