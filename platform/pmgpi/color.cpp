// Colour indices, the system colours of the grey 3-D look, and colour attributes of presentation spaces.
#include "pmgpi/gpi.h"

#include <array>

namespace pm::gpi {
namespace {

// CLR_BACKGROUND (0) to CLR_PALEGRAY (15) without a presentation space.
constexpr std::array<COLOR, 16> kIndexColors = {
    0xFFFFFF,  // CLR_BACKGROUND
    0x0000FF,  // CLR_BLUE
    0xFF0000,  // CLR_RED
    0xFF00FF,  // CLR_PINK
    0x00FF00,  // CLR_GREEN
    0x00FFFF,  // CLR_CYAN
    0xFFFF00,  // CLR_YELLOW
    0x000000,  // CLR_NEUTRAL
    0x808080,  // CLR_DARKGRAY
    0x000080,  // CLR_DARKBLUE
    0x800000,  // CLR_DARKRED
    0x800080,  // CLR_DARKPINK
    0x008000,  // CLR_DARKGREEN
    0x008080,  // CLR_DARKCYAN
    0x808000,  // CLR_BROWN
    0xCCCCCC,  // CLR_PALEGRAY
};

// The shades that recur in kSystemColors, written as 0xRRGGBB with red in the highest byte:
// kTitle, 0x000080, is a dark blue.
constexpr COLOR kFace = 0xCCCCCC;
constexpr COLOR kLight = 0xFFFFFF;
constexpr COLOR kDark = 0x808080;
constexpr COLOR kTitle = 0x000080;

// SystemColor reads rgb alone; index is there so that TableIsInOrder can check that a row stands
// in its own place.
struct SystemColorEntry {
  LONG index;
  COLOR rgb;
};

// The size comes from the inclusive range SYSCLR_FIRST to SYSCLR_LAST. One row too many does not
// compile, and a missing row shifts or zeroes an index, which the order check below refuses.
constexpr std::array<SystemColorEntry, SYSCLR_LAST - SYSCLR_FIRST + 1> kSystemColors = {{
    {SYSCLR_DISABLEDTEXT, kDark},
    {SYSCLR_SHADOWHILITEBGND, kDark},
    {SYSCLR_SHADOWHILITEFGND, kLight},
    {SYSCLR_SHADOWTEXT, kDark},
    {SYSCLR_ENTRYFIELD, 0xFFFFFF},
    {SYSCLR_MENUDISABLEDTEXT, kDark},
    {SYSCLR_MENUHILITE, 0xFFFFFF},
    {SYSCLR_MENUHILITEBGND, kTitle},
    {SYSCLR_PAGEBACKGROUND, 0xFFFFFF},
    {SYSCLR_FIELDBACKGROUND, kFace},
    {SYSCLR_BUTTONLIGHT, kLight},
    {SYSCLR_BUTTONMIDDLE, kFace},
    {SYSCLR_BUTTONDARK, kDark},
    {SYSCLR_BUTTONDEFAULT, 0x000000},
    {SYSCLR_TITLEBOTTOM, kDark},
    {SYSCLR_SHADOW, kDark},
    {SYSCLR_ICONTEXT, 0xFFFFFF},
    {SYSCLR_DIALOGBACKGROUND, kFace},
    {SYSCLR_HILITEFOREGROUND, 0xFFFFFF},
    {SYSCLR_HILITEBACKGROUND, kTitle},
    {SYSCLR_INACTIVETITLETEXTBGND, kFace},
    {SYSCLR_ACTIVETITLETEXTBGND, kTitle},
    {SYSCLR_INACTIVETITLETEXT, kDark},
    {SYSCLR_ACTIVETITLETEXT, 0xFFFFFF},
    {SYSCLR_OUTPUTTEXT, 0x000000},
    {SYSCLR_WINDOWSTATICTEXT, 0x000080},
    {SYSCLR_SCROLLBAR, 0xE0E0E0},
    {SYSCLR_BACKGROUND, 0x008080},
    {SYSCLR_ACTIVETITLE, kTitle},
    {SYSCLR_INACTIVETITLE, kFace},
    {SYSCLR_MENU, kFace},
    {SYSCLR_WINDOW, 0xFFFFFF},
    {SYSCLR_WINDOWFRAME, 0x000000},
    {SYSCLR_MENUTEXT, 0x000000},
    {SYSCLR_WINDOWTEXT, 0x000000},
    {SYSCLR_TITLETEXT, 0xFFFFFF},
    {SYSCLR_ACTIVEBORDER, kFace},
    {SYSCLR_INACTIVEBORDER, kFace},
    {SYSCLR_APPWORKSPACE, kFace},
    {SYSCLR_HELPBACKGROUND, 0xFFFFFF},
    {SYSCLR_HELPTEXT, 0x000000},
    {SYSCLR_HELPHILITE, 0x008080},
}};

// Row i must carry SYSCLR_FIRST + i. It runs at compile time, so swapping two rows stops the build
// instead of giving two system colours each other's value.
constexpr bool TableIsInOrder() {
  for (size_t i = 0; i < kSystemColors.size(); ++i) {
    if (kSystemColors[i].index != SYSCLR_FIRST + static_cast<LONG>(i)) return false;
  }
  return true;
}
static_assert(TableIsInOrder(), "kSystemColors is indexed by SYSCLR_* - SYSCLR_FIRST");

// Both ends belong to the range. SystemColor relies on this test to keep its subscript within the
// table.
bool IsSystemIndex(LONG index) {
  return index >= SYSCLR_FIRST && index <= SYSCLR_LAST;
}
// Accepts two separate ranges: the system colours, and CLR_FALSE up to -1. A negative value
// outside both is refused.
bool IsNegativeIndex(LONG index) {
  return IsSystemIndex(index) || (index >= CLR_FALSE && index < 0);
}

}  // namespace

COLOR SystemColor(LONG sysclrIndex) {
  // Row 2, for example, is read for SYSCLR_FIRST + 2 and gives kLight. An index outside the range
  // gives 0, which is black and cannot be told from a real black entry.
  return IsSystemIndex(sysclrIndex) ? kSystemColors[sysclrIndex - SYSCLR_FIRST].rgb : 0;
}

// Works without a presentation space, so CLR_DEFAULT is plain black here; ResolveColor answers it
// from the space's own defaults before it gets this far.
COLOR IndexColor(LONG clrIndex) {
  switch (clrIndex) {
    case CLR_FALSE: return 0x000000;
    case CLR_TRUE: return 0xFFFFFF;
    case CLR_DEFAULT: return 0x000000;
    case CLR_WHITE: return 0xFFFFFF;
    case CLR_BLACK: return 0x000000;
    default: break;
  }
  // Index 4 gives 0x00FF00. The remaining negative values, and 16 and above, go on to SystemColor,
  // which answers black for those it does not know.
  if (clrIndex >= 0 && clrIndex < static_cast<LONG>(kIndexColors.size())) return kIndexColors[clrIndex];
  return SystemColor(clrIndex);
}

bool IsValidColor(const PresentationSpace& ps, LONG color) {
  if (IsNegativeIndex(color)) return true;
  // In RGB mode 20 is the colour 0x000014 and valid; in index mode it is refused, since only 0 to
  // 15 exist there. The negative indices pass in both modes.
  if (ps.rgbMode) return color >= 0 && color <= 0xFFFFFF;
  return color >= 0 && color < static_cast<LONG>(kIndexColors.size());
}

// Turns a stored attribute into a colour. The order of the tests matters, because the same number
// can be an index or an RGB value; `background` affects CLR_DEFAULT only.
COLOR ResolveColor(const PresentationSpace& ps, LONG color, bool background) {
  if (color == CLR_DEFAULT) return background ? ps.defaultBackground : ps.defaultForeground;
  // This must come before the next two tests: CLR_BACKGROUND is 0, so in RGB mode a black of 0
  // would otherwise turn into the default background.
  if (ps.rgbMode && color >= 0) return static_cast<COLOR>(color) & 0xFFFFFF;
  // In index mode these two follow the space's defaults, not the fixed white and black that
  // kIndexColors holds for them.
  if (color == CLR_BACKGROUND) return ps.defaultBackground;
  if (color == CLR_NEUTRAL) return ps.defaultForeground;
  return IndexColor(color);
}

}  // namespace pm::gpi

using pm::gpi::LookupPS;

BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG /*lStart*/, LONG /*lCount*/,
                            PLONG /*alTable*/) {
  auto ps = LookupPS(hps);
  if (!ps) return FALSE;
  // Only the two whole-table modes exist here; loading entries of a logical table does not.
  if (lFormat == LCOLF_RGB && (flOptions & LCOL_RESET)) {
    ps->rgbMode = true;
    return TRUE;
  }
  if (lFormat == LCOLF_DEFAULT) {
    // Without LCOL_RESET the call still succeeds but leaves the mode as it was.
    if (flOptions & LCOL_RESET) ps->rgbMode = false;
    return TRUE;
  }
  return FALSE;
}

LONG GpiQueryRGBColor(HPS hps, ULONG /*flOptions*/, LONG lColorIndex) {
  auto ps = LookupPS(hps);
  if (!ps || !IsValidColor(*ps, lColorIndex)) return GPI_ALTERROR;
  // Resolved as a foreground, so CLR_DEFAULT answers the space's default foreground.
  return static_cast<LONG>(ResolveColor(*ps, lColorIndex, false));
}

BOOL GpiSetColor(HPS hps, LONG lColor) {
  auto ps = LookupPS(hps);
  if (!ps || !IsValidColor(*ps, lColor)) return FALSE;
  // Stored as given, not resolved, so GpiQueryColor hands back the same index. A refused colour
  // leaves the old one in place.
  ps->color = lColor;
  return TRUE;
}

LONG GpiQueryColor(HPS hps) {
  auto ps = LookupPS(hps);
  return ps ? ps->color : GPI_ALTERROR;
}

BOOL GpiSetBackColor(HPS hps, LONG lColor) {
  auto ps = LookupPS(hps);
  if (!ps || !IsValidColor(*ps, lColor)) return FALSE;
  ps->backColor = lColor;
  return TRUE;
}

LONG GpiQueryBackColor(HPS hps) {
  auto ps = LookupPS(hps);
  return ps ? ps->backColor : GPI_ALTERROR;
}
