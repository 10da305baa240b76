// Drawing helpers shared by the frame controls, buttons and statics: colours, pointer images, focus.
#include "pmwin/frame.h"

#include "common/utf8.h"
#include "pmgpi/gpi.h"
#include "pmwin/win.h"

#include <cctype>
#include <vector>

namespace pm::win {

// Resolves the colours of a control, looks up pointer images, and draws with both in a
// presentation space. Colours travel between these helpers as 0xRRGGBB values: PresColor produces
// them, and UseRgb must have switched the space to RGB before GpiSetColor can take one. The text
// helpers read a window's title and test a typed character against its mnemonic.
LONG PresColor(HWND hwnd, ULONG ppRgb, ULONG ppIndex, LONG sysclrDefault) {
  ULONG rgb = 0;
  ULONG found = 0;
  // The parameter counts only when exactly four bytes come back; an unset one falls through to the
  // system colour.
  if (WinQueryPresParam(hwnd, ppRgb, ppIndex, &found, sizeof rgb, &rgb, QPF_ID2COLORINDEX) == sizeof rgb) {
    return static_cast<LONG>(rgb & 0xFFFFFF);
  }
  return WinQuerySysColor(HWND_DESKTOP, sysclrDefault, 0) & 0xFFFFFF;
}

void UseRgb(HPS hps) {
  GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
}

void FillRgb(HPS hps, const RECTL& rect, LONG rgb) {
  if (!RectEmpty(rect)) gpi::FillRect(hps, rect, rgb);
}

// On false *size is left as it was, so the caller must test the result.
bool PointerSize(HPOINTER hptr, SIZEL* size) {
  const PointerImage* image = hptr ? FindPointerImage(hptr) : nullptr;
  if (!image) return false;
  *size = SIZEL{image->width, image->height};
  return true;
}

bool DrawPointer(HPS hps, HPOINTER hptr, LONG x, LONG y, bool halftone) {
  const PointerImage* image = hptr ? FindPointerImage(hptr) : nullptr;
  // An image with fewer pixels than width times height is refused, because the loop and DrawImage
  // would read past its end.
  if (!image || image->argb.size() < static_cast<size_t>(image->width) * image->height) return false;
  if (!halftone) return gpi::DrawImage(hps, image->argb.data(), image->width, image->height, x, y);
  // A disabled image: a checkerboard of its pixels, the rest left transparent.
  std::vector<uint32_t> pixels(image->argb);
  for (LONG row = 0; row < image->height; ++row) {
    // Row 0 clears columns 0, 2, 4 and row 1 clears 1, 3, 5.
    for (LONG col = (row & 1); col < image->width; col += 2) pixels[row * image->width + col] = 0;
  }
  return gpi::DrawImage(hps, pixels.data(), image->width, image->height, x, y);
}

void DrawFocusRect(HPS hps, const RECTL& rect, LONG color) {
  if (rect.xRight - rect.xLeft < 2 || rect.yTop - rect.yBottom < 2) return;
  LONG oldType = GpiQueryLineType(hps);
  LONG oldColor = GpiQueryColor(hps);
  GpiSetLineType(hps, LINETYPE_DOT);
  GpiSetColor(hps, color);
  POINTL from{rect.xLeft, rect.yBottom};
  // GpiBox includes both corners while RECTL excludes its right and top, so a rectangle from 0 to
  // 10 is outlined from 0 to 9.
  POINTL to{rect.xRight - 1, rect.yTop - 1};
  GpiMove(hps, &from);
  GpiBox(hps, DRO_OUTLINE, &to, 0, 0);
  GpiSetLineType(hps, oldType);
  GpiSetColor(hps, oldColor);
}

LONG LineHeight(HPS hps) {
  FONTMETRICS fm{};
  if (!GpiQueryFontMetrics(hps, sizeof fm, &fm) || fm.lMaxBaselineExt <= 0) return 16;
  return fm.lMaxBaselineExt;
}

std::string WindowText(HWND hwnd) {
  LONG length = WinQueryWindowTextLength(hwnd);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  // The buffer has one byte more for the terminator; resizing to the copied length drops it again.
  text.resize(static_cast<size_t>(WinQueryWindowText(hwnd, length + 1, text.data())));
  return text;
}

bool MatchesMnemonic(HWND hwnd, ULONG character) {
  std::string text = WindowText(hwnd);
  size_t tilde = text.find('~');
  if (tilde == std::string::npos || tilde + 1 >= text.size()) return false;
  // Only ASCII is folded: "Mi~nimize" matches both n and N, while other characters must match
  // exactly.
  auto lower = [](ULONG c) { return c < 0x80 ? static_cast<ULONG>(std::tolower(static_cast<int>(c))) : c; };
  return lower(utf8::DecodeFirst(std::string_view(text).substr(tilde + 1)).code) == lower(character);
}

}  // namespace pm::win
