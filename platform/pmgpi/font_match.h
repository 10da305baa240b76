// Face names matched to installed faces: from the face cache when it holds a current match, else by
// fontconfig, whose configuration is then read once for the process.
#pragma once

#include <pm/pmgpi.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo_font_face cairo_font_face_t;
typedef struct _cairo_font_options cairo_font_options_t;

namespace pm::gpi {

// "size.Face name [Bold] [Italic]" taken apart.
struct FontRequest {
  int points = 0;
  std::string face;  // as written, without the style words
  bool bold = false;
  bool italic = false;
  std::string Key() const;      // the whole request, in lower case
  std::string FaceKey() const;  // the face it asks for, whatever the size
};
// nullopt when the text is not of that form; the size is a whole number of points.
std::optional<FontRequest> ParseFontName(std::string_view text);

// A matched face, shared by every size of it. The caller owns `face`.
struct Face {
  cairo_font_face_t* face = nullptr;
  std::string family, fullName;
  bool monospace = false, bold = false, italic = false;
  int weightClass = 400;
  int glyphLoadFlags = -1;  // how the platform renders its glyphs as cairo would; -1: cairo draws them
};

// The installed face for a request, or nullopt when none can be made. One caller at a time: the font
// cache calls it under its lock.
std::optional<Face> MatchFace(const FontRequest& request, const cairo_font_options_t* options);

// A font's measurements as an earlier start made them for the same face at the same resolution, while
// the cache holds that face; and the measurements of a font to keep with it.
std::optional<FONTMETRICS> CachedMetrics(const FontRequest& request, int dpi);
void RememberMetrics(const FontRequest& request, int dpi, const FONTMETRICS& metrics);

// Reads the face cache; when it does not hold current matches, starts reading fontconfig's
// configuration on a thread of its own, so that a starting program does its other work meanwhile.
void PrepareFaceMatching();

// The installed font families, each with the styles a font name can ask of it ("Regular", "Bold",
// "Italic", "Bold Italic"), in that order.
std::map<std::string, std::vector<std::string>> InstalledFamilies();

// How often this process has read fontconfig's configuration: 0 while every match came from the cache.
int FontConfigurationLoads();

}  // namespace pm::gpi
