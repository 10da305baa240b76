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

// The line lays its fields out while it paints: the parts of the line that a narrowed field uncovers
// are painted again, so the field's sunken border stays whole however the frame was narrowed.
TEST_F(LookTest, NarrowedWithTheMouseTheFieldKeepsItsWholeBorder) {
  // Input is routed as it is read, before the press that starts tracking takes the mouse: a window
  // under the whole screen keeps the injected moves and release from falling on nothing.
  WinCreateWindow(HWND_DESKTOP, "Client", "", WS_VISIBLE, 0, 0, 800, 600, NULLHANDLE, HWND_BOTTOM, 0, nullptr,
                  nullptr);
  HWND frame = Frame(WC_BRINTEL, 100, 200, 360, 120);
  HWND line = Line(frame);
  WinShowWindow(line, TRUE);
  WinSetActiveWindow(HWND_DESKTOP, frame);
  PmTestPumpMessages();
  const Box f = BoxOf(frame);
  const LONG y = f.y + f.cy / 2, right = f.x + f.cx - 2;
  PmTestMouseMove(right, y);
  PmTestMouseButton(1, TRUE, right, y);
  for (LONG x = right - 20; x > f.x + 145; x -= 20) PmTestMouseMove(x, y);
  PmTestMouseButton(1, FALSE, f.x + 143, y);
  PmTestPumpMessages();
  ASSERT_EQ(BoxOf(frame).cx, 145) << "the premise: the mouse narrowed the frame";

  const Box v = BoxOf(WinWindowFromID(line, 0));
  const ULONG white = Rgb(line, CLR_WHITE), dark = Rgb(line, CLR_DARKGRAY);
  struct Edge {
    const char* name;
    LONG x, y;
    ULONG colour;
  } edges[] = {{"left", v.x - 1, v.y + v.cy / 2, dark},
               {"top, near the right end", v.x + v.cx - 2, v.y + v.cy, dark},
               {"right", v.x + v.cx, v.y + v.cy / 2, white},
               {"bottom, near the right end", v.x + v.cx - 2, v.y - 1, white}};
  for (const Edge& e : edges) EXPECT_EQ(PmTestPixel(line, e.x, e.y), e.colour) << e.name;
}

}  // namespace
}  // namespace brinteltest
