// A field of the information line (WC_DILFIELD): one line of text on a pale grey ground, aligned by
// its style and centred vertically. It keeps its own copy of the text and hands a font dropped on it
// up to its line, which gives it to every field.
#include <brintel.h>
#include <pm/pmutf8.h>

#include <cstring>
#include <new>
#include <optional>

#include "dillayout.h"
#include "library.h"

namespace brintel {
namespace {

using Result = std::optional<MRESULT>;  // a value: handled; nullopt: default processing

constexpr ULONG kMaxChars = 255;

struct FieldText {
  char text[PMUTF8_CB(kMaxChars)];
  ULONG length;  // in bytes
};

FieldText* TextOf(HWND field) {
  return static_cast<FieldText*>(WinQueryWindowPtr(field, QWL_USER));
}

void Store(FieldText* buffer, const char* text, ULONG length) {
  buffer->length = text ? PmUtf8Offset(text, length, kMaxChars) : 0;
  if (buffer->length) memcpy(buffer->text, text, buffer->length);
  buffer->text[buffer->length] = '\0';
}

Result OnCreate(HWND field, const CREATESTRUCT* cs) {
  WinSetWindowBits(field, QWL_STYLE, WS_SYNCPAINT, WS_SYNCPAINT);
  auto* buffer = new (std::nothrow) FieldText{};
  if (!buffer) return MRFROMLONG(TRUE);
  if (cs && cs->pszText) Store(buffer, cs->pszText, static_cast<ULONG>(strlen(cs->pszText)));
  WinSetWindowPtr(field, QWL_USER, buffer);
  return std::nullopt;
}

Result OnDestroy(HWND field) {
  delete TextOf(field);
  WinSetWindowPtr(field, QWL_USER, nullptr);
  return std::nullopt;
}

Result OnClose(HWND field) {
  WinDestroyWindow(field);
  return MRFROMLONG(TRUE);
}

// The whole field, whatever the update region: the ground, then the text where its style puts it.
void DILFIELDShowText(HWND field) {
  HPS hps = WinBeginPaint(field, NULLHANDLE, nullptr);
  const FieldText* buffer = TextOf(field);
  const char* text = buffer ? buffer->text : "";
  const LONG length = buffer ? static_cast<LONG>(buffer->length) : 0;
  POINTL box[TXTBOX_COUNT] = {};
  GpiQueryTextBox(hps, length, text, TXTBOX_COUNT, box);
  FONTMETRICS fm{};
  GpiQueryFontMetrics(hps, sizeof fm, &fm);
  RECTL rect;
  WinQueryWindowRect(field, &rect);
  WinFillRect(hps, &rect, CLR_PALEGRAY);
  GpiSetColor(hps, CLR_BLACK);
  const ULONG style = WinQueryWindowULong(field, QWL_STYLE);
  POINTL at{FieldTextX(style, rect.xRight - rect.xLeft, box[TXTBOX_TOPRIGHT].x - box[TXTBOX_BOTTOMLEFT].x),
            FieldTextY(rect.yTop - rect.yBottom, box[TXTBOX_TOPRIGHT].y - box[TXTBOX_BOTTOMLEFT].y,
                       fm.lMaxDescender)};
  GpiCharStringAt(hps, &at, length, text);
  WinEndPaint(hps);
}

Result OnPaint(HWND field) {
  DILFIELDShowText(field);
  return std::nullopt;
}

// Only the text itself is answered; its length alone is the default processing's.
Result OnSetWindowParams(HWND field, const WNDPARAMS* wp) {
  FieldText* buffer = TextOf(field);
  if (!wp || !(wp->fsStatus & WPM_TEXT) || !buffer) return std::nullopt;
  Store(buffer, wp->pszText, wp->pszText ? wp->cchText : 0);
  WinInvalidateRect(field, nullptr, FALSE);
  return MRFROMLONG(TRUE);
}

Result OnQueryWindowParams(HWND field, WNDPARAMS* wp) {
  const FieldText* buffer = TextOf(field);
  if (!wp || !buffer) return std::nullopt;
  // The length is the field's own text's, not what the window was made with.
  if (wp->fsStatus & WPM_CCHTEXT) wp->cchText = buffer->length;
  if (!(wp->fsStatus & WPM_TEXT)) return (wp->fsStatus & WPM_CCHTEXT) ? Result(MRFROMLONG(TRUE)) : std::nullopt;
  if (!wp->pszText || wp->cchText == 0) return MRFROMLONG(TRUE);
  ULONG n = PmUtf8Prefix(buffer->text, buffer->length, wp->cchText - 1);
  memcpy(wp->pszText, buffer->text, n);
  wp->pszText[n] = '\0';
  wp->cchText = n;
  return MRFROMLONG(TRUE);
}

// A font of the field's own that its line does not have goes up to the line, which hands it down
// to every field; each then finds its font equal to the line's, so the change stops there.
void HandFontUp(HWND field) {
  HWND line = WinQueryWindow(field, QW_PARENT);
  if (!DilTakesFontFromFields(line)) return;
  char own[256] = {}, lines[256] = {};
  if (!WinQueryPresParam(field, PP_FONTNAMESIZE, 0, nullptr, sizeof own - 1, own, QPF_NOINHERIT)) return;
  ULONG cbLine = WinQueryPresParam(line, PP_FONTNAMESIZE, 0, nullptr, sizeof lines - 1, lines, QPF_NOINHERIT);
  if (cbLine && strcmp(own, lines) == 0) return;
  WinSetPresParam(line, PP_FONTNAMESIZE, static_cast<ULONG>(strlen(own) + 1), own);
}

Result OnPresParamChanged(HWND field, ULONG id) {
  if (id == PP_FONTNAMESIZE) HandFontUp(field);
  WinInvalidateRect(field, nullptr, FALSE);
  return std::nullopt;
}

Result DispatchField(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: return OnCreate(hwnd, static_cast<const CREATESTRUCT*>(mp2));
    case WM_DESTROY: return OnDestroy(hwnd);
    case WM_CLOSE: return OnClose(hwnd);
    case WM_PAINT: return OnPaint(hwnd);
    case WM_SETWINDOWPARAMS: return OnSetWindowParams(hwnd, static_cast<const WNDPARAMS*>(mp1));
    case WM_QUERYWINDOWPARAMS: return OnQueryWindowParams(hwnd, static_cast<WNDPARAMS*>(mp1));
    case WM_PRESPARAMCHANGED: return OnPresParamChanged(hwnd, LONGFROMMP(mp1));
    default: return std::nullopt;
  }
}

}  // namespace

MRESULT EXPENTRY DILFIELDWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (Result handled = DispatchField(hwnd, msg, mp1, mp2)) return *handled;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace brintel
