// The demo's window: a pale grey client with a button, a text field that takes typed and pasted
// text, a heading in a second font and a few drawing primitives.
#include "demo_window.h"

#include <pm/pmutf8.h>

#include <cstring>
#include <string>

namespace {

// Runs the demo's main window and its heading child, each with a window procedure of its own.
// CreateDemoWindow registers both classes, and DemoWindowProc then hands each message it knows to
// a handler. The typed text lives in a DemoState whose pointer is stored in the window at
// QWL_USER: OnCreate puts it there, OnDestroy frees it, and the handlers between them use it
// without a null test. Commands change the text and invalidate the field, and the new text appears
// at the next WM_PAINT. Keys reach the commands through kKeyBindings, while a click on the painted
// button calls ClearField directly.
constexpr char kDemoClass[] = "PmDemo";
constexpr char kHeadingClass[] = "PmDemoHeading";
constexpr char kTitle[] = "PM Demo";
// PM font names give the point size before the dot and the face after it.
constexpr char kBodyFont[] = "10.Helv";
constexpr char kHeadingFont[] = "16.Times New Roman Bold";
constexpr LONG kWidth = 420, kHeight = 240;

// The layout, in window coordinates (origin lower-left).
constexpr RECTL kHeading{16, 196, 404, 228};
// Painting, invalidation and the text pointer in OnMouseMove all use this rectangle, so they move
// together.
constexpr RECTL kField{16, 150, 300, 178};
constexpr RECTL kButton{312, 150, 404, 178};
constexpr RECTL kOutlineBox{16, 40, 116, 110};
constexpr RECTL kFilledBox{132, 40, 232, 110};

struct DemoState {
  std::string field;  // UTF-8
};

DemoState* StateOf(HWND hwnd) {
  return static_cast<DemoState*>(WinQueryWindowPtr(hwnd, QWL_USER));
}

// The right and top edges are outside, as in PM rectangles: for kButton x = 403 is a hit and x =
// 404 is not.
bool Inside(const RECTL& r, LONG x, LONG y) {
  return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
}

void AppendCodePoint(std::string& text, ULONG c) {
  char bytes[4];
  // PmUtf8Encode adds no terminator, so its count decides how much is appended; four bytes is the
  // longest encoding.
  text.append(bytes, PmUtf8Encode(c, bytes));
}

void RemoveLastCharacter(std::string& text) {
  if (text.empty()) return;
  text.resize(
      PmUtf8Prefix(text.c_str(), static_cast<ULONG>(text.size()), static_cast<ULONG>(text.size() - 1)));
}

void InvalidateField(HWND hwnd) {
  RECTL field = kField;
  WinInvalidateRect(hwnd, &field, FALSE);
}

// ---- Commands -----------------------------------------------------------------------------------

void CopyField(HWND hwnd, DemoState& state) {
  PVOID block = nullptr;
  // The extra byte is for the terminator, which the copy from c_str() includes; an empty field
  // still puts an empty string on the clipboard.
  ULONG size = static_cast<ULONG>(state.field.size()) + 1;
  if (DosAllocSharedMem(&block, nullptr, size, PAG_COMMIT | PAG_WRITE | OBJ_GIVEABLE) != 0) return;
  memcpy(block, state.field.c_str(), size);
  HAB hab = WinQueryAnchorBlock(hwnd);
  if (!WinOpenClipbrd(hab)) {
    // The block still belongs to this function until WinSetClipbrdData takes it, so it has to be
    // freed on this path.
    DosFreeMem(block);
    return;
  }
  WinEmptyClipbrd(hab);
  WinSetClipbrdData(hab, reinterpret_cast<uintptr_t>(block), CF_TEXT, CFI_POINTER);  // the block is its now
  WinCloseClipbrd(hab);
}

void PasteIntoField(HWND hwnd, DemoState& state) {
  HAB hab = WinQueryAnchorBlock(hwnd);
  if (!WinOpenClipbrd(hab)) return;
  // The text is copied into the field while the clipboard is open, because the pointer belongs to
  // the clipboard and may not be used after closing.
  if (uintptr_t text = WinQueryClipbrdData(hab, CF_TEXT)) state.field += reinterpret_cast<const char*>(text);
  WinCloseClipbrd(hab);
  InvalidateField(hwnd);
}

void DeleteLastCharacter(HWND hwnd, DemoState& state) {
  RemoveLastCharacter(state.field);
  InvalidateField(hwnd);
}

void ClearField(HWND hwnd, DemoState& state) {
  state.field.clear();
  InvalidateField(hwnd);
}

struct KeyBinding {
  ULONG virtualKey;
  ULONG shiftState;  // KC_SHIFT, KC_CTRL, KC_ALT exactly
  void (*command)(HWND, DemoState&);
};

// OnChar runs the first entry whose key and modifiers both match. As the modifiers must be equal,
// Shift+Esc does not clear the field.
constexpr KeyBinding kKeyBindings[] = {
    {VK_INSERT, KC_CTRL, CopyField},
    {VK_INSERT, KC_SHIFT, PasteIntoField},
    {VK_BACKSPACE, 0, DeleteLastCharacter},
    {VK_ESC, 0, ClearField},
};

// ---- Painting -----------------------------------------------------------------------------------

void PaintField(HPS hps, const DemoState& state) {
  RECTL field = kField;
  WinDrawBorder(hps, &field, 1, 1, CLR_DARKGRAY, CLR_WHITE, DB_INTERIOR);
  // Keeps the text clear of the one-pixel border and a little in from the sides: 20 to 296 across,
  // 151 to 177 up.
  RECTL text{field.xLeft + 4, field.yBottom + 1, field.xRight - 4, field.yTop - 1};
  WinDrawText(hps, -1, state.field.c_str(), &text, CLR_BLACK, CLR_WHITE, DT_LEFT | DT_VCENTER);
}

void PaintButton(HPS hps) {
  RECTL button = kButton;
  WinDrawBorder(hps, &button, 2, 2, CLR_BLACK, CLR_PALEGRAY, DB_RAISED | DB_INTERIOR);
  WinDrawText(hps, -1, "Clear", &button, CLR_BLACK, CLR_PALEGRAY, DT_CENTER | DT_VCENTER);
}

void PaintPrimitives(HPS hps) {
  POINTL from{16, 128}, to{404, 128};
  GpiSetColor(hps, CLR_DARKBLUE);
  GpiMove(hps, &from);
  GpiLine(hps, &to);

  // GpiBox draws from the current position to the corner it is given, so a GpiMove to the first
  // corner precedes it.
  POINTL corner{kOutlineBox.xLeft, kOutlineBox.yBottom}, opposite{kOutlineBox.xRight, kOutlineBox.yTop};
  GpiSetColor(hps, CLR_RED);
  GpiMove(hps, &corner);
  GpiBox(hps, DRO_OUTLINE, &opposite, 0, 0);

  corner = {kFilledBox.xLeft, kFilledBox.yBottom};
  opposite = {kFilledBox.xRight, kFilledBox.yTop};
  GpiSetColor(hps, CLR_DARKGREEN);
  GpiMove(hps, &corner);
  GpiBox(hps, DRO_OUTLINEFILL, &opposite, 20, 20);

  GpiSetLineType(hps, LINETYPE_DOT);
  GpiSetColor(hps, CLR_BLACK);
  POINTL dotted[] = {{248, 40}, {404, 110}};
  GpiMove(hps, &dotted[0]);
  GpiLine(hps, &dotted[1]);
  // The line type stays in force in the presentation space until it is set again.
  GpiSetLineType(hps, LINETYPE_SOLID);

  static const char kHint[] = "Ctrl+Ins copies, Shift+Ins pastes, Esc clears";
  POINTL at{16, 14};
  GpiCharStringAt(hps, &at, static_cast<LONG>(strlen(kHint)), kHint);
}

// ---- Messages -------------------------------------------------------------------------------------

MRESULT OnCreate(HWND hwnd) {
  WinSetWindowPtr(hwnd, QWL_USER, new DemoState);
  HWND heading = WinCreateWindow(hwnd, kHeadingClass, kTitle, WS_VISIBLE, kHeading.xLeft, kHeading.yBottom,
                                 kHeading.xRight - kHeading.xLeft, kHeading.yTop - kHeading.yBottom, hwnd,
                                 HWND_TOP, 1, nullptr, nullptr);
  // The child gets its own font here, in place of the one set on the main window.
  WinSetPresParam(heading, PP_FONTNAMESIZE, sizeof kHeadingFont, const_cast<char*>(kHeadingFont));
  // FALSE lets the creation go on; TRUE from WM_CREATE would cancel it.
  return MRFROMLONG(FALSE);
}

MRESULT OnDestroy(HWND hwnd) {
  delete StateOf(hwnd);
  WinSetWindowPtr(hwnd, QWL_USER, nullptr);
  return nullptr;
}

MRESULT OnPaint(HWND hwnd) {
  RECTL update;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
  RECTL all;
  WinQueryWindowRect(hwnd, &all);
  // Everything is repainted even when only the field was invalidated; the presentation space from
  // WinBeginPaint clips the output to the update region.
  WinFillRect(hps, &all, CLR_PALEGRAY);
  PaintField(hps, *StateOf(hwnd));
  PaintButton(hps);
  PaintPrimitives(hps);
  WinEndPaint(hps);
  return nullptr;
}

MRESULT OnChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  ULONG flags = SHORT1FROMMP(mp1);
  ULONG character = SHORT1FROMMP(mp2), virtualKey = SHORT2FROMMP(mp2);
  // Without this test a key would act twice, once when pressed and once when released.
  if (flags & KC_KEYUP) return MRFROMLONG(FALSE);
  DemoState& state = *StateOf(hwnd);
  // Drops the other flag bits, such as KC_CHAR, so that the comparison with a binding can be
  // exact.
  ULONG shiftState = flags & (KC_SHIFT | KC_CTRL | KC_ALT);
  if (flags & KC_VIRTUALKEY) {
    for (const KeyBinding& binding : kKeyBindings) {
      if (binding.virtualKey == virtualKey && binding.shiftState == shiftState) {
        binding.command(hwnd, state);
        return MRFROMLONG(TRUE);
      }
    }
  }
  // Shift is let through because it makes capitals; Ctrl and Alt combinations and control
  // characters such as 0x0D add no text.
  if (!(flags & KC_CHAR) || (shiftState & (KC_CTRL | KC_ALT)) || character < 0x20) return MRFROMLONG(FALSE);
  AppendCodePoint(state.field, character);
  InvalidateField(hwnd);
  return MRFROMLONG(TRUE);
}

MRESULT OnButton1Down(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  // The casts restore the sign of the packed 16-bit coordinates: 0xFFFF is -1, not 65535.
  LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
  if (Inside(kButton, x, y)) ClearField(hwnd, *StateOf(hwnd));
  return WinDefWindowProc(hwnd, WM_BUTTON1DOWN, mp1, mp2);  // activation on a click
}

MRESULT OnMouseMove(MPARAM mp1) {
  LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
  LONG shape = Inside(kField, x, y) ? SPTR_TEXT : SPTR_ARROW;
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, shape, FALSE));
  return MRFROMLONG(TRUE);
}

MRESULT OnSysCommand(HWND hwnd, MPARAM mp1) {
  // WM_QUIT ends the loop in RunMessageLoop, and main destroys the window afterwards. Other system
  // commands stop here, as they are not passed to WinDefWindowProc.
  if (SHORT1FROMMP(mp1) == SC_CLOSE) WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
  return nullptr;
}

MRESULT EXPENTRY DemoWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: return OnCreate(hwnd);
    case WM_DESTROY: return OnDestroy(hwnd);
    case WM_PAINT: return OnPaint(hwnd);
    case WM_CHAR: return OnChar(hwnd, mp1, mp2);
    case WM_BUTTON1DOWN: return OnButton1Down(hwnd, mp1, mp2);
    case WM_MOUSEMOVE: return OnMouseMove(mp1);
    case WM_SYSCOMMAND: return OnSysCommand(hwnd, mp1);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// The heading: its window text in its own font.
MRESULT EXPENTRY HeadingWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
  RECTL all;
  WinQueryWindowRect(hwnd, &all);
  char text[64];
  WinQueryWindowText(hwnd, sizeof text, text);
  // DT_ERASERECT fills the background too, so no separate WinFillRect is needed.
  WinDrawText(hps, -1, text, &all, CLR_DARKBLUE, CLR_PALEGRAY, DT_LEFT | DT_VCENTER | DT_ERASERECT);
  WinEndPaint(hps);
  return nullptr;
}

}  // namespace

HWND CreateDemoWindow(HAB hab) {
  // The extra window bytes hold the DemoState pointer at QWL_USER; the heading stores nothing and
  // asks for none. CS_CLIPCHILDREN keeps the grey fill in OnPaint off the heading.
  if (!WinRegisterClass(hab, kDemoClass, DemoWindowProc, CS_SIZEREDRAW | CS_CLIPCHILDREN, sizeof(void*)) ||
      !WinRegisterClass(hab, kHeadingClass, HeadingWindowProc, 0, 0)) {
    return NULLHANDLE;
  }
  LONG x = (WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - kWidth) / 2;
  LONG y = (WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - kHeight) / 2;
  // Created without WS_VISIBLE, so that the font is set before the window is first shown.
  HWND hwnd = WinCreateWindow(HWND_DESKTOP, kDemoClass, kTitle, WS_CLIPCHILDREN, x, y, kWidth, kHeight,
                              NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
  if (!hwnd) return NULLHANDLE;
  WinSetPresParam(hwnd, PP_FONTNAMESIZE, sizeof kBodyFont, const_cast<char*>(kBodyFont));
  WinShowWindow(hwnd, TRUE);
  WinSetFocus(HWND_DESKTOP, hwnd);

  SWCNTRL entry{};
  entry.hwnd = hwnd;
  entry.uchVisibility = SWL_VISIBLE;
  entry.fbJump = SWL_JUMPABLE;
  // The entry was zeroed, so copying at most one byte less than the array leaves a terminator.
  strncpy(entry.szSwtitle, kTitle, sizeof entry.szSwtitle - 1);
  WinAddSwitchEntry(&entry);
  return hwnd;
}
