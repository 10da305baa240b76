// Text: strings at a point, text boxes, font metrics, and text laid out in a rectangle.
#include <cairo.h>

#include <algorithm>
#include <cstring>

#include "common/utf8.h"
#include "pmgpi/gpi.h"

namespace pm::gpi {
namespace {

void SetSourceColor(cairo_t* cr, COLOR rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// Draws text with its baseline's left end at the window point, in the given colour, with an
// optional extra clip rectangle (window coordinates, exclusive ends).
void ShowText(PresentationSpace& ps, POINTL at, std::string_view utf8, COLOR rgb, const RECTL* within) {
  cairo_t* cr = TextContext(ps);
  if (!cr || utf8.empty()) return;
  cairo_save(cr);
  if (within) {
    cairo_rectangle(cr, int64_t{within->xLeft} + ps.originX,
                    int64_t{ps.imageHeight} - ps.originY - within->yTop,
                    int64_t{within->xRight} - within->xLeft, int64_t{within->yTop} - within->yBottom);
    cairo_clip(cr);
  }
  SetSourceColor(cr, rgb);
  // The baseline is the bottom edge of pixel row at.y: the ascent fills that row and those above.
  ps.font->Show(cr, int64_t{at.x} + ps.originX, int64_t{ps.imageHeight} - ps.originY - at.y, utf8);
  cairo_restore(cr);
}

LONG CharStringAt(PresentationSpace& ps, POINTL at, LONG count, const char* text) {
  if (count < 0 || (count > 0 && !text)) return GPI_ERROR;
  if (at.x < -kMaxCoordinate || at.x > kMaxCoordinate || at.y < -kMaxCoordinate || at.y > kMaxCoordinate) {
    return GPI_ERROR;
  }
  std::string_view utf8(text ? text : "", static_cast<size_t>(count));
  const FONTMETRICS& fm = ps.font->metrics;
  LONG width = ps.font->Width(utf8);
  if (ps.backMix != BM_LEAVEALONE && ps.backMix != BM_DEFAULT && width > 0) {
    RECTL box{at.x, at.y - fm.lMaxDescender, at.x + width, at.y + fm.lMaxAscender};
    LONG mix = ps.backMix == BM_OR ? FM_OR : ps.backMix == BM_XOR ? FM_XOR : FM_OVERPAINT;
    PaintRect(ps, box, ResolveColor(ps, ps.backColor, true), mix);
  }
  // Text is drawn over what is there; the other mixes apply to lines and areas only.
  if (ps.mix != FM_LEAVEALONE) ShowText(ps, at, utf8, ResolveColor(ps, ps.color, false), nullptr);
  ps.position = {static_cast<LONG>(std::min<int64_t>(int64_t{at.x} + width, kMaxCoordinate)), at.y};
  ps.lineContinues = false;
  return GPI_OK;
}

// One line of a WinDrawText text: what is shown, where each shown byte came from, and the byte
// (of the shown text) that carries the mnemonic underline.
struct DisplayLine {
  std::string text;
  std::vector<size_t> source;  // source offset of each byte of text, plus one for its end
  size_t mnemonic = std::string::npos;
  size_t mnemonicEnd = std::string::npos;
  size_t consumedWhole = 0;  // bytes of the source up to and including the line end
};

DisplayLine SplitLine(std::string_view text, bool mnemonics) {
  DisplayLine line;
  size_t i = 0;
  while (i < text.size() && text[i] != '\r' && text[i] != '\n') {
    if (mnemonics && text[i] == '~') {
      if (i + 1 < text.size() && text[i + 1] == '~') {
        // "~~" shows one tilde.
        line.text += '~';
        line.source.push_back(i);
        i += 2;
        continue;
      }
      ++i;
      if (i < text.size() && text[i] != '\r' && text[i] != '\n' && line.mnemonic == std::string::npos) {
        line.mnemonic = line.text.size();
        line.mnemonicEnd = line.text.size() + utf8::DecodeFirst(text.substr(i)).length;
      }
      continue;
    }
    line.text += text[i];
    line.source.push_back(i);
    ++i;
  }
  line.source.push_back(i);
  if (i < text.size() && text[i] == '\r') ++i;
  if (i < text.size() && text[i] == '\n') ++i;
  line.consumedWhole = i;
  return line;
}

// The shown bytes of the longest run of whole words that fits the width (at least one word), and
// the source bytes consumed by them and the spaces after them.
void BreakLine(const DisplayLine& line, const Font& font, LONG width, size_t* shown, size_t* consumed) {
  const std::string& text = line.text;
  if (font.Width(text) <= width) {
    *shown = text.size();
    *consumed = line.consumedWhole;
    return;
  }
  size_t best = std::string::npos;
  size_t end = 0;
  while (end < text.size()) {
    size_t wordStart = text.find_first_not_of(' ', end);
    if (wordStart == std::string::npos) break;
    size_t wordEnd = text.find(' ', wordStart);
    if (wordEnd == std::string::npos) wordEnd = text.size();
    if (best != std::string::npos && font.Width(std::string_view(text).substr(0, wordEnd)) > width) break;
    best = wordEnd;
    end = wordEnd;
  }
  if (best == std::string::npos) best = text.size();
  size_t after = text.find_first_not_of(' ', best);
  *shown = best;
  *consumed = after == std::string::npos ? line.consumedWhole : line.source[after];
}

COLOR Halftone(COLOR fg, COLOR bg) {
  COLOR out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    out |= ((((fg >> shift) & 0xFF) + ((bg >> shift) & 0xFF)) / 2) << shift;
  }
  return out;
}

}  // namespace

LONG DrawText(HPS hps, const char* utf8, LONG cchText, RECTL* rect, LONG foreground, LONG background,
              ULONG flags) {
  auto ps = LookupPS(hps);
  if (!ps || !rect || (!utf8 && cchText != 0)) return 0;
  const size_t length = cchText < 0 ? std::strlen(utf8) : static_cast<size_t>(cchText);
  const Font& font = *ps->font;
  const FONTMETRICS& fm = font.metrics;

  DisplayLine line = SplitLine(std::string_view(utf8 ? utf8 : "", length), (flags & DT_MNEMONIC) != 0);
  size_t shown = line.text.size(), consumed = line.consumedWhole;
  const LONG rectWidth = rect->xRight - rect->xLeft, rectHeight = rect->yTop - rect->yBottom;
  if (flags & DT_WORDBREAK) BreakLine(line, font, rectWidth, &shown, &consumed);
  std::string_view text = std::string_view(line.text).substr(0, shown);

  const LONG width = font.Width(text), height = fm.lMaxAscender + fm.lMaxDescender;
  LONG x = rect->xLeft;
  if (flags & DT_RIGHT) {
    x = rect->xRight - width;
  } else if (flags & DT_CENTER) {
    x = rect->xLeft + (rectWidth - width) / 2;
  }
  LONG baseline = rect->yTop - fm.lMaxAscender;
  if (flags & DT_BOTTOM) {
    baseline = rect->yBottom + fm.lMaxDescender;
  } else if (flags & DT_VCENTER) {
    baseline = rect->yBottom + (rectHeight - height) / 2 + fm.lMaxDescender;
  }

  if (flags & DT_QUERYEXTENT) {
    *rect = {x, baseline - fm.lMaxDescender, x + width, baseline + fm.lMaxAscender};
    return static_cast<LONG>(consumed);
  }

  if (flags & DT_TEXTATTRS) {
    foreground = ps->color;
    background = ps->backColor;
  }
  if (!IsValidColor(*ps, foreground) || !IsValidColor(*ps, background)) return 0;
  const COLOR bg = ResolveColor(*ps, background, true);
  COLOR fg = ResolveColor(*ps, foreground, false);
  if (flags & DT_HALFTONE) fg = Halftone(fg, bg);

  if (flags & DT_ERASERECT) PaintRect(*ps, *rect, bg, FM_OVERPAINT);
  ShowText(*ps, {x, baseline}, text, fg, rect);

  // Underlines and strikeouts are whole pixel rows, clipped to the rectangle like the text.
  auto bar = [&](LONG from, LONG to, LONG top, LONG thickness) {
    RECTL r{std::max(from, rect->xLeft), std::max(top - thickness, rect->yBottom), std::min(to, rect->xRight),
            std::min(top, rect->yTop)};
    PaintRect(*ps, r, fg, FM_OVERPAINT);
  };
  const LONG underlineTop = baseline - fm.lUnderscorePosition + 1;
  if ((flags & DT_MNEMONIC) && line.mnemonic < shown) {
    LONG from = x + font.Width(text.substr(0, line.mnemonic));
    LONG to = x + font.Width(text.substr(0, std::min(line.mnemonicEnd, shown)));
    bar(from, to, underlineTop, fm.lUnderscoreSize);
  }
  if (flags & DT_UNDERSCORE) bar(x, x + width, underlineTop, fm.lUnderscoreSize);
  if (flags & DT_STRIKEOUT) {
    bar(x, x + width, baseline + fm.lStrikeoutPosition, fm.lStrikeoutSize);
  }
  return static_cast<LONG>(consumed);
}

}  // namespace pm::gpi

using pm::gpi::LookupPS;

LONG GpiCharStringAt(HPS hps, const POINTL* pptlPoint, LONG lCount, PCSZ pchString) {
  auto ps = LookupPS(hps);
  if (!ps || !pptlPoint) return GPI_ERROR;
  return pm::gpi::CharStringAt(*ps, *pptlPoint, lCount, pchString);
}

LONG GpiCharString(HPS hps, LONG lCount, PCSZ pchString) {
  auto ps = LookupPS(hps);
  if (!ps) return GPI_ERROR;
  return pm::gpi::CharStringAt(*ps, ps->position, lCount, pchString);
}

BOOL GpiQueryTextBox(HPS hps, LONG lCount1, PCSZ pchString, LONG lCount2, PPOINTL aptlPoints) {
  auto ps = LookupPS(hps);
  if (!ps || lCount1 < 0 || (lCount1 > 0 && !pchString) || lCount2 < 0 || (lCount2 > 0 && !aptlPoints)) {
    return FALSE;
  }
  const FONTMETRICS& fm = ps->font->metrics;
  LONG width = ps->font->Width(std::string_view(pchString ? pchString : "", static_cast<size_t>(lCount1)));
  const POINTL box[TXTBOX_COUNT] = {
      {0, fm.lMaxAscender},        // TXTBOX_TOPLEFT
      {0, -fm.lMaxDescender},      // TXTBOX_BOTTOMLEFT
      {width, fm.lMaxAscender},    // TXTBOX_TOPRIGHT
      {width, -fm.lMaxDescender},  // TXTBOX_BOTTOMRIGHT
      {width, 0},                  // TXTBOX_CONCAT
  };
  for (LONG i = 0; i < lCount2 && i < TXTBOX_COUNT; ++i) aptlPoints[i] = box[i];
  return TRUE;
}

BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics) {
  auto ps = LookupPS(hps);
  if (!ps || lMetricsLength < 0 || (lMetricsLength > 0 && !pfmMetrics)) return FALSE;
  if (lMetricsLength == 0) return TRUE;
  std::memcpy(pfmMetrics, &ps->font->metrics,
              std::min(static_cast<size_t>(lMetricsLength), sizeof(FONTMETRICS)));
  return TRUE;
}
