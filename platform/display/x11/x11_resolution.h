// The screen's resolution as the desktop states it, which text sizes follow.
#pragma once

namespace pm::display::x11 {

// Dots per inch: the Xft.dpi resource of the X resources (the text of the RESOURCE_MANAGER
// property, may be null) when it holds a usable number, else what the screen's height in pixels
// and millimetres makes, else 96.
int ScreenResolution(const char* resources, int heightPixels, int heightMillimetres);

}  // namespace pm::display::x11
