// Fonts: "size.Face name" matched to a face, sized for the display, measured, and kept.
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "common/utf8.h"
#include "pmgpi/font_match.h"
#include "pmgpi/glyphs.h"
#include "pmgpi/gpi.h"

// Turns a name such as "10.System Proportional" into a shared, measured font, and measures or
// draws text with it. FindFont looks up the name, then the parsed request, and only then has
// MakeFont match a face, scale it and take its measurements from an earlier start or from the face
// itself. Measuring and drawing lay text out through the same Glyphs helper, so that they agree.
// The display resolution is read as a font is made, so it has to be set beforehand; fonts already
// cached keep their size.
static_assert(sizeof(FONTMETRICS) == 228, "FONTMETRICS keeps its published size");

namespace pm::gpi {
namespace {

constexpr const char* kDefaultFont = "10.System Proportional";

// The caller owns the result; here that is the cache, which keeps it for the life of the process.
cairo_font_options_t* RenderingOptions() {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  // Whole-pixel advances: widths add up, and measured text is exactly as wide as drawn text.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  return options;
}

// A name longer than FACESIZE - 1 bytes is cut. Filling with zeros first ends the name and lets
// SameName compare whole arrays.
void CopyName(char (&target)[FACESIZE], const std::string& name) {
  std::memset(target, 0, FACESIZE);
  std::memcpy(target, name.data(), std::min<size_t>(name.size(), FACESIZE - 1));
}

LONG Ceil(double value) {
  // The small subtraction keeps calculation noise from adding a pixel: 12.0000001 gives 12, while
  // 12.01 gives 13.
  return static_cast<LONG>(std::ceil(value - 1e-6));
}
LONG Round(double value) {
  return static_cast<LONG>(std::lround(value));
}

// How far the pen moves, not how wide the ink is, so a space has a width too.
double Advance(cairo_scaled_font_t* scaled, const char* utf8) {
  cairo_text_extents_t extents;
  cairo_scaled_font_text_extents(scaled, utf8, &extents);
  return extents.x_advance;
}

// The width of average text: lower-case letters and the space weighted by their frequency in
// English, as the classic definition of a font's average character width has it.
LONG AverageCharWidth(cairo_scaled_font_t* scaled) {
  // For a to z, then the space. The weights add up to 1000, the divisor below, and have to keep
  // doing so.
  static constexpr std::array<int, 27> kWeights = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6,  35, 20, 56,
                                                   56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2,  166};
  double total = 0;
  for (int i = 0; i < 26; ++i) {
    char letter[2] = {static_cast<char>('a' + i), 0};
    total += kWeights[i] * Advance(scaled, letter);
  }
  total += kWeights[26] * Advance(scaled, " ");
  return Round(total / 1000.0);
}

FONTMETRICS MeasureFont(const Face& face, cairo_scaled_font_t* scaled, int points, double pixels) {
  FONTMETRICS m{};
  CopyName(m.szFamilyname, face.family);
  CopyName(m.szFacename, face.fullName);
  m.usCodePage = 1208;  // UTF-8
  cairo_font_extents_t fe;
  cairo_scaled_font_extents(scaled, &fe);
  m.lEmHeight = Round(pixels);
  m.lMaxAscender = Ceil(fe.ascent);
  m.lMaxDescender = Ceil(fe.descent);
  // The sum of the rounded parts, not the rounded sum: 9.2 and 2.3 give 10 + 3 = 13. Plausible
  // insists on this equality.
  m.lMaxBaselineExt = m.lMaxAscender + m.lMaxDescender;
  m.lInternalLeading = std::max<LONG>(0, m.lMaxBaselineExt - m.lEmHeight);
  m.lExternalLeading = std::max<LONG>(0, Round(fe.height) - m.lMaxBaselineExt);
  m.lMaxCharInc = Ceil(fe.max_x_advance);
  m.lAveCharWidth = AverageCharWidth(scaled);
  m.lEmInc = Round(Advance(scaled, "M"));
  cairo_text_extents_t te;
  cairo_scaled_font_text_extents(scaled, "x", &te);
  // Cairo's y grows downwards, so ink above the baseline has a negative bearing.
  m.lXHeight = Round(-te.y_bearing);
  cairo_scaled_font_text_extents(scaled, "d", &te);
  m.lLowerCaseAscent = Round(-te.y_bearing);
  cairo_scaled_font_text_extents(scaled, "p", &te);
  // The part of the ink below the baseline: a height of 9 with a bearing of -7 leaves 2.
  m.lLowerCaseDescent = Round(te.height + te.y_bearing);
  m.usWeightClass = static_cast<USHORT>(face.weightClass);
  m.usWidthClass = 5;
  m.sXDeviceRes = m.sYDeviceRes = static_cast<SHORT>(DisplayDpi());
  m.sFirstChar = 32;
  m.sLastChar = 255;
  // Counted from sFirstChar: '?' is 63, so this is 31. The break character, the space, is 0 in the
  // same way.
  m.sDefaultChar = '?' - 32;
  m.sBreakChar = 0;
  // In tenths of a point: 10 points are stored as 100.
  m.sNominalPointSize = m.sMinimumPointSize = m.sMaximumPointSize = static_cast<SHORT>(points * 10);
  m.fsType = face.monospace ? FM_TYPE_FIXED : 0;
  m.fsDefn = FM_DEFN_OUTLINE;
  m.fsSelection = static_cast<USHORT>((face.italic ? FM_SEL_ITALIC : 0) | (face.bold ? FM_SEL_BOLD : 0));

  // Underline and strikeout come from the face's own tables.
  m.lUnderscoreSize = 1;
  // These guesses stand when the face cannot be locked or its tables give no usable thickness.
  m.lUnderscorePosition = std::max<LONG>(1, m.lMaxDescender / 2);
  m.lStrikeoutSize = 1;
  m.lStrikeoutPosition = m.lXHeight / 2;
  // The FreeType face may be used only until the unlock below, which has to follow each successful
  // lock.
  if (FT_Face ft = cairo_ft_scaled_font_lock_face(scaled)) {
    // Pixels per design unit: 16 pixels over 2048 units is 0.0078125, so a thickness of 150
    // becomes 1.17, rounded to 1. A face without an em size gives 0, which skips both tables.
    double scale = ft->units_per_EM ? pixels / ft->units_per_EM : 0;
    if (scale > 0 && ft->underline_thickness > 0) {
      m.lUnderscoreSize = std::max<LONG>(1, Round(ft->underline_thickness * scale));
      // FreeType gives a position below the baseline as negative; the metrics hold it as a
      // positive distance.
      m.lUnderscorePosition = std::max<LONG>(1, Round(-ft->underline_position * scale));
    }
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    if (scale > 0 && os2 && os2->yStrikeoutSize > 0) {
      m.lStrikeoutSize = std::max<LONG>(1, Round(os2->yStrikeoutSize * scale));
      m.lStrikeoutPosition = Round(os2->yStrikeoutPosition * scale);
    }
    cairo_ft_scaled_font_unlock_face(scaled);
  }
  return m;
}

// Cuts the name as CopyName did when it was stored, so a long name still matches.
bool SameName(const char (&stored)[FACESIZE], const std::string& name) {
  char expected[FACESIZE];
  CopyName(expected, name);
  return std::memcmp(stored, expected, FACESIZE) == 0;
}

// Whether measurements kept from an earlier start can be those MeasureFont made of this face at this
// size: what follows from the request is the request's, and every length lies within a few em, as it
// does for any font that can be drawn. Other values make a window of no sensible size.
bool Plausible(const FONTMETRICS& m, const Face& face, int points, double pixels) {
  const LONG em = Round(pixels);
  // `within` is for values that may be negative, `length` for those that may not. With an em of 13
  // and a limit of 8, they allow -104 to 104 and 0 to 104.
  auto within = [em](LONG value, LONG ems) { return value >= -ems * em && value <= ems * em; };
  auto length = [em](LONG value, LONG ems) { return value >= 0 && value <= ems * em; };
  return m.lEmHeight == em && em > 0 && SameName(m.szFamilyname, face.family) &&
         SameName(m.szFacename, face.fullName) && m.sXDeviceRes == DisplayDpi() &&
         m.sYDeviceRes == DisplayDpi() && m.sNominalPointSize == points * 10 && length(m.lMaxAscender, 8) &&
         length(m.lMaxDescender, 8) && m.lMaxBaselineExt == m.lMaxAscender + m.lMaxDescender &&
         m.lMaxBaselineExt > 0 && length(m.lInternalLeading, 8) && length(m.lExternalLeading, 8) &&
         length(m.lMaxCharInc, 16) && m.lAveCharWidth > 0 && length(m.lAveCharWidth, 8) &&
         length(m.lEmInc, 8) && within(m.lXHeight, 8) && within(m.lLowerCaseAscent, 8) &&
         within(m.lLowerCaseDescent, 8) && m.lUnderscoreSize >= 1 && length(m.lUnderscoreSize, 8) &&
         length(m.lUnderscorePosition, 8) && m.lStrikeoutSize >= 1 && length(m.lStrikeoutSize, 8) &&
         within(m.lStrikeoutPosition, 8);
}

// Fonts by the name they were asked for and by what that name means; faces by what was matched.
// Nothing is ever evicted: a program uses a handful of fonts.
struct FontCache {
  // Guards the three maps; FindFont holds it from lookup to insertion.
  std::mutex mutex;
  // Several names may lead to one font, which byRequest holds once.
  std::unordered_map<std::string, std::shared_ptr<const Font>> byName;
  std::unordered_map<std::string, std::shared_ptr<const Font>> byRequest;
  std::map<std::string, Face> faces;
  cairo_font_options_t* options = RenderingOptions();
};

// Never destroyed: threads may still measure text while the process exits.
FontCache& Cache() {
  static FontCache* cache = new FontCache;
  return *cache;
}

// The caller must hold the cache's mutex. A null result is not recorded, so the next call tries
// again.
std::shared_ptr<const Font> MakeFont(FontCache& cache, const FontRequest& request) {
  std::string faceKey = request.FaceKey();
  auto faceIt = cache.faces.find(faceKey);
  if (faceIt == cache.faces.end()) {
    std::optional<Face> face = MatchFace(request, cache.options);
    if (!face) return nullptr;
    faceIt = cache.faces.emplace(faceKey, std::move(*face)).first;
  }
  const Face& face = faceIt->second;
  // A point is 1/72 inch: 10 points at 96 dpi are 13.33 pixels. The fraction is kept for scaling;
  // only the metrics are rounded.
  const double pixels = request.points * static_cast<double>(DisplayDpi()) / 72.0;
  cairo_matrix_t fontMatrix, ctm;
  cairo_matrix_init_scale(&fontMatrix, pixels, pixels);
  cairo_matrix_init_identity(&ctm);
  cairo_scaled_font_t* scaled = cairo_scaled_font_create(face.face, &fontMatrix, &ctm, cache.options);
  // Cairo reports failure through the status of the object it returns, not by a null pointer.
  if (cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) {
    cairo_scaled_font_destroy(scaled);
    return nullptr;
  }
  auto font = std::make_shared<Font>();
  // From here the Font owns the scaled font, and its destructor releases it.
  font->scaled = scaled;
  // With flags of -1 there are no glyph images, and Font::Show draws through cairo.
  if (face.glyphLoadFlags != -1) font->glyphImages = std::make_unique<GlyphImages>(face.glyphLoadFlags);
  std::optional<FONTMETRICS> known = CachedMetrics(request, DisplayDpi());
  // Kept measurements spare the measuring, but are used only when they fit this face and size;
  // otherwise the font is measured anew and the result replaces them for this request.
  if (known && Plausible(*known, face, request.points, pixels)) {
    font->metrics = *known;
  } else {
    font->metrics = MeasureFont(face, scaled, request.points, pixels);
    RememberMetrics(request, DisplayDpi(), font->metrics);
  }
  return font;
}

// Advances and glyphs of a text, laid out from (x, y).
struct Glyphs {
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  Glyphs(cairo_scaled_font_t* scaled, double x, double y, std::string_view utf8) {
    std::string safe = SanitizeUtf8(utf8);
    if (safe.empty()) return;
    // `glyphs` goes in as null, so cairo allocates the array and the destructor has to free it.
    if (cairo_scaled_font_text_to_glyphs(scaled, x, y, safe.data(), static_cast<int>(safe.size()), &glyphs,
                                         &count, nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS) {
      glyphs = nullptr;
      count = 0;
    }
  }
  ~Glyphs() {
    if (glyphs) cairo_glyph_free(glyphs);
  }
  // A copy would free the same array twice.
  Glyphs(const Glyphs&) = delete;
  Glyphs& operator=(const Glyphs&) = delete;
};

// Set once by the window system before any font is made; read by every thread that makes one.
std::atomic<int> displayDpi{kStandardDpi};

}  // namespace

void SetDisplayDpi(int dpi) {
  displayDpi = dpi;
}

int DisplayDpi() {
  return displayDpi;
}

LONG ScaledToDisplay(LONG pixels) {
  // Halves round away from zero: at one and a half times the standard resolution, 5 becomes 8 and
  // -5 becomes -8.
  return static_cast<LONG>(std::lround(static_cast<double>(pixels) * displayDpi / kStandardDpi));
}

Font::~Font() {
  if (scaled) cairo_scaled_font_destroy(scaled);
}

LONG Font::Width(std::string_view utf8) const {
  Glyphs run(scaled, 0, 0, utf8);
  if (run.count == 0) return 0;
  cairo_text_extents_t last;
  cairo_scaled_font_glyph_extents(scaled, &run.glyphs[run.count - 1], 1, &last);
  // With the text starting at 0, the last glyph's position plus its advance is the whole width: 21
  // + 7 = 28.
  return Round(run.glyphs[run.count - 1].x + last.x_advance);
}

void Font::Show(cairo_t* cr, double x, double y, std::string_view utf8) const {
  Glyphs run(scaled, x, y, utf8);
  if (run.count == 0) return;
  // The glyph images may decline by returning false; cairo then draws the same glyphs at the same
  // positions.
  if (glyphImages && glyphImages->Show(cr, scaled, run.glyphs, run.count)) return;
  cairo_set_scaled_font(cr, scaled);
  cairo_show_glyphs(cr, run.glyphs, run.count);
}

void StartLoadingFonts() {
  PrepareFaceMatching();
}

std::shared_ptr<const Font> FindFont(std::string_view fontNameSize) {
  if (fontNameSize.empty()) fontNameSize = kDefaultFont;
  FontCache& cache = Cache();
  // Held while a font is matched and measured too, so threads asking for the same font make it
  // once; the others wait.
  std::lock_guard lock(cache.mutex);
  std::string name(fontNameSize);
  if (auto it = cache.byName.find(name); it != cache.byName.end()) return it->second;
  std::optional<FontRequest> request = ParseFontName(fontNameSize);
  if (!request) return nullptr;
  // Names that parse to the same key share one font.
  std::string key = request->Key();
  std::shared_ptr<const Font> font;
  if (auto it = cache.byRequest.find(key); it != cache.byRequest.end()) {
    font = it->second;
  } else {
    font = MakeFont(cache, *request);
    if (!font) return nullptr;
    cache.byRequest.emplace(key, font);
  }
  // Remembers this spelling as well, so that the next call with it skips the parsing.
  cache.byName.emplace(std::move(name), font);
  return font;
}

const char* DefaultFont() {
  return kDefaultFont;
}

// On failure *metrics is left as it was.
bool QueryFontMetrics(const std::string& fontNameSize, FONTMETRICS* metrics) {
  auto font = FindFont(fontNameSize);
  if (!font || !metrics) return false;
  *metrics = font->metrics;
  return true;
}

LONG TextWidth(const std::string& fontNameSize, const char* utf8, size_t bytes) {
  auto font = FindFont(fontNameSize);
  if (!font || !utf8) return 0;
  // The length is given, so the text needs no terminator.
  return font->Width(std::string_view(utf8, bytes));
}

std::string SanitizeUtf8(std::string_view text) {
  std::string out = utf8::Repaired(text);
  // Zero bytes go even from the middle of the text, so the result may be shorter than what was
  // passed in.
  out.erase(std::remove(out.begin(), out.end(), '\0'), out.end());
  return out;
}

}  // namespace pm::gpi
