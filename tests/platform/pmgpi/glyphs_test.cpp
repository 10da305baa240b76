// Text drawn from the platform's own glyph images is, pixel for pixel, the text cairo draws itself.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <string>

#include "pmgpi/glyphs.h"
#include "pmgpi/gpi.h"

namespace {

constexpr int kWidth = 360, kHeight = 64;

// White RGB24 image with a clip of two rectangles, as a window's visible parts give it: across the
// whole text, or a small part of it that cuts through glyphs on every side.
struct Canvas {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(image);
  explicit Canvas(bool narrow = false) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (narrow) {
      // With a height of 64, these rectangles cover columns 17 to 25 in rows 26 to 33 and columns
      // 40 to 52 in rows 34 to 42. The text starts at column 3 on baseline 37, so their edges run
      // through glyphs.
      cairo_rectangle(cr, 17, kHeight / 2 - 6, 9, 8);
      cairo_rectangle(cr, 40, kHeight / 2 + 2, 13, 9);
    } else {
      // The wide clip leaves out rows 35 to 38, the band that holds the baseline at 37, and the
      // right 40 columns below it. Both rectangles must therefore be honoured one by one, not as
      // their common bounds.
      cairo_rectangle(cr, 0, 0, kWidth, kHeight / 2 + 3);
      cairo_rectangle(cr, 0, kHeight / 2 + 7, kWidth - 40, kHeight);
    }
    // Clipping comes after the white paint: a new image starts as zeros, so painting later would
    // leave the area outside the clip black.
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0.1, 0.2, 0.6);
  }
  ~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(image);
  }
  std::string Pixels() {
    // Cairo may still hold drawing back, so the image has to be flushed before its memory is read
    // directly.
    cairo_surface_flush(image);
    const auto* data = reinterpret_cast<const char*>(cairo_image_surface_get_data(image));
    // Whole rows are taken by stride, so a comparison also covers the unused byte of each RGB24
    // pixel.
    return std::string(data, static_cast<size_t>(cairo_image_surface_get_stride(image)) * kHeight);
  }
};

// Owns the glyph array. Cairo allocates it because the pointer is null on entry, and the
// destructor frees it, so a run must not be copied.
struct GlyphRun {
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  GlyphRun(cairo_scaled_font_t* scaled, double x, double y, const std::string& text) {
    cairo_scaled_font_text_to_glyphs(scaled, x, y, text.data(), static_cast<int>(text.size()), &glyphs,
                                     &count, nullptr, nullptr, nullptr);
  }
  ~GlyphRun() { cairo_glyph_free(glyphs); }
};

TEST(GpiGlyphs, OwnGlyphImagesDrawExactlyWhatCairoDraws) {
  // clang-format off
  const char* fonts[] = {"10.System Proportional", "8.Helv",        "9.WarpSans",
                         "12.Courier",             "18.Times New Roman", "10.Helv Bold",
                         "14.Courier Bold Italic", "24.System VIO", "7.Tms Rmn Italic", "36.Helv"};
  // clang-format on
  const char* texts[] = {"Quorvel [2]: 2pi * sqrt(2) = 8.886", "ÄÖÜ äöü ß € ÿ ~Wg|fj", "AVAVAV ffi ¹²³ (x)"};
  int drawnHere = 0;
  for (const char* name : fonts) {
    std::shared_ptr<const pm::gpi::Font> font = pm::gpi::FindFont(name);
    ASSERT_TRUE(font) << name;
    for (const char* text : texts) {
      for (bool narrow : {false, true}) {
        SCOPED_TRACE(std::string(name) + ": " + text + (narrow ? " (narrow clip)" : ""));
        Canvas ours(narrow), cairos(narrow);
        // Both canvases draw this one run, so a difference in pixels can only come from the
        // drawing and not from the layout.
        GlyphRun run(font->scaled, 3, kHeight / 2 + 5, text);
        ASSERT_GT(run.count, 0);
        bool drawn =
            font->glyphImages && font->glyphImages->Show(ours.cr, font->scaled, run.glyphs, run.count);
        if (!drawn) continue;  // a face whose advances fall between pixels, say
        // Only the wide clip is counted, so each pair of font and text counts once: 10 fonts by 3
        // texts make 30, and at least 15 must be drawn here.
        if (!narrow) ++drawnHere;
        cairo_set_scaled_font(cairos.cr, font->scaled);
        cairo_show_glyphs(cairos.cr, run.glyphs, run.count);
        EXPECT_EQ(ours.Pixels(), cairos.Pixels());
      }
    }
  }
  // The common faces are drawn here, the system's default font always.
  EXPECT_GE(drawnHere, static_cast<int>(std::size(fonts) * std::size(texts)) / 2);
  std::shared_ptr<const pm::gpi::Font> standard = pm::gpi::FindFont(pm::gpi::DefaultFont());
  GlyphRun run(standard->scaled, 0, 20, "1+1");
  Canvas canvas;
  EXPECT_TRUE(standard->glyphImages &&
              standard->glyphImages->Show(canvas.cr, standard->scaled, run.glyphs, run.count));
}

TEST(GpiGlyphs, WhatOnlyCairoCanDrawIsLeftToIt) {
  std::shared_ptr<const pm::gpi::Font> font = pm::gpi::FindFont("10.Helv");
  ASSERT_TRUE(font && font->glyphImages);
  GlyphRun between(font->scaled, 3.5, 20, "half a pixel");
  Canvas canvas;
  std::string blank = canvas.Pixels();
  EXPECT_FALSE(font->glyphImages->Show(canvas.cr, font->scaled, between.glyphs, between.count));
  GlyphRun whole(font->scaled, 3, 20, "scaled");
  cairo_scale(canvas.cr, 2, 2);
  EXPECT_FALSE(font->glyphImages->Show(canvas.cr, font->scaled, whole.glyphs, whole.count));
  // The scale is undone first, so that the operator alone is the reason for the next refusal.
  cairo_identity_matrix(canvas.cr);
  cairo_set_operator(canvas.cr, CAIRO_OPERATOR_XOR);
  EXPECT_FALSE(font->glyphImages->Show(canvas.cr, font->scaled, whole.glyphs, whole.count));
  EXPECT_EQ(canvas.Pixels(), blank) << "a refusal draws nothing";
}

}  // namespace
