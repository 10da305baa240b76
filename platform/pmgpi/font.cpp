// Fonts: "size.Face name" matched with fontconfig, sized for the display, measured, and cached.
#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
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
#include "pmgpi/gpi.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro, Clang through __has_feature; either way the
// same switch is set.
#define PM_GPI_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PM_GPI_LEAK_CHECKS 1
#endif
#endif
#ifdef PM_GPI_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

static_assert(sizeof(FONTMETRICS) == 228, "FONTMETRICS keeps its published size");

namespace pm::gpi {
namespace {

// FindFont puts this in place of an empty name and parses it like any other, so it must keep the
// "size.Face" form. The face is one of the names in kFaceAliases.
constexpr const char* kDefaultFont = "10.System Proportional";

// The installed faces that stand in for each face name, best first. Fontconfig's generic family
// ends each list so that a machine without them still gets a face of the right kind.
struct FaceAlias {
  std::array<const char*, 6> names;  // lower case, unused entries null
  std::array<const char*, 3> families;
};

constexpr std::array<FaceAlias, 5> kFaceAliases = {{
    {{"helv", "helvetica", "swiss", "arial", nullptr, nullptr},
     {"Liberation Sans", "DejaVu Sans", "sans-serif"}},
    {{"system", "system proportional", "warpsans", "workplace sans", "sans", "sans-serif"},
     {"DejaVu Sans", "Liberation Sans", "sans-serif"}},
    {{"courier", "courier new", nullptr, nullptr, nullptr, nullptr},
     {"Liberation Mono", "DejaVu Sans Mono", "monospace"}},
    {{"system monospaced", "system vio", "monospace", "mono", nullptr, nullptr},
     {"DejaVu Sans Mono", "Liberation Mono", "monospace"}},
    {{"times new roman", "tms rmn", "times", "roman", "serif", nullptr},
     {"Liberation Serif", "DejaVu Serif", "serif"}},
}};

struct FontRequest {
  int points = 0;
  std::string face;  // as written, without the style words
  bool bold = false;
  bool italic = false;
  // Spellings that mean the same font share a key: "12.Courier Bold Italic" and "12.COURIER italic
  // bold" both give "12|courier|bi".
  std::string Key() const {
    std::string key = std::to_string(points) + "|" + face + "|" + (bold ? "b" : "") + (italic ? "i" : "");
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    return key;
  }
};

// "size.Face name [Bold] [Italic]"; the size is a whole number of points.
std::optional<FontRequest> ParseFontName(std::string_view text) {
  FontRequest request;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    // Four digits at most keep the size at 9999 or less, so the sum cannot overflow. Leading zeros
    // count, so "00010.Helv" is refused.
    if (++digits > 4) return std::nullopt;
    request.points = request.points * 10 + (text[i++] - '0');
  }
  // The dot must follow the digits directly: "10 .Helv" and "0.Helv" are both refused.
  if (digits == 0 || request.points == 0 || i >= text.size() || text[i] != '.') return std::nullopt;
  std::vector<std::string_view> words;
  std::string_view rest = text.substr(i + 1);
  while (!rest.empty()) {
    size_t space = rest.find(' ');
    std::string_view word = rest.substr(0, space);
    // Empty words come from repeated spaces; dropping them lets "Times  Roman" and "Times Roman"
    // name the same face.
    if (!word.empty()) words.push_back(word);
    // The last word needs its own case: npos + 1 is 0, so substr would return the same rest again
    // and the loop would never end.
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  }
  // Style words are taken from the end only, in either order, and one word always stays as the
  // face: "10.Bold" asks for a face named Bold. In "Helv Bold Narrow" nothing is taken, because
  // the last word is not a style.
  while (words.size() > 1) {
    std::string last = utf8::LowerAscii(words.back());
    if (last == "bold") {
      request.bold = true;
    } else if (last == "italic" || last == "oblique") {
      request.italic = true;
    } else {
      break;
    }
    words.pop_back();
  }
  if (words.empty()) return std::nullopt;
  for (std::string_view word : words) {
    if (!request.face.empty()) request.face += ' ';
    request.face += word;
  }
  return request;
}

// The first alias row holding the name decides: "Tms Rmn" becomes Liberation Serif, DejaVu Serif,
// then serif. A name in no row is asked for as written, with sans-serif behind it.
std::vector<std::string> FamiliesFor(const std::string& face) {
  std::string lower = utf8::LowerAscii(face);
  for (const FaceAlias& alias : kFaceAliases) {
    for (const char* name : alias.names) {
      if (name && lower == name) return {alias.families.begin(), alias.families.end()};
    }
  }
  return {face, "sans-serif"};
}

// The caller owns the result. The same options go into matching and into each scaled font, so both
// work from the same rendering settings.
cairo_font_options_t* RenderingOptions() {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  // Whole-pixel advances: widths add up, and measured text is exactly as wide as drawn text.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  return options;
}

std::string PatternString(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
  // The string belongs to the pattern, so it is copied here before the caller destroys the
  // pattern. A missing property gives an empty string.
  return reinterpret_cast<const char*>(value);
}

void CopyName(char (&target)[FACESIZE], const std::string& name) {
  std::memset(target, 0, FACESIZE);
  // At most FACESIZE - 1 bytes are copied over the zeroed array, so a terminating zero always
  // remains.
  std::memcpy(target, name.data(), std::min<size_t>(name.size(), FACESIZE - 1));
}

// A matched face, shared by every size of it.
struct Face {
  // An owned reference, but Face has no destructor: it passes with the struct into
  // FontCache::faces and is held there for the life of the process.
  cairo_font_face_t* face = nullptr;
  std::string family, fullName;
  bool monospace = false, bold = false, italic = false;
  int weightClass = 400;
};

std::optional<Face> MatchFace(const FontRequest& request, const cairo_font_options_t* options) {
  // Families are appended in order of preference, which fontconfig respects when it picks the
  // match.
  FcPattern* pattern = FcPatternCreate();
  for (const std::string& family : FamiliesFor(request.face)) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  }
  FcPatternAddInteger(pattern, FC_WEIGHT, request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // The order of these three steps matters. The user's configuration goes first, cairo then adds
  // only options the pattern does not have yet, and the defaults fill what is still open before
  // the match.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  cairo_ft_font_options_substitute(options, pattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return std::nullopt;

  Face face;
  face.family = PatternString(match, FC_FAMILY);
  face.fullName = PatternString(match, FC_FULLNAME);
  std::string style = PatternString(match, FC_STYLE);
  // Without a full name in the match, family and style stand in for it: "DejaVu Sans" and "Bold"
  // give "DejaVu Sans Bold".
  if (face.fullName.empty()) face.fullName = style.empty() ? face.family : face.family + " " + style;
  // These values stand when the match lacks a property, because the getters leave the variable
  // alone unless they succeed.
  int spacing = FC_PROPORTIONAL, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  FcBool embolden = FcFalse;
  FcPatternGetInteger(match, FC_SPACING, 0, &spacing);
  FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(match, FC_SLANT, 0, &slant);
  FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
  face.monospace = spacing == FC_MONO;
  // A face without the asked-for weight or slant is emboldened or slanted when drawn.
  face.bold = weight >= FC_WEIGHT_BOLD || embolden;
  face.italic = slant != FC_SLANT_ROMAN || request.italic;
  // Fontconfig's weights have their own scale, where regular is 80 and bold 200; the conversion
  // gives 400 and 700. The floor of 100 also catches the -1 returned for a weight it cannot
  // convert. An emboldened face reports 700, since its own weight is lighter.
  face.weightClass = embolden ? 700 : std::max(100, FcWeightToOpenType(weight));
  face.face = cairo_ft_font_face_create_for_pattern(match);
  FcPatternDestroy(match);
  // cairo reports failure through an error object, not a null pointer, so the status has to be
  // asked.
  if (cairo_font_face_status(face.face) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face.face);
    return std::nullopt;
  }
  return face;
}

LONG Ceil(double value) {
  // The small allowance absorbs rounding noise: 12.0000001 stays 12 where a plain ceiling would
  // give 13, while 12.3 still becomes 13.
  return static_cast<LONG>(std::ceil(value - 1e-6));
}
LONG Round(double value) {
  return static_cast<LONG>(std::lround(value));
}

// The advance is how far the pen moves, not the width of the ink, so a space has a width too. The
// text must end with a zero byte.
double Advance(cairo_scaled_font_t* scaled, const char* utf8) {
  cairo_text_extents_t extents;
  cairo_scaled_font_text_extents(scaled, utf8, &extents);
  return extents.x_advance;
}

// The width of average text: lower-case letters and the space weighted by their frequency in
// English, as the classic definition of a font's average character width has it.
LONG AverageCharWidth(cairo_scaled_font_t* scaled) {
  // In the order a to z, then the space. The weights add up to 1000, which is why the total is
  // divided by 1000: a font whose characters all advance 8 pixels averages exactly 8.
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

// `scaled` must be this face at `pixels` per em, because table values are scaled by `pixels` while
// the rest is measured from `scaled`. Members not set below stay zero.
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
  // The sum of the two rounded values, so the parts always add up to the whole. With an em of
  // 13.33 pixels, ascent 13 and descent 4 this is 17, and the internal leading is 17 - 13 = 4.
  m.lMaxBaselineExt = m.lMaxAscender + m.lMaxDescender;
  m.lInternalLeading = std::max<LONG>(0, m.lMaxBaselineExt - m.lEmHeight);
  // cairo's height is the recommended distance between lines; what exceeds ascender and descender
  // is the leading, never below zero.
  m.lExternalLeading = std::max<LONG>(0, Round(fe.height) - m.lMaxBaselineExt);
  m.lMaxCharInc = Ceil(fe.max_x_advance);
  m.lAveCharWidth = AverageCharWidth(scaled);
  m.lEmInc = Round(Advance(scaled, "M"));
  cairo_text_extents_t te;
  cairo_scaled_font_text_extents(scaled, "x", &te);
  // cairo's y axis points down, so ink above the baseline has a negative bearing; the sign is
  // turned to give a height.
  m.lXHeight = Round(-te.y_bearing);
  cairo_scaled_font_text_extents(scaled, "d", &te);
  m.lLowerCaseAscent = Round(-te.y_bearing);
  cairo_scaled_font_text_extents(scaled, "p", &te);
  // Bearing plus height is the lower edge of the ink: -7 + 10 leaves 3 pixels below the baseline.
  m.lLowerCaseDescent = Round(te.height + te.y_bearing);
  m.usWeightClass = static_cast<USHORT>(face.weightClass);
  m.usWidthClass = 5;
  m.sXDeviceRes = m.sYDeviceRes = static_cast<SHORT>(DisplayDpi());
  m.sFirstChar = 32;
  m.sLastChar = 255;
  // This and the break character are counted from sFirstChar: 63 - 32 is 31 for the question mark,
  // and 0 is the space.
  m.sDefaultChar = '?' - 32;
  m.sBreakChar = 0;
  // In tenths of a point, so a 10-point font reports 100.
  m.sNominalPointSize = m.sMinimumPointSize = m.sMaximumPointSize = static_cast<SHORT>(points * 10);
  m.fsType = face.monospace ? FM_TYPE_FIXED : 0;
  m.fsDefn = FM_DEFN_OUTLINE;
  m.fsSelection = static_cast<USHORT>((face.italic ? FM_SEL_ITALIC : 0) | (face.bold ? FM_SEL_BOLD : 0));

  // Underline and strikeout come from the face's own tables.
  m.lUnderscoreSize = 1;
  // The four underline and strikeout values set here are fallbacks, kept when the face cannot be
  // locked or its tables give no usable thickness.
  m.lUnderscorePosition = std::max<LONG>(1, m.lMaxDescender / 2);
  m.lStrikeoutSize = 1;
  m.lStrikeoutPosition = m.lXHeight / 2;
  // A successful lock must be matched by the unlock at the end of the block, so an early return
  // must not be added in between.
  if (FT_Face ft = cairo_ft_scaled_font_lock_face(scaled)) {
    // Turns font units into pixels: at 16 pixels and 2048 units per em, a thickness of 150 is 1.17
    // and rounds to 1. A face without units per em gives 0, which keeps the fallbacks.
    double scale = ft->units_per_EM ? pixels / ft->units_per_EM : 0;
    if (scale > 0 && ft->underline_thickness > 0) {
      m.lUnderscoreSize = std::max<LONG>(1, Round(ft->underline_thickness * scale));
      // FreeType gives a negative position for a line below the baseline, while this metric counts
      // downwards, hence the sign.
      m.lUnderscorePosition = std::max<LONG>(1, Round(-ft->underline_position * scale));
    }
    // The table belongs to the FreeType face and is not freed here; it is null for a face without
    // one.
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    if (scale > 0 && os2 && os2->yStrikeoutSize > 0) {
      m.lStrikeoutSize = std::max<LONG>(1, Round(os2->yStrikeoutSize * scale));
      m.lStrikeoutPosition = Round(os2->yStrikeoutPosition * scale);
    }
    cairo_ft_scaled_font_unlock_face(scaled);
  }
  return m;
}

// Fonts by the name they were asked for and by what that name means; faces by what was matched.
// Nothing is ever evicted: a program uses a handful of fonts.
struct FontCache {
  // Guards the three maps; FindFont holds it for the whole of a lookup, including the making of a
  // new font.
  std::mutex mutex;
  // Keyed by the text exactly as asked. "10.Helv" and "10.HELV" take two entries here but share
  // one font through byRequest.
  std::unordered_map<std::string, std::shared_ptr<const Font>> byName;
  std::unordered_map<std::string, std::shared_ptr<const Font>> byRequest;
  std::map<std::string, Face> faces;
  cairo_font_options_t* options = RenderingOptions();
};

// Fontconfig loses a little memory once while it reads the system's configuration (a pattern of a
// rejected-font rule is never freed); the leak checker is told not to count that one-time loss.
// Reading it takes several milliseconds: it may run on a thread of its own while the program starts.
std::once_flag fontConfigurationLoaded;

void LoadFontConfiguration() {
  // A thread that arrives while another is loading waits here until that is done, so nobody goes
  // on with a half-read configuration.
  std::call_once(fontConfigurationLoaded, [] {
#ifdef PM_GPI_LEAK_CHECKS
    // The setting holds for the calling thread, so it has to be switched on and off around FcInit
    // in the thread that runs it.
    __lsan_disable();
#endif
    FcInit();
#ifdef PM_GPI_LEAK_CHECKS
    __lsan_enable();
#endif
  });
}

// Never destroyed: threads may still measure text while the process exits.
FontCache& Cache() {
  static FontCache* cache = [] {
    // Comes before the cache is handed out, so that MatchFace finds the configuration loaded. The
    // static initialiser runs once even when several threads arrive together.
    LoadFontConfiguration();
    return new FontCache;
  }();
  return *cache;
}

// The caller must hold the cache's mutex, as this reads and extends `faces`. It returns null when
// no face matches or cairo cannot scale it; a failed match is not remembered, so the next request
// tries again.
std::shared_ptr<const Font> MakeFont(FontCache& cache, const FontRequest& request) {
  // The size is left out, so "10.Courier Bold" and "12.Courier Bold" share the face matched under
  // "courier|b".
  std::string faceKey = utf8::LowerAscii(request.face) + (request.bold ? "|b" : "|") + (request.italic ? "i" : "");
  auto faceIt = cache.faces.find(faceKey);
  if (faceIt == cache.faces.end()) {
    std::optional<Face> face = MatchFace(request, cache.options);
    if (!face) return nullptr;
    faceIt = cache.faces.emplace(faceKey, std::move(*face)).first;
  }
  const Face& face = faceIt->second;
  // A point is 1/72 inch: 10 points at 96 dots per inch are 13.33 pixels. The fraction is kept for
  // scaling.
  const double pixels = request.points * static_cast<double>(DisplayDpi()) / 72.0;
  cairo_matrix_t fontMatrix, ctm;
  cairo_matrix_init_scale(&fontMatrix, pixels, pixels);
  cairo_matrix_init_identity(&ctm);
  cairo_scaled_font_t* scaled = cairo_scaled_font_create(face.face, &fontMatrix, &ctm, cache.options);
  if (cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) {
    cairo_scaled_font_destroy(scaled);
    return nullptr;
  }
  auto font = std::make_shared<Font>();
  // From here the Font owns the scaled font and its destructor releases it.
  font->scaled = scaled;
  font->metrics = MeasureFont(face, scaled, request.points, pixels);
  return font;
}

// Advances and glyphs of a text, laid out from (x, y).
struct Glyphs {
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  Glyphs(cairo_scaled_font_t* scaled, double x, double y, std::string_view utf8) {
    // cairo refuses malformed UTF-8, so the text is repaired first. Empty text leaves count at 0,
    // which the users of this struct test before they touch the array.
    std::string safe = SanitizeUtf8(utf8);
    if (safe.empty()) return;
    // `glyphs` is null on entry, so cairo allocates the array itself; the destructor returns it
    // with the matching free function, and copying is deleted so that this happens once.
    if (cairo_scaled_font_text_to_glyphs(scaled, x, y, safe.data(), static_cast<int>(safe.size()), &glyphs,
                                         &count, nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS) {
      glyphs = nullptr;
      count = 0;
    }
  }
  ~Glyphs() {
    if (glyphs) cairo_glyph_free(glyphs);
  }
  Glyphs(const Glyphs&) = delete;
  Glyphs& operator=(const Glyphs&) = delete;
};

// Set once by the window system before any font is made; read by every thread that makes one.
std::atomic<int> displayDpi{kStandardDpi};

}  // namespace

void SetDisplayDpi(int dpi) {
  // Cached fonts do not have the resolution in their keys, so a change after the first font would
  // leave those already made at their old size.
  displayDpi = dpi;
}

int DisplayDpi() {
  return displayDpi;
}

Font::~Font() {
  // A Font starts without a scaled font until MakeFont assigns one, hence the test.
  if (scaled) cairo_scaled_font_destroy(scaled);
}

LONG Font::Width(std::string_view utf8) const {
  Glyphs run(scaled, 0, 0, utf8);
  if (run.count == 0) return 0;
  cairo_text_extents_t last;
  cairo_scaled_font_glyph_extents(scaled, &run.glyphs[run.count - 1], 1, &last);
  // The run starts at 0, so its width is where the last glyph stands plus its advance: 20 + 7
  // gives 27. Trailing spaces count as well.
  return Round(run.glyphs[run.count - 1].x + last.x_advance);
}

// (x, y) is the start of the baseline, not a corner. The layout is the one Width measures, and the
// context keeps this font selected afterwards.
void Font::Show(cairo_t* cr, double x, double y, std::string_view utf8) const {
  Glyphs run(scaled, x, y, utf8);
  if (run.count == 0) return;
  cairo_set_scaled_font(cr, scaled);
  cairo_show_glyphs(cr, run.glyphs, run.count);
}

void StartLoadingFonts() {
  static std::once_flag started;
  // Further calls do nothing. Calling this is optional: Cache goes through the same once flag and
  // either waits for this thread or loads the configuration itself.
  std::call_once(started, [] { std::thread(LoadFontConfiguration).detach(); });
}

// Looks for the exact text first, then for its normalised request, and makes a font only when both
// miss. A malformed name or a font that cannot be made gives null, and neither is cached.
std::shared_ptr<const Font> FindFont(std::string_view fontNameSize) {
  if (fontNameSize.empty()) fontNameSize = kDefaultFont;
  FontCache& cache = Cache();
  // Held through matching and measuring, so two threads asking for the same new font get one
  // object; the price is that other lookups wait meanwhile.
  std::lock_guard lock(cache.mutex);
  std::string name(fontNameSize);
  if (auto it = cache.byName.find(name); it != cache.byName.end()) return it->second;
  std::optional<FontRequest> request = ParseFontName(fontNameSize);
  if (!request) return nullptr;
  std::string key = request->Key();
  std::shared_ptr<const Font> font;
  if (auto it = cache.byRequest.find(key); it != cache.byRequest.end()) {
    font = it->second;
  } else {
    font = MakeFont(cache, *request);
    if (!font) return nullptr;
    cache.byRequest.emplace(key, font);
  }
  // Also done when byRequest already had the font, so that this spelling is found without parsing
  // next time.
  cache.byName.emplace(std::move(name), font);
  return font;
}

const char* DefaultFont() {
  return kDefaultFont;
}

bool QueryFontMetrics(const std::string& fontNameSize, FONTMETRICS* metrics) {
  auto font = FindFont(fontNameSize);
  // On failure the caller's structure is left untouched.
  if (!font || !metrics) return false;
  *metrics = font->metrics;
  return true;
}

LONG TextWidth(const std::string& fontNameSize, const char* utf8, size_t bytes) {
  auto font = FindFont(fontNameSize);
  if (!font || !utf8) return 0;
  // The length is passed along, so the text needs no terminating zero. An unknown font or null
  // text measures 0.
  return font->Width(std::string_view(utf8, bytes));
}

std::string SanitizeUtf8(std::string_view text) {
  std::string out = utf8::Repaired(text);
  // Zero bytes go after the repair. In valid UTF-8 such a byte is a character of its own, so
  // removing it splits nothing, but offsets into the result may differ from those in the input.
  out.erase(std::remove(out.begin(), out.end(), '\0'), out.end());
  return out;
}

}  // namespace pm::gpi
