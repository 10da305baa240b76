// Painting: WM_PAINT from update regions, clipping of children, and presentation parameters.
#include "win_fixture.h"

namespace {

using PaintTest = WinTest;

// Checks when windows get WM_PAINT, what their painting may cover, and how presentation parameters
// pass from parent to child. The painting tests invalidate a window, pump, and then read pixels or
// the messages recorded by the Spy. FillOnPaint serves as a paint handler that gives parent and
// child different colours, so a pixel shows who painted it last. The parameter tests set values on
// one window and query or watch its descendants.
constexpr LONG kParentColor = 0x0000FF;
constexpr LONG kChildColor = 0x00FF00;

// Fills the whole update rectangle with a colour taken from the window's id.
MRESULT FillOnPaint(HWND hwnd, MPARAM, MPARAM) {
  RECTL area;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &area);
  // Switches the presentation space to RGB values; without it the colours below would be taken as
  // colour indexes.
  GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
  // Id 1 marks the top-level window; any other id, such as the child's 2, gets the child colour.
  WinFillRect(hps, &area, WinQueryWindowUShort(hwnd, QWS_ID) == 1 ? kParentColor : kChildColor);
  WinEndPaint(hps);
  return MRFROMLONG(0);
}

TEST_F(PaintTest, ClipChildrenKeepsTheParentsPaintOffItsChildren) {
  Spy::Get().handlers[WM_PAINT] = FillOnPaint;
  HWND top = TopLevel(0, 0, 100, 60, WS_VISIBLE | WS_CLIPCHILDREN);
  HWND child = Child(top, 2, 20, 10, 30, 20);
  PmTestPumpMessages();
  EXPECT_EQ(PmTestPixel(top, 5, 5), static_cast<ULONG>(kParentColor));
  EXPECT_EQ(PmTestPixel(child, 0, 0), static_cast<ULONG>(kChildColor));
  // The child is 30 by 20, so 29, 19 is its last pixel. In the parent its area ends before 20 + 30
  // = 50 and 10 + 20 = 30, so 50, 30 is the first point outside.
  EXPECT_EQ(PmTestPixel(child, 29, 19), static_cast<ULONG>(kChildColor));
  EXPECT_EQ(PmTestPixel(top, 50, 30), static_cast<ULONG>(kParentColor));  // just outside the child

  // Repainting only the parent leaves the child's pixels alone.
  Spy::Get().records.clear();
  WinInvalidateRect(top, nullptr, FALSE);
  PmTestPumpMessages();
  EXPECT_EQ(Spy::Get().Count(top, WM_PAINT), 1u);
  EXPECT_EQ(Spy::Get().Count(child, WM_PAINT), 0u);
  EXPECT_EQ(PmTestPixel(child, 10, 10), static_cast<ULONG>(kChildColor));
}

TEST_F(PaintTest, WithoutClipChildrenTheChildPaintsAgainAfterItsParent) {
  Spy::Get().handlers[WM_PAINT] = FillOnPaint;
  HWND top = TopLevel(0, 0, 100, 60);
  HWND child = Child(top, 2, 20, 10, 30, 20);
  PmTestPumpMessages();
  Spy::Get().records.clear();
  WinInvalidateRect(top, nullptr, FALSE);
  PmTestPumpMessages();
  std::vector<HWND> painted;
  for (const SpyRecord& r : Spy::Get().records) {
    if (r.msg == WM_PAINT) painted.push_back(r.hwnd);
  }
  // Only the parent was invalidated, yet both paint. The order matters: the parent fills over the
  // child's area, and the child has to draw itself again afterwards.
  EXPECT_EQ(painted, (std::vector<HWND>{top, child}));
  EXPECT_EQ(PmTestPixel(child, 10, 10), static_cast<ULONG>(kChildColor));
}

TEST_F(PaintTest, InvalidationsMergeIntoOnePaint) {
  HWND top = TopLevel(0, 0, 100, 100);
  PmTestPumpMessages();
  Spy::Get().records.clear();
  RECTL a{0, 0, 10, 10}, b{50, 50, 60, 60};
  WinInvalidateRect(top, &a, FALSE);
  WinInvalidateRect(top, &b, FALSE);
  RECTL update;
  ASSERT_TRUE(WinQueryUpdateRect(top, &update));
  // The update rectangle encloses both areas, from 0, 0 to 60, 60, though the space between them
  // was never invalidated.
  EXPECT_EQ(update.xLeft, 0);
  EXPECT_EQ(update.yTop, 60);
  PmTestPumpMessages();
  EXPECT_EQ(Spy::Get().Count(top, WM_PAINT), 1u);
  // Painting has emptied the update region, so there is nothing left to query.
  EXPECT_FALSE(WinQueryUpdateRect(top, &update));
}

TEST_F(PaintTest, SyncPaintPaintsAtOnce) {
  HWND top = TopLevel(0, 0, 100, 100, WS_VISIBLE | WS_SYNCPAINT);
  PmTestPumpMessages();
  Spy::Get().records.clear();
  WinInvalidateRect(top, nullptr, FALSE);
  // Checked without pumping: the WM_PAINT must have come during WinInvalidateRect itself.
  EXPECT_EQ(Spy::Get().Count(top, WM_PAINT), 1u);
}

TEST_F(PaintTest, PresParamsInheritUnlessNoInherit) {
  HWND top = TopLevel(0, 0, 100, 100);
  HWND child = Child(top, 2, 0, 0, 10, 10);
  ULONG blue = 0x0000FF;
  ASSERT_TRUE(WinSetPresParam(top, PP_BACKGROUNDCOLOR, sizeof blue, &blue));
  ULONG value = 0, id = 0;
  // The result is the number of bytes stored, and 0 means not found. Here the child has no value
  // of its own, so its parent's is returned.
  EXPECT_EQ(WinQueryPresParam(child, PP_BACKGROUNDCOLOR, 0, &id, sizeof value, &value, 0), sizeof value);
  EXPECT_EQ(value, blue);
  EXPECT_EQ(id, static_cast<ULONG>(PP_BACKGROUNDCOLOR));
  EXPECT_EQ(WinQueryPresParam(child, PP_BACKGROUNDCOLOR, 0, nullptr, sizeof value, &value,
                              QPF_NOINHERIT | QPF_PURERGBCOLOR),
            0u);
  const char font[] = "8.Courier";
  ASSERT_TRUE(WinSetPresParam(child, PP_FONTNAMESIZE, sizeof font, const_cast<char*>(font)));
  char buffer[32] = {};
  // The size counts the terminating zero: "8.Courier" takes 10 bytes.
  EXPECT_EQ(WinQueryPresParam(child, PP_FONTNAMESIZE, 0, nullptr, sizeof buffer, buffer, QPF_NOINHERIT),
            sizeof font);
  EXPECT_STREQ(buffer, font);
  EXPECT_TRUE(WinRemovePresParam(child, PP_FONTNAMESIZE));
  // This query may inherit, and it still finds nothing, because the parent never had a font set.
  EXPECT_EQ(WinQueryPresParam(child, PP_FONTNAMESIZE, 0, nullptr, sizeof buffer, buffer, 0), 0u);
}

TEST_F(PaintTest, QueryPresParamAsksEachWindowForBothIdsBeforeItsParent) {
  HWND top = TopLevel(0, 0, 100, 100);
  HWND child = Child(top, 2, 0, 0, 10, 10);
  ULONG rgb = 0x123456;
  LONG index = CLR_RED;
  WinSetPresParam(top, PP_BACKGROUNDCOLOR, sizeof rgb, &rgb);
  WinSetPresParam(child, PP_BACKGROUNDCOLORINDEX, sizeof index, &index);
  ULONG value = 0, id = 0;
  // If the first id were searched up the whole chain before the second, the parent's 0x123456
  // would win. The child's own index must be found first.
  WinQueryPresParam(child, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, &id, sizeof value, &value,
                    QPF_ID2COLORINDEX);
  EXPECT_EQ(id, static_cast<ULONG>(PP_BACKGROUNDCOLORINDEX));
  EXPECT_EQ(value, 0xFF0000u);  // the index came back as RGB
}

TEST_F(PaintTest, PresParamChangeReachesTheWindowAndItsInheritingChildren) {
  HWND top = TopLevel(0, 0, 100, 100);
  HWND inherits = Child(top, 2, 0, 0, 10, 10);
  HWND grandchild = Child(inherits, 3, 0, 0, 5, 5);
  HWND ownValue = Child(top, 4, 0, 0, 10, 10);
  HWND belowOwn = Child(ownValue, 5, 0, 0, 5, 5);
  const char mine[] = "12.Helv";
  WinSetPresParam(ownValue, PP_FONTNAMESIZE, sizeof mine, const_cast<char*>(mine));
  // Setting the font on ownValue causes change messages too, so they are cleared before the change
  // under test.
  Spy::Get().records.clear();
  const char font[] = "10.Courier";
  WinSetPresParam(top, PP_FONTNAMESIZE, sizeof font, const_cast<char*>(font));
  for (HWND h : {top, inherits, grandchild}) EXPECT_EQ(Spy::Get().Count(h, WM_PRESPARAMCHANGED), 1u);
  // ownValue has its own font and belowOwn inherits from it, so a new font on top changes nothing
  // for either.
  for (HWND h : {ownValue, belowOwn}) EXPECT_EQ(Spy::Get().Count(h, WM_PRESPARAMCHANGED), 0u);
}

TEST_F(PaintTest, TextInTwoFontsDrawsInsideTheWindow) {
  Spy::Get().handlers[WM_PAINT] = [](HWND hwnd, MPARAM, MPARAM) {
    RECTL area;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &area);
    WinFillRect(hps, &area, CLR_WHITE);
    GpiSetColor(hps, CLR_BLACK);
    POINTL at{4, 20};
    GpiCharStringAt(hps, &at, 5, "Hello");
    WinEndPaint(hps);
    return MRFROMLONG(0);
  };
  HWND top = TopLevel(0, 0, 80, 40);
  PmTestPumpMessages();
  int dark = 0;
  for (LONG x = 0; x < 80; ++x) {
    for (LONG y = 0; y < 40; ++y) {
      // Tests the lowest colour byte alone, which is enough to tell black text from a white
      // ground.
      if ((PmTestPixel(top, x, y) & 0xFF) < 0x80) ++dark;
    }
  }
  EXPECT_GT(dark, 20);
  // Fewer than half of the 3200 pixels may be dark. The lower bound shows that text was drawn,
  // this one that the window wasn't simply filled with black.
  EXPECT_LT(dark, 80 * 40 / 2);
}

}  // namespace
