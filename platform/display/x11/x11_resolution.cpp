// The screen's resolution: the desktop's Xft.dpi setting, else the screen's physical size.
#include "display/x11/x11_resolution.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

namespace pm::display::x11 {
namespace {

constexpr int kStandard = 96;
// Beyond these a value is a mistake (a screen that reports 1 mm, a typo in the resources); text
// sized from it would be unreadable.
constexpr double kLowest = 48, kHighest = 480;
constexpr double kMillimetresPerInch = 25.4;

std::optional<int> Usable(double dpi) {
  if (!std::isfinite(dpi) || dpi < kLowest || dpi > kHighest) return std::nullopt;
  return static_cast<int>(std::lround(dpi));
}

std::optional<int> FromResources(const char* resources) {
  if (!resources || !*resources) return std::nullopt;
  static std::once_flag initialized;
  std::call_once(initialized, XrmInitialize);
  XrmDatabase db = XrmGetStringDatabase(resources);
  if (!db) return std::nullopt;
  std::optional<int> dpi;
  char* type = nullptr;
  XrmValue value{};
  if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
    std::string text(value.addr, value.size > 0 ? value.size - 1 : 0);
    char* end = nullptr;
    double number = std::strtod(text.c_str(), &end);
    if (end != text.c_str()) dpi = Usable(number);
  }
  XrmDestroyDatabase(db);
  return dpi;
}

}  // namespace

int ScreenResolution(const char* resources, int heightPixels, int heightMillimetres) {
  if (std::optional<int> dpi = FromResources(resources)) return *dpi;
  if (heightMillimetres > 0) {
    if (std::optional<int> dpi = Usable(heightPixels * kMillimetresPerInch / heightMillimetres)) return *dpi;
  }
  return kStandard;
}

}  // namespace pm::display::x11
