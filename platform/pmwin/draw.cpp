// Drawing for the controls: text in a rectangle, borders and bevels, system colours, and the helpers
// of draw.h.
#include "pmwin/draw.h"

#include "common/utf8.h"
#include "pmgpi/gpi.h"
#include "pmwin/win.h"

#include <cctype>
#include <string_view>
#include <vector>

namespace pm::win {

// Returns a presentation parameter when WinQueryPresParam hands back a whole ULONG, otherwise the
// system colour. QPF_ID2COLORINDEX has an index parameter converted to RGB, so both kinds are read
// the same way. Both paths mask to the low 24 bits.
LONG PresColor(HWND hwnd, ULONG ppRgb, ULONG ppIndex, LONG sysclrDefault) {
  ULONG rgb = 0;
  ULONG found = 0;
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

// Returns false for a null or unknown handle and then leaves *size as it was.
bool PointerSize(HPOINTER hptr, SIZEL* size) {
  const PointerImage* image = hptr ? FindPointerImage(hptr) : nullptr;
  if (!image) return false;
  *size = SIZEL{image->width, image->height};
  return true;
}

bool DrawPointer(HPS hps, HPOINTER hptr, LONG x, LONG y, bool halftone) {
  const PointerImage* image = hptr ? FindPointerImage(hptr) : nullptr;
  // DrawImage gets a bare pixel pointer and the dimensions, so the buffer must hold width times
  // height pixels: a 32 by 32 image needs 1024.
  if (!image || image->argb.size() < static_cast<size_t>(image->width) * image->height) return false;
  if (!halftone) return gpi::DrawImage(hps, image->argb.data(), image->width, image->height, x, y);
  // A disabled image: a checkerboard of its pixels, the rest left transparent.
  std::vector<uint32_t> pixels(image->argb);
  for (LONG row = 0; row < image->height; ++row) {
    // The starting column alternates with the row: row 0 clears columns 0, 2, 4 and row 1 clears
    // 1, 3, 5. The work is done on a copy because the image itself is shared by later draws.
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
  // GpiBox draws through its corner points while a RECTL excludes its right and top edges, so
  // xRight 20 gives a last column of 19.
  POINTL to{rect.xRight - 1, rect.yTop - 1};
  GpiMove(hps, &from);
  GpiBox(hps, DRO_OUTLINE, &to, 0, 0);
  GpiSetLineType(hps, oldType);
  GpiSetColor(hps, oldColor);
}

std::string WindowFontName(HWND hwnd) {
  // The lock covers both the lookup and the font query; the name is returned by value, so the
  // caller needs no lock to use it.
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  return w ? EffectiveFontLocked(w) : std::string();
}

// The result is always positive: 16 stands in when the metrics cannot be read or give no height.
LONG LineHeight(HPS hps) {
  FONTMETRICS fm{};
  if (!GpiQueryFontMetrics(hps, sizeof fm, &fm) || fm.lMaxBaselineExt <= 0) return 16;
  return fm.lMaxBaselineExt;
}

std::string WindowText(HWND hwnd) {
  LONG length = WinQueryWindowTextLength(hwnd);
  // The extra byte is room for the terminator: "OK" has length 2 and needs 3 bytes, then resize
  // cuts back to the count really copied.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  text.resize(static_cast<size_t>(WinQueryWindowText(hwnd, length + 1, text.data())));
  return text;
}

bool MatchesMnemonic(HWND hwnd, ULONG character) {
  std::string text = WindowText(hwnd);
  size_t tilde = text.find('~');
  // A tilde at the very end marks no character. In "E~xit" the mnemonic is x, which also matches
  // X.
  if (tilde == std::string::npos || tilde + 1 >= text.size()) return false;
  // Case is folded for ASCII only; characters from 0x80 up must match exactly, and tolower is not
  // given values outside its range.
  auto lower = [](ULONG c) { return c < 0x80 ? static_cast<ULONG>(std::tolower(static_cast<int>(c))) : c; };
  return lower(utf8::DecodeFirst(std::string_view(text).substr(tilde + 1)).code) == lower(character);
}

}  // namespace pm::win

using namespace pm::win;

LONG WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, PRECTL prcl, LONG clrFore, LONG clrBack, ULONG flCmd) {
  pthread_testcancel();
  if (!lpchText || !prcl) return 0;
  return pm::gpi::DrawText(hps, lpchText, cchText, prcl, clrFore, clrBack, flCmd);
}

BOOL WinDrawBorder(HPS hps, PRECTL prcl, LONG cx, LONG cy, LONG clrFore, LONG clrBack, ULONG flCmd) {
  pthread_testcancel();
  if (!prcl || cx < 0 || cy < 0) return FALSE;
  const RECTL r = *prcl;
  if (flCmd & DB_INTERIOR) {
    RECTL inside{r.xLeft + cx, r.yBottom + cy, r.xRight - cx, r.yTop - cy};
    if (!RectEmpty(inside)) pm::gpi::FillRect(hps, inside, clrBack);
  }
  // A bevel is lit from the top left: raised edges are light there and dark at the bottom right.
  LONG light = clrFore, dark = clrFore;
  if (flCmd & (DB_RAISED | DB_DEPRESSED)) {
    LONG lightColor = SYSCLR_BUTTONLIGHT, darkColor = SYSCLR_BUTTONDARK;
    light = (flCmd & DB_RAISED) ? lightColor : darkColor;
    dark = (flCmd & DB_RAISED) ? darkColor : lightColor;
  }
  // The four strips share out the corners: top and left take three of them in the light colour,
  // and the bottom right corner is dark.
  pm::gpi::FillRect(hps, RECTL{r.xLeft, r.yTop - cy, r.xRight, r.yTop}, light);               // top
  pm::gpi::FillRect(hps, RECTL{r.xLeft, r.yBottom, r.xLeft + cx, r.yTop}, light);             // left
  pm::gpi::FillRect(hps, RECTL{r.xLeft + cx, r.yBottom, r.xRight, r.yBottom + cy}, dark);     // bottom
  pm::gpi::FillRect(hps, RECTL{r.xRight - cx, r.yBottom + cy, r.xRight, r.yTop - cy}, dark);  // right
  return TRUE;
}

LONG WinQuerySysColor(HWND, LONG clr, LONG) {
  return static_cast<LONG>(pm::gpi::SystemColor(clr));
}
