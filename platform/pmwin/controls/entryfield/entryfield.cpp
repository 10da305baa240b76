// The entry field window class (WC_ENTRYFIELD): messages, keys, mouse and notifications.
#include "pmwin/controls/entryfield/entryfield.h"

#include <pm/pmdlg.h>

#include "access/access.h"
#include "common/utf8.h"
#include "pmwin/control.h"
#include "pmwin/win.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

namespace pm::win {

namespace {

// Used when the creation data gives no limit. The unit is characters of the decoded text, not
// UTF-8 bytes: Paste subtracts text.size() from the limit.
constexpr size_t kDefaultLimit = 32;

ULONG StyleOf(HWND hwnd) {
  return WinQueryWindowULong(hwnd, QWL_STYLE);
}
// The flag lives in the window style, not in EntryField, so OnSetReadOnly has no second copy to
// keep in step.
bool ReadOnly(HWND hwnd) {
  return StyleOf(hwnd) & ES_READONLY;
}

// Notifications are sent last in each handler: the owner may do anything with the field, even
// destroy it, so nothing of the field's state is touched after one.
void Notify(HWND hwnd, USHORT code) {
  HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  if (!owner) return;
  USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
  WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(id, code), MPFROMHWND(hwnd));
}

// The null rectangle marks the whole window; the drawing itself happens later, in WM_PAINT.
void Redraw(HWND hwnd) {
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

// What an edit did, told to the owner in this order: the alarm and EN_OVERFLOW for a refused or
// cut edit, EN_SCROLL when the view moved, EN_CHANGE when the text changed.
struct Outcome {
  bool changed = false, scrolled = false, overflow = false;
};

// Last step of the handlers that move the caret or edit. All use of f comes before the first
// Notify, because the owner may destroy the field there. Callers that set the view or text
// themselves pass follow = false, so the view is not pulled back to the caret.
void Finish(HWND hwnd, EntryField& f, Outcome o, bool follow = true) {
  if (follow && ScrollToCaret(hwnd, f)) o.scrolled = true;
  // Sticky, unlike o.changed: it stays set over later moves until EM_QUERYCHANGED reads and clears
  // it.
  if (o.changed) f.changed = true;
  Redraw(hwnd);
  if (o.overflow) {
    WinAlarm(HWND_DESKTOP, WA_WARNING);
    Notify(hwnd, EN_OVERFLOW);
  }
  // An earlier notification may have destroyed the window, so it is checked again before each
  // further one.
  if (o.scrolled && WinIsWindow(NULLHANDLE, hwnd)) Notify(hwnd, EN_SCROLL);
  if (o.changed && WinIsWindow(NULLHANDLE, hwnd)) Notify(hwnd, EN_CHANGE);
  if (o.changed) access::Tell(hwnd, access::Change::Text);
  access::Tell(hwnd, access::Change::Caret);
}

// An edit that is neither Changed nor Refused leaves every flag false, so Finish repaints without
// an alarm or EN_CHANGE.
Outcome FromEdit(EditModel::Edit e) {
  Outcome o;
  o.changed = e == EditModel::Edit::Changed;
  o.overflow = e == EditModel::Edit::Refused;
  return o;
}

// ---- Commands ------------------------------------------------------------------------------------

enum class Command {
  Left,
  Right,
  WordLeft,
  WordRight,
  Home,
  End,
  Backspace,
  Delete,
  DeleteToEnd,
  ToggleInsert,
  Cut,
  Copy,
  Paste,
  SelectAll,
  Deselect,
  Undo,
  ContextMenu,
};

// Without extend, Left and Right collapse a selection to its near edge instead of stepping. With
// the anchor at 2 and the caret at 5, Left goes to 2, Right stays at 5, and Shift+Left goes to 4.
// Word moves start from the caret even when there is a selection.
Outcome Move(EntryField& f, Command c, bool extend) {
  EditModel& m = f.model;
  size_t to = m.caret;
  switch (c) {
    case Command::Left:
      // The test for 0 matters because the caret is unsigned: 0 - 1 would wrap to a huge position.
      to = !extend && m.HasSelection() ? m.SelMin() : (m.caret > 0 ? m.caret - 1 : 0);
      break;
    case Command::Right:
      to = !extend && m.HasSelection() ? m.SelMax() : std::min(m.caret + 1, m.text.size());
      break;
    case Command::WordLeft: to = m.WordLeft(m.caret); break;
    case Command::WordRight: to = m.WordRight(m.caret); break;
    case Command::Home: to = 0; break;
    case Command::End: to = m.text.size(); break;
    default: break;
  }
  m.MoveTo(to, extend);
  return {};
}

// Cut deletes the selection only when this returns true, so text that did not reach the clipboard
// stays in the field.
bool CopySelection(HWND hwnd, EntryField& f) {
  if (!f.model.HasSelection()) return false;
  return EntryClipboardSetText(hwnd, utf8::Encode(f.model.Selected()));
}

// A single-line field takes a text of several lines, or with tabs, as one line.
Outcome InsertPasted(EntryField& f, const std::string& text) {
  std::u32string line = OneLine(utf8::Decode(text));
  bool fitted = false;
  Outcome o = FromEdit(f.model.Insert(line, &fitted));
  // Replaces the flag FromEdit set: for pasted text the overflow report follows what Insert stored
  // in fitted.
  o.overflow = fitted;
  return o;
}

Outcome Paste(HWND hwnd, EntryField& f) {
  const EditModel& m = f.model;
  // The paste replaces the selection, so selected characters do not use up room. With a limit of
  // 32, 10 characters and 4 of them selected, kept is 6 and 26 may come in. When kept has reached
  // the limit the room is 0, since the unsigned subtraction would wrap.
  size_t kept = m.text.size() - (m.SelMax() - m.SelMin());
  std::optional<std::string> text = EntryClipboardText(hwnd, m.limit > kept ? m.limit - kept : 0);
  return text ? InsertPasted(f, *text) : Outcome{};
}

// What the user selects becomes the desktop's PRIMARY selection, as in every X program.
void OfferSelection(EntryField& f) {
  // An empty selection leaves PRIMARY as it was, so a plain caret move does not wipe what was
  // selected earlier.
  if (!f.model.HasSelection()) return;
  if (display::Driver* d = display::Current()) d->SetPrimaryText(utf8::Encode(f.model.Selected()));
}

// The state before a change is kept for Ctrl+Z; characters typed one after the other are one change.
void Remember(EntryField& f, Snapshot before, const Outcome& o, bool typing) {
  if (!o.changed) {
    if (!typing) f.typing = false;  // a move ends the run of typing
    return;
  }
  if (!(typing && f.typing && f.undo)) f.undo = std::move(before);
  f.typing = typing;
}

// Clearing typing makes the next typed character store a fresh snapshot instead of joining the run
// before the undo.
Outcome Undo(EntryField& f) {
  if (!f.undo) return {};
  f.model.Restore(&*f.undo);
  f.typing = false;
  Outcome o;
  o.changed = true;
  return o;
}

// Common path of the key commands: copy the state, change the model, remember the copy if the text
// changed, offer the selection, then Finish. In a read-only field the editing commands do nothing,
// while moves, selecting and Copy still work.
void Run(HWND hwnd, EntryField& f, Command c, bool extend) {
  bool editable = !ReadOnly(hwnd);
  // Copied before the switch because the commands change the model in place; afterwards the old
  // text would be gone.
  Snapshot before{f.model.text, f.model.anchor, f.model.caret};
  Outcome o;
  switch (c) {
    case Command::Left:
    case Command::Right:
    case Command::WordLeft:
    case Command::WordRight:
    case Command::Home:
    case Command::End: o = Move(f, c, extend); break;
    case Command::Backspace:
      if (editable) o = FromEdit(f.model.DeleteBackward());
      break;
    case Command::Delete:
      if (editable) o = FromEdit(f.model.DeleteForward());
      break;
    case Command::DeleteToEnd:
      if (editable) {
        // Extends to the end first, so the deletion takes everything from the anchor on. Without a
        // selection that is the text after the caret.
        f.model.MoveTo(f.model.text.size(), true);
        o = FromEdit(f.model.DeleteSelection());
      }
      break;
    case Command::ToggleInsert: f.model.insertMode = !f.model.insertMode; break;
    case Command::Copy: CopySelection(hwnd, f); break;
    case Command::Cut:
      // The order of the test matters: a read-only field must not touch the clipboard on Cut, and
      // nothing is deleted before it has been copied.
      if (editable && CopySelection(hwnd, f)) o = FromEdit(f.model.DeleteSelection());
      break;
    case Command::Paste:
      if (editable) o = Paste(hwnd, f);
      break;
    case Command::SelectAll: f.model.Select(0, f.model.text.size()); break;
    case Command::Deselect: f.model.MoveTo(f.model.caret, false); break;
    case Command::Undo:
      if (editable) o = Undo(f);
      break;
    // Returns at once, because whoever handles the menu request may have destroyed the field and f
    // with it.
    case Command::ContextMenu: WinSendMsg(hwnd, WM_CONTEXTMENU, MPVOID, MPVOID); return;
  }
  // Undo is left out because Remember would see a change and replace f.undo with the state just
  // undone, after Restore was given that snapshot to work on.
  if (c != Command::Undo) Remember(f, std::move(before), o, false);
  if (c != Command::Copy && c != Command::Cut) OfferSelection(f);
  Finish(hwnd, f, o);
}

// ---- Keys ------------------------------------------------------------------------------------------

constexpr USHORT kShiftKeys = KC_SHIFT | KC_CTRL | KC_ALT;

struct KeyBinding {
  USHORT key;    // a virtual key, or a character for the character bindings
  USHORT shift;  // exactly these of Shift, Ctrl and Alt
  Command command;
  bool extend;  // the move extends the selection
};

// Shift states match exactly, so each accepted combination needs its own row: without the
// Shift+Backspace row, that key would not delete. Combinations not listed go on to the character
// handling in OnChar.
constexpr KeyBinding kVirtualKeys[] = {
    {VK_LEFT, 0, Command::Left, false},
    {VK_LEFT, KC_SHIFT, Command::Left, true},
    {VK_LEFT, KC_CTRL, Command::WordLeft, false},
    {VK_LEFT, KC_CTRL | KC_SHIFT, Command::WordLeft, true},
    {VK_RIGHT, 0, Command::Right, false},
    {VK_RIGHT, KC_SHIFT, Command::Right, true},
    {VK_RIGHT, KC_CTRL, Command::WordRight, false},
    {VK_RIGHT, KC_CTRL | KC_SHIFT, Command::WordRight, true},
    {VK_HOME, 0, Command::Home, false},
    {VK_HOME, KC_SHIFT, Command::Home, true},
    {VK_END, 0, Command::End, false},
    {VK_END, KC_SHIFT, Command::End, true},
    {VK_BACKSPACE, 0, Command::Backspace, false},
    {VK_BACKSPACE, KC_SHIFT, Command::Backspace, false},
    {VK_DELETE, 0, Command::Delete, false},
    {VK_DELETE, KC_CTRL, Command::DeleteToEnd, false},
    {VK_DELETE, KC_SHIFT, Command::Cut, false},
    {VK_INSERT, 0, Command::ToggleInsert, false},
    {VK_INSERT, KC_SHIFT, Command::Paste, false},
    {VK_INSERT, KC_CTRL, Command::Copy, false},
    {VK_F10, KC_SHIFT, Command::ContextMenu, false},
};

// Beside the system's own keys, the ones every Linux program knows; Caps Lock does not change them.
constexpr KeyBinding kCharacterKeys[] = {
    {'/', KC_CTRL, Command::SelectAll, false}, {'\\', KC_CTRL, Command::Deselect, false},
    {'a', KC_CTRL, Command::SelectAll, false}, {'A', KC_CTRL, Command::SelectAll, false},
    {'c', KC_CTRL, Command::Copy, false},      {'C', KC_CTRL, Command::Copy, false},
    {'x', KC_CTRL, Command::Cut, false},       {'X', KC_CTRL, Command::Cut, false},
    {'v', KC_CTRL, Command::Paste, false},     {'V', KC_CTRL, Command::Paste, false},
    {'z', KC_CTRL, Command::Undo, false},      {'Z', KC_CTRL, Command::Undo, false},
};

// Returns null when no row fits. With Caps Lock on, Ctrl+A arrives as 'A' with KC_CTRL and
// matches; Ctrl+Shift+A carries KC_SHIFT too and does not.
const KeyBinding* FindBinding(const KeyBinding* begin, const KeyBinding* end, USHORT key, USHORT shift) {
  const KeyBinding* b =
      std::find_if(begin, end, [&](const KeyBinding& k) { return k.key == key && k.shift == shift; });
  return b == end ? nullptr : b;
}

struct CharMsg {
  USHORT flags;
  char32_t character;
  USHORT virtualKey;
};

// The flags are the low half of mp1; mp2 holds the character in its low half and the virtual key
// in its high half. OnChar consults the flags to see which of the two counts.
CharMsg DecodeChar(MPARAM mp1, MPARAM mp2) {
  return {SHORT1FROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)};
}

// Key presses the field uses; everything else (releases, Enter, Tab, Esc, Up, Down, function keys,
// Alt combinations) goes on to the default procedure and so to the owner.
std::optional<MRESULT> OnChar(HWND hwnd, EntryField& f, const CharMsg& k) {
  if (k.flags & KC_KEYUP) return std::nullopt;
  // Masks out the other flag bits, such as KC_CHAR, which would defeat the exact comparison in
  // FindBinding.
  USHORT shift = k.flags & kShiftKeys;
  if (k.flags & KC_VIRTUALKEY) {
    if (const KeyBinding* b =
            FindBinding(std::begin(kVirtualKeys), std::end(kVirtualKeys), k.virtualKey, shift)) {
      Run(hwnd, f, b->command, b->extend);
      return MRFROMLONG(TRUE);
    }
  }
  if (!(k.flags & KC_CHAR) || (k.flags & KC_DEADKEY)) return std::nullopt;
  // The bindings are all ASCII, so other characters skip the lookup, and the cast to USHORT loses
  // nothing.
  if (k.character < 0x80) {
    auto c = static_cast<USHORT>(k.character);
    if (const KeyBinding* b = FindBinding(std::begin(kCharacterKeys), std::end(kCharacterKeys), c, shift)) {
      Run(hwnd, f, b->command, b->extend);
      return MRFROMLONG(TRUE);
    }
  }
  // Comes after the binding lookup, which has already taken Ctrl+C and the like. Other Ctrl or Alt
  // combinations and control characters are not text and go to the default procedure.
  if ((shift & (KC_CTRL | KC_ALT)) || k.character < 0x20 || k.character == 0x7F) return std::nullopt;
  // Typing into a read-only field is used up without effect, so the character does not travel on
  // to the owner.
  if (ReadOnly(hwnd)) return MRFROMLONG(TRUE);
  Snapshot before{f.model.text, f.model.anchor, f.model.caret};
  Outcome o = FromEdit(f.model.Type(k.character));
  Remember(f, std::move(before), o, true);
  Finish(hwnd, f, o);
  return MRFROMLONG(TRUE);
}

// ---- Mouse ------------------------------------------------------------------------------------------

LONG MouseX(MPARAM mp1) {
  return static_cast<SHORT>(SHORT1FROMMP(mp1));
}

// Taking the focus sends messages that may run anything; the state is looked up again after it.
EntryField* Focus(HWND hwnd) {
  if (WinQueryFocus(HWND_DESKTOP) != hwnd) WinSetFocus(HWND_DESKTOP, hwnd);
  return StateOf<EntryField>(hwnd);
}

// With Shift the selection is extended to the click; otherwise the click starts a new one. The
// drag flag and capture are set before Finish, whose notifications may destroy the field.
std::optional<MRESULT> OnButtonDown(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  EntryField* f = Focus(hwnd);
  if (!f) return MRFROMLONG(TRUE);
  bool extend = SHORT2FROMMP(mp2) & KC_SHIFT;
  f->model.MoveTo(EntryPositionAt(hwnd, *f, MouseX(mp1)), extend);
  f->dragging = true;
  WinSetCapture(HWND_DESKTOP, hwnd);
  Finish(hwnd, *f, {});
  return MRFROMLONG(TRUE);
}

std::optional<MRESULT> OnMouseMove(HWND hwnd, EntryField& f, MPARAM mp1) {
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_TEXT, FALSE));
  if (f.dragging) {
    // Always extends, so the anchor stays where the drag began. Finish then follows the caret,
    // which scrolls the text when the pointer passes an edge.
    f.model.MoveTo(EntryPositionAt(hwnd, f, MouseX(mp1)), true);
    Finish(hwnd, f, {});
  }
  return MRFROMLONG(TRUE);
}

// Reached from button release, loss of focus and destruction, so it does nothing when no drag is
// on. PRIMARY is set here once, not at every mouse move.
void EndDrag(HWND hwnd, EntryField& f) {
  if (!f.dragging) return;
  f.dragging = false;
  // Another window may have taken the capture meanwhile; releasing it then would break that
  // window's tracking.
  if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  OfferSelection(f);
}

// The middle button pastes the desktop's PRIMARY selection where it is pressed.
std::optional<MRESULT> OnMiddleButton(HWND hwnd, MPARAM mp1) {
  EntryField* f = Focus(hwnd);
  if (!f) return MRFROMLONG(TRUE);
  std::string text;
  display::Driver* d = display::Current();
  if (ReadOnly(hwnd) || !d || !d->QueryPrimaryText(&text)) return MRFROMLONG(TRUE);
  // Taken before the caret moves to the click, so undo brings back the old caret and selection
  // along with the text.
  Snapshot before{f->model.text, f->model.anchor, f->model.caret};
  f->model.MoveTo(EntryPositionAt(hwnd, *f, MouseX(mp1)), false);
  Outcome o = InsertPasted(*f, text);
  Remember(*f, std::move(before), o, false);
  Finish(hwnd, *f, o);
  return MRFROMLONG(TRUE);
}

std::optional<MRESULT> OnDoubleClick(HWND hwnd, MPARAM mp1) {
  EntryField* f = Focus(hwnd);
  if (!f) return MRFROMLONG(TRUE);
  f->model.SelectWordAt(EntryCharAt(hwnd, *f, MouseX(mp1)));
  OfferSelection(*f);
  Finish(hwnd, *f, {});
  return MRFROMLONG(TRUE);
}

// The owner hears of a context-menu request, in its own coordinates, unless a subclass stands in
// front of the field: that subclass decides where the request goes.
std::optional<MRESULT> OnContextMenu(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  // Compares the window's current procedure with this class's own; a difference means the window
  // has been subclassed, and the request is answered without being forwarded.
  if (reinterpret_cast<PFNWP>(WinQueryWindowPtr(hwnd, QWP_PFNWP)) != EntryFieldWindowProc)
    return MRFROMLONG(TRUE);
  HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  if (!owner) return MRFROMLONG(TRUE);
  MPARAM where = MPVOID;
  // Run sends a null mp1 for Shift+F10. There is no point to map then, and the owner receives null
  // as well.
  if (mp1) {
    POINTL p{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
    WinMapWindowPoints(hwnd, owner, &p, 1);
    where = MPFROM2SHORT(p.x, p.y);
  }
  return WinSendMsg(owner, WM_CONTEXTMENU, where, mp2);
}

// ---- Focus, size and text -------------------------------------------------------------------------

std::optional<MRESULT> OnSetFocus(HWND hwnd, EntryField& f, bool gained) {
  f.focused = gained;
  if (!gained) EndDrag(hwnd, f);
  Redraw(hwnd);
  Notify(hwnd, gained ? EN_SETFOCUS : EN_KILLFOCUS);
  return MRFROMLONG(0);
}

// The margin grows whatever rectangle the field is given by its width on every side.
std::optional<MRESULT> OnAdjustWindowPos(HWND hwnd, SWP* swp) {
  if (swp && (StyleOf(hwnd) & ES_MARGIN)) {
    swp->x -= kEntryMargin;
    swp->y -= kEntryMargin;
    swp->cx += 2 * kEntryMargin;
    swp->cy += 2 * kEntryMargin;
  }
  return std::nullopt;
}

std::optional<MRESULT> OnSetWindowParams(HWND hwnd, EntryField& f, const WNDPARAMS* wp) {
  if (!wp || !(wp->fsStatus & WPM_TEXT)) return MRFROMLONG(FALSE);
  // The text ends at the first null byte or after cchText bytes, whichever comes first: "hello"
  // with a count of 3 gives "hel". A null pointer empties the field.
  std::string_view text =
      wp->pszText ? std::string_view(wp->pszText, strnlen(wp->pszText, wp->cchText)) : std::string_view();
  f.model.SetText(utf8::Decode(text));
  // Undo takes back what was done in the field, not what its program put there.
  f.undo.reset();
  f.typing = false;
  Outcome o;
  o.changed = true;
  // Must be read before firstChar is reset, or EN_SCROLL would never be sent for a view that jumps
  // back to the start.
  o.scrolled = f.firstChar != 0;
  f.firstChar = 0;
  Finish(hwnd, f, o, false);
  return MRFROMLONG(TRUE);
}

std::optional<MRESULT> OnQueryWindowParams(EntryField& f, WNDPARAMS* wp) {
  if (!wp) return MRFROMLONG(FALSE);
  std::string text = utf8::Encode(f.model.text);
  if (wp->fsStatus & WPM_TEXT) {
    // cchText is the buffer size going in and the copied length coming out. Lengths are in UTF-8
    // bytes, so "é" counts as 2. When both text flags are set, WPM_TEXT wins.
    wp->cchText = static_cast<ULONG>(utf8::CopyPrefix(text, wp->pszText, wp->cchText));
  } else if (wp->fsStatus & WPM_CCHTEXT) {
    wp->cchText = static_cast<ULONG>(text.size());
  }
  if (wp->fsStatus & WPM_CBPRESPARAMS) wp->cbPresParams = 0;
  if (wp->fsStatus & WPM_CBCTLDATA) wp->cbCtlData = sizeof(ENTRYFDATA);
  if ((wp->fsStatus & WPM_CTLDATA) && wp->pCtlData && wp->cbCtlData >= sizeof(ENTRYFDATA)) {
    ENTRYFDATA data{sizeof(ENTRYFDATA), static_cast<USHORT>(f.model.limit),
                    static_cast<USHORT>(f.model.SelMin()), static_cast<USHORT>(f.model.SelMax())};
    memcpy(wp->pCtlData, &data, sizeof data);
  }
  return MRFROMLONG(TRUE);
}

// ---- Entry field messages ----------------------------------------------------------------------------

std::optional<MRESULT> OnSetTextLimit(HWND hwnd, EntryField& f, size_t limit) {
  f.model.text.reserve(limit);  // a limit that cannot be held fails here, as EN_MEMERROR
  Outcome o;
  // Runs after the reserve, so a failed allocation leaves the old limit in force. A change of the
  // text is reported to the owner like an edit.
  o.changed = f.model.SetLimit(limit);
  Finish(hwnd, f, o, false);
  return MRFROMLONG(TRUE);
}

// The low half of mp1 is one end and the high half the other. The call just repaints: it neither
// scrolls to the selection nor notifies the owner.
std::optional<MRESULT> OnSetSel(HWND hwnd, EntryField& f, MPARAM mp1) {
  f.model.Select(SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
  Redraw(hwnd);
  return MRFROMLONG(TRUE);
}

std::optional<MRESULT> OnSetFirstChar(HWND hwnd, EntryField& f, size_t first) {
  // A value past the end is cut to the text length, so 9 in a text of 5 becomes 5. EN_SCROLL is
  // sent only if the result differs from the present position.
  first = std::min(first, f.model.text.size());
  Outcome o;
  o.scrolled = first != f.firstChar;
  f.firstChar = first;
  Finish(hwnd, f, o, false);
  return MRFROMLONG(TRUE);
}

// Reading clears the flag, so a second query answers FALSE until the text changes again.
std::optional<MRESULT> OnQueryChanged(EntryField& f) {
  bool changed = f.changed;
  f.changed = false;
  return MRFROMLONG(changed);
}

std::optional<MRESULT> OnSetReadOnly(HWND hwnd, bool readOnly) {
  bool was = ReadOnly(hwnd);
  // The last argument is the mask: only ES_READONLY is written and the other style bits stay.
  WinSetWindowBits(hwnd, QWL_STYLE, readOnly ? ES_READONLY : 0, ES_READONLY);
  Redraw(hwnd);
  return MRFROMLONG(was);
}

std::optional<MRESULT> OnSetInsertMode(HWND hwnd, EntryField& f, bool insert) {
  bool was = f.model.insertMode;
  f.model.insertMode = insert;
  Redraw(hwnd);
  return MRFROMLONG(was);
}

// The message counterpart of the clipboard commands in Run, with the same undo and read-only rules
// but without offering PRIMARY. EM_CLEAR deletes without copying. The answer is TRUE even when
// nothing was done.
std::optional<MRESULT> OnClipboardMessage(HWND hwnd, EntryField& f, ULONG msg) {
  bool editable = !ReadOnly(hwnd);
  Snapshot before{f.model.text, f.model.anchor, f.model.caret};
  Outcome o;
  switch (msg) {
    case EM_COPY: CopySelection(hwnd, f); break;
    case EM_CUT:
      if (editable && CopySelection(hwnd, f)) o = FromEdit(f.model.DeleteSelection());
      break;
    case EM_PASTE:
      if (editable) o = Paste(hwnd, f);
      break;
    case EM_CLEAR:
      if (editable) o = FromEdit(f.model.DeleteSelection());
      break;
  }
  Remember(f, std::move(before), o, false);
  Finish(hwnd, f, o);
  return MRFROMLONG(TRUE);
}

// ---- Life -----------------------------------------------------------------------------------------

std::optional<MRESULT> OnCreate(HWND hwnd, const ENTRYFDATA* data, const CREATESTRUCT* cs) {
  auto f = std::make_unique<EntryField>();
  f->model.limit = kDefaultLimit;
  // Shorter creation data is accepted: a cb that reaches up to ichMinSel supplies the limit alone,
  // and the selection is read only from a full structure.
  if (data && data->cb >= offsetof(ENTRYFDATA, ichMinSel)) f->model.limit = data->cchEditLimit;
  if (cs && cs->pszText) f->model.SetText(utf8::Decode(cs->pszText));
  if (data && data->cb >= sizeof(ENTRYFDATA)) f->model.Select(data->ichMinSel, data->ichMaxSel);
  AttachState(hwnd, std::move(f));
  // The margin grows the creation rectangle too, as it grows every later one.
  if (cs && (cs->flStyle & ES_MARGIN)) {
    // SWP_NOADJUST keeps OnAdjustWindowPos from adding the margin a second time.
    WinSetWindowPos(hwnd, NULLHANDLE, cs->x - kEntryMargin, cs->y - kEntryMargin, cs->cx + 2 * kEntryMargin,
                    cs->cy + 2 * kEntryMargin, SWP_MOVE | SWP_SIZE | SWP_NOADJUST);
  }
  return MRFROMLONG(FALSE);
}

// The drag ends while the state still exists, because EndDrag reads it and may offer the
// selection. No result is returned, so default destruction follows.
std::optional<MRESULT> OnDestroy(HWND hwnd, EntryField* f) {
  if (f) EndDrag(hwnd, *f);
  ReleaseState<EntryField>(hwnd);
  return std::nullopt;
}

// Chooses the handler; an empty result means the default procedure must also see the message.
// WM_CREATE comes first because there is no state yet, and messages that arrive before it or after
// the release are left to the default.
std::optional<MRESULT> Dispatch(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    return OnCreate(hwnd, static_cast<const ENTRYFDATA*>(mp1), static_cast<const CREATESTRUCT*>(mp2));
  }
  EntryField* f = StateOf<EntryField>(hwnd);
  if (!f) return std::nullopt;
  switch (msg) {
    case WM_DESTROY: return OnDestroy(hwnd, f);
    case WM_PAINT: PaintEntryField(hwnd, *f); return MRFROMLONG(0);
    case WM_CHAR: return OnChar(hwnd, *f, DecodeChar(mp1, mp2));
    case WM_BUTTON1DOWN: return OnButtonDown(hwnd, mp1, mp2);
    case WM_BUTTON1UP: EndDrag(hwnd, *f); return MRFROMLONG(TRUE);
    case WM_BUTTON1DBLCLK: return OnDoubleClick(hwnd, mp1);
    case WM_BUTTON3DOWN: return OnMiddleButton(hwnd, mp1);
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, *f, mp1);
    case WM_CONTEXTMENU: return OnContextMenu(hwnd, mp1, mp2);
    case WM_SETFOCUS: return OnSetFocus(hwnd, *f, LONGFROMMP(mp2));
    case WM_ENABLE:
    case WM_PRESPARAMCHANGED: Redraw(hwnd); return std::nullopt;
    case WM_ADJUSTWINDOWPOS: return OnAdjustWindowPos(hwnd, static_cast<SWP*>(mp1));
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_ENTRYFIELD);
    case WM_SETWINDOWPARAMS: return OnSetWindowParams(hwnd, *f, static_cast<const WNDPARAMS*>(mp1));
    case WM_QUERYWINDOWPARAMS: return OnQueryWindowParams(*f, static_cast<WNDPARAMS*>(mp1));
    case EM_SETTEXTLIMIT: return OnSetTextLimit(hwnd, *f, SHORT1FROMMP(mp1));
    case EM_QUERYSEL: return MRFROM2SHORT(f->model.SelMin(), f->model.SelMax());
    case EM_SETSEL: return OnSetSel(hwnd, *f, mp1);
    case EM_SETFIRSTCHAR: return OnSetFirstChar(hwnd, *f, SHORT1FROMMP(mp1));
    case EM_QUERYFIRSTCHAR: return MRFROMSHORT(f->firstChar);
    case EM_QUERYCHANGED: return OnQueryChanged(*f);
    case EM_QUERYREADONLY: return MRFROMLONG(ReadOnly(hwnd));
    case EM_SETREADONLY: return OnSetReadOnly(hwnd, LONGFROMMP(mp1));
    case EM_SETINSERTMODE: return OnSetInsertMode(hwnd, *f, LONGFROMMP(mp1));
    case EM_CUT:
    case EM_COPY:
    case EM_PASTE:
    case EM_CLEAR: return OnClipboardMessage(hwnd, *f, msg);
    default: return std::nullopt;
  }
}

}  // namespace

// Turns running out of memory in any handler into EN_MEMERROR and a FALSE result, so
// std::bad_alloc does not escape into the message system. Other exceptions are not caught here.
MRESULT EXPENTRY EntryFieldWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  try {
    if (std::optional<MRESULT> result = Dispatch(hwnd, msg, mp1, mp2)) return *result;
  } catch (const std::bad_alloc&) {
    Notify(hwnd, EN_MEMERROR);
    return MRFROMLONG(FALSE);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm::win
