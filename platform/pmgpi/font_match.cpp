// Face names matched to installed faces: the aliases of the classic face names, fontconfig's match,
// and the face cache that lets a start go without reading fontconfig's configuration.
#include "pmgpi/font_match.h"

#include <cairo-ft.h>
#include <dlfcn.h>
#include <unistd.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "common/user_dirs.h"
#include "common/utf8.h"
#include "pmgpi/face_cache.h"
#include "pmgpi/glyphs.h"

#if defined(__SANITIZE_ADDRESS__)
#define PM_GPI_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PM_GPI_LEAK_CHECKS 1
#endif
#endif
#ifdef PM_GPI_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

namespace pm::gpi {
namespace {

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

// The environment that steers what fontconfig reads and how it matches: its own variables, the
// locale's language, and the user's directories it looks in.
constexpr std::array<const char*, 11> kEnvironment = {"FONTCONFIG_FILE",
                                                      "FONTCONFIG_PATH",
                                                      "FONTCONFIG_SYSROOT",
                                                      "FC_LANG",
                                                      "LC_ALL",
                                                      "LC_CTYPE",
                                                      "LANG",
                                                      "HOME",
                                                      "XDG_CONFIG_HOME",
                                                      "XDG_DATA_HOME",
                                                      "XDG_CACHE_HOME"};

std::string Lower(std::string_view text) {
  return utf8::LowerAscii(text);
}

std::vector<std::string> FamiliesFor(const std::string& face) {
  std::string lower = Lower(face);
  for (const FaceAlias& alias : kFaceAliases) {
    for (const char* name : alias.names) {
      if (name && lower == name) return {alias.families.begin(), alias.families.end()};
    }
  }
  return {face, "sans-serif"};
}

std::string PatternString(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
  return reinterpret_cast<const char*>(value);
}

// Whether a face can be sized and drawn: its file opens as a font with glyphs in it. A pattern can
// name any file, and a font file can be damaged; cairo makes the face itself without opening it.
bool MakesGlyphs(cairo_font_face_t* face, const cairo_font_options_t* options) {
  cairo_matrix_t size, identity;
  cairo_matrix_init_scale(&size, 12, 12);
  cairo_matrix_init_identity(&identity);
  cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &size, &identity, options);
  bool usable = false;
  if (cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS) {
    if (FT_Face opened = cairo_ft_scaled_font_lock_face(scaled)) {
      usable = opened->num_glyphs > 0;
      cairo_ft_scaled_font_unlock_face(scaled);
    }
  }
  cairo_scaled_font_destroy(scaled);
  return usable;
}

// The face that a matched pattern names, as drawn and as measured; nullopt when it cannot be drawn.
std::optional<Face> FaceOf(FcPattern* match, const FontRequest& request, const cairo_font_options_t* options) {
  Face face;
  face.family = PatternString(match, FC_FAMILY);
  face.fullName = PatternString(match, FC_FULLNAME);
  std::string style = PatternString(match, FC_STYLE);
  if (face.fullName.empty()) face.fullName = style.empty() ? face.family : face.family + " " + style;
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
  face.weightClass = embolden ? 700 : std::max(100, FcWeightToOpenType(weight));
  face.glyphLoadFlags = GlyphLoadFlags(match);
  face.face = cairo_ft_font_face_create_for_pattern(match);
  if (cairo_font_face_status(face.face) != CAIRO_STATUS_SUCCESS || !MakesGlyphs(face.face, options)) {
    cairo_font_face_destroy(face.face);
    return std::nullopt;
  }
  return face;
}

// What fontconfig's configuration was read from, and the directories its faces come from.
FaceCacheKey KeyOf(FcConfig* config,
                   std::vector<std::pair<std::string, std::optional<std::string>>> environment) {
  FaceCacheKey key;
  key.environment = std::move(environment);
  auto each = [](FcStrList* list, auto&& use) {
    while (FcChar8* path = FcStrListNext(list)) use(std::string(reinterpret_cast<const char*>(path)));
    FcStrListDone(list);
  };
  // A file added to a configuration directory shows in the directory's times, an edited one in its own.
  each(FcConfigGetConfigFiles(config), [&](const std::string& path) {
    key.Watch(path);
    key.Watch(path.substr(0, path.rfind('/')));
  });
  // The user's configuration is read where it exists: its appearance must show too.
  if (std::string config = UserDirectory("XDG_CONFIG_HOME", ".config"); !config.empty()) {
    key.Watch(config + "/fontconfig");
  }
  if (const char* home = getenv("HOME"); home && home[0] == '/') {
    key.Watch(std::string(home) + "/.fonts.conf");
    key.Watch(std::string(home) + "/.fonts.conf.d");
  }
  each(FcConfigGetConfigDirs(config), [&](const std::string& path) { key.Watch(path); });
  each(FcConfigGetFontDirs(config), [&](const std::string& path) {
    key.Watch(path);
    key.fontDirectories.push_back(path);
  });
  each(FcConfigGetCacheDirs(config), [&](const std::string& path) { key.Watch(path); });
  // Measurements depend on the code that makes them: this library, cairo's and FreeType's.
  for (void* code : {reinterpret_cast<void*>(&KeyOf), reinterpret_cast<void*>(&cairo_scaled_font_create),
                     reinterpret_cast<void*>(&FT_Load_Glyph)}) {
    Dl_info library{};
    if (dladdr(code, &library) && library.dli_fname && library.dli_fname[0] == '/')
      key.Watch(library.dli_fname);
  }
  return key;
}

// The matched pattern as text that makes the same face again, without the character set and the
// languages it covers, which only a new match would need.
std::string PatternText(FcPattern* match) {
  FcPattern* copy = FcPatternDuplicate(match);
  FcPatternDel(copy, FC_CHARSET);
  FcPatternDel(copy, FC_LANG);
  FcChar8* text = FcNameUnparse(copy);
  FcPatternDestroy(copy);
  std::string result = text ? reinterpret_cast<const char*>(text) : "";
  free(text);
  return result;
}

// The face cache as this process knows it. Read once at the start; the matches it holds are used
// while they are current, and the matches fontconfig makes are added to it and written back.
struct Matching {
  std::once_flag examined;
  std::once_flag configured;
  std::atomic<int> configurationLoads{0};
  std::string path;
  bool cacheCurrent = false;  // set once, when the cache is read
  FaceCacheContents contents;
  FaceCacheKey configurationKey;  // made when fontconfig's configuration is read
};

Matching& State() {
  static Matching* state = new Matching;  // never destroyed: threads may match while the process exits
  return *state;
}

std::vector<std::pair<std::string, std::optional<std::string>>> CurrentEnvironment() {
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  environment.emplace_back("fontconfig version", std::to_string(FcGetVersion()));
  for (const char* name : kEnvironment) {
    const char* value = getenv(name);
    environment.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  return environment;
}

void ExamineCache() {
  Matching& m = State();
  std::call_once(m.examined, [&m] {
    m.path = FaceCachePath();
    std::optional<FaceCacheContents> cached = m.path.empty() ? std::nullopt : ReadFaceCache(m.path);
    m.cacheCurrent = cached && FaceCacheIsCurrent(*cached, CurrentEnvironment());
    if (m.cacheCurrent) m.contents = std::move(*cached);
  });
}

// Fontconfig loses a little memory once while it reads the system's configuration (a pattern of a
// rejected-font rule is never freed); the leak checker is told not to count that one-time loss.
void LoadFontConfiguration() {
  Matching& m = State();
  std::call_once(m.configured, [&m] {
#ifdef PM_GPI_LEAK_CHECKS
    __lsan_disable();
#endif
    FcInit();
#ifdef PM_GPI_LEAK_CHECKS
    __lsan_enable();
#endif
    ++m.configurationLoads;
    m.configurationKey = KeyOf(FcConfigGetCurrent(), CurrentEnvironment());
  });
}

// The face the cache holds for a request, made and checked as a face fontconfig matched is.
std::optional<Face> CachedFaceFor(const CachedFace& cached, const FontRequest& request,
                                  const cairo_font_options_t* options) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(cached.pattern.c_str()));
  if (!pattern) return std::nullopt;
  // The file that was checked is the one the face is made from.
  std::optional<Face> face;
  if (PatternString(pattern, FC_FILE) == cached.file) face = FaceOf(pattern, request, options);
  FcPatternDestroy(pattern);
  return face;
}

// A cache that named a face that cannot be made is no longer believed, in this process or the next:
// its file goes, and the matches fontconfig makes from now on start a new one.
void DiscardCache() {
  Matching& m = State();
  m.contents = FaceCacheContents{};
  if (!m.path.empty()) unlink(m.path.c_str());
}

std::string MetricsKey(const FontRequest& request, int dpi) {
  return request.Key() + "@" + std::to_string(dpi);
}

// Whether the configuration read now is the one the cache's matches were made under: every path it
// depends on in the state the cache knew.
bool SameConfiguration(const FaceCacheKey& cached, const FaceCacheKey& now) {
  if (cached.environment != now.environment) return false;
  for (const auto& watch : now.watched) {
    if (std::find(cached.watched.begin(), cached.watched.end(), watch) == cached.watched.end()) return false;
  }
  return true;
}

// Adds a match that fontconfig made and writes the cache back. The matches read at the start stay
// while the configuration is still the one they were made under (fonts may have been installed
// since); the key becomes that of the configuration the new match was made under.
void Remember(const FontRequest& request, const std::string& file, std::string pattern) {
  Matching& m = State();
  if (m.path.empty() || pattern.empty()) return;
  if (!SameConfiguration(m.contents.key, m.configurationKey)) m.contents = FaceCacheContents{};
  if (m.contents.faces.size() >= kMaxCachedFaces) return;
  m.contents.faces[request.FaceKey()] = CachedFace{file, std::move(pattern)};
  m.contents.key = m.configurationKey;
  for (const auto& [key, face] : m.contents.faces) m.contents.key.Watch(face.file);
  WriteFaceCache(m.path, m.contents);
}

std::optional<Face> MatchedFaceFor(const FontRequest& request, const cairo_font_options_t* options) {
  FcPattern* pattern = FcPatternCreate();
  for (const std::string& family : FamiliesFor(request.face)) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  }
  FcPatternAddInteger(pattern, FC_WEIGHT, request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  cairo_ft_font_options_substitute(options, pattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return std::nullopt;
  std::optional<Face> face = FaceOf(match, request, options);
  std::string file = PatternString(match, FC_FILE);
  if (face && !file.empty()) Remember(request, file, PatternText(match));
  FcPatternDestroy(match);
  return face;
}

}  // namespace

std::string FontRequest::Key() const {
  return Lower(std::to_string(points) + "|" + face + "|" + (bold ? "b" : "") + (italic ? "i" : ""));
}

std::string FontRequest::FaceKey() const {
  return Lower(face) + (bold ? "|b" : "|") + (italic ? "i" : "");
}

std::optional<FONTMETRICS> CachedMetrics(const FontRequest& request, int dpi) {
  const FaceCacheContents& contents = State().contents;
  if (!contents.faces.count(request.FaceKey())) return std::nullopt;
  auto it = contents.metrics.find(MetricsKey(request, dpi));
  if (it == contents.metrics.end() || it->second.size() != sizeof(FONTMETRICS)) return std::nullopt;
  FONTMETRICS metrics;
  std::memcpy(&metrics, it->second.data(), sizeof metrics);
  return metrics;
}

void RememberMetrics(const FontRequest& request, int dpi, const FONTMETRICS& metrics) {
  Matching& m = State();
  if (m.path.empty() || !m.contents.faces.count(request.FaceKey()) ||
      m.contents.metrics.size() >= kMaxCachedMetrics)
    return;
  m.contents.metrics[MetricsKey(request, dpi)] =
      std::string(reinterpret_cast<const char*>(&metrics), sizeof metrics);
  WriteFaceCache(m.path, m.contents);
}

std::optional<FontRequest> ParseFontName(std::string_view text) {
  FontRequest request;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    if (++digits > 4) return std::nullopt;
    request.points = request.points * 10 + (text[i++] - '0');
  }
  if (digits == 0 || request.points == 0 || i >= text.size() || text[i] != '.') return std::nullopt;
  std::vector<std::string_view> words;
  std::string_view rest = text.substr(i + 1);
  while (!rest.empty()) {
    size_t space = rest.find(' ');
    std::string_view word = rest.substr(0, space);
    if (!word.empty()) words.push_back(word);
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  }
  while (words.size() > 1) {
    std::string last = Lower(words.back());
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

std::optional<Face> MatchFace(const FontRequest& request, const cairo_font_options_t* options) {
  ExamineCache();
  const auto& cached = State().contents.faces;
  if (auto it = cached.find(request.FaceKey()); it != cached.end()) {
    if (std::optional<Face> face = CachedFaceFor(it->second, request, options)) return face;
    DiscardCache();
  }
  LoadFontConfiguration();
  return MatchedFaceFor(request, options);
}

void PrepareFaceMatching() {
  static std::once_flag started;
  std::call_once(started, [] {
    ExamineCache();
    if (!State().cacheCurrent) std::thread(LoadFontConfiguration).detach();
  });
}

int FontConfigurationLoads() {
  return State().configurationLoads;
}

// Font names ask for bold and italic only: each installed style counts as one of those four.
std::map<std::string, std::vector<std::string>> InstalledFamilies() {
  LoadFontConfiguration();
  std::map<std::string, std::array<bool, 4>> found;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch || !family) continue;
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(fonts->fonts[i], FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(fonts->fonts[i], FC_SLANT, 0, &slant);
    bool bold = weight >= FC_WEIGHT_BOLD, italic = slant != FC_SLANT_ROMAN;
    found[reinterpret_cast<const char*>(family)][(bold ? 1 : 0) + (italic ? 2 : 0)] = true;
  }
  if (fonts) FcFontSetDestroy(fonts);
  static const char* const kStyles[] = {"Regular", "Bold", "Italic", "Bold Italic"};
  std::map<std::string, std::vector<std::string>> families;
  for (const auto& [family, styles] : found) {
    std::vector<std::string>& names = families[family];
    for (int i = 0; i < 4; ++i) {
      if (styles[i]) names.push_back(kStyles[i]);
    }
  }
  return families;
}

}  // namespace pm::gpi
