// The entry field's layout (text area, alignment, scrolling, hit testing) and its painting.
#include <pm/pmgpi.h>

#include "common/utf8.h"
#include "pmwin/controls/entryfield/entryfield.h"
#include "pmwin/draw.h"
#include "pmwin/win.h"

#include <algorithm>
#include <cstdlib>

namespace pm::win {

namespace {

// A window smaller than its margins gives an empty area instead of one with its sides crossed, so
// widths taken from it are never negative.
RECTL TextArea(HWND hwnd, ULONG style) {
  RECTL r{};
  WinQueryWindowRect(hwnd, &r);
  if (style & ES_MARGIN) {
    r.xLeft += kEntryMargin;
    r.yBottom += kEntryMargin;
    r.xRight -= kEntryMargin;
    r.yTop -= kEntryMargin;
  }
  if (r.xRight < r.xLeft) r.xRight = r.xLeft;
  if (r.yTop < r.yBottom) r.yTop = r.yBottom;
  return r;
}

struct Colors {
  LONG fore, back, hiliteFore, hiliteBack;
};

Colors ColorsOf(HWND hwnd, bool enabled) {
  Colors c;
  c.fore = enabled ? PresColor(hwnd, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT)
                   : PresColor(hwnd, PP_DISABLEDFOREGROUNDCOLOR, PP_DISABLEDFOREGROUNDCOLORINDEX,
                               SYSCLR_DISABLEDTEXT);
  c.back = PresColor(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_ENTRYFIELD);
  c.hiliteFore =
      PresColor(hwnd, PP_HILITEFOREGROUNDCOLOR, PP_HILITEFOREGROUNDCOLORINDEX, SYSCLR_HILITEFOREGROUND);
  c.hiliteBack =
      PresColor(hwnd, PP_HILITEBACKGROUNDCOLOR, PP_HILITEBACKGROUNDCOLORINDEX, SYSCLR_HILITEBACKGROUND);
  return c;
}

void Fill(HPS hps, LONG x0, LONG y0, LONG x1, LONG y1, LONG color) {
  RECTL r{x0, y0, x1, y1};
  // In a very small window the margin strips can turn inside out; those are skipped.
  if (x1 > x0 && y1 > y0) WinFillRect(hps, &r, color);
}

// The margin: a two-pixel sunken edge and one pixel of the field's background inside it. Drawn
// after the text, it also trims characters that reach into it.
void PaintMargin(HPS hps, const RECTL& all, LONG back) {
  // These four strips are the third pixel in from each side, which together with the two-pixel
  // edge makes up kEntryMargin.
  Fill(hps, all.xLeft + 2, all.yBottom + 2, all.xRight - 2, all.yBottom + 3, back);
  Fill(hps, all.xLeft + 2, all.yTop - 3, all.xRight - 2, all.yTop - 2, back);
  Fill(hps, all.xLeft + 2, all.yBottom + 2, all.xLeft + 3, all.yTop - 2, back);
  Fill(hps, all.xRight - 3, all.yBottom + 2, all.xRight - 2, all.yTop - 2, back);
  RECTL outer = all;
  WinDrawBorder(hps, &outer, 1, 1, 0, 0, DB_DEPRESSED);
  // The inner edge: dark at the top and left, the face colour at the bottom and right.
  Fill(hps, all.xLeft + 1, all.yTop - 2, all.xRight - 1, all.yTop - 1, CLR_BLACK);
  Fill(hps, all.xLeft + 1, all.yBottom + 1, all.xLeft + 2, all.yTop - 1, CLR_BLACK);
  Fill(hps, all.xLeft + 2, all.yBottom + 1, all.xRight - 1, all.yBottom + 2, SYSCLR_BUTTONMIDDLE);
  Fill(hps, all.xRight - 2, all.yBottom + 2, all.xRight - 1, all.yTop - 2, SYSCLR_BUTTONMIDDLE);
}

void PaintCaret(HPS hps, EntryField& f, const EntryView& v, LONG baseline, LONG fore) {
  // The inner max keeps the upper bound from falling below the lower one in an empty area, which
  // std::clamp does not allow. Otherwise a caret at the right edge is held on the last visible
  // pixel.
  LONG x = std::clamp(v.X(f.model.caret), v.area.xLeft, std::max(v.area.xLeft, v.area.xRight - 1));
  LONG bottom = baseline - f.metrics.Descender();
  LONG top = std::min(v.area.yTop, bottom + f.metrics.LineHeight()) - 1;
  bottom = std::max(bottom, v.area.yBottom);
  // The thin bar also shows in overtype mode while text is selected, since typing then replaces
  // the selection and not one cell.
  if (f.model.insertMode || f.model.HasSelection()) {
    Fill(hps, x, bottom, x + 1, top + 1, fore);
    return;
  }
  // Overtype: the cell of the character that typing replaces, inverted.
  LONG width = f.model.caret < f.model.text.size() ? f.metrics.CharWidth(f.model.text[f.model.caret])
                                                   : f.metrics.CharWidth(U' ');
  // GpiBox includes both corners, hence the 1 taken off. A character of no width still gets a box
  // two pixels wide.
  POINTL from{x, bottom}, to{x + std::max<LONG>(width, 2) - 1, top};
  GpiSetMix(hps, FM_INVERT);
  GpiMove(hps, &from);
  GpiBox(hps, DRO_FILL, &to, 0, 0);
  // Puts the normal mix back, so that later drawing in this presentation space does not invert.
  GpiSetMix(hps, FM_OVERPAINT);
}

}  // namespace

// Layout, hit testing and painting all start here, so they agree on font, edges and scroll
// position. The view points into the cached edges and holds only until the text or font is
// measured anew.
EntryView MakeEntryView(HWND hwnd, EntryField& f) {
  ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
  f.metrics.SetFont(WindowFontName(hwnd));
  EntryView v;
  v.area = TextArea(hwnd, style);
  v.edges = &f.metrics.Edges(f.model.text);
  // The text may have become shorter since the last scroll, and `first` must remain a valid index
  // into the edges.
  f.firstChar = std::min(f.firstChar, f.model.text.size());
  v.first = f.firstChar;
  LONG width = v.area.xRight - v.area.xLeft;
  LONG total = v.edges->back();
  LONG align = 0;
  // Alignment applies only to text that fits unscrolled. With a width of 100 and a text of 40, the
  // shift is 60 for ES_RIGHT and 30 for ES_CENTER.
  if (v.first == 0 && total < width) {
    if (style & ES_RIGHT) {
      align = width - total;
    } else if (style & ES_CENTER) {
      align = (width - total) / 2;
    }
  }
  v.origin = v.area.xLeft + align;
  return v;
}

bool ScrollToCaret(HWND hwnd, EntryField& f) {
  ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
  EntryView v = MakeEntryView(hwnd, f);
  const std::vector<LONG>& e = *v.edges;
  LONG width = v.area.xRight - v.area.xLeft;
  // Without any width no scroll position could show the caret, so the old one is kept.
  if (width <= 0) return false;
  size_t n = v.Length(), caret = f.model.caret, first = v.first;
  // With ES_AUTOSCROLL the text follows the caret closely; otherwise it jumps by a third.
  bool smooth = style & ES_AUTOSCROLL;
  if (caret < first) {
    first = caret;
    if (!smooth) {
      while (first > 0 && e[caret] - e[first - 1] <= width / 3) --first;
    }
  } else if (e[caret] - e[first] > width - 1) {
    // At width 90 the caret ends at most 89 pixels from the left when smooth, or 60 when jumping.
    // The one pixel held back leaves room for the caret bar. The loop after this then pulls the
    // text back to the right while its whole tail still fits.
    LONG target = smooth ? width - 1 : width * 2 / 3;
    while (first < caret && e[caret] - e[first] > target) ++first;
  }
  while (first > 0 && e[n] - e[first - 1] <= width - 1) --first;
  // Only the final position is compared, so steps that cancel each other out do not count as a
  // scroll.
  if (first == f.firstChar) return false;
  f.firstChar = first;
  return true;
}

size_t EntryPositionAt(HWND hwnd, EntryField& f, LONG x) {
  EntryView v = MakeEntryView(hwnd, f);
  size_t n = v.Length();
  // Going just one character left of the view lets a drag outside the field scroll step by step.
  if (x < v.area.xLeft) return v.first > 0 ? v.first - 1 : 0;
  size_t best = v.first;
  for (size_t i = v.first; i <= n; ++i) {
    // The strict comparison gives a tie to the earlier edge: with edges at 0 and 10, x = 5 gives
    // the first and x = 6 the second.
    if (std::labs(v.X(i) - x) < std::labs(v.X(best) - x)) best = i;
    if (v.X(i) >= v.area.xRight) break;  // one boundary beyond the view at most
  }
  return best;
}

// Finds the cell that holds x, not the nearest edge: in a cell from 0 to 10, x = 6 is still that
// character. Left of the view it gives the first visible character, and behind the text the
// length, which SelectWordAt brings back to the last character.
size_t EntryCharAt(HWND hwnd, EntryField& f, LONG x) {
  EntryView v = MakeEntryView(hwnd, f);
  size_t n = v.Length();
  for (size_t i = v.first; i < n; ++i) {
    if (x < v.X(i + 1)) return i;
  }
  return n;
}

void PaintEntryField(HWND hwnd, EntryField& f) {
  RECTL update;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
  if (!hps) return;
  ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
  bool enabled = WinIsWindowEnabled(hwnd);
  UseRgb(hps);
  Colors c = ColorsOf(hwnd, enabled);
  RECTL all{};
  WinQueryWindowRect(hwnd, &all);
  WinFillRect(hps, &all, c.back);

  EntryView v = MakeEntryView(hwnd, f);
  LONG lineHeight = f.metrics.LineHeight();
  // Centres the line in the area: with a height of 20, a line of 16 and a descender of 4, the
  // baseline is 2 + 4 = 6 above the bottom.
  LONG baseline = v.area.yBottom + (v.area.yTop - v.area.yBottom - lineHeight) / 2 + f.metrics.Descender();
  size_t selMin = f.model.SelMin(), selMax = f.model.SelMax();
  // A selection scrolled off wholly to the left needs no bar; one that begins there is cut to the
  // first visible character.
  if (selMin < selMax && selMax > v.first) {
    LONG x0 = std::max(v.X(std::max(selMin, v.first)), v.area.xLeft);
    LONG x1 = std::min(v.X(selMax), v.area.xRight);
    Fill(hps, x0, v.area.yBottom, x1, v.area.yTop, c.hiliteBack);
  }
  // The characters must leave the background alone, or they would paint over the highlight drawn
  // just before.
  GpiSetBackMix(hps, BM_LEAVEALONE);
  std::string bytes;
  // Each character is placed at its own measured edge, so the painted text matches the hit testing
  // and the caret. The last one may pass the right edge.
  for (size_t i = v.first; i < v.Length() && v.X(i) < v.area.xRight; ++i) {
    bytes.clear();
    utf8::Append(&bytes, f.model.text[i]);
    GpiSetColor(hps, i >= selMin && i < selMax ? c.hiliteFore : c.fore);
    POINTL at{v.X(i), baseline};
    GpiCharStringAt(hps, &at, static_cast<LONG>(bytes.size()), bytes.c_str());
  }
  if (f.focused && enabled) PaintCaret(hps, f, v, baseline, c.fore);
  if (style & ES_MARGIN) PaintMargin(hps, all, c.back);
  WinEndPaint(hps);
}

}  // namespace pm::win
