// The font palette: samples named as presentation parameters name fonts ("12.Times New Roman Bold"),
// each drawn in itself, and the editor that puts any installed family, style and size into one.
#include <pm/pmdlg.h>
#include <pm/pmframe.h>
#include <pm/pmgpi.h>
#include <pm/pmlist.h>
#include <pm/pmspin.h>

#include "pmgpi/font_match.h"
#include "pmgpi/gpi.h"
#include "pmwin/dialog/dialog.h"
#include "pmwp/palette.h"

#include <map>

namespace pm::wp {
namespace {

// Draws font samples in their own fonts, supplies the parameter and picture for dragging one, and
// runs a modal dialog that rebuilds one from family, style and size. The controls hold the current
// choice: ChosenFont reads them whenever the preview or the final result is needed. Choosing a
// family refills the style list before the preview is refreshed, since the styles depend on it.
// FontEditor lives in FontPalette::Edit and is reached through the dialog's window pointer; its
// font changes on OK, after which Edit replaces the sample and stores the whole list.
constexpr ULONG kFamilyList = 10, kStyleList = 11, kSizeSpin = 12, kPreview = 13;
constexpr LONG kMinPoints = 4, kMaxPoints = 144;

// ---- The editor --------------------------------------------------------------------------------

struct FontEditor {
  std::string font;  // in: the sample; out: the user's choice
  // Family name to the styles it offers, filled by OnInit. A sample's family that is not installed
  // appears in the list box but not here, which is how FillStyles recognises it.
  std::map<std::string, std::vector<std::string>> families;
};

const ResDialog& FontEditorTemplate() {
  static const ResDialog tmpl = [] {
    ResDialog d;
    d.id = 1;
    d.frame = {WC_FRAME, 1, "Edit Font", FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS, 0, 0, 244, 166, {},
               FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, {}};
    auto item = [](const char* cls, ULONG id, const char* text, ULONG style, LONG x, LONG y, LONG cx, LONG cy) {
      return ResDialogItem{cls, id, text, static_cast<ULONG>(WS_VISIBLE | style), x, y, cx, cy, {}, 0, {}};
    };
    d.items = {
        item(WC_STATIC, 0xFFFF, "Family:", SS_TEXT | DT_LEFT | DT_VCENTER, 8, 150, 120, 8),
        item(WC_LISTBOX, kFamilyList, "", WS_TABSTOP | WS_GROUP, 8, 58, 130, 90),
        item(WC_STATIC, 0xFFFF, "Style:", SS_TEXT | DT_LEFT | DT_VCENTER, 146, 150, 90, 8),
        item(WC_LISTBOX, kStyleList, "", WS_TABSTOP | WS_GROUP, 146, 100, 90, 48),
        item(WC_STATIC, 0xFFFF, "Size:", SS_TEXT | DT_LEFT | DT_VCENTER, 146, 86, 90, 8),
        item(WC_SPINBUTTON, kSizeSpin, "", WS_TABSTOP | WS_GROUP | SPBS_MASTER | SPBS_NUMERICONLY, 146, 72, 50,
             12),
        item(WC_STATIC, kPreview, "", SS_TEXT | DT_CENTER | DT_VCENTER, 8, 24, 228, 30),
        item(WC_BUTTON, DID_OK, "~OK", WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON | BS_DEFAULT, 8, 4, 50, 14),
        item(WC_BUTTON, DID_CANCEL, "~Cancel", WS_TABSTOP | BS_PUSHBUTTON, 62, 4, 50, 14),
    };
    return d;
  }();
  return tmpl;
}

FontEditor* EditorOf(HWND dlg) {
  return static_cast<FontEditor*>(WinQueryWindowPtr(dlg, QWL_USER));
}

std::string ItemText(HWND dlg, ULONG list, LONG index) {
  // Starts empty so that a query that writes nothing yields an empty string. The buffer size
  // passed along limits the text to 255 characters and its NUL.
  char text[256] = "";
  WinSendDlgItemMsg(dlg, list, LM_QUERYITEMTEXT, MPFROM2SHORT(index, sizeof text), MPFROMP(text));
  return text;
}

std::string SelectedText(HWND dlg, ULONG list) {
  LONG index = LONGFROMMR(WinSendDlgItemMsg(dlg, list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0));
  return index == LIT_NONE ? std::string() : ItemText(dlg, list, index);
}

void SelectText(HWND dlg, ULONG list, const std::string& text) {
  LONG index = LONGFROMMR(
      WinSendDlgItemMsg(dlg, list, LM_SEARCHSTRING, MPFROM2SHORT(0, LIT_FIRST), MPFROMP(text.c_str())));
  // Text that is not in the list falls back to the first item, so a filled list still ends up with
  // a selection.
  if (index == LIT_NONE || index < 0) index = 0;
  WinSendDlgItemMsg(dlg, list, LM_SELECTITEM, MPFROMSHORT(index), MPFROMLONG(TRUE));
  WinSendDlgItemMsg(dlg, list, LM_SETTOPINDEX, MPFROMSHORT(index), 0);
}

// "size.Family [Bold] [Italic]" from the editor's choices.
std::string ChosenFont(HWND dlg) {
  LONG points = 10;
  WinSendDlgItemMsg(dlg, kSizeSpin, SPBM_QUERYVALUE, MPFROMP(&points), MPFROM2SHORT(0, SPBQ_ALWAYSUPDATE));
  std::string style = SelectedText(dlg, kStyleList);
  std::string font = std::to_string(points) + "." + SelectedText(dlg, kFamilyList);
  // Regular is expressed by adding nothing: size 12, Times New Roman and Bold give "12.Times New
  // Roman Bold", while Regular gives "12.Times New Roman".
  if (!style.empty() && style != "Regular") font += " " + style;
  return font;
}

void ShowPreview(HWND dlg) {
  std::string font = ChosenFont(dlg);
  HWND preview = WinWindowFromID(dlg, kPreview);
  // The length counts the terminating NUL, which is part of this parameter's value.
  WinSetPresParam(preview, PP_FONTNAMESIZE, static_cast<ULONG>(font.size() + 1), font.data());
  WinSetWindowText(preview, font.c_str());
}

// A family the fonts do not list (a name another system used) has all four styles to choose from.
void FillStyles(HWND dlg, const std::string& wanted) {
  FontEditor* e = EditorOf(dlg);
  // Clearing the list also loses its selection, so the caller has to read the style it wants to
  // keep beforehand and pass it in.
  WinSendDlgItemMsg(dlg, kStyleList, LM_DELETEALL, 0, 0);
  auto it = e->families.find(SelectedText(dlg, kFamilyList));
  static const std::vector<std::string> kAll = {"Regular", "Bold", "Italic", "Bold Italic"};
  for (const std::string& style : it == e->families.end() ? kAll : it->second) {
    WinSendDlgItemMsg(dlg, kStyleList, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(style.c_str()));
  }
  // The wanted style survives a change of family when the new one has it; otherwise the first
  // style listed is selected.
  SelectText(dlg, kStyleList, wanted);
}

void OnInit(HWND dlg, FontEditor* e) {
  // FillStyles needs the editor, so the pointer has to be in place before the lists are filled.
  WinSetWindowPtr(dlg, QWL_USER, e);
  std::optional<gpi::FontRequest> request = gpi::ParseFontName(e->font);
  // A sample that cannot be parsed opens the editor at 10 point Helv, neither bold nor italic.
  gpi::FontRequest current = request ? *request : gpi::FontRequest{10, "Helv", false, false};
  e->families = gpi::InstalledFamilies();
  // The sample's own face is offered even when it is not installed, ahead of the installed
  // families. Without it SelectText would fall back to the first family, and pressing OK would
  // silently change the font.
  if (!e->families.count(current.face)) {
    WinSendDlgItemMsg(dlg, kFamilyList, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(current.face.c_str()));
  }
  for (const auto& family : e->families) {
    WinSendDlgItemMsg(dlg, kFamilyList, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(family.first.c_str()));
  }
  SelectText(dlg, kFamilyList, current.face);
  // Both flags are tested first, or a bold italic sample would show as Bold. The words must match
  // the entries of the style list, because SelectText looks them up there.
  std::string style = current.bold && current.italic ? "Bold Italic"
                      : current.bold                 ? "Bold"
                      : current.italic               ? "Italic"
                                                     : "Regular";
  FillStyles(dlg, style);
  // The upper limit is the first parameter and the lower the second; they are set before the value
  // they apply to.
  WinSendDlgItemMsg(dlg, kSizeSpin, SPBM_SETLIMITS, MPFROMLONG(kMaxPoints), MPFROMLONG(kMinPoints));
  WinSendDlgItemMsg(dlg, kSizeSpin, SPBM_SETCURRENTVALUE, MPFROMLONG(current.points), 0);
  // Comes last because the preview text is built from all three controls.
  ShowPreview(dlg);
}

void OnControl(HWND dlg, USHORT id, USHORT code) {
  if (id == kFamilyList && code == LN_SELECT) {
    // The argument is a copy of the selected style, taken before FillStyles empties the list.
    FillStyles(dlg, SelectedText(dlg, kStyleList));
    ShowPreview(dlg);
  } else if ((id == kStyleList && code == LN_SELECT) || (id == kSizeSpin && code == SPBN_CHANGE)) {
    ShowPreview(dlg);
  }
}

MRESULT EXPENTRY FontEditorProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: OnInit(dlg, static_cast<FontEditor*>(PVOIDFROMMP(mp2))); return 0;
    case WM_CONTROL:
      // Controls can send notifications while the dialog is being created, before WM_INITDLG has
      // stored the editor.
      if (EditorOf(dlg)) OnControl(dlg, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
      return 0;
    case WM_COMMAND:
      // Reads the controls while the dialog still exists, then goes on to the default procedure,
      // which dismisses it. Cancel skips the assignment, so font keeps the sample's text.
      if (SHORT1FROMMP(mp1) == DID_OK) EditorOf(dlg)->font = ChosenFont(dlg);
      break;
  }
  return WinDefDlgProc(dlg, msg, mp1, mp2);
}

// ---- The palette ----------------------------------------------------------------------------------

class FontPalette final : public PaletteContent {
 public:
  FontPalette() : fonts_(LoadFontSamples()) {}

  size_t Count() const override { return fonts_.size(); }
  int Columns() const override { return 3; }
  SIZEL CellSize() const override { return {200, 40}; }
  const char* EditCommand() const override { return "~Edit font..."; }

  void DrawSample(HPS hps, size_t index, const RECTL& cell) const override {
    RECTL r = cell;
    WinFillRect(hps, &r, 0xFFFFFF);
    gpi::SetFont(hps, fonts_[index]);
    WinDrawText(hps, -1, fonts_[index].c_str(), &r, 0x000000, 0xFFFFFF, DT_CENTER | DT_VCENTER);
    // Puts the default font back so that whatever is drawn next in this presentation space does
    // not inherit the sample's font.
    gpi::SetFont(hps, gpi::DefaultFont());
  }

  ULONG DropParam(size_t index, ULONG, std::string* value) const override {
    *value = fonts_[index];
    // Makes the NUL part of the string's size, so the value's length covers it when it is passed
    // on as a presentation parameter.
    value->push_back('\0');
    return PP_FONTNAMESIZE;
  }

  // A sheet of text lines with a black edge.
  std::vector<uint32_t> DragPicture(size_t) const override {
    std::vector<uint32_t> argb(32 * 32, 0);
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 16; ++x) {
        bool edge = x == 0 || y == 0 || x == 15 || y == 19;
        // Gives text lines at rows 3, 7, 11 and 15, from column 3 to 12; row 19 also fits the
        // pattern but is already the bottom edge.
        bool line = y % 4 == 3 && x >= 3 && x <= 12;
        argb[y * 32 + x] = edge || line ? 0xFF000000 : 0xFFFFFFFF;
      }
    }
    return argb;
  }

  bool Edit(HWND owner, size_t index) override {
    // Edits a copy, which the dialog reaches by pointer; it has to outlive the dialog, destroyed
    // below before the result is compared.
    FontEditor editor{fonts_[index], {}};
    HWND dlg = win::CreateDialogFromTemplate(HWND_DESKTOP, owner, FontEditorTemplate(), FontEditorProc,
                                             NULLHANDLE, &editor);
    if (!dlg) return false;
    PlaceEditor(dlg, owner);
    ULONG result = WinProcessDlg(dlg);
    WinDestroyWindow(dlg);
    // An unchanged name counts as no edit, which avoids a needless profile write and tells the
    // caller that the sample is the same.
    if (result != DID_OK || editor.font == fonts_[index]) return false;
    fonts_[index] = editor.font;
    StoreFontSamples(fonts_);
    return true;
  }

 private:
  std::vector<std::string> fonts_;
};

}  // namespace

std::unique_ptr<PaletteContent> MakeFontPalette() {
  return std::make_unique<FontPalette>();
}

}  // namespace pm::wp
