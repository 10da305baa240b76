// The help window's page (a private class): a panel laid out for the page's width and drawn with its
// headings, lists, examples, notes, tables and links; it scrolls with its scroll bar, the wheel and
// the keys, Tab steps through the links and Enter or a click follows one.
#include "helpmgr/viewer.h"

#include <pm/pmgpi.h>
#include <pm/pmscroll.h>

#include "access/access.h"
#include "common/utf8.h"
#include "pmgpi/gpi.h"
#include "pmwin/control.h"
#include "pmwin/draw.h"
#include "pmwin/win.h"

#include <algorithm>
#include <array>
#include <memory>

namespace pm::help {
namespace {

using Result = std::optional<MRESULT>;

constexpr ULONG kScrollId = 1;
constexpr LONG kLineStep = 40;  // pixels a line of scrolling moves, about two lines of text

// Indexed by the value of FontRole, so the order must match the enumerators: Body, Emphasis,
// Strong, Code, Title, Heading2, Heading3. Each name is a point size and a face.
constexpr std::array<const char*, static_cast<size_t>(FontRole::kCount)> kFontNames = {
    "11.Helv", "11.Helv Italic", "11.Helv Bold", "10.Courier", "17.Helv Bold", "13.Helv Bold", "11.Helv Bold",
};

struct InkColor {
  Ink ink;
  LONG rgb;
};
constexpr InkColor kInks[] = {
    {Ink::Text, 0x1F2328}, {Ink::Link, 0x0B5CAD}, {Ink::Heading, 0x0F3D66}, {Ink::Code, 0x6E2B0C},
    {Ink::Muted, 0x5A6573},
};

struct DecorationColor {
  Decoration::Kind kind;
  LONG rgb;
};
constexpr DecorationColor kDecorations[] = {
    {Decoration::Kind::ExampleBox, 0xF2F4F7}, {Decoration::Kind::NoteBox, 0xFFF6DB},
    {Decoration::Kind::NoteBar, 0xE0A800},    {Decoration::Kind::TableRule, 0xE4E7EB},
    {Decoration::Kind::HeaderRule, 0xB8C2CC},
};
constexpr LONG kPaper = 0xFFFFFF;
constexpr LONG kExampleEdge = 0xD5DAE0;

// Widths and heights of text in the page's real fonts.
class FontMeasure : public Measure {
 public:
  LONG Width(FontRole font, std::string_view utf8) const override {
    return gpi::TextWidth(FontNameOf(font), utf8.data(), utf8.size());
  }
  FontBox Box(FontRole font) const override {
    FONTMETRICS fm{};
    gpi::QueryFontMetrics(FontNameOf(font), &fm);
    return FontBox{fm.lMaxAscender, fm.lMaxDescender};
  }
};

// The state of one page window. The library and the panel are borrowed: the panel must outlive its
// time on show, because a change of width lays it out again from the source.
struct TextView {
  const Library* library = nullptr;
  const Panel* panel = nullptr;
  std::string heading;
  PageLayout layout;
  LONG laidOutFor = -1;  // the width the layout was made for
  LONG scroll = 0;       // pixels of the page above the window's top
  // An index into layout.links, or -1 when no link is chosen.
  int focusLink = -1;
  HWND bar = NULLHANDLE;
};

TextView* DataOf(HWND hwnd) {
  return win::StateOf<TextView>(hwnd);
}

// A window's own rectangle starts at 0,0, so its right and top edges are the width and the height.
SIZEL SizeOf(HWND hwnd) {
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  return SIZEL{r.xRight, r.yTop};
}

LONG PageWidth(HWND hwnd) {
  // The scroll bar's width is taken off even when the page is short enough not to scroll. The text
  // width thus never depends on the page's height, which itself comes out of the layout. A very
  // narrow window gives 0, not a negative width.
  return std::max<LONG>(SizeOf(hwnd).cx - WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL), 0);
}

LONG MaxScroll(HWND hwnd, const TextView& v) {
  // A page 900 high in a window 400 high can scroll by 500; a page that fits gives 0.
  return std::max<LONG>(v.layout.height - SizeOf(hwnd).cy, 0);
}

void UpdateBar(HWND hwnd, TextView& v) {
  LONG max = MaxScroll(hwnd, v);
  // The limit may have shrunk since the position was set, after a resize or a new panel, so the
  // position is brought back into range before the bar is told.
  v.scroll = std::clamp<LONG>(v.scroll, 0, max);
  WinSendMsg(v.bar, SBM_SETSCROLLBAR, MPFROMSHORT(v.scroll), MPFROM2SHORT(0, max));
  WinSendMsg(v.bar, SBM_SETTHUMBSIZE, MPFROM2SHORT(SizeOf(hwnd).cy, std::max<LONG>(v.layout.height, 1)), MPVOID);
}

void LayOut(HWND hwnd, TextView& v) {
  LONG width = PageWidth(hwnd);
  if (v.panel) v.layout = LayOutPanel(*v.panel, v.heading, width, FontMeasure());
  // Recorded even when there is no panel yet, or Paint would find the widths unequal and come back
  // here at each painting.
  v.laidOutFor = width;
  UpdateBar(hwnd, v);
}

void ScrollTo(HWND hwnd, TextView& v, LONG to) {
  LONG held = std::clamp<LONG>(to, 0, MaxScroll(hwnd, v));
  // Nothing is repainted when the position does not change, such as on a further step down at the
  // end of the page.
  if (held == v.scroll) return;
  v.scroll = held;
  UpdateBar(hwnd, v);
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

// Page rectangles in window coordinates, y upwards.
RECTL OnWindow(HWND hwnd, const TextView& v, const PageRect& r) {
  LONG cy = SizeOf(hwnd).cy;
  return RECTL{r.left, cy - (r.bottom - v.scroll), r.right, cy - (r.top - v.scroll)};
}

// ---- Painting -----------------------------------------------------------------------------------------

LONG InkRgb(Ink ink) {
  for (const InkColor& c : kInks) {
    if (c.ink == ink) return c.rgb;
  }
  return 0;
}

void PaintDecoration(HPS hps, HWND hwnd, const TextView& v, const Decoration& d) {
  RECTL r = OnWindow(hwnd, v, d.rect);
  for (const DecorationColor& c : kDecorations) {
    if (c.kind == d.kind) win::FillRgb(hps, r, c.rgb);
  }
  // The edge is drawn after the fill, which would otherwise cover it.
  if (d.kind == Decoration::Kind::ExampleBox) WinDrawBorder(hps, &r, 1, 1, kExampleEdge, 0, DB_STANDARD);
}

void PaintRun(HPS hps, HWND hwnd, const TextView& v, const Run& run) {
  LONG cy = SizeOf(hwnd).cy;
  gpi::SetFont(hps, FontNameOf(run.font));
  GpiSetColor(hps, InkRgb(run.ink));
  POINTL at{run.x, cy - (run.baseline - v.scroll)};
  GpiCharStringAt(hps, &at, static_cast<LONG>(run.text.size()), run.text.c_str());
}

void PaintLinks(HPS hps, HWND hwnd, const TextView& v) {
  for (size_t i = 0; i < v.layout.links.size(); ++i) {
    for (const PageRect& box : v.layout.links[i].boxes) {
      RECTL r = OnWindow(hwnd, v, box);
      // A line one pixel high, two pixels above the bottom of the box. A link broken over several
      // runs has a box for each and is underlined piece by piece.
      RECTL underline{r.xLeft, r.yBottom + 2, r.xRight, r.yBottom + 3};
      win::FillRgb(hps, underline, InkRgb(Ink::Link));
      // The mark shows only while the page has the keyboard focus, and it surrounds each box of
      // the chosen link.
      if (static_cast<int>(i) == v.focusLink && WinQueryFocus(HWND_DESKTOP) == hwnd) {
        RECTL focus{r.xLeft - 2, r.yBottom, r.xRight + 2, r.yTop + 1};
        win::DrawFocusRect(hps, focus, InkRgb(Ink::Link));
      }
    }
  }
}

Result Paint(HWND hwnd, TextView& v) {
  // Done before painting starts, since a new layout may also move the scroll position that the
  // drawing below relies on.
  if (v.laidOutFor != PageWidth(hwnd)) LayOut(hwnd, v);
  RECTL update;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
  // The colours here are RGB values and not indexes, so the presentation space is switched over
  // before the first of them is used.
  win::UseRgb(hps);
  win::FillRgb(hps, update, kPaper);
  // Boxes and rules go first so that the text lies on top of them.
  for (const Decoration& d : v.layout.decorations) PaintDecoration(hps, hwnd, v, d);
  LONG cy = SizeOf(hwnd).cy;
  for (const Run& run : v.layout.runs) {
    LONG y = cy - (run.baseline - v.scroll);
    // Only the baseline is compared, while letters reach above and below it. The margin of 40
    // pixels keeps a line that is partly inside the update area from being left out.
    if (y < update.yBottom - 40 || y > update.yTop + 40) continue;
    PaintRun(hps, hwnd, v, run);
  }
  PaintLinks(hps, hwnd, v);
  WinEndPaint(hps);
  return MRFROMLONG(0);
}

// ---- Links --------------------------------------------------------------------------------------------

void Follow(HWND hwnd, const TextView& v, int link) {
  if (link < 0 || link >= static_cast<int>(v.layout.links.size())) return;
  HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  if (owner) {
    WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(WinQueryWindowUShort(hwnd, QWS_ID), kLinkFollowed),
               MPFROMLONG(v.layout.links[link].target));
  }
}

// Tab and Shift+Tab step through the links, scrolling the next one into view. A link whose text
// is blank (a damaged library can hold one) has no place on the page and is stepped over.
void StepLink(HWND hwnd, TextView& v, int step) {
  int n = static_cast<int>(v.layout.links.size());
  int next = v.focusLink;
  for (int tried = 0; tried < n; ++tried) {
    // With no link chosen, a forward step starts at the first and a backward step at the last.
    // Otherwise it wraps: with 3 links, going back from 0 gives (0 - 1 + 3) % 3 = 2. Adding n
    // keeps the remainder from being negative.
    next = next < 0 ? (step > 0 ? 0 : n - 1) : (next + step + n) % n;
    if (!v.layout.links[next].boxes.empty()) break;
  }
  // Reached with nothing to choose when the page has no links or when none of them has a box; the
  // chosen link then stays as it was.
  if (next < 0 || v.layout.links[next].boxes.empty()) return;
  v.focusLink = next;
  const PageRect& box = v.layout.links[next].boxes.front();
  LONG cy = SizeOf(hwnd).cy;
  if (box.top < v.scroll) ScrollTo(hwnd, v, box.top - kLineStep);
  // Leaves one scroll step of room past the link. For a box ending at 516 in a window 400 high,
  // the page scrolls to 516 - 400 + 40 = 156.
  if (box.bottom > v.scroll + cy) ScrollTo(hwnd, v, box.bottom - cy + kLineStep);
  // ScrollTo repaints only when the page moves, but the focus mark has to move in any case.
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

int LinkAt(HWND hwnd, const TextView& v, POINTL p) {
  for (size_t i = 0; i < v.layout.links.size(); ++i) {
    for (const PageRect& box : v.layout.links[i].boxes) {
      RECTL r = OnWindow(hwnd, v, box);
      // The right and top edges lie outside the box, so a point on the border of two touching
      // boxes belongs to one of them only.
      if (p.x >= r.xLeft && p.x < r.xRight && p.y >= r.yBottom && p.y < r.yTop) return static_cast<int>(i);
    }
  }
  return -1;
}

// ---- Input -----------------------------------------------------------------------------------------------

Result OnScroll(HWND hwnd, TextView& v, MPARAM mp2) {
  // A page step keeps 40 pixels of the old view in sight: 360 in a window 400 high. In a tiny
  // window it is still at least one line step, so the page keeps moving.
  LONG page = std::max<LONG>(SizeOf(hwnd).cy - kLineStep, kLineStep);
  switch (SHORT2FROMMP(mp2)) {
    case SB_LINEUP: ScrollTo(hwnd, v, v.scroll - kLineStep); break;
    case SB_LINEDOWN: ScrollTo(hwnd, v, v.scroll + kLineStep); break;
    case SB_PAGEUP: ScrollTo(hwnd, v, v.scroll - page); break;
    case SB_PAGEDOWN: ScrollTo(hwnd, v, v.scroll + page); break;
    case SB_SLIDERTRACK:
    case SB_SLIDERPOSITION: ScrollTo(hwnd, v, static_cast<SHORT>(SHORT1FROMMP(mp2))); break;
    default: break;
  }
  return MRFROMLONG(0);
}

struct ScrollKey {
  USHORT key;
  USHORT command;
};
constexpr ScrollKey kScrollKeys[] = {
    {VK_UP, SB_LINEUP}, {VK_DOWN, SB_LINEDOWN}, {VK_PAGEUP, SB_PAGEUP}, {VK_PAGEDOWN, SB_PAGEDOWN},
};

Result OnChar(HWND hwnd, TextView& v, MPARAM mp1, MPARAM mp2) {
  USHORT flags = SHORT1FROMMP(mp1);
  USHORT vkey = SHORT2FROMMP(mp2);
  if ((flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY)) return std::nullopt;
  USHORT shift = flags & (KC_SHIFT | KC_CTRL | KC_ALT);
  // Keys held with Ctrl or Alt are left to the default procedure, and Shift is accepted only for
  // the two tab keys.
  if (shift == 0 || (shift == KC_SHIFT && (vkey == VK_TAB || vkey == VK_BACKTAB))) {
    for (const ScrollKey& k : kScrollKeys) {
      // Each of these keys is turned into a scroll command in the high half of the parameter,
      // where OnScroll expects it, so keys and bar move by the same amounts.
      if (k.key == vkey) return OnScroll(hwnd, v, MPFROM2SHORT(0, k.command));
    }
    switch (vkey) {
      case VK_HOME: ScrollTo(hwnd, v, 0); return MRFROMLONG(TRUE);
      case VK_END: ScrollTo(hwnd, v, MaxScroll(hwnd, v)); return MRFROMLONG(TRUE);
      case VK_TAB: StepLink(hwnd, v, shift ? -1 : 1); return MRFROMLONG(TRUE);
      case VK_BACKTAB: StepLink(hwnd, v, -1); return MRFROMLONG(TRUE);
      case VK_NEWLINE:
      case VK_ENTER:
      case VK_SPACE:
        // Without a chosen link the key is not used here and goes on to the default procedure.
        if (v.focusLink < 0) return std::nullopt;
        Follow(hwnd, v, v.focusLink);
        return MRFROMLONG(TRUE);
      default: break;
    }
  }
  return std::nullopt;
}

Result OnButtonDown(HWND hwnd, MPARAM mp1) {
  if (WinQueryFocus(HWND_DESKTOP) != hwnd) WinSetFocus(HWND_DESKTOP, hwnd);
  // Fetched after the focus change, because that sends messages to other windows and the page
  // might be gone by the time it returns.
  TextView* v = DataOf(hwnd);
  if (!v) return MRFROMLONG(TRUE);
  POINTL p{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
  int link = LinkAt(hwnd, *v, p);
  if (link >= 0) {
    // Set before following: if the owner shows a new panel, SetPage clears the choice, and setting
    // it afterwards would mark an unrelated link on the new page.
    v->focusLink = link;
    Follow(hwnd, *v, link);
  }
  return MRFROMLONG(TRUE);
}

// ---- Life ---------------------------------------------------------------------------------------------------

Result OnSize(HWND hwnd, TextView& v) {
  LONG bar = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
  SIZEL size = SizeOf(hwnd);
  WinSetWindowPos(v.bar, NULLHANDLE, size.cx - bar, 0, bar, size.cy, SWP_MOVE | SWP_SIZE | SWP_SHOW);
  LayOut(hwnd, v);
  WinInvalidateRect(hwnd, nullptr, FALSE);
  return std::nullopt;
}

Result OnCreate(HWND hwnd) {
  auto v = std::make_unique<TextView>();
  // The page is both parent and owner of the bar, so the bar's WM_VSCROLL messages arrive here. It
  // has no size until the first WM_SIZE places it.
  v->bar = WinCreateWindow(hwnd, WC_SCROLLBAR, nullptr, SBS_VERT | WS_VISIBLE, 0, 0, 0, 0, hwnd, HWND_TOP,
                           kScrollId, nullptr, nullptr);
  win::AttachState(hwnd, std::move(v));
  return MRFROMLONG(FALSE);
}

// The page's text as it reads: a line for each line of the page. It is the window's text, which
// assistive technology reads.
std::string PageText(const TextView& v) {
  std::string text;
  const Run* last = nullptr;
  for (const Run& run : v.layout.runs) {
    // Runs on the same baseline form one line. Baselines 30, 30 and 50 with the texts a, b and c
    // give ab, a line break, then c.
    if (last && run.baseline != last->baseline) text += '\n';
    text += run.text;
    last = &run;
  }
  return text;
}

Result OnQueryWindowParams(const TextView& v, WNDPARAMS* wp) {
  if (!wp) return std::nullopt;
  std::string text = PageText(v);
  if (wp->fsStatus & WPM_CCHTEXT) wp->cchText = static_cast<ULONG>(text.size());
  if ((wp->fsStatus & WPM_TEXT) && wp->pszText && wp->cchText > 0) {
    wp->cchText = static_cast<ULONG>(utf8::CopyPrefix(text, wp->pszText, wp->cchText));
  }
  return MRFROMLONG(TRUE);
}

Result Dispatch(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Handled before the state is looked up, because this message is what creates it; others that
  // arrive earlier fall through to the default procedure.
  if (msg == WM_CREATE) return OnCreate(hwnd);
  TextView* v = DataOf(hwnd);
  if (!v) return std::nullopt;
  switch (msg) {
    case WM_DESTROY: win::ReleaseState<TextView>(hwnd); return std::nullopt;
    case WM_PAINT: return Paint(hwnd, *v);
    case WM_SIZE: return OnSize(hwnd, *v);
    case WM_VSCROLL: return OnScroll(hwnd, *v, mp2);
    case WM_CHAR: return OnChar(hwnd, *v, mp1, mp2);
    case WM_BUTTON1DOWN: return OnButtonDown(hwnd, mp1);
    // Gaining or losing the focus shows or hides the mark around the chosen link, so the page is
    // repainted.
    case WM_SETFOCUS: WinInvalidateRect(hwnd, nullptr, FALSE); return std::nullopt;
    case WM_QUERYWINDOWPARAMS: return OnQueryWindowParams(*v, static_cast<WNDPARAMS*>(mp1));
    default: return std::nullopt;
  }
}

}  // namespace

// The role must be a real one: kCount would index past the table.
const char* FontNameOf(FontRole role) {
  return kFontNames[static_cast<size_t>(role)];
}

// The panel, its heading and the library are replaced together, and the link choice is dropped
// because its index belonged to the old layout.
void SetPage(HWND text, const Library* library, const Panel* panel, const std::string& heading, LONG scroll) {
  TextView* v = DataOf(text);
  if (!v) return;
  v->library = library;
  v->panel = panel;
  v->heading = heading;
  v->focusLink = -1;
  LayOut(text, *v);
  // Clamped only after the layout, since the limit depends on the new page's height. A position
  // remembered from a taller window or another width may lie beyond the end.
  v->scroll = std::clamp<LONG>(scroll, 0, MaxScroll(text, *v));
  UpdateBar(text, *v);
  WinInvalidateRect(text, nullptr, FALSE);
  access::Tell(text, access::Change::Text);
}

// The current position in page pixels, in the form SetPage takes back to return to the same place.
LONG PageScroll(HWND text) {
  TextView* v = DataOf(text);
  return v ? v->scroll : 0;
}

MRESULT EXPENTRY TextViewWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (Result result = Dispatch(hwnd, msg, mp1, mp2)) return *result;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm::help
