// What the information line shows: its raised border, the sunken borders of its value fields, the
// pale grey ground and the text. BRINTEL_SCREENSHOT names a PNG file to write the frame into.
#include <pm/pmtest.h>

#include <cstdlib>

#include "brintel_fixture.h"

namespace brinteltest {
namespace {

class LookTest : public BrintelTest {
 protected:
  // The colour that a colour index paints with.
  ULONG Rgb(HWND hwnd, LONG color) {
    HPS hps = WinGetPS(hwnd);
    LONG rgb = GpiQueryRGBColor(hps, 0, color);
    WinReleasePS(hps);
    return static_cast<ULONG>(rgb);
  }
};

TEST_F(LookTest, LineShowsItsTextInAFieldWithSunkenBorderInsideARaisedOne) {
  HWND frame = Frame(WC_BRINTEL, 100, 200, 360, 120);
  HWND line = Line(frame, "Compilation: no error !");
  WinShowWindow(line, TRUE);
  PmTestPumpMessages();
  if (const char* path = getenv("BRINTEL_SCREENSHOT")) PmTestWritePNG(frame, path, FALSE);

  const Box l = BoxOf(line);
  const HWND value = WinWindowFromID(line, 0);
  const Box v = BoxOf(value);
  EXPECT_EQ(v, (Box{8, 8, l.cx - 16, l.cy - 16}));
  const ULONG black = Rgb(line, CLR_BLACK), white = Rgb(line, CLR_WHITE);
  const ULONG dark = Rgb(line, CLR_DARKGRAY), pale = Rgb(line, CLR_PALEGRAY);
  EXPECT_EQ(PmTestPixel(line, 0, 0), black);
  EXPECT_EQ(PmTestPixel(line, l.cx - 1, l.cy - 1), black);
  EXPECT_EQ(PmTestPixel(line, 1, l.cy / 2), white);
  EXPECT_EQ(PmTestPixel(line, l.cx / 2, l.cy - 2), white);
  EXPECT_EQ(PmTestPixel(line, l.cx - 2, l.cy / 2), dark);
  EXPECT_EQ(PmTestPixel(line, l.cx / 2, 1), dark);
  EXPECT_EQ(PmTestPixel(line, 4, 4), pale);
  // The field's border: dark on the left and top, light on the right and bottom.
  EXPECT_EQ(PmTestPixel(line, v.x - 1, v.y + v.cy / 2), dark);
  EXPECT_EQ(PmTestPixel(line, v.x + v.cx / 2, v.y + v.cy), dark);
  EXPECT_EQ(PmTestPixel(line, v.x + v.cx, v.y + v.cy / 2), white);
  EXPECT_EQ(PmTestPixel(line, v.x + v.cx / 2, v.y - 1), white);
  // The text is black on pale grey, from the left; the right end of the field stays empty.
  EXPECT_EQ(PmTestPixel(value, v.cx - 2, v.cy / 2), pale);
  int inked = 0;
  for (LONG x = 0; x < 40; ++x) {
    for (LONG y = 0; y < v.cy; ++y) inked += PmTestPixel(value, x, y) != pale;
  }
  EXPECT_GT(inked, 20);
}

}  // namespace
}  // namespace brinteltest
