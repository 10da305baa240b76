// The information line (WC_DIL): a status line of label and value pairs, laid out by its extended
// frame along the bottom (or top) edge of the client, taking its height from its font and moving the
// frame's bottom edge as it is shown and hidden.
#include <brintel.h>
#include <pm/pmutf8.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "dillayout.h"
#include "library.h"

namespace brintel {
namespace {

using Result = std::optional<MRESULT>;  // a value: handled; nullopt: default processing

constexpr ULONG kLabelId = 0xFFFF;
constexpr char kDefaultFont[] = "10.System";
constexpr ULONG kFontBuffer = 256;

struct DILENTRY {
  HWND hwndLabel;
  SHORT sWidth;
  HWND hwndValue;
};

struct DILDATA {
  BOOL fWasVisible;  // the line (and every parent) was visible when its position was last adjusted
  ULONG cFields;
  DILENTRY entries[DIL_MAXFIELDS];
  // The fields' font when the line has none of its own: the one they were created with, or empty
  // when they were created to inherit theirs.
  char szDefaultFont[kFontBuffer];
  bool fHandingDown;  // giving the fields a font: they must not hand it back up
};

DILDATA* DataOf(HWND line) {
  return static_cast<DILDATA*>(WinQueryWindowPtr(line, QWL_USER));
}

bool IsLine(HWND hwnd) {
  char name[32];
  return WinQueryClassName(hwnd, sizeof name, name) > 0 && strcmp(name, WC_DIL) == 0;
}

// ---- Presentation parameters ------------------------------------------------------------------------

// A list with the single attribute PP_FONTNAMESIZE, laid out as WinCreateWindow takes it.
std::vector<BYTE> FontList(const char* font) {
  const ULONG cbValue = static_cast<ULONG>(strlen(font) + 1);
  const ULONG header[3] = {static_cast<ULONG>(2 * sizeof(ULONG)) + cbValue, PP_FONTNAMESIZE, cbValue};
  std::vector<BYTE> list(sizeof header + cbValue);
  memcpy(list.data(), header, sizeof header);
  memcpy(list.data() + sizeof header, font, cbValue);
  return list;
}

// The font named in a creator's list, if it names one.
std::optional<std::string> FontIn(const void* presParams) {
  if (!presParams) return std::nullopt;
  const auto* bytes = static_cast<const BYTE*>(presParams);
  ULONG total;
  memcpy(&total, bytes, sizeof total);
  for (ULONG offset = sizeof(ULONG); offset + 2 * sizeof(ULONG) <= total + sizeof(ULONG);) {
    ULONG id, cb;
    memcpy(&id, bytes + offset, sizeof id);
    memcpy(&cb, bytes + offset + sizeof(ULONG), sizeof cb);
    const char* value = reinterpret_cast<const char*>(bytes + offset + 2 * sizeof(ULONG));
    if (id == PP_FONTNAMESIZE) return std::string(value, strnlen(value, cb));
    offset += 2 * sizeof(ULONG) + cb;
  }
  return std::nullopt;
}

void GiveFont(HWND field, const char* font) {
  if (*font) {
    WinSetPresParam(field, PP_FONTNAMESIZE, static_cast<ULONG>(strlen(font) + 1), const_cast<char*>(font));
  } else {
    WinRemovePresParam(field, PP_FONTNAMESIZE);
  }
}

// ---- Creation and removal ----------------------------------------------------------------------------

HWND CreateField(HWND line, PCSZ text, ULONG style, ULONG id, PVOID presParams) {
  return WinCreateWindow(line, WC_DILFIELD, text, style, 0, 0, 0, 0, line, HWND_TOP, id, nullptr, presParams);
}

// Without control data: one pair of an empty label and a flexible value field with the line's text.
void CreatePairs(HWND line, DILDATA* data, const DILCTLDATA* pairs, PCSZ text, PVOID presParams) {
  if (!pairs) {
    data->entries[0] = DILENTRY{CreateField(line, nullptr, DILF_RIGHT, kLabelId, presParams), -1,
                                CreateField(line, text, DILF_LEFT, 0, presParams)};
    data->cFields = 1;
    return;
  }
  ULONG n = 0;
  for (; n < DIL_MAXFIELDS && pairs[n].pszLabel; ++n) {
    const DILCTLDATA& pair = pairs[n];
    data->entries[n] =
        DILENTRY{CreateField(line, pair.pszLabel, DILF_RIGHT, kLabelId, presParams), pair.sWidth,
                 CreateField(line, pair.pszValue, pair.flValueStyle, pair.idValue, presParams)};
  }
  data->cFields = n;
}

// Refused (TRUE) outside an extended frame and in a frame that has a line already.
Result OnCreate(HWND line, const DILCTLDATA* pairs, const CREATESTRUCT* cs) {
  FRAMESLOTS* slots = cs ? FrameSlotsOf(cs->hwndParent) : nullptr;
  if (!slots || slots->aulSlot[FSLOT_DIL]) return MRFROMLONG(TRUE);
  auto* data = new (std::nothrow) DILDATA{};
  if (!data) return MRFROMLONG(TRUE);
  slots->aulSlot[FSLOT_DIL] = line;
  ULONG style = WinQueryWindowULong(line, QWL_STYLE);
  WinSetWindowULong(line, QWL_STYLE, (style | WS_CLIPSIBLINGS | WS_SYNCPAINT) & ~WS_VISIBLE);
  WinSetWindowPtr(line, QWL_USER, data);

  PVOID presParams = cs->pPresParams;
  std::vector<BYTE> defaultList;
  if (!presParams) {
    defaultList = FontList(kDefaultFont);
    presParams = defaultList.data();
  }
  std::string font = FontIn(presParams).value_or("");
  snprintf(data->szDefaultFont, sizeof data->szDefaultFont, "%s", font.c_str());
  CreatePairs(line, data, pairs, cs->pszText, presParams);
  return std::nullopt;
}

// The line leaves its frame's slot (unless a refused creation never took it) and its fields go with it.
Result OnDestroy(HWND line) {
  DILDATA* data = DataOf(line);
  if (!data) return std::nullopt;
  FRAMESLOTS* slots = FrameSlotsOf(WinQueryWindow(line, QW_PARENT));
  if (slots && slots->aulSlot[FSLOT_DIL] == line) slots->aulSlot[FSLOT_DIL] = 0;
  WinSetWindowPtr(line, QWL_USER, nullptr);
  delete data;
  return std::nullopt;
}

// Destroying the line frees its slot and record; nothing is left to pass the message to.
Result OnClose(HWND line) {
  WinDestroyWindow(line);
  return MRFROMLONG(0);
}

// ---- Height and the frame ------------------------------------------------------------------------------

LONG MaxBaselineExt(HWND hwnd) {
  HPS hps = WinGetPS(hwnd);
  FONTMETRICS fm{};
  GpiQueryFontMetrics(hps, sizeof fm, &fm);
  WinReleasePS(hps);
  return fm.lMaxBaselineExt;
}

// Whatever was asked, the line wants the height of its font; it notes whether it takes room now.
Result OnAdjustWindowPos(HWND line, PSWP swp) {
  if (swp) swp->cy = DilLineHeight(MaxBaselineExt(line));
  if (DILDATA* data = DataOf(line)) data->fWasVisible = WinIsWindowVisible(line);
  return MRFROMLONG(AWP_RESTORED);
}

// The frame's top edge stays: its bottom edge moves down by the line's band, or back up. A minimised
// or maximised frame goes back to a place that has the band or lacks it likewise.
void StretchFrame(HWND frame, LONG delta) {
  SWP swp{};
  WinQueryWindowPos(frame, &swp);
  if (swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE)) {
    auto word = [frame](LONG index) { return static_cast<SHORT>(WinQueryWindowUShort(frame, index)); };
    WinSetWindowUShort(frame, QWS_YRESTORE, static_cast<USHORT>(word(QWS_YRESTORE) - delta));
    WinSetWindowUShort(frame, QWS_CYRESTORE, static_cast<USHORT>(word(QWS_CYRESTORE) + delta));
  }
  WinSetWindowPos(frame, NULLHANDLE, swp.x, swp.y - delta, swp.cx, swp.cy + delta, SWP_MOVE | SWP_SIZE);
}

// The windowing system adjusts the line before showing it but not before hiding it, so the line
// records afterwards whether it takes room, for the next change.
Result OnShow(HWND line, bool shown) {
  DILDATA* data = DataOf(line);
  if (!data) return std::nullopt;
  LONG delta = 0;
  if (data->fWasVisible) {
    SWP now{};
    WinQueryWindowPos(line, &now);
    delta -= now.cy;
  }
  if (shown) {
    SWP scratch{};
    WinSendMsg(line, WM_ADJUSTWINDOWPOS, MPFROMP(&scratch), MPVOID);
    delta += scratch.cy;
  }
  if (delta != 0) StretchFrame(WinQueryWindow(line, QW_PARENT), delta);
  if ((data = DataOf(line)) != nullptr) data->fWasVisible = WinIsWindowVisible(line);
  return std::nullopt;
}

// ---- Layout and drawing --------------------------------------------------------------------------------

LONG LabelWidth(HPS hps, HWND label) {
  char text[PMUTF8_CB(255)];
  LONG length = WinQueryWindowText(label, sizeof text, text);
  POINTL box[TXTBOX_COUNT] = {};
  GpiQueryTextBox(hps, length, text, TXTBOX_COUNT, box);
  return box[TXTBOX_TOPRIGHT].x - box[TXTBOX_BOTTOMLEFT].x;
}

void PlaceField(HWND field, LONG x, LONG cx, LONG cy) {
  WinSetWindowPos(field, HWND_TOP, x, kDilFieldY, cx, cy, SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
}

// Measured in a presentation space of its own: the fields are placed before the line begins painting,
// so that the painting's clipping leaves out where they are now, not where they were, and whatever a
// narrowed field uncovers is part of this paint instead of an update that the default processing drops.
void PlaceFields(HWND line, const DILDATA& data, LONG cx) {
  HPS hps = WinGetPS(line);
  FONTMETRICS fm{};
  GpiQueryFontMetrics(hps, sizeof fm, &fm);
  std::vector<DilPairSize> sizes;
  for (ULONG i = 0; i < data.cFields; ++i) {
    sizes.push_back(DilPairSize{LabelWidth(hps, data.entries[i].hwndLabel), data.entries[i].sWidth});
  }
  WinReleasePS(hps);
  std::vector<DilPairPlace> places = LayoutDilPairs(sizes, fm.lAveCharWidth, cx);
  const LONG fh = DilFieldHeight(fm.lMaxBaselineExt);
  for (ULONG i = 0; i < data.cFields; ++i) {
    PlaceField(data.entries[i].hwndLabel, places[i].labelX, sizes[i].labelWidth, fh);
    PlaceField(data.entries[i].hwndValue, places[i].valueX, places[i].valueWidth, fh);
  }
}

void MoveTo(HPS hps, LONG x, LONG y) {
  POINTL p{x, y};
  GpiMove(hps, &p);
}

void LineTo(HPS hps, LONG x, LONG y) {
  POINTL p{x, y};
  GpiLine(hps, &p);
}

// A black outline, light on the left and top inside it, dark on the right and bottom.
void DrawRaisedBorder(HPS hps, LONG cx, LONG cy) {
  GpiSetColor(hps, CLR_BLACK);
  MoveTo(hps, 0, 0);
  POINTL corner{cx - 1, cy - 1};
  GpiBox(hps, DRO_OUTLINE, &corner, 0, 0);
  GpiSetColor(hps, CLR_WHITE);
  MoveTo(hps, 1, 1);
  LineTo(hps, 1, cy - 2);
  LineTo(hps, cx - 2, cy - 2);
  GpiSetColor(hps, CLR_DARKGRAY);
  LineTo(hps, cx - 2, 1);
  LineTo(hps, 1, 1);
}

// The layout is made anew at every paint.
Result OnPaint(HWND line) {
  RECTL rect;
  WinQueryWindowRect(line, &rect);
  if (const DILDATA* data = DataOf(line)) PlaceFields(line, *data, rect.xRight);
  HPS hps = WinBeginPaint(line, NULLHANDLE, nullptr);
  WinFillRect(hps, &rect, CLR_PALEGRAY);
  if (const DILDATA* data = DataOf(line)) {
    for (ULONG i = 0; i < data->cFields; ++i) DILShadedBorder(hps, line, data->entries[i].hwndValue);
  }
  DrawRaisedBorder(hps, rect.xRight, rect.yTop);
  WinEndPaint(hps);
  return std::nullopt;
}

// ---- Text and font ---------------------------------------------------------------------------------------

Result OnWindowParams(HWND line, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const DILDATA* data = DataOf(line);
  if (!data || data->cFields == 0) return MRFROMLONG(FALSE);
  return WinSendMsg(data->entries[0].hwndValue, msg, mp1, mp2);
}

// Every field takes the line's own font; a line without one (its font removed to bring the default
// look back) gives its fields their font of creation. A hidden line stays hidden; a shown one is
// shown again, so that its height and the frame follow the font.
Result OnPresParamChanged(HWND line, ULONG id) {
  DILDATA* data = DataOf(line);
  if (id != PP_FONTNAMESIZE || !data) return std::nullopt;
  char font[kFontBuffer] = {};
  ULONG cb = WinQueryPresParam(line, PP_FONTNAMESIZE, 0, nullptr, sizeof font - 1, font, QPF_NOINHERIT);
  std::string given = cb ? std::string(font) : std::string(data->szDefaultFont);
  std::vector<HWND> fields;
  for (ULONG i = 0; i < data->cFields; ++i) {
    fields.push_back(data->entries[i].hwndLabel);
    fields.push_back(data->entries[i].hwndValue);
  }
  data->fHandingDown = true;
  for (HWND field : fields) GiveFont(field, given.c_str());
  if ((data = DataOf(line)) != nullptr) data->fHandingDown = false;
  if (WinQueryWindowULong(line, QWL_STYLE) & WS_VISIBLE) {
    WinShowWindow(line, FALSE);
    WinShowWindow(line, TRUE);
  }
  return std::nullopt;
}

Result DispatchLine(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE:
      return OnCreate(hwnd, static_cast<const DILCTLDATA*>(mp1), static_cast<const CREATESTRUCT*>(mp2));
    case WM_DESTROY: return OnDestroy(hwnd);
    case WM_CLOSE: return OnClose(hwnd);
    case WM_ADJUSTWINDOWPOS: return OnAdjustWindowPos(hwnd, static_cast<PSWP>(mp1));
    case WM_SHOW: return OnShow(hwnd, LONGFROMMP(mp1) != 0);
    case WM_PAINT: return OnPaint(hwnd);
    case WM_SETWINDOWPARAMS: return OnWindowParams(hwnd, msg, mp1, mp2);
    case WM_QUERYWINDOWPARAMS: return OnWindowParams(hwnd, msg, mp1, mp2);
    case WM_PRESPARAMCHANGED: return OnPresParamChanged(hwnd, LONGFROMMP(mp1));
    default: return std::nullopt;
  }
}

}  // namespace

// One pixel outside the field: dark on the left and top, light on the right and bottom.
void DILShadedBorder(HPS hps, HWND hwndLine, HWND hwndField) {
  RECTL r;
  WinQueryWindowRect(hwndField, &r);
  WinMapWindowPoints(hwndField, hwndLine, reinterpret_cast<PPOINTL>(&r), 2);
  GpiSetColor(hps, CLR_DARKGRAY);
  MoveTo(hps, r.xLeft - 1, r.yBottom - 1);
  LineTo(hps, r.xLeft - 1, r.yTop);
  LineTo(hps, r.xRight, r.yTop);
  GpiSetColor(hps, CLR_WHITE);
  LineTo(hps, r.xRight, r.yBottom - 1);
  LineTo(hps, r.xLeft - 1, r.yBottom - 1);
}

bool DilTakesFontFromFields(HWND line) {
  const DILDATA* data = IsLine(line) ? DataOf(line) : nullptr;
  return data && !data->fHandingDown;
}

}  // namespace brintel

using namespace brintel;

MRESULT EXPENTRY DILWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (Result handled = DispatchLine(hwnd, msg, mp1, mp2)) return *handled;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
