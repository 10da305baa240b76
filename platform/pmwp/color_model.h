// Colours as the colour editor shows them: 0xRRGGBB and hue (degrees), saturation and value
// (percent), in whole numbers as its fields hold them.
#pragma once

#include <pm/pmdef.h>

namespace pm::wp {

struct Hsv {
  LONG hue;         // 0..359
  LONG saturation;  // 0..100
  LONG value;       // 0..100
};

Hsv ToHsv(ULONG rgb);
ULONG FromHsv(Hsv hsv);

}  // namespace pm::wp
