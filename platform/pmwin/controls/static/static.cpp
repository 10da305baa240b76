// Static controls (WC_STATIC): text with the DT_* alignments of its style, an icon, a group box,
// and filled or framed rectangles.
#include "pmwin/control.h"
#include "pmwin/draw.h"
#include "pmwin/resources.h"

#include <pm/pmdlg.h>

#include "pmwin/win.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace pm::win {
namespace {

using Result = std::optional<MRESULT>;

// Lives from WM_CREATE to WM_DESTROY; handlers check DataOf for null because a message may find no
// state attached.
struct StaticData {
  HPOINTER icon = NULLHANDLE;
};

// Leaving SS_AUTOSIZE out lets a style that carries it still compare equal to its plain type.
constexpr ULONG kTypeMask = 0x007F & ~SS_AUTOSIZE;
constexpr ULONG kTextFlags =
    DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_WORDBREAK | DT_MNEMONIC | DT_HALFTONE;

ULONG Type(HWND hwnd) {
  return WinQueryWindowULong(hwnd, QWL_STYLE) & kTypeMask;
}
StaticData* DataOf(HWND hwnd) {
  return StateOf<StaticData>(hwnd);
}

// An icon static names its pointer in its text: "#12" is pointer 12 of the program's resources.
void LoadIconFromText(HWND hwnd) {
  StaticData* data = DataOf(hwnd);
  if (!data || Type(hwnd) != SS_ICON) return;
  std::string text = WindowText(hwnd);
  // A lone "#" has no number to read and leaves the icon as it was.
  if (text.size() < 2 || text[0] != '#') return;
  char* end = nullptr;
  unsigned long id = std::strtoul(text.c_str() + 1, &end, 10);
  // The digits must reach the end of the text: "#12" loads pointer 12, while "#12a" changes
  // nothing.
  if (end && *end == '\0') data->icon = LoadProgramPointer(static_cast<ULONG>(id));
}

LONG Foreground(HWND hwnd) {
  return PresColor(hwnd, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWSTATICTEXT);
}
LONG Background(HWND hwnd) {
  return PresColor(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND);
}

// Text lines as WinDrawText breaks them: (offset, length) pairs.
std::vector<std::pair<size_t, size_t>> BreakLines(HPS hps, const std::string& text, const RECTL& rect,
                                                  ULONG flags) {
  std::vector<std::pair<size_t, size_t>> lines;
  size_t pos = 0;
  // Each pass measures one line of the remaining text without drawing it, and the count returned
  // is where the next line starts. The cap of 1000 lines and the stop at a count of zero or less
  // keep the loop finite.
  while (pos < text.size() && lines.size() < 1000) {
    // A fresh copy for each pass, since a DT_QUERYEXTENT call writes the measured extent into its
    // rectangle.
    RECTL r = rect;
    LONG used = WinDrawText(hps, static_cast<LONG>(text.size() - pos), text.c_str() + pos, &r, 0, 0,
                            (flags & (DT_WORDBREAK | DT_MNEMONIC)) | DT_QUERYEXTENT);
    if (used <= 0) break;
    lines.emplace_back(pos, static_cast<size_t>(used));
    pos += static_cast<size_t>(used);
  }
  return lines;
}

void PaintText(HWND hwnd, HPS hps, const RECTL& rect) {
  ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
  ULONG flags = (style & kTextFlags) | (WinIsWindowEnabled(hwnd) ? 0 : DT_HALFTONE);
  LONG fore = Foreground(hwnd), back = Background(hwnd);
  FillRgb(hps, rect, back);
  std::string text = WindowText(hwnd);
  // An unbroken text is a single line, so WinDrawText can apply the vertical flags itself.
  if (!(flags & DT_WORDBREAK)) {
    RECTL r = rect;
    WinDrawText(hps, -1, text.c_str(), &r, fore, back, flags);
    return;
  }
  // Broken into lines, the block of lines is placed as the vertical flags say.
  auto lines = BreakLines(hps, text, rect, flags);
  LONG lineHeight = LineHeight(hps);
  LONG height = static_cast<LONG>(lines.size()) * lineHeight;
  LONG top = rect.yTop;
  if (flags & DT_BOTTOM) {
    // y grows upwards: three lines of 16 above a bottom of 0 start at 48, and the last one ends at
    // 0.
    top = rect.yBottom + height;
  } else if (flags & DT_VCENTER) {
    // In a rectangle from 0 to 100, a block 48 high starts at 74 and leaves 26 on either side. A
    // block that is too high gives a negative difference and overhangs top and bottom equally.
    top = rect.yTop - (rect.yTop - rect.yBottom - height) / 2;
  }
  // The vertical flags are dropped because every line now gets a rectangle exactly one line high.
  ULONG lineFlags = flags & (DT_CENTER | DT_RIGHT | DT_MNEMONIC | DT_HALFTONE);
  for (const auto& [offset, length] : lines) {
    RECTL r{rect.xLeft, top - lineHeight, rect.xRight, top};
    WinDrawText(hps, static_cast<LONG>(length), text.c_str() + offset, &r, fore, back,
                lineFlags | DT_WORDBREAK);
    top -= lineHeight;
  }
}

// An etched frame (a dark line with a light one inside it) whose top edge runs through the middle of
// the text line, with the text set into it at the left.
void PaintGroupBox(HWND hwnd, HPS hps, const RECTL& rect) {
  LONG back = Background(hwnd);
  std::string text = WindowText(hwnd);
  LONG lineHeight = LineHeight(hps);
  LONG edgeTop = rect.yTop - lineHeight / 2;
  LONG dark = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0);
  LONG light = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONLIGHT, 0);
  RECTL outer{rect.xLeft, rect.yBottom, rect.xRight - 1, edgeTop};
  RECTL inner{rect.xLeft + 1, rect.yBottom + 1, rect.xRight, edgeTop - 1};
  if (!RectEmpty(inner)) WinDrawBorder(hps, &inner, 1, 1, light, 0, DB_STANDARD);
  // Drawn after the light frame, so the dark line wins where the two cross.
  if (!RectEmpty(outer)) WinDrawBorder(hps, &outer, 1, 1, dark, 0, DB_STANDARD);
  if (text.empty()) return;
  RECTL label{rect.xLeft + 6, rect.yTop - lineHeight, rect.xRight - 6, rect.yTop};
  // Measured in a copy, because the label itself must keep its full width for the drawing below.
  RECTL extent = label;
  WinDrawText(hps, -1, text.c_str(), &extent, 0, 0, DT_LEFT | DT_TOP | DT_MNEMONIC | DT_QUERYEXTENT);
  // The gap reaches two pixels past the text on each side but stops at the label's right end when
  // the text is too long. It is filled before the text is drawn, so that the frame does not run
  // through the letters.
  RECTL gap{label.xLeft - 2, label.yBottom, std::min(label.xRight, extent.xRight + 2), label.yTop};
  FillRgb(hps, gap, back);
  WinDrawText(hps, -1, text.c_str(), &label, Foreground(hwnd), back,
              DT_LEFT | DT_TOP | DT_MNEMONIC | (WinIsWindowEnabled(hwnd) ? 0 : DT_HALFTONE));
}

void PaintIcon(HWND hwnd, HPS hps, const RECTL& rect) {
  StaticData* data = DataOf(hwnd);
  SIZEL size{};
  // Without a pointer whose size can be found, nothing is painted.
  if (!data || !PointerSize(data->icon, &size)) return;
  // Centred: an icon 32 wide in a width of 100 starts 34 from the left. A larger icon overhangs
  // both sides.
  LONG x = rect.xLeft + (rect.xRight - rect.xLeft - size.cx) / 2;
  LONG y = rect.yBottom + (rect.yTop - rect.yBottom - size.cy) / 2;
  DrawPointer(hps, data->icon, x, y, !WinIsWindowEnabled(hwnd));
}

LONG Halftone(LONG a, LONG b) {
  // Each 8-bit channel is averaged on its own so that no carry spills into the next: 0xFF and 0x00
  // give 0x7F.
  auto mix = [&](int shift) { return (((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2 << shift; };
  return mix(16) | mix(8) | mix(0);
}

Result Paint(HWND hwnd) {
  RECTL update, rect;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
  UseRgb(hps);
  WinQueryWindowRect(hwnd, &rect);
  // Rectangles and frames fall back to the window frame colour; texts choose their own default in
  // Foreground.
  LONG fore = PresColor(hwnd, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWFRAME);
  LONG back = Background(hwnd);
  switch (Type(hwnd)) {
    case SS_TEXT: PaintText(hwnd, hps, rect); break;
    case SS_GROUPBOX: PaintGroupBox(hwnd, hps, rect); break;
    case SS_ICON: PaintIcon(hwnd, hps, rect); break;
    case SS_FGNDRECT: FillRgb(hps, rect, fore); break;
    case SS_BKGNDRECT: FillRgb(hps, rect, back); break;
    case SS_HALFTONERECT: FillRgb(hps, rect, Halftone(fore, back)); break;
    case SS_FGNDFRAME: WinDrawBorder(hps, &rect, 1, 1, fore, 0, DB_STANDARD); break;
    case SS_BKGNDFRAME: WinDrawBorder(hps, &rect, 1, 1, back, 0, DB_STANDARD); break;
    case SS_HALFTONEFRAME: WinDrawBorder(hps, &rect, 1, 1, Halftone(fore, back), 0, DB_STANDARD); break;
    default: break;
  }
  // Reached for every type, even an unknown one, because WinBeginPaint must be paired with
  // WinEndPaint.
  WinEndPaint(hps);
  return MRFROMLONG(0);
}

Result OnCreate(HWND hwnd) {
  // The state must be attached before the text is read, as LoadIconFromText does nothing without
  // it.
  AttachState(hwnd, std::make_unique<StaticData>());
  LoadIconFromText(hwnd);
  // FALSE lets the creation of the window go on.
  return MRFROMLONG(FALSE);
}

Result OnDestroy(HWND hwnd) {
  ReleaseState<StaticData>(hwnd);
  // An empty result passes WM_DESTROY on to the default procedure as well.
  return std::nullopt;
}

Result OnSetHandle(HWND hwnd, HPOINTER icon) {
  StaticData* data = DataOf(hwnd);
  if (!data) return MRFROMLONG(FALSE);
  // Only the handle is stored; the icon it replaces is not destroyed here.
  data->icon = icon;
  WinInvalidateRect(hwnd, nullptr, FALSE);
  return MRFROMLONG(TRUE);
}

Result OnQueryHandle(HWND hwnd) {
  StaticData* data = DataOf(hwnd);
  return MRFROMLONG(data ? data->icon : NULLHANDLE);
}

Result OnSetWindowParams(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  // The default procedure goes first so that the text read afterwards is the new one. A new text
  // that names no pointer keeps the present icon.
  MRESULT result = WinDefWindowProc(hwnd, WM_SETWINDOWPARAMS, mp1, mp2);
  LoadIconFromText(hwnd);
  WinInvalidateRect(hwnd, nullptr, FALSE);
  return result;
}

// An empty result means that the message still goes to WinDefWindowProc; a value is the final
// answer.
Result Dispatch(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: return OnCreate(hwnd);
    case WM_DESTROY: return OnDestroy(hwnd);
    case WM_PAINT: return Paint(hwnd);
    case SM_SETHANDLE: return OnSetHandle(hwnd, LONGFROMMP(mp1));
    case SM_QUERYHANDLE: return OnQueryHandle(hwnd);
    case WM_SETWINDOWPARAMS: return OnSetWindowParams(hwnd, mp1, mp2);
    case WM_PRESPARAMCHANGED:
    // Colours, font or the halftone of a disabled control may have changed, so it is repainted,
    // and the default procedure still gets the message.
    case WM_ENABLE: WinInvalidateRect(hwnd, nullptr, FALSE); return std::nullopt;
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_STATIC);
    case WM_HITTEST:
      // A group box surrounds other controls, so the mouse must reach what lies beneath it.
      if (StaticLetsMouseThrough(WinQueryWindowULong(hwnd, QWL_STYLE))) return MRFROMLONG(HT_TRANSPARENT);
      return std::nullopt;
    case WM_MATCHMNEMONIC: return MRFROMLONG(MatchesMnemonic(hwnd, SHORT1FROMMP(mp1)));
    default: return std::nullopt;
  }
}

}  // namespace

bool StaticLetsMouseThrough(ULONG style) {
  return (style & kTypeMask) == SS_GROUPBOX;
}

MRESULT EXPENTRY StaticWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // The test is whether there is a result, not what it holds: an answer of 0 or FALSE counts as
  // handled too.
  if (Result handled = Dispatch(hwnd, msg, mp1, mp2)) return *handled;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm::win
