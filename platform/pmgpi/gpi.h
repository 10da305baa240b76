// The graphics module: presentation spaces that draw into cairo images, colours, fonts and text.
#pragma once

#include <pm/pmgpi.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// cairo's own opaque types, declared here so that users of this header need not see cairo's headers.
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_font_face cairo_font_face_t;
typedef struct _cairo_scaled_font cairo_scaled_font_t;

namespace pm::gpi {

// Fonts are rendered for the display's pixels per inch: a font of p points has an em of
// p * dpi / 72 pixels. The window system sets the display's resolution before the first font is made.
inline constexpr int kStandardDpi = 96;
void SetDisplayDpi(int dpi);
int DisplayDpi();
// `pixels` at kStandardDpi, at the display's resolution.
LONG ScaledToDisplay(LONG pixels);

// Where a presentation space draws: a window's area inside its top-level window's image.
struct PsTarget {
  cairo_surface_t* image = nullptr;  // CAIRO_FORMAT_RGB24 (or ARGB32) image, not owned
  LONG originX = 0, originY = 0;     // the window's lower-left corner in image coordinates, PM orientation
                                     // (x right, y up from the image's bottom row)
  std::vector<RECTL> clip;           // the visible parts, in window coordinates; empty = nothing visible
  std::string font;                  // "size.Face name"; empty (or of another form): the system default font
  COLOR foreground = 0x000000, background = 0xFFFFFF;  // what CLR_DEFAULT (and CLR_NEUTRAL,
                                                       // CLR_BACKGROUND) stand for in this space
};

// Handles are unique in the process and never 0. A presentation space is used by one thread at a
// time; creating, destroying and looking up handles is safe from any thread.
HPS CreatePS(const PsTarget& target);
bool DestroyPS(HPS hps);
bool IsPS(HPS hps);
// False, and the font unchanged, when the name is not of the form "size.Face name".
bool SetFont(HPS hps, const std::string& fontNameSize);

// Fills a RECTL (xRight and yTop exclusive) with a colour in the space's current colour mode
// (CLR_*/SYSCLR_* index, or RGB after GpiCreateLogColorTable(LCOLF_RGB)), whatever the mix.
bool FillRect(HPS hps, const RECTL& rect, LONG color);

// Font services that need no presentation space. They are safe from any thread.
bool QueryFontMetrics(const std::string& fontNameSize, FONTMETRICS* metrics);
LONG TextWidth(const std::string& fontNameSize, const char* utf8, size_t bytes);
const char* DefaultFont();  // the system default font, "10.System Proportional"

COLOR SystemColor(LONG sysclrIndex);  // RGB of a SYSCLR_* index; 0 for anything else
COLOR IndexColor(LONG clrIndex);      // RGB of a CLR_* index (CLR_DEFAULT black, CLR_BACKGROUND white)

// WinDrawText: draws one line of cchText bytes (-1: up to the NUL) into the rectangle, clipped to
// it. The line ends at a CR or LF; with DT_WORDBREAK it ends after the last whole word that fits
// (at least one word). The colours are in the space's colour mode (ignored with DT_TEXTATTRS,
// which uses the space's colour and background colour). With DT_QUERYEXTENT nothing is drawn and
// the rectangle becomes the text's box. Returns the number of bytes consumed, including the spaces
// after a broken line and the line end, so that a caller can step through a text line by line.
LONG DrawText(HPS hps, const char* utf8, LONG cchText, RECTL* rect, LONG foreground, LONG background,
              ULONG flags);
// Blends a straight-alpha 0xAARRGGBB bitmap (rows top to bottom) with its lower-left corner at (x, y).
bool DrawImage(HPS hps, const uint32_t* argb, LONG width, LONG height, LONG x, LONG y);

// Images as the window layer keeps them: RGB24, zero-filled (black).
cairo_surface_t* CreateImage(LONG cx, LONG cy);
void DestroyImage(cairo_surface_t* image);
// A pixel as 0xRRGGBB at (x, y) counted from the image's lower-left corner; 0xFFFFFFFF outside.
COLOR ImagePixel(cairo_surface_t* image, LONG x, LONG y);

// ---- Inside the module ----------------------------------------------------------------------------

// A matched, sized font. Immutable once made; shared by every thread.
class GlyphImages;

struct Font {
  cairo_scaled_font_t* scaled = nullptr;
  FONTMETRICS metrics{};
  std::unique_ptr<GlyphImages> glyphImages;  // null when cairo draws the font's text itself

  ~Font();
  LONG Width(std::string_view utf8) const;
  // Shows the text with its baseline's left end at (x, y) in cairo's coordinates.
  void Show(cairo_t* cr, double x, double y, std::string_view utf8) const;
};
// Reads the face cache and, when it does not hold current matches, the system's font configuration
// on a thread of its own, so that a starting program does its other work meanwhile; the first font
// looked up waits for what it needs.
void StartLoadingFonts();

// The font for "size.Face name" ("" is the default font), or null when the name has another form.
std::shared_ptr<const Font> FindFont(std::string_view fontNameSize);

// A rectangle of image pixels in PM orientation: x0 <= x < x1, y0 <= y < y1, y up from the bottom row.
struct DeviceRect {
  LONG x0, y0, x1, y1;
};

struct PresentationSpace {
  cairo_surface_t* image = nullptr;
  LONG imageWidth = 0, imageHeight = 0;
  LONG originX = 0, originY = 0;
  std::vector<DeviceRect> clip;  // disjoint, inside the image
  DeviceRect clipBounds{0, 0, 0, 0};
  COLOR defaultForeground = 0, defaultBackground = 0xFFFFFF;
  bool rgbMode = false;
  LONG color = CLR_DEFAULT, backColor = CLR_DEFAULT;
  LONG mix = FM_DEFAULT, backMix = BM_DEFAULT;
  LONG lineType = LINETYPE_DEFAULT;
  POINTL position{0, 0};
  bool lineContinues = false;  // the last figure was a line ending at the current position
  uint64_t patternStep = 0;    // the line type's place for the next pixel of a continued line
  std::shared_ptr<const Font> font;
  cairo_t* cr = nullptr;  // for text; made on first use with the clip set

  PresentationSpace() = default;
  PresentationSpace(const PresentationSpace&) = delete;
  PresentationSpace& operator=(const PresentationSpace&) = delete;
  ~PresentationSpace();
};

std::shared_ptr<PresentationSpace> LookupPS(HPS hps);
// The cairo context of the space, with its clip, or null when nothing of it is visible.
cairo_t* TextContext(PresentationSpace& ps);

// Colours: whether a value is valid in the space's mode, and the RGB it paints with.
bool IsValidColor(const PresentationSpace& ps, LONG color);
COLOR ResolveColor(const PresentationSpace& ps, LONG color, bool background);

// Pixel-exact drawing with the space's colour, mix and line type. Points are window coordinates.
// Coordinates beyond this bound are refused, so that no arithmetic overflows.
inline constexpr LONG kMaxCoordinate = (1L << 27) - 1;
void PaintLine(PresentationSpace& ps, POINTL from, POINTL to);
void PaintBox(PresentationSpace& ps, POINTL corner1, POINTL corner2, LONG hRound, LONG vRound, LONG control);
void PaintRect(PresentationSpace& ps, const RECTL& rect, COLOR rgb, LONG mix);

// UTF-8 made safe for cairo: malformed sequences become U+FFFD and NUL bytes are dropped.
std::string SanitizeUtf8(std::string_view text);

}  // namespace pm::gpi
