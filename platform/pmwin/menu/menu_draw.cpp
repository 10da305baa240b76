// Menu layout and drawing: vertical popups, action bars and title-bar buttons.
#include "pmwin/menu/menu.h"

#include <pm/pmgpi.h>

#include "pmgpi/gpi.h"
#include "pmwin/draw.h"

#include <algorithm>

namespace pm::win::menu {
namespace {

constexpr LONG kBorder = 2;        // the popup's bevel
constexpr LONG kCheckColumn = 18;  // left of the text: the check mark
constexpr LONG kShortcutGap = 16;  // between the longest label and the shortcut column
constexpr LONG kSeparatorHeight = 6;
constexpr LONG kBarPad = 7;  // each side of an action bar item's text

enum class Shape { Vertical, Bar, TitleButton };

// The title button bit is tested first, so a style with both bits counts as a title button. With
// neither bit the menu is a vertical popup.
Shape ShapeOf(ULONG style) {
  if (style & MS_TITLEBUTTON) return Shape::TitleButton;
  if (style & MS_ACTIONBAR) return Shape::Bar;
  return Shape::Vertical;
}

struct FontInfo {
  std::string name;
  LONG lineHeight = 16;
  LONG descender = 4;
};

// The font name is read under the lock and the metrics are queried after it is released. An empty
// name, or one whose metrics can't be had, is replaced by the default font. If no line height
// comes back even then, the 16 and 4 set in FontInfo stay, so items still get a usable height.
FontInfo FontOf(HWND hwnd) {
  FontInfo info;
  {
    Guard lock(S().mutex);
    if (Window* w = Find(hwnd)) info.name = EffectiveFontLocked(w);
  }
  FONTMETRICS fm{};
  if (info.name.empty() || !pm::gpi::QueryFontMetrics(info.name, &fm)) {
    info.name = pm::gpi::DefaultFont();
    pm::gpi::QueryFontMetrics(info.name, &fm);
  }
  if (fm.lMaxBaselineExt > 0) {
    info.lineHeight = fm.lMaxBaselineExt;
    info.descender = fm.lMaxDescender;
  }
  return info;
}

LONG TextWidth(const FontInfo& font, const std::string& text) {
  return text.empty() ? 0 : pm::gpi::TextWidth(font.name, text.data(), text.size());
}

// A null handle or an unknown image counts as 0 by 0, so the layouts need no special case for it.
SIZEL ImageSize(ULONG handle) {
  const PointerImage* image = handle ? FindPointerImage(handle) : nullptr;
  return image ? SIZEL{image->width, image->height} : SIZEL{0, 0};
}

// Sizes of one item, from which each shape lays out.
struct Measure {
  LONG labelWidth = 0, shortcutWidth = 0, height = 0;
};

// Text is measured as `shown`, without the tildes that only mark the mnemonic, while drawing
// passes `label` and lets DT_MNEMONIC deal with them. With a line height of 16 a text item is 20
// high. A separator has no widths, so it never widens a popup.
Measure MeasureItem(const Item& item, const FontInfo& font) {
  Measure m;
  if (item.style & MIS_SEPARATOR) {
    m.height = kSeparatorHeight;
  } else if (item.style & MIS_BITMAP) {
    SIZEL size = ImageSize(item.handle);
    m.labelWidth = size.cx;
    m.height = size.cy + 4;
  } else {
    ItemText text = SplitItemText(item.text);
    m.labelWidth = TextWidth(font, text.shown);
    m.shortcutWidth = TextWidth(font, text.shortcut);
    m.height = font.lineHeight + 4;
  }
  return m;
}

// Works in two passes because every row is as wide as the widest label and shortcut, which are
// known only after all items are measured. Window coordinates grow upward, so the rows are placed
// from the top edge down. Two items of height 20 give a popup 44 high: the first covers y 22 to
// 42, the second 2 to 22, with the border outside both.
void LayoutVertical(Menu& m, const FontInfo& font) {
  std::vector<Measure> sizes;
  LONG labels = 0, shortcuts = 0, height = 0;
  for (const Item& item : m.items) {
    sizes.push_back(MeasureItem(item, font));
    labels = std::max(labels, sizes.back().labelWidth);
    shortcuts = std::max(shortcuts, sizes.back().shortcutWidth);
    height += sizes.back().height;
  }
  // Set even when no item has a shortcut, because DrawItem also uses it as the right edge of the
  // label. With a widest label of 50 it is 2 + 18 + 50 + 16 = 86.
  m.shortcutColumn = kBorder + kCheckColumn + labels + kShortcutGap;
  // The shortcut gap is counted only when some item has a shortcut. The arrow's width is always
  // reserved, so rows with and without submenus line up.
  LONG width =
      kBorder + kCheckColumn + labels + (shortcuts ? kShortcutGap + shortcuts : 0) + kArrowWidth + kBorder;
  m.preferred = SIZEL{width, height + 2 * kBorder};
  LONG top = m.preferred.cy - kBorder;
  for (size_t i = 0; i < m.items.size(); ++i) {
    m.items[i].rect = RECTL{kBorder, top - sizes[i].height, width - kBorder, top};
    top -= sizes[i].height;
  }
}

// Places the items in one row from the left edge, without wrapping. A label 30 wide gets 30 + 2 *
// 7 = 44, and a separator gets a single pad of 7.
void LayoutBar(Menu& m, const FontInfo& font, SIZEL window) {
  LONG x = 0, height = font.lineHeight + 6;
  std::vector<LONG> widths;
  for (const Item& item : m.items) {
    Measure size = MeasureItem(item, font);
    widths.push_back((item.style & MIS_SEPARATOR) ? kBarPad : size.labelWidth + 2 * kBarPad);
    height = std::max(height, size.height + 2);
  }
  // Items fill the height the bar really has, so a click anywhere between its top and bottom edge
  // hits them. The preferred height still comes from the contents alone, or the bar could not ask
  // for a different size than it was given.
  LONG itemHeight = window.cy > 0 ? window.cy : height;
  for (size_t i = 0; i < m.items.size(); ++i) {
    m.items[i].rect = RECTL{x, 0, x + widths[i], itemHeight};
    x += widths[i];
  }
  m.preferred = SIZEL{x, height};
}

// Only the first item matters here: it covers the whole window, and the others get empty
// rectangles that HitItem can never match. The preferred size is the image plus 4 but at least 20
// each way, so a 16 pixel image gives 20 and a 24 pixel image gives 28.
void LayoutTitleButton(Menu& m, SIZEL window) {
  SIZEL image = m.items.empty() ? SIZEL{0, 0} : ImageSize(m.items[0].handle);
  m.preferred = SIZEL{std::max<LONG>(image.cx + 4, 20), std::max<LONG>(image.cy + 4, 20)};
  for (size_t i = 0; i < m.items.size(); ++i)
    m.items[i].rect = i == 0 ? RECTL{0, 0, window.cx, window.cy} : RECTL{};
}

SIZEL WindowSize(HWND hwnd) {
  RECTL r{};
  WinQueryWindowRect(hwnd, &r);
  return SIZEL{r.xRight, r.yTop};
}

// ---- Drawing ------------------------------------------------------------------------------------------

struct Colors {
  LONG text, background, hiliteText, hiliteBackground, disabledText, face;
};

// The values fill Colors by position, so their order must follow its fields. The face colour is
// read straight from the system colours and is not looked up for the window.
Colors ColorsOf(HWND hwnd) {
  return Colors{PresColor(hwnd, PP_MENUFOREGROUNDCOLOR, 0, SYSCLR_MENUTEXT),
                PresColor(hwnd, PP_MENUBACKGROUNDCOLOR, 0, SYSCLR_MENU),
                PresColor(hwnd, PP_MENUHILITEFGNDCOLOR, 0, SYSCLR_MENUHILITE),
                PresColor(hwnd, PP_MENUHILITEBGNDCOLOR, 0, SYSCLR_MENUHILITEBGND),
                PresColor(hwnd, PP_MENUDISABLEDFGNDCOLOR, 0, SYSCLR_MENUDISABLEDTEXT),
                WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0)};
}

void Fill(HPS hps, RECTL r, LONG rgb) {
  WinFillRect(hps, &r, rgb);
}

// A positive shift moves the image right and down, hence the minus for y. An image larger than the
// rectangle gets a negative offset and sticks out on both sides. A 16 pixel image in a 40 pixel
// rectangle starts 12 pixels in.
void DrawImageCentred(HPS hps, ULONG handle, const RECTL& r, LONG shift) {
  const PointerImage* image = handle ? FindPointerImage(handle) : nullptr;
  if (!image) return;
  LONG x = r.xLeft + (r.xRight - r.xLeft - image->width) / 2 + shift;
  LONG y = r.yBottom + (r.yTop - r.yBottom - image->height) / 2 - shift;
  pm::gpi::DrawImage(hps, image->argb.data(), image->width, image->height, x, y);
}

// Draws the same two-stroke line twice, one pixel apart in y, to make it two pixels thick. It ends
// 14 pixels from the row's left edge, inside the check column.
void DrawCheckMark(HPS hps, const RECTL& r, LONG rgb) {
  LONG midY = (r.yBottom + r.yTop) / 2;
  LONG x = r.xLeft + 4;
  GpiSetColor(hps, rgb);
  for (LONG thick = 0; thick < 2; ++thick) {
    POINTL start{x, midY + thick}, corner{x + 3, midY - 3 + thick}, end{x + 10, midY + 4 + thick};
    GpiMove(hps, &start);
    GpiLine(hps, &corner);
    GpiLine(hps, &end);
  }
}

void DrawArrow(HPS hps, const RECTL& r, LONG rgb, bool framed) {
  RECTL box{r.xRight - kArrowWidth, r.yBottom + 1, r.xRight - 1, r.yTop - 1};
  // A conditional cascade's arrow is a button of its own: it opens the submenu.
  if (framed) WinDrawBorder(hps, &box, 1, 1, 0, 0, DB_RAISED);
  LONG midY = (r.yBottom + r.yTop) / 2;
  LONG x = box.xLeft + (box.xRight - box.xLeft) / 2 - 2;
  // Four one-pixel columns of height 7, 5, 3 and 1 form a triangle pointing right.
  for (LONG i = 0; i < 4; ++i) Fill(hps, RECTL{x + i, midY - 3 + i, x + i + 1, midY + 4 - i}, rgb);
}

// `vertical` describes the menu, not the line: in a vertical popup the separator runs across the
// row, in a bar it runs up and down.
void DrawSeparator(HPS hps, const RECTL& r, bool vertical) {
  LONG dark = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0);
  LONG light = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONLIGHT, 0);
  if (vertical) {
    LONG mid = (r.yBottom + r.yTop) / 2;
    Fill(hps, RECTL{r.xLeft + 2, mid, r.xRight - 2, mid + 1}, dark);
    Fill(hps, RECTL{r.xLeft + 2, mid - 1, r.xRight - 2, mid}, light);
  } else {
    LONG mid = (r.xLeft + r.xRight) / 2;
    Fill(hps, RECTL{mid - 1, r.yBottom + 2, mid, r.yTop - 2}, dark);
    Fill(hps, RECTL{mid, r.yBottom + 2, mid + 1, r.yTop - 2}, light);
  }
}

bool IsConditionalCascade(const Item& item) {
  return item.submenu && (StyleOf(item.submenu) & MS_CONDITIONALCASCADE);
}

// The highlight is filled first because text, check mark and arrow are drawn over it. All of them
// use the one foreground colour chosen below.
void DrawItem(HPS hps, const Menu& m, const Item& item, const Colors& c, Shape shape) {
  const RECTL& r = item.rect;
  if (item.style & MIS_SEPARATOR) {
    DrawSeparator(hps, r, shape == Shape::Vertical);
    return;
  }
  // The highlight bit is ignored on separators and static items, which can't be selected.
  bool hilited = (item.attributes & MIA_HILITED) && IsSelectable(item);
  bool disabled = item.attributes & MIA_DISABLED;
  if (hilited) Fill(hps, r, c.hiliteBackground);
  // Disabled wins over highlighted: such an item shows the disabled text colour on the highlight
  // background.
  LONG fg = disabled ? c.disabledText : hilited ? c.hiliteText : c.text;
  if (item.style & MIS_BITMAP) {
    DrawImageCentred(hps, item.handle, r, 0);
  } else {
    ItemText text = SplitItemText(item.text);
    if (shape == Shape::Vertical) {
      RECTL label{r.xLeft + kCheckColumn, r.yBottom, m.shortcutColumn, r.yTop};
      WinDrawText(hps, -1, text.label.c_str(), &label, fg, 0, DT_LEFT | DT_VCENTER | DT_MNEMONIC);
      RECTL shortcut{m.shortcutColumn, r.yBottom, r.xRight - kArrowWidth, r.yTop};
      if (!text.shortcut.empty())
        WinDrawText(hps, -1, text.shortcut.c_str(), &shortcut, fg, 0, DT_LEFT | DT_VCENTER);
    } else {
      RECTL label = r;
      WinDrawText(hps, -1, text.label.c_str(), &label, fg, 0, DT_CENTER | DT_VCENTER | DT_MNEMONIC);
    }
  }
  // Check marks, arrows and frames belong to popup rows only. Bar items are laid out without room
  // for them.
  if (shape != Shape::Vertical) return;
  if (item.attributes & MIA_CHECKED) DrawCheckMark(hps, r, fg);
  if (item.submenu) DrawArrow(hps, r, fg, IsConditionalCascade(item));
  if (item.attributes & MIA_FRAMED) {
    RECTL frame = r;
    WinDrawBorder(hps, &frame, 1, 1, fg, 0, 0);
  }
}

// While the button's menu is in a session it is drawn pressed in, and the image moves one pixel
// right and down to match. An image handle is used whenever there is one, whatever the item's
// style, and the text is the fallback.
void PaintTitleButton(HPS hps, HWND hwnd, const Menu& m, const Colors& c) {
  RECTL all{};
  WinQueryWindowRect(hwnd, &all);
  bool open = InSession(hwnd);
  WinDrawBorder(hps, &all, 1, 1, 0, c.face, (open ? DB_DEPRESSED : DB_RAISED) | DB_INTERIOR);
  if (m.items.empty()) return;
  const Item& item = m.items[0];
  if (item.handle) {
    DrawImageCentred(hps, item.handle, all, open ? 1 : 0);
  } else {
    ItemText text = SplitItemText(item.text);
    WinDrawText(hps, -1, text.label.c_str(), &all, c.text, 0, DT_CENTER | DT_VCENTER | DT_MNEMONIC);
  }
}

}  // namespace

// Gives null for any window that is not of the menu class, and other code relies on this to tell
// menus from ordinary windows, as CommandTarget does when it climbs the owners. The lock covers
// only the class check and is released before the state is fetched.
Menu* MenuOf(HWND hwnd) {
  {
    Guard lock(S().mutex);
    Window* w = Find(hwnd);
    if (!w || !w->cls || w->cls->name != WC_MENU) return nullptr;
  }
  return StateOf<Menu>(hwnd);
}

ULONG StyleOf(HWND hwnd) {
  return WinQueryWindowULong(hwnd, QWL_STYLE);
}

// Only marks the layout as stale. The rectangles are computed again by the next EnsureLayout, so
// several changes in a row cost one layout.
void InvalidateLayout(HWND hwnd) {
  if (Menu* m = MenuOf(hwnd)) m->laidOut = false;
}

// Must run before anyone reads an item's rect, the shortcut column or the preferred size. It
// returns early when the cached layout still fits, which includes the shape, since a style change
// can turn one kind of menu into another.
void EnsureLayout(HWND hwnd) {
  Menu* m = MenuOf(hwnd);
  if (!m) return;
  Shape shape = ShapeOf(StyleOf(hwnd));
  SIZEL window = WindowSize(hwnd);
  // Bars and buttons follow the size their frame gives them; popups size themselves.
  if (m->laidOut &&
      (shape == Shape::Vertical || (window.cx == m->laidOutFor.cx && window.cy == m->laidOutFor.cy)) &&
      static_cast<int>(shape) == m->laidOutShape) {
    return;
  }
  FontInfo font = FontOf(hwnd);
  // The state is looked up again after the font queries instead of keeping the earlier pointer,
  // and a menu that is gone by then ends the work here.
  m = MenuOf(hwnd);
  if (!m) return;
  switch (shape) {
    case Shape::Vertical: LayoutVertical(*m, font); break;
    case Shape::Bar: LayoutBar(*m, font, window); break;
    case Shape::TitleButton: LayoutTitleButton(*m, window); break;
  }
  m->laidOut = true;
  m->laidOutFor = window;
  m->laidOutShape = static_cast<int>(shape);
}

SIZEL PreferredSize(HWND hwnd) {
  EnsureLayout(hwnd);
  Menu* m = MenuOf(hwnd);
  return m ? m->preferred : SIZEL{0, 0};
}

// The point is in window coordinates. Left and bottom edges count as inside, right and top do not,
// so neighbours that share an edge never both match. onArrow tells only that the point lies in the
// last kArrowWidth pixels, even for an item without a submenu; the caller decides whether that
// matters.
std::optional<size_t> HitItem(HWND hwnd, POINTL p, bool* onArrow) {
  EnsureLayout(hwnd);
  Menu* m = MenuOf(hwnd);
  if (onArrow) *onArrow = false;
  if (!m) return std::nullopt;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const RECTL& r = m->items[i].rect;
    if (p.x >= r.xLeft && p.x < r.xRight && p.y >= r.yBottom && p.y < r.yTop) {
      if (onArrow) *onArrow = p.x >= r.xRight - kArrowWidth;
      return i;
    }
  }
  return std::nullopt;
}

void InvalidateItem(HWND hwnd, size_t index) {
  // A menu that is not on show has nothing to repaint: its layout waits until it is shown.
  if (!WinIsWindowVisible(hwnd)) return;
  EnsureLayout(hwnd);
  Menu* m = MenuOf(hwnd);
  if (!m || index >= m->items.size()) return;
  RECTL r = m->items[index].rect;
  // The title button shows its item's state in the whole button.
  if (ShapeOf(StyleOf(hwnd)) == Shape::TitleButton) {
    WinInvalidateRect(hwnd, nullptr, FALSE);
  } else {
    WinInvalidateRect(hwnd, &r, FALSE);
  }
}

// Layout and colours are settled before painting begins, and the state is fetched again
// afterwards. If the menu has gone, nothing is drawn, but WinEndPaint still closes what
// WinBeginPaint opened. Background, border and items must follow in this order, as each is drawn
// over the one before.
void Paint(HWND hwnd) {
  EnsureLayout(hwnd);
  Colors colors = ColorsOf(hwnd);
  Shape shape = ShapeOf(StyleOf(hwnd));
  RECTL area{};
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &area);
  if (!hps) return;
  UseRgb(hps);
  Menu* m = MenuOf(hwnd);
  if (m && shape == Shape::TitleButton) {
    PaintTitleButton(hps, hwnd, *m, colors);
  } else if (m) {
    RECTL all{};
    WinQueryWindowRect(hwnd, &all);
    Fill(hps, all, colors.background);
    if (shape == Shape::Vertical) WinDrawBorder(hps, &all, kBorder, kBorder, 0, 0, DB_RAISED);
    for (const Item& item : m->items) DrawItem(hps, *m, item, colors, shape);
  }
  WinEndPaint(hps);
}

}  // namespace pm::win::menu
