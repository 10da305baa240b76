// Hue, saturation and value from red, green and blue and back, rounded to the editor's whole numbers.
#include "pmwp/color_model.h"

#include <algorithm>
#include <cmath>

namespace pm::wp {

// Converts colours between packed 0xRRGGBB and whole-number hue, saturation and value; both
// directions round, so a trip through ToHsv and FromHsv can land on a neighbouring colour.
Hsv ToHsv(ULONG rgb) {
  double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
  double high = std::max({r, g, b}), low = std::min({r, g, b}), range = high - low;
  double hue = 0;
  if (range > 0) {
    if (high == r) {
      hue = 60 * std::fmod((g - b) / range + 6, 6.0);
    } else if (high == g) {
      hue = 60 * ((b - r) / range + 2);
    } else {
      hue = 60 * ((r - g) / range + 4);
    }
  }
  // Reds just short of a full turn round up to it: 0xFF0001 gives 359.76, then 360, which the
  // remainder turns into 0.
  LONG h = static_cast<LONG>(std::lround(hue)) % 360;
  LONG saturation = high > 0 ? static_cast<LONG>(std::lround(100 * range / high)) : 0;
  return {h, saturation, static_cast<LONG>(std::lround(100 * high))};
}

ULONG FromHsv(Hsv hsv) {
  // Capping hue at 359 keeps h below 6, so the switch sees sectors 0 to 5. Hue 30 at full
  // saturation and value gives c = 1, x = 0.5 and 0xFF8000.
  double h = std::clamp<LONG>(hsv.hue, 0, 359) / 60.0;
  double s = std::clamp<LONG>(hsv.saturation, 0, 100) / 100.0, v = std::clamp<LONG>(hsv.value, 0, 100) / 100.0;
  double c = v * s, x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1)), m = v - c;
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(h)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  auto byte = [m](double part) { return static_cast<ULONG>(std::lround((part + m) * 255)); };
  return (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

}  // namespace pm::wp
