// The colour palette: swatches that drop as a background colour, or as a foreground colour with Ctrl
// held, and the editor that mixes a swatch by red, green and blue or by hue, saturation and value.
#include <pm/pmdlg.h>
#include <pm/pmframe.h>
#include <pm/pmgpi.h>
#include <pm/pmspin.h>

#include "pmwin/dialog/dialog.h"
#include "pmwp/color_model.h"
#include "pmwp/palette.h"

namespace pm::wp {
namespace {

// Shows colour samples as swatches, supplies the parameter and picture for dragging one, and runs
// a modal dialog that changes one. The dialog works on a ColorEditor owned by ColorPalette::Edit
// and reached through the dialog's window pointer. A change in a spin field goes through OnChange
// to ShowColor, which records the colour, refreshes the other set of fields and repaints the
// preview. Edit copies the result into the list and stores the list after OK with a different
// colour; otherwise the samples stay as they were.
constexpr ULONG kRedSpin = 10, kGreenSpin = 11, kBlueSpin = 12;
constexpr ULONG kHueSpin = 13, kSaturationSpin = 14, kValueSpin = 15;
constexpr ULONG kPreview = 16;

// ---- The editor --------------------------------------------------------------------------------

struct ColorEditor {
  ULONG rgb;              // in: the swatch; out: the user's choice
  bool syncing = false;  // the editor itself is setting the other set of fields
};

const ResDialog& ColorEditorTemplate() {
  static const ResDialog tmpl = [] {
    ResDialog d;
    d.id = 1;
    d.frame = {WC_FRAME, 1, "Edit Color", FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS, 0, 0, 200, 118, {},
               FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, {}};
    auto item = [](const char* cls, ULONG id, const char* text, ULONG style, LONG x, LONG y, LONG cx, LONG cy) {
      return ResDialogItem{cls, id, text, static_cast<ULONG>(WS_VISIBLE | style), x, y, cx, cy, {}, 0, {}};
    };
    auto label = [&](const char* text, LONG x, LONG y) {
      return item(WC_STATIC, 0xFFFF, text, SS_TEXT | DT_RIGHT | DT_VCENTER, x, y, 40, 10);
    };
    constexpr ULONG kSpin = WS_TABSTOP | WS_GROUP | SPBS_MASTER | SPBS_NUMERICONLY | SPBS_FASTSPIN;
    auto spin = [&](ULONG id, LONG x, LONG y) { return item(WC_SPINBUTTON, id, "", kSpin, x, y, 40, 12); };
    // Presentation Manager measures y upwards from the bottom edge, so the row at y = 100 is the
    // top one and the buttons at y = 4 are the lowest.
    d.items = {
        label("Red:", 4, 100),        spin(kRedSpin, 48, 100),
        label("Green:", 4, 84),       spin(kGreenSpin, 48, 84),
        label("Blue:", 4, 68),        spin(kBlueSpin, 48, 68),
        label("Hue:", 96, 100),       spin(kHueSpin, 140, 100),
        label("Saturation:", 96, 84), spin(kSaturationSpin, 140, 84),
        label("Value:", 96, 68),      spin(kValueSpin, 140, 68),
        item(WC_STATIC, kPreview, "", SS_FGNDRECT, 8, 26, 184, 34),
        item(WC_BUTTON, DID_OK, "~OK", WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON | BS_DEFAULT, 8, 4, 50, 14),
        item(WC_BUTTON, DID_CANCEL, "~Cancel", WS_TABSTOP | BS_PUSHBUTTON, 62, 4, 50, 14),
    };
    return d;
  }();
  return tmpl;
}

// Null until OnInit has stored the pointer, so code that can run earlier has to test the result.
ColorEditor* EditorOf(HWND dlg) {
  return static_cast<ColorEditor*>(WinQueryWindowPtr(dlg, QWL_USER));
}

LONG SpinValue(HWND dlg, ULONG id) {
  LONG value = 0;
  // A buffer length of 0 asks for the number itself, not its text. SPBQ_DONOTUPDATE leaves the
  // field's text alone, so reading it does not disturb what the user is typing.
  WinSendDlgItemMsg(dlg, id, SPBM_QUERYVALUE, MPFROMP(&value), MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
  return value;
}

void SetSpin(HWND dlg, ULONG id, LONG value) {
  WinSendDlgItemMsg(dlg, id, SPBM_SETCURRENTVALUE, MPFROMLONG(value), 0);
}

// Shows a colour in both sets of fields and in the preview; `except` keeps its fields as typed.
enum class Fields { None, Rgb, Hsv };
void ShowColor(HWND dlg, ULONG rgb, Fields except) {
  ColorEditor* e = EditorOf(dlg);
  e->rgb = rgb;
  // Setting a spin field raises SPBN_CHANGE just as typing does. Without this flag OnChange would
  // answer the editor's own updates by calling ShowColor again with half the fields still old.
  e->syncing = true;
  if (except != Fields::Rgb) {
    SetSpin(dlg, kRedSpin, (rgb >> 16) & 0xFF);
    SetSpin(dlg, kGreenSpin, (rgb >> 8) & 0xFF);
    SetSpin(dlg, kBlueSpin, rgb & 0xFF);
  }
  // Typed hue, saturation and value must not be recomputed from the rounded colour. With value 0
  // the colour is black, which ToHsv reports as hue 0 and saturation 0, so the user's hue and
  // saturation would be lost.
  if (except != Fields::Hsv) {
    Hsv hsv = ToHsv(rgb);
    SetSpin(dlg, kHueSpin, hsv.hue);
    SetSpin(dlg, kSaturationSpin, hsv.saturation);
    SetSpin(dlg, kValueSpin, hsv.value);
  }
  e->syncing = false;
  ULONG color = rgb;
  // The preview is a rectangle filled with its foreground colour, so changing that parameter
  // repaints it.
  WinSetPresParam(WinWindowFromID(dlg, kPreview), PP_FOREGROUNDCOLOR, sizeof color, &color);
}

void OnInit(HWND dlg, ColorEditor* e) {
  // Stored before anything else because ShowColor, called below, fetches the editor through the
  // window pointer.
  WinSetWindowPtr(dlg, QWL_USER, e);
  // The upper limit comes first and the lower, 0, second. Limits are set before ShowColor fills
  // the fields, so that the values fall within them.
  for (ULONG id : {kRedSpin, kGreenSpin, kBlueSpin}) WinSendDlgItemMsg(dlg, id, SPBM_SETLIMITS, MPFROMLONG(255), 0);
  WinSendDlgItemMsg(dlg, kHueSpin, SPBM_SETLIMITS, MPFROMLONG(359), 0);
  WinSendDlgItemMsg(dlg, kSaturationSpin, SPBM_SETLIMITS, MPFROMLONG(100), 0);
  WinSendDlgItemMsg(dlg, kValueSpin, SPBM_SETLIMITS, MPFROMLONG(100), 0);
  ShowColor(dlg, e->rgb, Fields::None);
}

void OnChange(HWND dlg, USHORT id) {
  ColorEditor* e = EditorOf(dlg);
  if (!e || e->syncing) return;
  if (id == kRedSpin || id == kGreenSpin || id == kBlueSpin) {
    // Each part fits its byte because the spin fields are limited to 0..255; 255, 128 and 0
    // combine to 0xFF8000.
    ULONG rgb = (SpinValue(dlg, kRedSpin) << 16) | (SpinValue(dlg, kGreenSpin) << 8) | SpinValue(dlg, kBlueSpin);
    ShowColor(dlg, rgb, Fields::Rgb);
  } else if (id == kHueSpin || id == kSaturationSpin || id == kValueSpin) {
    Hsv hsv{SpinValue(dlg, kHueSpin), SpinValue(dlg, kSaturationSpin), SpinValue(dlg, kValueSpin)};
    ShowColor(dlg, FromHsv(hsv), Fields::Hsv);
  }
}

MRESULT EXPENTRY ColorEditorProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: OnInit(dlg, static_cast<ColorEditor*>(PVOIDFROMMP(mp2))); return 0;
    case WM_CONTROL:
      if (SHORT2FROMMP(mp1) == SPBN_CHANGE) OnChange(dlg, SHORT1FROMMP(mp1));
      return 0;
  }
  // OK and Cancel are left to the default procedure, which dismisses the dialog with the button's
  // id. That id is what WinProcessDlg returns in Edit.
  return WinDefDlgProc(dlg, msg, mp1, mp2);
}

// ---- The palette ----------------------------------------------------------------------------------

class ColorPalette final : public PaletteContent {
 public:
  ColorPalette() : colors_(LoadColorSamples()) {}

  size_t Count() const override { return colors_.size(); }
  int Columns() const override { return 8; }
  SIZEL CellSize() const override { return {28, 28}; }
  const char* EditCommand() const override { return "~Edit color..."; }

  void DrawSample(HPS hps, size_t index, const RECTL& cell) const override {
    RECTL r = cell;
    WinFillRect(hps, &r, static_cast<LONG>(colors_[index]));
  }

  ULONG DropParam(size_t index, ULONG keys, std::string* value) const override {
    uint32_t rgb = colors_[index];
    // The length is passed explicitly because the bytes may include zeros: black is four zero
    // bytes, not an empty string.
    value->assign(reinterpret_cast<const char*>(&rgb), sizeof rgb);
    return keys & KC_CTRL ? PP_FOREGROUNDCOLOR : PP_BACKGROUNDCOLOR;
  }

  // The swatch's colour in a square with a black edge.
  std::vector<uint32_t> DragPicture(size_t index) const override {
    // Zero pixels are fully transparent, so only the 16 x 16 square in the top left corner of the
    // picture shows.
    std::vector<uint32_t> argb(32 * 32, 0);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        bool edge = x == 0 || y == 0 || x == 15 || y == 15;
        // Samples carry no alpha, so the top byte is added here: 0xFF0000 becomes the opaque
        // 0xFFFF0000.
        argb[y * 32 + x] = edge ? 0xFF000000 : 0xFF000000 | colors_[index];
      }
    }
    return argb;
  }

  bool Edit(HWND owner, size_t index) override {
    // The dialog holds a pointer to this local, so it must be destroyed before the function
    // returns.
    ColorEditor editor{colors_[index]};
    HWND dlg = win::CreateDialogFromTemplate(HWND_DESKTOP, owner, ColorEditorTemplate(), ColorEditorProc,
                                             NULLHANDLE, &editor);
    if (!dlg) return false;
    PlaceEditor(dlg, owner);
    ULONG result = WinProcessDlg(dlg);
    WinDestroyWindow(dlg);
    // ShowColor updates editor.rgb while the user is still trying colours, so after Cancel it may
    // differ from the sample and must be dropped.
    if (result != DID_OK || editor.rgb == colors_[index]) return false;
    colors_[index] = editor.rgb;
    StoreColorSamples(colors_);
    return true;
  }

 private:
  std::vector<ULONG> colors_;
};

}  // namespace

std::unique_ptr<PaletteContent> MakeColorPalette() {
  return std::make_unique<ColorPalette>();
}

}  // namespace pm::wp
