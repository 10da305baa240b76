// The palettes' samples as the user profile keeps them, with the sets a new user starts from.
#include <pm/pmshapi.h>

#include "pmwp/palette.h"

#include <cstring>

namespace pm::wp {

const std::vector<std::string>& DefaultFontSamples() {
  static const std::vector<std::string> fonts = {
      "8.Helv",           "10.Helv",           "12.Helv",
      "10.System Proportional", "9.Courier",   "12.Courier",
      "10.Times New Roman", "12.Times New Roman", "12.Times New Roman Bold",
      "14.Helv Bold",     "18.Helv",           "16.Courier Bold"};
  return fonts;
}

// Four rows: the pure colours, their dark shades, pale tints, and greys from white to black.
const std::vector<ULONG>& DefaultColorSamples() {
  static const std::vector<ULONG> colors = {
      0xFF0000, 0xFF8000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0x8000FF, 0xFF00FF,
      0x800000, 0x804000, 0x808000, 0x008000, 0x008080, 0x000080, 0x400080, 0x800080,
      0xFFC0C0, 0xFFE0C0, 0xFFFFC0, 0xC0FFC0, 0xC0FFFF, 0xC0C0FF, 0xE0C0FF, 0xFFC0FF,
      0xFFFFFF, 0xE0E0E0, 0xCCCCCC, 0xA0A0A0, 0x808080, 0x606060, 0x404040, 0x000000};
  return colors;
}

namespace {

std::vector<BYTE> ReadProfile(const char* key) {
  ULONG size = 0;
  if (!PrfQueryProfileSize(HINI_USERPROFILE, kProfileApp, key, &size) || size == 0) return {};
  std::vector<BYTE> data(size);
  if (!PrfQueryProfileData(HINI_USERPROFILE, kProfileApp, key, data.data(), &size)) return {};
  data.resize(size);
  return data;
}

}  // namespace

// A stored list of another length (from another version) keeps what it has over the defaults.
std::vector<std::string> LoadFontSamples() {
  std::vector<std::string> fonts = DefaultFontSamples();
  std::vector<BYTE> data = ReadProfile(kFontsKey);
  size_t index = 0, start = 0;
  for (size_t i = 0; i < data.size() && index < fonts.size(); ++i) {
    if (data[i] != 0) continue;
    if (i > start) fonts[index] = std::string(reinterpret_cast<const char*>(&data[start]), i - start);
    ++index;
    start = i + 1;
  }
  return fonts;
}

void StoreFontSamples(const std::vector<std::string>& fonts) {
  std::string data;
  for (const std::string& font : fonts) {
    data += font;
    data.push_back('\0');
  }
  PrfWriteProfileData(HINI_USERPROFILE, kProfileApp, kFontsKey, data.data(), static_cast<ULONG>(data.size()));
}

std::vector<ULONG> LoadColorSamples() {
  std::vector<ULONG> colors = DefaultColorSamples();
  std::vector<BYTE> data = ReadProfile(kColorsKey);
  for (size_t i = 0; i < colors.size() && (i + 1) * 4 <= data.size(); ++i) {
    uint32_t rgb;
    memcpy(&rgb, &data[i * 4], 4);
    colors[i] = rgb & 0xFFFFFF;
  }
  return colors;
}

void StoreColorSamples(const std::vector<ULONG>& colors) {
  std::vector<uint32_t> data(colors.begin(), colors.end());
  PrfWriteProfileData(HINI_USERPROFILE, kProfileApp, kColorsKey, data.data(),
                      static_cast<ULONG>(data.size() * sizeof(uint32_t)));
}

}  // namespace pm::wp
