// Buttons (WC_BUTTON): push buttons with text or an icon, check boxes and radio buttons; the mouse
// and the space bar press them, and the owner hears of it through WM_COMMAND or WM_CONTROL.
#include "access/access.h"
#include "pmwin/control.h"
#include "pmwin/draw.h"

#include <pm/pmdlg.h>

#include "pmgpi/gpi.h"
#include "pmwin/win.h"

#include <algorithm>

namespace pm::win {
namespace {

using Result = std::optional<MRESULT>;

struct ButtonData {
  USHORT check = 0;        // 0, 1, or 2 for indeterminate
  bool hilite = false;     // shown pressed
  bool mouseDown = false;  // the mouse holds it; it has the capture
  bool spaceDown = false;
  // Taken from the creation data; the button draws it but does not destroy it.
  HPOINTER image = NULLHANDLE;
};

// Null once WM_DESTROY has released the state, so callers test the answer, also after any call
// that can run other window procedures.
ButtonData* DataOf(HWND hwnd) {
  return StateOf<ButtonData>(hwnd);
}

ULONG Style(HWND hwnd) {
  return WinQueryWindowULong(hwnd, QWL_STYLE);
}
ULONG Kind(HWND hwnd) {
  return Style(hwnd) & BS_PRIMARYSTYLES;
}

bool IsPushButton(HWND hwnd) {
  ULONG kind = Kind(hwnd);
  return kind == BS_PUSHBUTTON || kind == BS_USERBUTTON;
}
bool IsRadio(ULONG kind) {
  return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

void Redraw(HWND hwnd) {
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

// Repaints only on a real change, so mouse moves within a held button cause no redrawing.
void SetHilite(HWND hwnd, bool hilite) {
  ButtonData* data = DataOf(hwnd);
  if (!data || data->hilite == hilite) return;
  data->hilite = hilite;
  Redraw(hwnd);
}

// ---- Painting ------------------------------------------------------------------------------------

struct Look {
  // Face and background read the same presentation parameters and differ only in the system colour
  // used when none is set: button grey for push buttons, dialog background behind check boxes.
  LONG face, text, background;
  bool enabled, focused, pressed;
};

Look LookOf(HWND hwnd, const ButtonData* data) {
  Look look;
  look.enabled = WinIsWindowEnabled(hwnd);
  look.focused = WinQueryFocus(HWND_DESKTOP) == hwnd;
  // Only push buttons sink as a whole; check boxes and radio buttons show the press in their mark,
  // which PaintCheck takes from hilite directly.
  look.pressed = data && data->hilite && IsPushButton(hwnd);
  look.face = PresColor(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_BUTTONMIDDLE);
  look.background = PresColor(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND);
  look.text = look.enabled ? PresColor(hwnd, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT)
                           : PresColor(hwnd, PP_DISABLEDFOREGROUNDCOLOR, PP_DISABLEDFOREGROUNDCOLORINDEX,
                                       SYSCLR_DISABLEDTEXT);
  return look;
}

// Works from the outside in, with r shrinking past each ring. A default button of 80 by 24 leaves
// 76 by 20 inside its outline and 72 by 16 inside the bevel for the content.
void PaintPushButton(HWND hwnd, HPS hps, const ButtonData* data, const Look& look) {
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  ULONG style = Style(hwnd);
  if (!(style & BS_NOBORDER)) {
    // A black outline, doubled on the default button, around a raised (or, pressed, sunken) bevel.
    LONG outline = (style & BS_DEFAULT) ? 2 : 1;
    WinDrawBorder(hps, &r, outline, outline, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDEFAULT, 0), 0,
                  DB_STANDARD);
    WinInflateRect(NULLHANDLE, &r, -outline, -outline);
    WinDrawBorder(hps, &r, 2, 2, 0, look.face, DB_INTERIOR | (look.pressed ? DB_DEPRESSED : DB_RAISED));
    WinInflateRect(NULLHANDLE, &r, -2, -2);
  } else {
    FillRgb(hps, r, look.face);
  }
  RECTL content = r;
  // The content moves one pixel right and down with the press; y grows upward, hence the -1.
  if (look.pressed) WinOffsetRect(NULLHANDLE, &content, 1, -1);
  SIZEL size{};
  // An icon button whose image gives no size falls through to drawing its text.
  if ((style & BS_ICON) && data && PointerSize(data->image, &size)) {
    LONG x = content.xLeft + (content.xRight - content.xLeft - size.cx) / 2;
    LONG y = content.yBottom + (content.yTop - content.yBottom - size.cy) / 2;
    DrawPointer(hps, data->image, x, y, !look.enabled);
  } else {
    std::string text = WindowText(hwnd);
    WinDrawText(hps, -1, text.c_str(), &content, look.text, look.face,
                DT_CENTER | DT_VCENTER | DT_MNEMONIC | (look.enabled ? 0 : DT_HALFTONE));
  }
  if (look.focused) {
    RECTL focus = content;
    WinInflateRect(NULLHANDLE, &focus, -1, -1);
    DrawFocusRect(hps, focus, look.text);
  }
}

// The mark of a check box or radio button: a sunken white box (round for radio buttons) at the left.
void PaintMark(HPS hps, const RECTL& box, ULONG kind, USHORT check, bool pressed, bool enabled) {
  LONG inside =
      WinQuerySysColor(HWND_DESKTOP, pressed || !enabled ? SYSCLR_BUTTONMIDDLE : SYSCLR_ENTRYFIELD, 0);
  LONG ink = WinQuerySysColor(HWND_DESKTOP, enabled ? SYSCLR_WINDOWTEXT : SYSCLR_DISABLEDTEXT, 0);
  LONG size = box.xRight - box.xLeft;
  if (IsRadio(kind)) {
    // GpiBox includes both corners, while a rectangle's right and top edges lie outside it, hence
    // the -1. Corner rounding as wide as the box turns it into a circle.
    POINTL corner{box.xLeft, box.yBottom}, opposite{box.xRight - 1, box.yTop - 1};
    GpiSetColor(hps, inside);
    GpiMove(hps, &corner);
    GpiBox(hps, DRO_FILL, &opposite, size, size);
    GpiSetColor(hps, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0));
    // Starts from the same corner as the fill, since GpiBox leaves the current position where it
    // was.
    GpiBox(hps, DRO_OUTLINE, &opposite, size, size);
    if (check) {
      // For a 13-pixel mark d is 3, so the dot runs from pixel 3 to pixel 9 and is 7 across,
      // centred in the circle.
      LONG d = size / 4;
      POINTL a{box.xLeft + d, box.yBottom + d}, b{box.xRight - 1 - d, box.yTop - 1 - d};
      GpiSetColor(hps, ink);
      GpiMove(hps, &a);
      GpiBox(hps, DRO_OUTLINEFILL, &b, size - 2 * d, size - 2 * d);
    }
    return;
  }
  // Drawn to a 13-pixel box at the standard resolution, and as much larger as the display's is.
  const LONG px = gpi::ScaledToDisplay(1), inset = gpi::ScaledToDisplay(3);
  RECTL frame = box;
  WinDrawBorder(hps, &frame, px, px, 0, inside, DB_DEPRESSED | DB_INTERIOR);
  if (check == 2) {
    RECTL half{box.xLeft + inset, box.yBottom + inset, box.xRight - inset, box.yTop - inset};
    FillRgb(hps, half, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0));
  } else if (check) {
    // A tick, two pixels thick: down from the left to a third of the way, then up to the right.
    GpiSetColor(hps, ink);
    for (LONG t = 0; t < 2 * px; ++t) {
      // With size 13, px 1 and inset 3, the first pass goes from (3,6) down to (5,3) and up to
      // (9,9), counted from the box's corner. The second pass repeats it one pixel higher.
      POINTL path[3]{{box.xLeft + inset, box.yBottom + size / 2 + t},
                     {box.xLeft + size / 3 + px, box.yBottom + inset + t},
                     {box.xRight - inset - px, box.yTop - inset - px + t}};
      GpiMove(hps, &path[0]);
      GpiPolyLine(hps, 2, &path[1]);
    }
  }
}

void PaintCheck(HWND hwnd, HPS hps, const ButtonData* data, const Look& look) {
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  FillRgb(hps, r, look.background);
  // The mark shrinks with a window too small for it: one 10 pixels high gets a 10-pixel box.
  LONG size = std::min<LONG>({gpi::ScaledToDisplay(13), r.yTop - r.yBottom, r.xRight - r.xLeft});
  LONG bottom = r.yBottom + (r.yTop - r.yBottom - size) / 2;
  RECTL box{r.xLeft, bottom, r.xLeft + size, bottom + size};
  PaintMark(hps, box, Kind(hwnd), data ? data->check : 0, data && data->hilite, look.enabled);
  std::string text = WindowText(hwnd);
  RECTL label{box.xRight + gpi::ScaledToDisplay(5), r.yBottom, r.xRight, r.yTop};
  ULONG flags = DT_LEFT | DT_VCENTER | DT_MNEMONIC | (look.enabled ? 0 : DT_HALFTONE);
  WinDrawText(hps, -1, text.c_str(), &label, look.text, look.background, flags);
  if (look.focused && !text.empty()) {
    RECTL extent = label;
    // With DT_QUERYEXTENT nothing is drawn: the call only narrows the rectangle to the text, so
    // the colours do not matter. The focus frame then hugs the label, clipped to the window.
    WinDrawText(hps, -1, text.c_str(), &extent, 0, 0, flags | DT_QUERYEXTENT);
    RECTL focus{extent.xLeft - 2, std::max(r.yBottom, extent.yBottom - 1),
                std::min(r.xRight, extent.xRight + 2), std::min(r.yTop, extent.yTop + 1)};
    DrawFocusRect(hps, focus, look.text);
  }
}

Result Paint(HWND hwnd) {
  RECTL update;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
  UseRgb(hps);
  ButtonData* data = DataOf(hwnd);
  Look look = LookOf(hwnd, data);
  if (IsPushButton(hwnd)) {
    PaintPushButton(hwnd, hps, data, look);
  } else {
    PaintCheck(hwnd, hps, data, look);
  }
  WinEndPaint(hps);
  return MRFROMLONG(0);
}

// ---- Clicking -----------------------------------------------------------------------------------

HWND Owner(HWND hwnd) {
  return WinQueryWindow(hwnd, QW_OWNER);
}
USHORT Id(HWND hwnd) {
  return WinQueryWindowUShort(hwnd, QWS_ID);
}

// Sent, not posted: the owner runs before this returns and may destroy the button, so state
// fetched earlier must not be used afterwards.
void Notify(HWND hwnd, USHORT code) {
  if (HWND owner = Owner(hwnd)) WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(Id(hwnd), code), MPFROMHWND(hwnd));
}

// Does not notify the owner, so a check set by the program through BM_SETCHECK raises no
// WM_CONTROL; only Click does that.
void SetCheck(HWND hwnd, USHORT check) {
  ButtonData* data = DataOf(hwnd);
  if (!data || data->check == check) return;
  data->check = check;
  Redraw(hwnd);
  access::Tell(hwnd, access::Change::Checked);
}

// An automatic radio button takes the check from the other automatic radio buttons of its group:
// the siblings between the WS_GROUP windows before and after it.
void CheckInGroup(HWND hwnd) {
  // Take siblings A, B, C, D with WS_GROUP on A and D. For a click on C this walks back to A and
  // stops there; the second loop clears A and B and ends at D.
  HWND first = hwnd;
  for (HWND prev = WinQueryWindow(first, QW_PREV); prev && !(Style(first) & WS_GROUP);
       prev = WinQueryWindow(first, QW_PREV)) {
    first = prev;
  }
  for (HWND w = first; w; w = WinQueryWindow(w, QW_NEXT)) {
    // The first window normally carries WS_GROUP itself, so only a later one marks the end of the
    // group.
    if (w != first && (Style(w) & WS_GROUP)) break;
    if (w != hwnd && Kind(w) == BS_AUTORADIOBUTTON) WinSendMsg(w, BM_SETCHECK, MPFROMSHORT(0), MPVOID);
  }
  SetCheck(hwnd, 1);
}

// Push buttons post their command and return without BN_CLICKED. The other kinds update their
// check first and then notify, so an owner that queries the button in its handler sees the new
// state.
void Click(HWND hwnd, bool pointer) {
  ButtonData* data = DataOf(hwnd);
  if (!data) return;
  ULONG style = Style(hwnd);
  MPARAM source = MPFROM2SHORT(CMDSRC_PUSHBUTTON, pointer);
  switch (style & BS_PRIMARYSTYLES) {
    case BS_PUSHBUTTON:
    case BS_USERBUTTON: {
      // BS_HELP takes precedence when BS_SYSCOMMAND is set as well.
      ULONG msg = (style & BS_HELP) ? WM_HELP : (style & BS_SYSCOMMAND) ? WM_SYSCOMMAND : WM_COMMAND;
      // Posted, so that the button's own input handling is finished before the owner acts, which
      // may well mean closing the dialog.
      if (HWND owner = Owner(hwnd)) WinPostMsg(owner, msg, MPFROMSHORT(Id(hwnd)), source);
      return;
    }
    // Any nonzero check is cleared, an indeterminate 2 included.
    case BS_AUTOCHECKBOX: SetCheck(hwnd, data->check ? 0 : 1); break;
    // Cycles from 0 to 1 to 2 and back to 0.
    case BS_AUTO3STATE: SetCheck(hwnd, static_cast<USHORT>((data->check + 1) % 3)); break;
    case BS_AUTORADIOBUTTON: CheckInGroup(hwnd); break;
    default: break;  // BS_CHECKBOX, BS_RADIOBUTTON, BS_3STATE: the owner decides
  }
  Notify(hwnd, BN_CLICKED);
}

// ---- Input ----------------------------------------------------------------------------------------

bool Inside(HWND hwnd, MPARAM mp1) {
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  // Under capture the pointer can be left of or below the window, so the coordinates are signed:
  // 0xFFFB has to be read as -5, not 65531.
  POINTL p{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
  return WinPtInRect(NULLHANDLE, &r, &p);
}

Result OnButtonDown(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  ButtonData* data = DataOf(hwnd);
  if (!data) return std::nullopt;
  // BS_NOPOINTERFOCUS: the click activates the window but leaves the focus where it was.
  if (Style(hwnd) & BS_NOPOINTERFOCUS) {
    WinDefWindowProc(hwnd, WM_BUTTON1DOWN, mp1, mp2);
  } else {
    WinSetFocus(HWND_DESKTOP, hwnd);
  }
  // Moving the focus or activation sends messages whose handlers can destroy this button, so the
  // state is looked up again before it is written.
  if (!(data = DataOf(hwnd))) return MRFROMLONG(TRUE);
  data->mouseDown = true;
  // With the capture, the release reaches this button even when it happens outside the window.
  WinSetCapture(HWND_DESKTOP, hwnd);
  SetHilite(hwnd, true);
  return MRFROMLONG(TRUE);
}

Result OnMouseMove(HWND hwnd, MPARAM mp1) {
  ButtonData* data = DataOf(hwnd);
  // Dragging out of the held button lifts it and dragging back presses it again, which shows
  // whether a release would count.
  if (data && data->mouseDown) SetHilite(hwnd, Inside(hwnd, mp1));
  return std::nullopt;
}

Result OnButtonUp(HWND hwnd, MPARAM mp1) {
  ButtonData* data = DataOf(hwnd);
  // A release without a press that began here is left to the default procedure.
  if (!data || !data->mouseDown) return std::nullopt;
  // The press is fully undone before Click, since the owner's reaction can destroy the button or
  // start other input.
  data->mouseDown = false;
  if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  SetHilite(hwnd, false);
  // Releasing outside the button cancels the click.
  if (Inside(hwnd, mp1)) Click(hwnd, true);
  return MRFROMLONG(TRUE);
}

// The space bar presses on the way down and clicks on the way up. Other keys, and space with Alt
// or Ctrl, go on to the default procedure.
Result OnChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1);
  bool space = (fs & KC_VIRTUALKEY) && SHORT2FROMMP(mp2) == VK_SPACE && !(fs & (KC_ALT | KC_CTRL));
  ButtonData* data = DataOf(hwnd);
  if (!space || !data) return std::nullopt;
  if (!(fs & KC_KEYUP)) {
    // Auto-repeat arrives with KC_PREVDOWN and is ignored, as is the space bar while the mouse
    // holds the button; either way the key is reported as handled.
    if (!(fs & KC_PREVDOWN) && !data->mouseDown) {
      data->spaceDown = true;
      SetHilite(hwnd, true);
    }
  } else if (data->spaceDown) {
    data->spaceDown = false;
    SetHilite(hwnd, false);
    Click(hwnd, false);
  }
  return MRFROMLONG(TRUE);
}

Result OnSetFocus(HWND hwnd, MPARAM mp2) {
  ButtonData* data = DataOf(hwnd);
  // The low half of mp2 is zero when the focus is being lost. The release of the space bar will
  // then go elsewhere, so the press is dropped without a click.
  if (data && !SHORT1FROMMP(mp2) && data->spaceDown) {
    data->spaceDown = false;
    SetHilite(hwnd, false);
  }
  Redraw(hwnd);
  return std::nullopt;
}

// ---- Messages ----------------------------------------------------------------------------------------

Result OnCreate(HWND hwnd, const BTNCDATA* cdata) {
  // Creation data is optional; without it the button starts unchecked, not pressed and without an
  // image.
  ButtonData* data = AttachState(hwnd, std::make_unique<ButtonData>());
  if (cdata) {
    data->check = cdata->fsCheckState;
    data->hilite = cdata->fsHiliteState != 0;
    data->image = cdata->hImage;
  }
  return MRFROMLONG(FALSE);
}

Result OnDestroy(HWND hwnd) {
  // A button destroyed while the mouse holds it gives the capture back, or mouse input would stay
  // tied to a window that is gone.
  if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  ReleaseState<ButtonData>(hwnd);
  return std::nullopt;
}

// Answers the previous check, which is read before SetCheck overwrites it.
Result OnSetCheck(HWND hwnd, USHORT check) {
  ButtonData* data = DataOf(hwnd);
  if (!data) return MRFROMSHORT(0);
  USHORT old = data->check;
  SetCheck(hwnd, check);
  return MRFROMSHORT(old);
}

Result OnQueryCheck(HWND hwnd) {
  ButtonData* data = DataOf(hwnd);
  return MRFROMSHORT(data ? data->check : 0);
}

Result OnSetHiliteMsg(HWND hwnd, bool hilite) {
  ButtonData* data = DataOf(hwnd);
  if (!data) return MRFROMSHORT(FALSE);
  bool old = data->hilite;
  SetHilite(hwnd, hilite);
  return MRFROMSHORT(old);
}

Result OnQueryHilite(HWND hwnd) {
  ButtonData* data = DataOf(hwnd);
  return MRFROMSHORT(data && data->hilite);
}

Result OnSetDefault(HWND hwnd, bool isDefault) {
  if (!IsPushButton(hwnd)) return MRFROMLONG(FALSE);
  // The last argument is the mask, so the other style bits stay as they are. The redraw shows the
  // outline that BS_DEFAULT doubles.
  WinSetWindowBits(hwnd, QWL_STYLE, isDefault ? BS_DEFAULT : 0, BS_DEFAULT);
  Redraw(hwnd);
  return MRFROMLONG(TRUE);
}

Result OnQueryDlgCode(HWND hwnd) {
  ULONG kind = Kind(hwnd);
  if (IsPushButton(hwnd)) {
    return MRFROMLONG(DLGC_BUTTON | DLGC_PUSHBUTTON | ((Style(hwnd) & BS_DEFAULT) ? DLGC_DEFAULT : 0));
  }
  return MRFROMLONG(DLGC_BUTTON | (IsRadio(kind) ? DLGC_RADIOBUTTON : DLGC_CHECKBOX));
}

// An empty answer asks for default processing, which differs from a handled message whose result
// is zero. Some handlers do their part and still answer empty, so that the default procedure sees
// the message too.
Result Dispatch(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: return OnCreate(hwnd, static_cast<const BTNCDATA*>(mp1));
    case WM_DESTROY: return OnDestroy(hwnd);
    case WM_PAINT: return Paint(hwnd);
    case WM_BUTTON1DOWN:
    // The second press of a double click counts as an ordinary press, so quick clicking loses
    // none.
    case WM_BUTTON1DBLCLK: return OnButtonDown(hwnd, mp1, mp2);
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, mp1);
    case WM_BUTTON1UP: return OnButtonUp(hwnd, mp1);
    case WM_CHAR: return OnChar(hwnd, mp1, mp2);
    case WM_SETFOCUS: return OnSetFocus(hwnd, mp2);
    case WM_ENABLE: Redraw(hwnd); return std::nullopt;
    // Reported to the owner like a keyboard click, without showing the button pressed.
    case BM_CLICK: Click(hwnd, false); return MRFROMLONG(TRUE);
    case BM_SETCHECK: return OnSetCheck(hwnd, SHORT1FROMMP(mp1));
    case BM_QUERYCHECK: return OnQueryCheck(hwnd);
    case BM_SETHILITE: return OnSetHiliteMsg(hwnd, SHORT1FROMMP(mp1) != 0);
    case BM_QUERYHILITE: return OnQueryHilite(hwnd);
    case BM_SETDEFAULT: return OnSetDefault(hwnd, SHORT1FROMMP(mp1) != 0);
    case WM_QUERYDLGCODE: return OnQueryDlgCode(hwnd);
    case WM_MATCHMNEMONIC: return MRFROMLONG(MatchesMnemonic(hwnd, SHORT1FROMMP(mp1)));
    case WM_SETWINDOWPARAMS:
    case WM_PRESPARAMCHANGED: {
      // The default procedure goes first, so that the new text or colours are in place when the
      // button is painted again.
      MRESULT result = WinDefWindowProc(hwnd, msg, mp1, mp2);
      Redraw(hwnd);
      return result;
    }
    default: return std::nullopt;
  }
}

}  // namespace

MRESULT EXPENTRY ButtonWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (Result handled = Dispatch(hwnd, msg, mp1, mp2)) return *handled;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm::win
