// The palette window: a grid of samples with the edit command below it. Pressing on a sample and
// moving the mouse drags it with a pointer of its own; releasing drops it on the window under the
// pointer, in this program or in another one of the session. Esc during the drag cancels it.
#include <pm/pmframe.h>
#include <pm/pmgpi.h>

#include "pmgpi/gpi.h"
#include "pmwin/control.h"
#include "pmwin/win.h"
#include "pmwp/palette.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace pm::wp {
namespace {

// The window class name, used both to register the class and to create the client, so the two
// calls must keep the same string.
constexpr const char* kPaletteClass = "#PaletteClient";
constexpr ULONG kFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER | FCF_MINBUTTON | FCF_TASKLIST;
constexpr ULONG kEditButtonId = 1;
constexpr LONG kMargin = 8;
constexpr LONG kGap = 4;
// The mouse moves this far with the button held before a press becomes a drag.
constexpr LONG kDragDistance = 4;

// One palette window's state. The client window owns it from AttachState until OnDestroy takes it
// back. `dragging` is set only while `pressed` is set, and EndDrag clears both together.
// `pressedIndex` and `pressedAt` mean something only after a press.
struct Palette {
  PaletteKind kind = PaletteKind::Font;
  std::unique_ptr<PaletteContent> content;
  size_t selected = 0;
  bool pressed = false;
  bool dragging = false;
  size_t pressedIndex = 0;
  POINTL pressedAt{0, 0};
  HWND editButton = NULLHANDLE;
};

Palette* PaletteOf(HWND client) {
  return win::StateOf<Palette>(client);
}

// Follows the height of the default font. ClientSize reserves this height and OnSize gives it to
// the button, so both must go on asking here.
LONG ButtonHeight() {
  FONTMETRICS fm{};
  gpi::QueryFontMetrics(gpi::DefaultFont(), &fm);
  return fm.lMaxBaselineExt + 10;
}

SIZEL GridSize(const PaletteContent& content) {
  SIZEL cell = content.CellSize();
  LONG columns = content.Columns();
  // Rounds up, so a partly filled last row counts as a whole one: 10 samples in 4 columns give (10
  // + 3) / 4 = 3 rows. Gaps lie only between cells, hence one fewer than the columns or rows.
  LONG rows = static_cast<LONG>((content.Count() + columns - 1) / columns);
  return {columns * cell.cx + (columns - 1) * kGap, rows * cell.cy + (rows - 1) * kGap};
}

// The client's size: the grid, the edit command under it, margins around both.
SIZEL ClientSize(const PaletteContent& content) {
  SIZEL grid = GridSize(content);
  // Three margins in height: below the button, between the button and the grid, and above the
  // grid.
  return {grid.cx + 2 * kMargin, grid.cy + ButtonHeight() + 3 * kMargin};
}

// Samples run in rows from the top left.
RECTL CellRect(HWND client, const PaletteContent& content, size_t index) {
  RECTL r{};
  WinQueryWindowRect(client, &r);
  SIZEL cell = content.CellSize();
  LONG column = static_cast<LONG>(index % content.Columns());
  LONG row = static_cast<LONG>(index / content.Columns());
  LONG left = kMargin + column * (cell.cx + kGap);
  // Window coordinates grow upwards, so rows are counted down from the top edge. In a client 200
  // high with cells 20 high, row 1 has its top at 200 - 8 - 24 = 168 and its bottom at 148.
  LONG top = r.yTop - kMargin - row * (cell.cy + kGap);
  return {left, top - cell.cy, left + cell.cx, top};
}

// Tests the same rectangles that OnPaint draws, so hits and picture agree. The right and top edges
// are outside a cell, and a point in a gap or margin gives nothing.
std::optional<size_t> SampleAt(HWND client, const PaletteContent& content, POINTL p) {
  for (size_t i = 0; i < content.Count(); ++i) {
    RECTL r = CellRect(client, content, i);
    if (p.x >= r.xLeft && p.x < r.xRight && p.y >= r.yBottom && p.y < r.yTop) return i;
  }
  return std::nullopt;
}

// The drag picture must be 32 by 32 pixels, the size declared here. It shows the sample that was
// pressed, held in `pressedIndex`.
HPOINTER DragPointer(const Palette& p) {
  win::PointerImage image;
  image.argb = p.content->DragPicture(p.pressedIndex);
  image.width = image.height = 32;
  return win::RegisterPointerImage(std::move(image));
}

// Ends a press as well as a drag, for both the release and Esc. The old `dragging` value is kept
// because the arrow pointer is restored only if a drag had changed it. The capture is given up
// only while this client still holds it.
void EndDrag(HWND client, Palette& p) {
  bool dragging = p.dragging;
  p.pressed = p.dragging = false;
  if (WinQueryCapture(HWND_DESKTOP) == client) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  if (dragging) WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
}

// ---- Messages ----------------------------------------------------------------------------------

void OnPaint(HWND client) {
  Palette* p = PaletteOf(client);
  RECTL update;
  HPS hps = WinBeginPaint(client, NULLHANDLE, &update);
  RECTL all;
  WinQueryWindowRect(client, &all);
  WinFillRect(hps, &all, SYSCLR_DIALOGBACKGROUND);
  // Switches the presentation space to RGB, so that the border colours below are read as RGB
  // values and not as colour indexes.
  GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
  if (p && p->content) {
    for (size_t i = 0; i < p->content->Count(); ++i) {
      RECTL cell = CellRect(client, *p->content, i);
      p->content->DrawSample(hps, i, cell);
      // The border grows outwards from the cell and leaves the sample uncovered. A selected cell's
      // 2 pixels and its neighbour's 1 take 3 of the 4 pixels in the gap, so borders never touch;
      // a larger edge needs a larger kGap.
      LONG edge = i == p->selected ? 2 : 1;
      RECTL frame{cell.xLeft - edge, cell.yBottom - edge, cell.xRight + edge, cell.yTop + edge};
      WinDrawBorder(hps, &frame, edge, edge, i == p->selected ? 0x000000 : 0x808080, 0, DB_STANDARD);
    }
  }
  WinEndPaint(hps);
}

void OnSize(HWND client) {
  Palette* p = PaletteOf(client);
  // A size message can come while the window is being created, before the state or the button
  // exists.
  if (!p || !p->editButton) return;
  RECTL r;
  WinQueryWindowRect(client, &r);
  std::string label = p->content->EditCommand();
  // The button is as wide as its label plus 24 pixels and sits at the right margin, so a longer
  // label grows to the left.
  LONG cx = gpi::TextWidth(gpi::DefaultFont(), label.data(), label.size()) + 24;
  WinSetWindowPos(p->editButton, NULLHANDLE, r.xRight - kMargin - cx, kMargin, cx, ButtonHeight(),
                  SWP_MOVE | SWP_SIZE);
}

void Select(HWND client, Palette& p, size_t index) {
  if (p.selected == index) return;
  p.selected = index;
  // Both the old and the new selection change their borders, so the whole client is repainted.
  WinInvalidateRect(client, nullptr, FALSE);
}

void OnPress(HWND client, POINTL at) {
  Palette* p = PaletteOf(client);
  WinSetFocus(HWND_DESKTOP, client);
  std::optional<size_t> index = SampleAt(client, *p->content, at);
  if (!index) return;
  Select(client, *p, *index);
  p->pressed = true;
  p->dragging = false;
  p->pressedIndex = *index;
  p->pressedAt = at;
  // With the capture, moves and the release reach this window even when the pointer is over
  // another one, which a drop outside the palette depends on.
  WinSetCapture(HWND_DESKTOP, client);
}

bool OnMove(HWND client, POINTL at) {
  Palette* p = PaletteOf(client);
  if (!p || !p->pressed) return false;
  // Either axis alone can start the drag: after a press at (50, 50), (53, 47) is still a press and
  // (54, 50) is a drag. Once started, the distance is not tested again, so moving back to the
  // start does not end it.
  if (!p->dragging && std::labs(at.x - p->pressedAt.x) < kDragDistance &&
      std::labs(at.y - p->pressedAt.y) < kDragDistance) {
    return false;
  }
  p->dragging = true;
  WinSetPointer(HWND_DESKTOP, DragPointer(*p));
  // The caller then skips the default handling of the move, which would set the pointer back to
  // the arrow.
  return true;
}

void OnRelease(HWND client, POINTL at, ULONG keys) {
  Palette* p = PaletteOf(client);
  if (!p || !p->pressed) return;
  // Read before EndDrag, which clears the flag. A release without a drag leaves just the selection
  // that the press made.
  bool dropping = p->dragging;
  size_t index = p->pressedIndex;
  EndDrag(client, *p);
  if (!dropping) return;
  POINTL onDesktop = at;
  // The release point is relative to the client, while the drop looks for its target window in
  // desktop coordinates.
  WinMapWindowPoints(client, HWND_DESKTOP, &onDesktop, 1);
  std::string value;
  ULONG id = p->content->DropParam(index, keys, &value);
  win::DropPresParam(onDesktop, id, value);
}

// Shared by the double click and the edit button. The frame, not the client, is handed to the
// editor, and the samples are repainted only when Edit reports a change.
void EditSample(HWND client, size_t index) {
  Palette* p = PaletteOf(client);
  if (p->content->Edit(WinQueryWindow(client, QW_PARENT), index)) WinInvalidateRect(client, nullptr, FALSE);
}

void OnDoubleClick(HWND client, POINTL at) {
  Palette* p = PaletteOf(client);
  if (std::optional<size_t> index = SampleAt(client, *p->content, at)) EditSample(client, *index);
}

bool OnChar(HWND client, MPARAM mp1, MPARAM mp2) {
  Palette* p = PaletteOf(client);
  // Only the key going down counts. Without a press under way Esc is left to the default handling.
  bool escape = (SHORT1FROMMP(mp1) & KC_VIRTUALKEY) && SHORT2FROMMP(mp2) == VK_ESC &&
                !(SHORT1FROMMP(mp1) & KC_KEYUP);
  if (!p || !p->pressed || !escape) return false;
  EndDrag(client, *p);
  return true;
}

void OnDestroy(HWND client) {
  // Ownership moves to this local pointer, so the state and its content live through the
  // ReleasePalette call and are freed on return.
  std::unique_ptr<Palette> p = win::ReleaseState<Palette>(client);
  if (p) ReleasePalette(p->kind, WinQueryWindow(client, QW_PARENT));
}

// Signed: with the mouse captured, points left of or below the palette come as negative numbers.
POINTL PointOf(MPARAM mp1) {
  return {static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
}

MRESULT EXPENTRY PaletteWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT: OnPaint(hwnd); return 0;
    case WM_SIZE: OnSize(hwnd); return 0;
    case WM_BUTTON1DOWN: OnPress(hwnd, PointOf(mp1)); return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE:
      if (OnMove(hwnd, PointOf(mp1))) return MRFROMLONG(TRUE);
      break;
    case WM_BUTTON1UP: OnRelease(hwnd, PointOf(mp1), SHORT2FROMMP(mp2)); return MRFROMLONG(TRUE);
    case WM_BUTTON1DBLCLK: OnDoubleClick(hwnd, PointOf(mp1)); return MRFROMLONG(TRUE);
    case WM_CHAR:
      if (OnChar(hwnd, mp1, mp2)) return MRFROMLONG(TRUE);
      break;
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == kEditButtonId) EditSample(hwnd, PaletteOf(hwnd)->selected);
      return 0;
    // Closing the palette closes its window alone, never the program that shows it.
    case WM_CLOSE: WinDestroyWindow(WinQueryWindow(hwnd, QW_PARENT)); return 0;
    case WM_DESTROY: OnDestroy(hwnd); break;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

// Puts the dialog 8 pixels left of the palette, or to its right when the left has no room. With a
// dialog 300 wide and a palette at x = 200, x is 200 - 308 = -108, so the right side is taken.
void PlaceEditor(HWND dialog, HWND palette) {
  SWP d{}, p{};
  WinQueryWindowPos(dialog, &d);
  WinQueryWindowPos(palette, &p);
  LONG screenCx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), screenCy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  LONG x = p.x - d.cx - 8;
  if (x < 0) x = std::min(p.x + p.cx + 8, screenCx - d.cx);
  // Aligns the top edges, then keeps the dialog on the screen. The inner max keeps the upper bound
  // from falling below 0 for a dialog taller than the screen, since std::clamp needs ordered
  // bounds.
  LONG y = std::clamp<LONG>(p.y + p.cy - d.cy, 0, std::max<LONG>(0, screenCy - d.cy));
  WinSetWindowPos(dialog, NULLHANDLE, std::max<LONG>(0, x), y, 0, 0, SWP_MOVE);
}

// Returns the frame, or NULLHANDLE on failure. The frame is created without WS_VISIBLE and is not
// shown here, so showing it is left to the caller.
HWND CreatePaletteWindow(PaletteKind kind, const char* title) {
  WinRegisterClass(NULLHANDLE, kPaletteClass, PaletteWindowProc, CS_SIZEREDRAW, win::kControlWindowData);
  ULONG flags = kFrameFlags;
  HWND client = NULLHANDLE;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kPaletteClass, title, WS_CLIPCHILDREN, NULLHANDLE, 0,
                                  &client);
  if (!frame || !client) return NULLHANDLE;
  auto state = std::make_unique<Palette>();
  state->kind = kind;
  state->content = kind == PaletteKind::Font ? MakeFontPalette() : MakeColorPalette();
  // Attached only once the window exists, so messages sent during creation find no state.
  Palette* p = win::AttachState(client, std::move(state));
  // Created with no size: the WinSetWindowPos below resizes the client, and OnSize then places the
  // button. It must therefore exist before that call.
  p->editButton = WinCreateWindow(client, WC_BUTTON, p->content->EditCommand(), WS_VISIBLE | BS_PUSHBUTTON, 0, 0,
                                  0, 0, client, HWND_TOP, kEditButtonId, nullptr, nullptr);
  SIZEL size = ClientSize(*p->content);
  RECTL rect{0, 0, size.cx, size.cy};
  // Turns the wanted client rectangle into the frame rectangle around it, adding the title bar and
  // borders.
  WinCalcFrameRect(frame, &rect, FALSE);
  LONG cx = rect.xRight - rect.xLeft, cy = rect.yTop - rect.yBottom;
  LONG screenCx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), screenCy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  // The font palette opens towards the top right, the colour palette below it.
  LONG x = std::max<LONG>(0, screenCx - cx - 40);
  // y is the bottom edge, so subtracting moves the window down. On a screen 768 high with a frame
  // 200 high, the font palette gets y = 508 and the colour palette 248.
  LONG y = std::max<LONG>(0, screenCy - cy - 60 - (kind == PaletteKind::Color ? 260 : 0));
  WinSetWindowPos(frame, NULLHANDLE, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
  return frame;
}

}  // namespace pm::wp
