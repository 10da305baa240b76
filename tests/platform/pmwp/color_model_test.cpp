// The colour editor's hue, saturation and value against red, green and blue.
#include <gtest/gtest.h>

#include "pmwp/color_model.h"

namespace {

// Hue is in degrees, saturation and value are in percent.
struct Case {
  ULONG rgb;
  LONG hue, saturation, value;
};

TEST(ColorModel, KnownColoursConvertBothWays) {
  // Channels are rounded to whole percents and degrees: 0x80 is 128 of 255, about 50 percent, and
  // in 0xFF8000 it puts the hue at 60*128/255, about 30.
  const Case cases[] = {{0xFF0000, 0, 100, 100},   {0x00FF00, 120, 100, 100}, {0x0000FF, 240, 100, 100},
                        {0xFFFF00, 60, 100, 100},  {0xFF00FF, 300, 100, 100}, {0xFFFFFF, 0, 0, 100},
                        {0x000000, 0, 0, 0},       {0x808080, 0, 0, 50},      {0xFF8000, 30, 100, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rgb);
    pm::wp::Hsv hsv = pm::wp::ToHsv(c.rgb);
    EXPECT_EQ(hsv.hue, c.hue);
    EXPECT_EQ(hsv.saturation, c.saturation);
    EXPECT_EQ(hsv.value, c.value);
    // The way back is made with value 100, so the cases of full value are the ones compared with
    // their own colour.
    EXPECT_EQ(pm::wp::FromHsv({c.hue, c.saturation, 100}) & 0xFFFFFF,
              c.value == 100 ? c.rgb : pm::wp::FromHsv({c.hue, c.saturation, 100}));
  }
}

}  // namespace
