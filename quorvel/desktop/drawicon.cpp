// Draws the application icon for desktop launchers: the sum from n = 1 to 10 of e to the power
// -n squared on a card, as the window icon's pixel art shows it, but as one clean vector drawing
// that every launcher size and the scalable picture are made from.
//
// Usage: drawicon <icon theme directory>; writes <dir>/<N>x<N>/apps/quorvel.png for each size and
// <dir>/scalable/apps/quorvel.svg.
#include <cairo-svg.h>
#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>

namespace {

// The drawing's own units: a 256-unit square, scaled to each size.
constexpr double kCanvas = 256;
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// Below this many pixels the small texts (the limits, the exponent) would be a blur: only the card,
// the summation sign and the "e" are drawn.
constexpr int kSmallestDetailed = 32;

// The window icon's colours: black outline, navy summation sign, maroon exponential, grey shadow.
struct Rgb {
  double r, g, b;
};
constexpr Rgb kInk{0.1, 0.1, 0.1}, kNavy{0.0, 0.0, 0.5}, kMaroon{0.55, 0.0, 0.0}, kShadow{0.5, 0.5, 0.5},
    kCard{1.0, 1.0, 1.0};

void SetColour(cairo_t* cr, const Rgb& c) {
  cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - radius, y + radius, radius, -std::numbers::pi / 2, 0);
  cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, std::numbers::pi / 2);
  cairo_arc(cr, x + radius, y + h - radius, radius, std::numbers::pi / 2, std::numbers::pi);
  cairo_arc(cr, x + radius, y + radius, radius, std::numbers::pi, 3 * std::numbers::pi / 2);
  cairo_close_path(cr);
}

void Card(cairo_t* cr) {
  SetColour(cr, kShadow);
  RoundedRect(cr, 18, 18, 232, 232, 20);
  cairo_fill(cr);
  SetColour(cr, kCard);
  RoundedRect(cr, 6, 6, 232, 232, 20);
  cairo_fill_preserve(cr);
  SetColour(cr, kInk);
  cairo_set_line_width(cr, 8);
  cairo_stroke(cr);
}

// The summation sign as one outline: two bars joined by the zigzag of its waist.
void Summation(cairo_t* cr, double top, double bottom) {
  const double left = 30, right = 132, bar = 22, middle = (top + bottom) / 2, waist = 82;
  cairo_move_to(cr, left, top);
  cairo_line_to(cr, right, top);
  cairo_line_to(cr, right + 6, top + bar + 14);
  cairo_line_to(cr, right - 6, top + bar);
  cairo_line_to(cr, left + 42, top + bar);
  cairo_line_to(cr, waist, middle);
  cairo_line_to(cr, left + 42, bottom - bar);
  cairo_line_to(cr, right, bottom - bar);
  cairo_line_to(cr, right + 10, bottom - bar - 16);
  cairo_line_to(cr, right + 2, bottom);
  cairo_line_to(cr, left, bottom);
  cairo_line_to(cr, left, bottom - 12);
  cairo_line_to(cr, waist - 28, middle);
  cairo_line_to(cr, left, top + 12);
  cairo_close_path(cr);
  SetColour(cr, kNavy);
  cairo_fill(cr);
}

void Text(cairo_t* cr, const char* text, double x, double baseline, double size, bool italic, const Rgb& c) {
  cairo_select_font_face(cr, italic ? "DejaVu Serif" : "DejaVu Sans",
                         italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_move_to(cr, x, baseline);
  SetColour(cr, c);
  cairo_show_text(cr, text);
}

void Draw(cairo_t* cr, bool detailed) {
  Card(cr);
  if (!detailed) {
    Summation(cr, 40, 210);
    Text(cr, "e", 142, 180, 120, true, kMaroon);
    return;
  }
  Text(cr, "10", 56, 64, 44, false, kInk);
  Summation(cr, 76, 188);
  Text(cr, "n=1", 40, 226, 36, true, kInk);
  Text(cr, "e", 146, 170, 84, true, kMaroon);
  Text(cr, "\u2212n\u00b2", 170, 104, 36, true, kMaroon);
}

bool WritePng(const std::filesystem::path& file, int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, size / kCanvas, size / kCanvas);
  Draw(cr, size >= kSmallestDetailed);
  cairo_destroy(cr);
  bool ok = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

bool WriteSvg(const std::filesystem::path& file) {
  cairo_surface_t* surface = cairo_svg_surface_create(file.c_str(), kCanvas, kCanvas);
  cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
  cairo_t* cr = cairo_create(surface);
  Draw(cr, true);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: drawicon <icon theme directory>\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path theme = argv[1];
  std::error_code error;
  for (int size : kSizes) {
    fs::path dir = theme / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    fs::create_directories(dir, error);
    if (error || !WritePng(dir / "quorvel.png", size)) {
      std::fprintf(stderr, "drawicon: cannot write %s\n", (dir / "quorvel.png").c_str());
      return 1;
    }
  }
  fs::path scalable = theme / "scalable" / "apps";
  fs::create_directories(scalable, error);
  if (error || !WriteSvg(scalable / "quorvel.svg")) {
    std::fprintf(stderr, "drawicon: cannot write %s\n", (scalable / "quorvel.svg").c_str());
    return 1;
  }
  return 0;
}
