// The screen's resolution that text sizes follow: the desktop's Xft.dpi, else the screen's size.
#include <gtest/gtest.h>

#include "display/x11/x11_resolution.h"

namespace {

using pm::display::x11::ScreenResolution;

struct ResolutionCase {
  const char* name;
  const char* resources;
  int heightPixels, heightMillimetres;
  int dpi;
};

// 768 pixels on 203.2 mm are 96 dots per inch, on 101.6 mm 192.
const ResolutionCase kCases[] = {
    {"the desktop's setting rules", "Xft.dpi:\t192\n", 768, 203, 192},
    {"among other resources", "Xft.antialias:\t1\nXft.dpi:\t144\n*background:\tgrey\n", 768, 203, 144},
    {"a fraction is rounded", "Xft.dpi: 120.6\n", 768, 203, 121},
    {"without it the physical size", "Xft.antialias:\t1\n", 768, 102, 191},
    {"without any resources", nullptr, 1536, 203, 192},
    {"a setting that is no number", "Xft.dpi: large\n", 768, 203, 96},
    {"an absurd setting", "Xft.dpi: 0\n", 768, 102, 191},
    {"an absurd physical size", nullptr, 768, 1, 96},
    {"no physical size", "", 768, 0, 96},
};

TEST(X11Resolution, FollowsTheDesktopsSettingElseThePhysicalSize) {
  for (const ResolutionCase& c : kCases) {
    EXPECT_EQ(ScreenResolution(c.resources, c.heightPixels, c.heightMillimetres), c.dpi) << c.name;
  }
}

}  // namespace
