// Message boxes: a modal dialog built for the text, with an icon and the buttons the style asks for.
#include <pm/pmframe.h>

#include "common/utf8.h"
#include "pmgpi/gpi.h"
#include "pmwin/control.h"
#include "pmwin/dialog/dialog.h"
#include "pmwin/draw.h"
#include "pmwin/win.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pm::win {
namespace {

// The body shows the icon (its kind in the low bits of the style) and the text, wrapped to its width.
constexpr ULONG kIconMask = 0x000F;
// These values go into the low four bits of the body window's style, where PaintBody reads them
// back through kIconMask, so none may exceed 15.
enum Icon : ULONG { kNoIcon, kQuestion, kWarning, kInformation, kError };

constexpr LONG kIconSize = 32;
constexpr LONG kIconGap = 12;
constexpr LONG kMargin = 12;
constexpr LONG kButtonGap = 8;
// This limits the text alone; an icon adds its 32 pixels and a gap of 12, so a body with an icon
// is at most 404 wide unless a single character or the button row is wider.
constexpr LONG kWrapWidth = 360;

Icon IconOf(ULONG flStyle) {
  switch (flStyle & 0x00F0) {
    case MB_ICONQUESTION: return kQuestion;
    case MB_ICONEXCLAMATION: return kWarning;
    case MB_ICONASTERISK: return kInformation;
    case MB_ICONHAND: return kError;
    default: return kNoIcon;
  }
}

struct ButtonSpec {
  USHORT id;
  const char* label;
};

// The order is the order on screen, left to right, and the index that the default-button bits of
// the style refer to. The list is never empty, which WinMessageBox relies on when it takes size()
// - 1.
std::vector<ButtonSpec> ButtonsOf(ULONG flStyle) {
  std::vector<ButtonSpec> b;
  switch (flStyle & 0x000F) {
    case MB_OKCANCEL: b = {{MBID_OK, "OK"}, {MBID_CANCEL, "Cancel"}}; break;
    case MB_RETRYCANCEL: b = {{MBID_RETRY, "~Retry"}, {MBID_CANCEL, "Cancel"}}; break;
    case MB_ABORTRETRYIGNORE:
      b = {{MBID_ABORT, "~Abort"}, {MBID_RETRY, "~Retry"}, {MBID_IGNORE, "~Ignore"}};
      break;
    case MB_YESNO: b = {{MBID_YES, "~Yes"}, {MBID_NO, "~No"}}; break;
    case MB_YESNOCANCEL: b = {{MBID_YES, "~Yes"}, {MBID_NO, "~No"}, {MBID_CANCEL, "Cancel"}}; break;
    case MB_CANCEL: b = {{MBID_CANCEL, "Cancel"}}; break;
    case MB_ENTER: b = {{MBID_ENTER, "~Enter"}}; break;
    case MB_ENTERCANCEL: b = {{MBID_ENTER, "~Enter"}, {MBID_CANCEL, "Cancel"}}; break;
    default: b = {{MBID_OK, "OK"}}; break;
  }
  // Help goes last so that it does not shift the indexes of the other buttons.
  if (flStyle & MB_HELP) b.push_back({MBID_HELP, "Help"});
  return b;
}

LONG Width(const std::string& font, std::string_view text) {
  return gpi::TextWidth(font, text.data(), text.size());
}

// Breaks a paragraph into lines no wider than `width`, between words where it can; a word wider
// than a line is broken between characters.
void WrapParagraph(const std::string& font, std::string_view text, LONG width,
                   std::vector<std::string>* lines) {
  // `line` collects what fits so far. An empty paragraph skips the loop and still yields one empty
  // line from the last flush, so blank lines keep their height.
  std::string line;
  size_t i = 0;
  auto flush = [&] {
    lines->push_back(line);
    line.clear();
  };
  while (i < text.size()) {
    size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(i, end - i);
    std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
    if (Width(font, candidate) <= width) {
      line = std::move(candidate);
    } else {
      // A word that merely does not fit behind the current line also comes through here: it starts
      // a new line and, being narrow enough, is not split. The rest of a split word stays in
      // `line`, so the next word can follow it.
      if (!line.empty()) flush();
      std::u32string chars = utf8::Decode(word);
      for (char32_t c : chars) {
        std::string next = line;
        utf8::Append(&next, c);
        // A line takes at least one character even if that alone is wider than `width`; otherwise
        // empty lines would be pushed.
        if (!line.empty() && Width(font, next) > width) {
          flush();
          next.clear();
          utf8::Append(&next, c);
        }
        line = std::move(next);
      }
    }
    i = end + 1;
  }
  flush();
}

std::vector<std::string> WrapText(const std::string& font, std::string_view text, LONG width) {
  std::vector<std::string> lines;
  size_t i = 0;
  // The comparison includes text.size() so that empty text gives one line, and "a\n" gives two,
  // the second of them empty.
  while (i <= text.size()) {
    size_t end = text.find('\n', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view paragraph = text.substr(i, end - i);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    // The body can be narrower than its icon, which would make the width zero or negative.
    WrapParagraph(font, paragraph, std::max<LONG>(width, 1), &lines);
    i = end + 1;
  }
  return lines;
}

// ---- The icons, drawn from their shapes ------------------------------------------------------------

std::vector<uint32_t> IconImage(Icon icon) {
  // Pixels start fully transparent, so the background shows around the shape; put() makes a pixel
  // opaque. Row 0 is the top. put() does not check its range, so coordinates must stay within 0 to
  // 31.
  std::vector<uint32_t> argb(kIconSize * kIconSize, 0);
  auto put = [&](int x, int y, uint32_t rgb) { argb[y * kIconSize + x] = 0xFF000000u | rgb; };
  auto bar = [&](int x0, int y0, int x1, int y1, uint32_t rgb) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) put(x, y, rgb);
  };
  // The centre is 15.5, between two pixels, which keeps the shapes symmetrical over an even size.
  const double c = (kIconSize - 1) / 2.0;
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      double dx = x - c, dy = y - c, r = std::sqrt(dx * dx + dy * dy);
      if (icon == kWarning) {
        // The half width grows from 0 at row 1 to 29 * 15.5 / 29 = 15.5 at row 30, where the base
        // covers all 32 columns.
        double half = (y - 1) * 15.5 / 29.0;  // a triangle standing on its base, rows from the top
        if (y >= 1 && y <= 30 && std::fabs(dx) <= half)
          put(x, y, std::fabs(dx) > half - 1.5 || y == 30 ? 0x000000 : 0xFFFF00);
      } else if (icon != kNoIcon && r <= 15.5) {
        uint32_t fill = icon == kError ? 0xE00000 : 0x0000C0;
        put(x, y, r > 14.0 ? 0x000000 : fill);
      }
    }
  }
  switch (icon) {
    case kWarning:
      bar(14, 10, 17, 22, 0x000000);
      bar(14, 25, 17, 27, 0x000000);
      break;
    case kError:  // a white cross
      // Squares of 3 by 3 pixels run down both diagonals. The second is the mirror image of the
      // first: for i = 8 they are centred on columns 8 and 23.
      for (int i = 8; i <= 23; ++i) {
        bar(i - 1, i - 1, i + 1, i + 1, 0xFFFFFF);
        bar(30 - i, i - 1, 32 - i, i + 1, 0xFFFFFF);
      }
      break;
    case kInformation:
      bar(14, 6, 17, 9, 0xFFFFFF);
      bar(14, 12, 17, 25, 0xFFFFFF);
      bar(12, 24, 19, 25, 0xFFFFFF);
      break;
    case kQuestion:  // the hook, the stem and the dot
      bar(11, 6, 20, 8, 0xFFFFFF);
      bar(10, 8, 12, 11, 0xFFFFFF);
      bar(19, 8, 21, 14, 0xFFFFFF);
      bar(15, 14, 20, 16, 0xFFFFFF);
      bar(15, 16, 17, 20, 0xFFFFFF);
      bar(15, 23, 17, 25, 0xFFFFFF);
      break;
    case kNoIcon: break;
  }
  return argb;
}

// ---- The body window ---------------------------------------------------------------------------------

std::string TextOf(HWND hwnd) {
  LONG n = WinQueryWindowTextLength(hwnd);
  std::string text(static_cast<size_t>(n) + 1, '\0');
  WinQueryWindowText(hwnd, n + 1, text.data());
  // The buffer has room for the terminator, and the text may have become shorter since its length
  // was asked, so the string is cut at the first zero byte.
  text.resize(strlen(text.c_str()));
  return text;
}

void PaintBody(HWND hwnd) {
  RECTL update;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
  if (!hps) return;
  // This must come before any colour is set, since PresColor returns 0xRRGGBB values.
  UseRgb(hps);
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  WinFillRect(hps, &r, PresColor(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND));
  auto icon = static_cast<Icon>(WinQueryWindowULong(hwnd, QWL_STYLE) & kIconMask);
  LONG left = 0;
  if (icon != kNoIcon) {
    std::vector<uint32_t> image = IconImage(icon);
    gpi::DrawImage(hps, image.data(), kIconSize, kIconSize, 0, r.yTop - kIconSize);
    left = kIconSize + kIconGap;
  }
  std::string font = WindowFontName(hwnd);
  FONTMETRICS fm{};
  GpiQueryFontMetrics(hps, sizeof fm, &fm);
  GpiSetColor(hps, PresColor(hwnd, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT));
  GpiSetBackMix(hps, BM_LEAVEALONE);
  // y grows upwards: the first baseline lies one ascender below the top edge, and each further
  // line is subtracted.
  LONG baseline = r.yTop - fm.lMaxAscender;
  // The text is wrapped again at the real width. That gives the same breaks as the layout in
  // WinMessageBox, or fewer lines when the button row made the box wider, so the lines fit the
  // height computed there.
  for (const std::string& line : WrapText(font, TextOf(hwnd), r.xRight - left)) {
    POINTL at{left, baseline};
    GpiCharStringAt(hps, &at, static_cast<LONG>(line.size()), line.c_str());
    baseline -= fm.lMaxBaselineExt;
  }
  WinEndPaint(hps);
}

}  // namespace

MRESULT EXPENTRY MessageBoxBodyWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT: PaintBody(hwnd); return MRFROMLONG(0);
    // DLGC_STATIC keeps the focus off the body: FirstFocusItem and TakesFocus pass over such
    // items.
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_STATIC);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// ---- The dialog ----------------------------------------------------------------------------------------

struct MessageBox {
  std::vector<ButtonSpec> buttons;
};

// Esc chooses Cancel where the box has it, or the only button there is; otherwise it does nothing.
MRESULT EXPENTRY MessageBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Closing the box arrives here too, because WinDefDlgProc turns WM_CLOSE into the same command
  // as Esc.
  if (msg == WM_COMMAND && SHORT1FROMMP(mp2) == CMDSRC_OTHER && SHORT1FROMMP(mp1) == DID_CANCEL) {
    const auto* box = static_cast<const MessageBox*>(WinQueryWindowPtr(hwnd, QWL_USER));
    if (box) {
      bool hasCancel = std::any_of(box->buttons.begin(), box->buttons.end(),
                                   [](const ButtonSpec& b) { return b.id == MBID_CANCEL; });
      if (!hasCancel) {
        // An OK box is dismissed with MBID_OK, as if its button had been pressed. A Yes/No box has
        // two buttons, so the command is swallowed and the box stays; OK with Help counts as two
        // as well.
        if (box->buttons.size() == 1) WinDismissDlg(hwnd, box->buttons.front().id);
        return MRFROMLONG(0);
      }
    }
  }
  // Handled here, so asking for help leaves the box open and goes no further.
  if (msg == WM_HELP) return MRFROMLONG(0);
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Centred on the owner's window, or on the screen, and kept on the screen.
void PlaceBox(HWND dialog, HWND owner) {
  SWP box{}, around{};
  WinQueryWindowPos(dialog, &box);
  LONG cxScreen = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
       cyScreen = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  HWND top = NULLHANDLE;
  {
    // The lock covers only the lookup in the window table; an owner that no longer exists leaves
    // `top` null, and the box is centred on the screen.
    Guard lock(S().mutex);
    if (owner && Find(owner)) top = TopLevelOf(owner);
  }
  bool onOwner = top && top != HWND_DESKTOP && WinIsWindowVisible(top) && WinQueryWindowPos(top, &around);
  if (!onOwner) {
    around = SWP{};
    around.cx = cxScreen;
    around.cy = cyScreen;
  }
  // For an owner at x = 100 that is 600 wide, a box 400 wide lands at 100 + (600 - 400) / 2 = 200.
  LONG x = around.x + (around.cx - box.cx) / 2, y = around.y + (around.cy - box.cy) / 2;
  // The lower bound is applied last, so a box larger than the screen starts at 0 rather than at a
  // negative position.
  x = std::max<LONG>(0, std::min(x, cxScreen - box.cx));
  y = std::max<LONG>(0, std::min(y, cyScreen - box.cy));
  WinSetWindowPos(dialog, NULLHANDLE, x, y, 0, 0, SWP_MOVE);
}

// A program started from a desktop launcher has no terminal for the profile's problems: they are said
// in a box as well, also by a thread without a message queue of its own (the profile's writer).
void ShowProfileProblem(const char* text) {
  HAB hab = NULLHANDLE;
  HMQ hmq = NULLHANDLE;
  // The box runs a message loop, which needs a queue on this thread.
  if (!CurrentQueue()) {
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    if (!hmq) return;
  }
  WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text, "User profile", 0, MB_OK | MB_WARNING | MB_MOVEABLE);
  // Only a queue created above is taken down; one the caller already had stays in use.
  if (hmq) {
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }
}

}  // namespace pm::win

using namespace pm::win;

ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle) {
  pthread_testcancel();
  std::string text = pszText ? pszText : "";
  MessageBox box{ButtonsOf(flStyle)};
  Icon icon = IconOf(flStyle);

  ResDialogItem frame;
  frame.className = WC_FRAME;
  frame.id = idWindow;
  frame.text = pszCaption ? pszCaption : "Error";
  frame.style = FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS;
  frame.frameFlags = FCF_TITLEBAR | FCF_DLGBORDER;
  // The frame comes first, still hidden, because its font decides the layout and with it the size.
  HWND dialog = CreateDialogFrame(hwndParent ? hwndParent : HWND_DESKTOP, hwndOwner, frame, NULLHANDLE, 0);
  if (!dialog) return MBID_ERROR;

  // The layout, in pixels of the font the body will have.
  std::string font = WindowFontName(dialog);
  FONTMETRICS fm{};
  if (!pm::gpi::QueryFontMetrics(font, &fm)) pm::gpi::QueryFontMetrics(pm::gpi::DefaultFont(), &fm);
  std::vector<std::string> lines = WrapText(font, text, kWrapWidth);
  LONG textWidth = 0;
  for (const std::string& line : lines) textWidth = std::max(textWidth, Width(font, line));
  LONG iconWidth = icon == kNoIcon ? 0 : kIconSize + kIconGap;
  LONG bodyWidth = iconWidth + textWidth;
  LONG bodyHeight =
      std::max<LONG>(icon == kNoIcon ? 0 : kIconSize, static_cast<LONG>(lines.size()) * fm.lMaxBaselineExt);
  // All buttons share one width: that of the longest label plus 24 pixels, but at least 72. Two
  // buttons of 72 make a row of 2 * 72 + 8 = 152.
  LONG buttonWidth = 72, buttonHeight = fm.lMaxBaselineExt + 10;
  for (const ButtonSpec& b : box.buttons) buttonWidth = std::max(buttonWidth, Width(font, b.label) + 24);
  LONG n = static_cast<LONG>(box.buttons.size());
  LONG rowWidth = n * buttonWidth + (n - 1) * kButtonGap;
  LONG cx = std::max(bodyWidth, rowWidth) + 2 * kMargin;
  // Seen from the bottom: 12 pixels of margin, the buttons, 18 pixels of space, the body and 12
  // pixels above it. The terms add up to the same 42 pixels besides buttons and body.
  LONG cy = kMargin + buttonHeight + 2 * kMargin + bodyHeight + kMargin / 2;
  POINTL origin;
  SizeDialogForClient(dialog, 0, 0, cx, cy, &origin);
  PlaceBox(dialog, hwndOwner);

  ResDialogItem body{
      kMessageBoxBodyClass, 0xFFFF, text, static_cast<ULONG>(WS_VISIBLE | icon), 0, 0, 0, 0, {}, 0, {}};
  LONG bodyTop = origin.y + cy - kMargin;
  CreateDialogItem(dialog, body,
                   RECTL{origin.x + kMargin, bodyTop - bodyHeight, origin.x + cx - kMargin, bodyTop},
                   nullptr);
  // These four bits count from 0. A value beyond the last button is clamped: 2 in a Yes/No box
  // selects index 1, No.
  size_t defaultIndex = std::min<size_t>((flStyle & 0x0F00) >> 8, box.buttons.size() - 1);
  HWND focus = NULLHANDLE;
  LONG x = origin.x + (cx - rowWidth) / 2;
  for (size_t i = 0; i < box.buttons.size(); ++i) {
    const ButtonSpec& b = box.buttons[i];
    // Only the first button starts a group, so the group reaches to the end of the items and the
    // arrow keys go round all buttons.
    ULONG style = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (i == 0 ? WS_GROUP : 0) |
                  (i == defaultIndex ? BS_DEFAULT : 0) |
                  (b.id == MBID_HELP ? BS_HELP | BS_NOPOINTERFOCUS : 0);
    ResDialogItem item{WC_BUTTON, b.id, b.label, style, 0, 0, 0, 0, {}, 0, {}};
    RECTL rect{x, origin.y + kMargin, x + buttonWidth, origin.y + kMargin + buttonHeight};
    HWND button = CreateDialogItem(dialog, item, rect, nullptr);
    if (i == defaultIndex) focus = button;
    x += buttonWidth + kButtonGap;
  }
  // Set before StartDialog so that MessageBoxProc finds the button list from its first message on.
  // The window holds only a pointer to this local variable, so `box` must live until the modal
  // loop has ended and the dialog is destroyed.
  WinSetWindowPtr(dialog, QWL_USER, &box);
  if (!StartDialog(dialog, MessageBoxProc, nullptr, false, focus)) return MBID_ERROR;
  // The result is the id given to WinDismissDlg: the pressed button's, or the one MessageBoxProc
  // chose for Esc.
  ULONG result = WinProcessDlg(dialog);
  WinDestroyWindow(dialog);
  return result;
}
