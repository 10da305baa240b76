// The help window: a frame whose client holds the buttons (Contents, Index, Back, Forward), the side
// pane with the contents or the index and its search field, and the page. It keeps the reader's
// history, follows links, remembers its place in the profile and closes with Esc.
#include "helpmgr/help.h"
#include "helpmgr/viewer.h"
#include "pmgpi/gpi.h"

#include <pm/pm.h>

#include "pmwin/control.h"
#include "pmwin/draw.h"
#include "pmwin/win.h"

#include <algorithm>
#include <memory>

namespace pm::help {
namespace {

using Result = std::optional<MRESULT>;

constexpr PCSZ kProfileApp = "PM_HelpWindow";  // the key is the library's file name
constexpr ULONG kFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON;
// Sizes at the standard resolution; the window's parts grow with the display's resolution as its text does.
constexpr LONG kDefaultCx = 840, kDefaultCy = 600;
// An array and not a pointer, so that sizeof in CreateChildren gives the whole string with its
// closing zero, the length WinSetPresParam needs.
constexpr char kPaneFont[] = "10.Helv";
constexpr LONG kPad = 6, kButtonCx = 92, kButtonCy = 26, kLabelCy = 18, kSearchCy = 20;
constexpr LONG kPaneMinCx = 160, kPaneMaxCx = 300;

LONG Scaled(LONG pixels) {
  return pm::gpi::ScaledToDisplay(pixels);
}

// These are the window ids of the client's children. The buttons' ids come back in WM_COMMAND and
// the other controls' in WM_CONTROL, so an id must stay unique across the whole list.
enum ChildId : ULONG {
  kContentsButton = 1,
  kIndexButton,
  kBackButton,
  kForwardButton,
  kSearchLabel = 10,
  kSearchField,
  kList,
  kText = 20,
};

struct Button {
  ChildId id;
  const char* text;
};
// The order here is the order from left to right, since LayOut walks the array and moves x on by
// one button and one gap each time.
constexpr Button kButtons[] = {
    {kContentsButton, "Contents"}, {kIndexButton, "Index"}, {kBackButton, "< Back"}, {kForwardButton, "Forward >"}};

enum class Pane { Contents, Index };

// Belongs to the client window: OnCreate attaches it and WM_DESTROY releases it, so no pointer to
// it may be used after Close. The history decides what is on show; page, title, buttons and list
// are brought into line with it by ShowCurrent.
struct Viewer {
  // The help instance's window. It is still null while WM_CREATE runs, because ViewerClient fills
  // it in after the frame has been made.
  HWND instance = NULLHANDLE;
  History history;
  Pane pane = Pane::Contents;
  const Library* listed = nullptr;  // the library whose contents or index the list shows
  // Row i of the list box stands for items[i]; OpenListItem relies on the two staying in step.
  std::vector<NavItem> items;
  bool filling = false;  // the list is being filled or synchronised: its selections are not the reader's
};

// Null until WM_CREATE has attached the state, so callers that may run earlier have to check.
Viewer* DataOf(HWND client) {
  return win::StateOf<Viewer>(client);
}
HWND Child(HWND client, ChildId id) {
  return WinWindowFromID(client, id);
}
HWND FrameOf(HWND client) {
  return WinQueryWindow(client, QW_PARENT);
}

// ---- Layout --------------------------------------------------------------------------------------------

void Place(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy) {
  // A very small window makes the computed sizes negative; they are held at zero.
  WinSetWindowPos(hwnd, NULLHANDLE, x, y, std::max<LONG>(cx, 0), std::max<LONG>(cy, 0), SWP_MOVE | SWP_SIZE);
}

// The page's rectangle inside its one-pixel border, with y counted from the bottom as PM does. For
// an unscaled client of 840 by 600 the pane takes 840 * 30 / 100 = 252, within 160 to 300, so the
// page runs from x = 12 + 252 + 1 = 265 to 833 and from y = 7 to 561. LayOut and Paint both use
// it, which keeps the border around the page.
RECTL TextArea(HWND client) {
  RECTL r;
  WinQueryWindowRect(client, &r);
  LONG pane = std::clamp<LONG>(r.xRight * 30 / 100, Scaled(kPaneMinCx), Scaled(kPaneMaxCx));
  return RECTL{2 * Scaled(kPad) + pane + 1, Scaled(kPad) + 1, r.xRight - Scaled(kPad) - 1, r.yTop - 2 * Scaled(kPad) - Scaled(kButtonCy) - 1};
}

void LayOut(HWND client) {
  Viewer* v = DataOf(client);
  if (!v) return;
  RECTL r;
  WinQueryWindowRect(client, &r);
  LONG x = Scaled(kPad);
  for (const Button& b : kButtons) {
    Place(Child(client, b.id), x, r.yTop - Scaled(kPad) - Scaled(kButtonCy), Scaled(kButtonCx), Scaled(kButtonCy));
    x += Scaled(kButtonCx) + Scaled(kPad);
  }
  RECTL text = TextArea(client);
  Place(Child(client, kText), text.xLeft, text.yBottom, text.xRight - text.xLeft, text.yTop - text.yBottom);
  // Works back from the page to the pane: with the page at 265 the pane ends at 265 - 1 - 6 = 258,
  // and its top is level with the top of the page's border. From here top moves down as each part
  // takes its share.
  LONG paneRight = text.xLeft - 1 - Scaled(kPad), top = text.yTop + 1;
  bool index = v->pane == Pane::Index;
  WinShowWindow(Child(client, kSearchLabel), index);
  WinShowWindow(Child(client, kSearchField), index);
  if (index) {
    Place(Child(client, kSearchLabel), Scaled(kPad), top - Scaled(kLabelCy), paneRight - Scaled(kPad), Scaled(kLabelCy));
    // Unscaled, a pane top of 562 puts the label's bottom at 544 and the field at 521 to 538. Its
    // margin reaches 518 to 541, which leaves three pixels free below the label, and the list then
    // ends at 515.
    top -= Scaled(kLabelCy) + Scaled(kSearchCy) + 3;
    // The field's margin grows it by three pixels on every side.
    Place(Child(client, kSearchField), Scaled(kPad) + 3, top, paneRight - Scaled(kPad) - 6, Scaled(kSearchCy) - 3);
    top -= Scaled(kPad);
  }
  Place(Child(client, kList), Scaled(kPad), Scaled(kPad), paneRight - Scaled(kPad), top - Scaled(kPad));
}

// ---- The side pane ------------------------------------------------------------------------------------------

void FillList(HWND client, Viewer& v, std::vector<NavItem> items) {
  HWND list = Child(client, kList);
  // Until the new items are stored below, the rows and v.items do not match. The flag keeps
  // OnControl from looking up a row in the old items if the list reports a selection meanwhile.
  v.filling = true;
  WinSendMsg(list, LM_DELETEALL, MPVOID, MPVOID);
  for (const NavItem& item : items) {
    WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(item.text.c_str()));
  }
  v.items = std::move(items);
  v.filling = false;
}

std::string SearchText(HWND client) {
  return win::WindowText(Child(client, kSearchField));
}

// Marks the panel on show in the contents, without acting on the mark.
void MarkCurrent(HWND client, Viewer& v) {
  const Location* at = v.history.Current();
  if (!at || v.pane != Pane::Contents) return;
  for (size_t i = 0; i < v.items.size(); ++i) {
    if (v.items[i].panel != at->panel) continue;
    // Selecting a row makes the list box send LN_SELECT just as a click does; the flag tells
    // OnControl to leave it alone.
    v.filling = true;
    WinSendMsg(Child(client, kList), LM_SELECTITEM, MPFROMSHORT(i), MPFROMLONG(TRUE));
    v.filling = false;
  }
}

void ShowPane(HWND client, Viewer& v, Pane pane) {
  // Set before LayOut, which decides from it whether the search label and field are shown.
  v.pane = pane;
  const Location* at = v.history.Current();
  // The list follows the library of the page on show. With no page yet it stays with the library
  // listed before, and if there is none the list is left as it is.
  v.listed = at ? at->library : v.listed;
  if (!v.listed) return;
  if (pane == Pane::Contents) {
    FillList(client, v, ContentsItems(*v.listed));
    MarkCurrent(client, v);
  } else {
    // The search text survives a change to the contents, so the index comes back narrowed as it
    // was.
    FillList(client, v, IndexItems(*v.listed, SearchText(client)));
  }
  LayOut(client);
  WinInvalidateRect(client, nullptr, TRUE);
}

// ---- Going places ----------------------------------------------------------------------------------------------

std::string HeadingOf(HWND instance, const Panel& panel) {
  const Instance* inst = InstanceOf(instance);
  // With panel ids on, a panel titled "Printing" with id 12 is headed "Printing [12]". The window
  // title does not use this heading.
  if (inst && inst->showPanelIds) return panel.title + " [" + std::to_string(panel.id) + "]";
  return panel.title;
}

// Brings the window into line with the history's current place. It must run after the history has
// moved, because it takes library, panel and scroll from there.
void ShowCurrent(HWND client, Viewer& v) {
  const Location* at = v.history.Current();
  const Panel* panel = at ? at->library->Find(at->panel) : nullptr;
  if (!panel) return;
  SetPage(Child(client, kText), at->library, panel, HeadingOf(v.instance, *panel), at->scroll);
  // The title names the panel too, for the window list and for a reader with many windows open.
  if (const Instance* inst = InstanceOf(v.instance)) {
    WinSetWindowText(FrameOf(client), (inst->title + " - " + panel->title).c_str());
  }
  WinEnableWindow(Child(client, kBackButton), v.history.CanGoBack());
  WinEnableWindow(Child(client, kForwardButton), v.history.CanGoForward());
  // A page from another library needs a new list, and ShowPane marks the panel itself. Otherwise
  // only the mark moves and the list is not refilled. For the first page v.listed is null, so this
  // is also where the list is first filled.
  if (v.listed != at->library) {
    ShowPane(client, v, v.pane);
  } else {
    MarkCurrent(client, v);
  }
}

void Visit(HWND client, Viewer& v, const Library& library, uint32_t panel) {
  const Location* at = v.history.Current();
  // Going to the panel already on show adds nothing to the history, so Back does not lead to the
  // same page twice in a row. Libraries are told apart by address.
  if (at && at->library == &library && at->panel == panel) return;
  // The scroll has to be read before ShowCurrent replaces the page, as it belongs to the place
  // being left.
  v.history.Visit(Location{&library, panel, 0}, PageScroll(Child(client, kText)));
  ShowCurrent(client, v);
}

void GoBack(HWND client, Viewer& v) {
  // As in Visit, the scroll read here is that of the page being left. When History reports no
  // step, the window stays as it is.
  if (v.history.GoBack(PageScroll(Child(client, kText)))) ShowCurrent(client, v);
}

void GoForward(HWND client, Viewer& v) {
  if (v.history.GoForward(PageScroll(Child(client, kText)))) ShowCurrent(client, v);
}

void OpenListItem(HWND client, Viewer& v) {
  LONG selected = static_cast<LONG>(LONGFROMMR(WinSendMsg(Child(client, kList), LM_QUERYSELECTION,
                                                          MPFROMSHORT(LIT_FIRST), MPVOID)));
  // With no row selected the list answers LIT_NONE, which lies outside the rows and is turned away
  // here.
  if (selected < 0 || selected >= static_cast<LONG>(v.items.size()) || !v.listed) return;
  Visit(client, v, *v.listed, v.items[selected].panel);
}

void Focus(HWND client, ChildId id) {
  WinSetFocus(HWND_DESKTOP, Child(client, id));
}

// ---- Commands and notifications ---------------------------------------------------------------------------------

Result OnCommand(HWND client, Viewer& v, USHORT id) {
  // Buttons, Alt keys in OnChar and OpenPane all come through here, so each way in gives the same
  // pane and the same focus.
  switch (id) {
    case kContentsButton:
      ShowPane(client, v, Pane::Contents);
      Focus(client, kList);
      break;
    case kIndexButton:
      ShowPane(client, v, Pane::Index);
      Focus(client, kSearchField);
      break;
    case kBackButton: GoBack(client, v); break;
    case kForwardButton: GoForward(client, v); break;
    default: break;
  }
  return MRFROMLONG(0);
}

// The index narrows as the reader types; the first term that is left is marked.
void NarrowIndex(HWND client, Viewer& v) {
  if (!v.listed || v.pane != Pane::Index) return;
  FillList(client, v, IndexItems(*v.listed, SearchText(client)));
  // Without the flag, marking the first term would open its page at each keystroke. The mark only
  // gives Enter in the search field something to open.
  v.filling = true;
  if (!v.items.empty()) WinSendMsg(Child(client, kList), LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(TRUE));
  v.filling = false;
}

Result OnControl(HWND client, Viewer& v, USHORT id, USHORT code, MPARAM mp2) {
  if (id == kText && code == kLinkFollowed) {
    // A link's panel id counts within the library of the page that holds it, so the current
    // place's library is used and not v.listed.
    if (const Location* at = v.history.Current()) Visit(client, v, *at->library, LONGFROMMP(mp2));
  } else if (id == kList && (code == LN_SELECT || code == LN_ENTER) && !v.filling) {
    OpenListItem(client, v);
    if (code == LN_ENTER) Focus(client, kText);
  } else if (id == kSearchField && code == EN_CHANGE) {
    NarrowIndex(client, v);
  }
  return MRFROMLONG(0);
}

// ---- Keys -----------------------------------------------------------------------------------------------------

// Tab goes round the side pane and the page; in the page itself Tab steps through the links.
void NextPane(HWND client, const Viewer& v, bool backwards) {
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  std::vector<ChildId> ring = {kText, kList};
  if (v.pane == Pane::Index) ring = {kText, kSearchField, kList};
  // If the focus is on none of these, a button for instance, the page counts as the starting
  // point.
  size_t at = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    if (Child(client, ring[i]) == focus) at = i;
  }
  // Stepping back adds size - 1 instead of taking 1 away, because the index is unsigned. In the
  // index ring of three, back from the page is (0 + 2) % 3 = 2, the list.
  Focus(client, ring[(at + (backwards ? ring.size() - 1 : 1)) % ring.size()]);
}

void Close(HWND client);

Result OnChar(HWND client, Viewer& v, MPARAM mp1, MPARAM mp2) {
  USHORT flags = SHORT1FROMMP(mp1);
  if (flags & KC_KEYUP) return std::nullopt;
  // The key code and the character count only when their flag is set; otherwise they become 0 and
  // match none of the tests below.
  USHORT vkey = (flags & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
  // Holds the exact set of shift keys, so a test for KC_ALT does not accept Ctrl+Alt.
  USHORT shift = flags & (KC_SHIFT | KC_CTRL | KC_ALT);
  char32_t character = (flags & KC_CHAR) ? SHORT1FROMMP(mp2) : 0;
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  bool inSearch = focus == Child(client, kSearchField);
  if (vkey == VK_ESC && shift == 0) {
    // Destroys the window and with it the Viewer that v refers to; nothing after this may touch v.
    Close(client);
  } else if ((vkey == VK_LEFT && shift == KC_ALT) || (vkey == VK_BACKSPACE && shift == 0 && !inSearch)) {
    GoBack(client, v);
  } else if (vkey == VK_RIGHT && shift == KC_ALT) {
    GoForward(client, v);
  } else if (shift == KC_ALT && (character == 'c' || character == 'C')) {
    OnCommand(client, v, kContentsButton);
  } else if (shift == KC_ALT && (character == 'i' || character == 'I')) {
    OnCommand(client, v, kIndexButton);
  } else if (vkey == VK_TAB || vkey == VK_BACKTAB || vkey == VK_F6) {
    NextPane(client, v, vkey == VK_BACKTAB || (shift & KC_SHIFT));
  } else if (inSearch && (vkey == VK_NEWLINE || vkey == VK_ENTER)) {
    OpenListItem(client, v);
    Focus(client, kText);
  } else if (inSearch && (vkey == VK_UP || vkey == VK_DOWN || vkey == VK_PAGEUP || vkey == VK_PAGEDOWN)) {
    // The arrows move the list's selection while the focus stays in the search field. The list's
    // LN_SELECT is then acted on as the reader's own, so the page follows the selection.
    WinSendMsg(Child(client, kList), WM_CHAR, mp1, mp2);
  } else {
    // No key of the viewer's: the empty result sends it on to WinDefWindowProc.
    return std::nullopt;
  }
  return MRFROMLONG(TRUE);
}

// ---- Painting ---------------------------------------------------------------------------------------------------

Result Paint(HWND client) {
  RECTL update;
  HPS hps = WinBeginPaint(client, NULLHANDLE, &update);
  // Must come before the fill, whose system colour is an RGB value and not a colour index.
  win::UseRgb(hps);
  win::FillRgb(hps, update, WinQuerySysColor(HWND_DESKTOP, SYSCLR_DIALOGBACKGROUND, 0));
  RECTL text = TextArea(client);
  // TextArea gives the inside of the border; one pixel more on each side gives the line to draw,
  // just outside the page's window.
  WinInflateRect(NULLHANDLE, &text, 1, 1);
  WinDrawBorder(hps, &text, 1, 1, 0, 0, DB_DEPRESSED);
  WinEndPaint(hps);
  return MRFROMLONG(0);
}

// ---- Life -------------------------------------------------------------------------------------------------------

void Close(HWND client) {
  Viewer* v = DataOf(client);
  HWND frame = FrameOf(client);
  if (Instance* inst = v ? InstanceOf(v->instance) : nullptr) {
    // The place has to be stored while the frame still exists. ViewerClient restores it under the
    // same application name and key.
    WinStoreWindowPos(kProfileApp, inst->libraryName.c_str(), frame);
    // Forgets the window, so that the next request makes a new one with an empty history.
    inst->viewer = NULLHANDLE;
  }
  WinDestroyWindow(frame);
}

void CreateChildren(HWND client) {
  // The children are made with no size, as LayOut places them on WM_SIZE. The client is their
  // owner as well as their parent, which is what brings their WM_COMMAND and WM_CONTROL here.
  for (const Button& b : kButtons) {
    WinCreateWindow(client, WC_BUTTON, b.text, WS_VISIBLE | BS_PUSHBUTTON | BS_NOPOINTERFOCUS, 0, 0, 0, 0, client,
                    HWND_TOP, b.id, nullptr, nullptr);
  }
  // The label and the field start hidden, without WS_VISIBLE, because the viewer opens on the
  // contents; LayOut shows them with the index.
  WinCreateWindow(client, WC_STATIC, "Type the word you look for:", SS_TEXT | DT_LEFT | DT_VCENTER, 0, 0, 0, 0,
                  client, HWND_TOP, kSearchLabel, nullptr, nullptr);
  ENTRYFDATA limit{sizeof(ENTRYFDATA), 64, 0, 0};
  WinCreateWindow(client, WC_ENTRYFIELD, nullptr, ES_MARGIN | ES_AUTOSCROLL, 0, 0, 0, 0, client, HWND_TOP,
                  kSearchField, &limit, nullptr);
  WinCreateWindow(client, WC_LISTBOX, nullptr, WS_VISIBLE, 0, 0, 0, 0, client, HWND_TOP, kList, nullptr, nullptr);
  WinSetPresParam(Child(client, kList), PP_FONTNAMESIZE, sizeof kPaneFont, const_cast<char*>(kPaneFont));
  WinCreateWindow(client, kTextViewClass, nullptr, WS_VISIBLE, 0, 0, 0, 0, client, HWND_TOP, kText, nullptr,
                  nullptr);
  // There is no history yet; ShowCurrent enables the two buttons as places gather.
  WinEnableWindow(Child(client, kBackButton), FALSE);
  WinEnableWindow(Child(client, kForwardButton), FALSE);
}

Result OnCreate(HWND client) {
  // Attached before the children are made, so that messages they send the client during creation
  // find the state.
  win::AttachState(client, std::make_unique<Viewer>());
  CreateChildren(client);
  // FALSE lets the creation go on; TRUE would stop it.
  return MRFROMLONG(FALSE);
}

Result Dispatch(HWND client, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Handled before the lookup, as there is no state yet. An empty result here and below means
  // default processing, which differs from a handled message that answers 0.
  if (msg == WM_CREATE) return OnCreate(client);
  Viewer* v = DataOf(client);
  if (!v) return std::nullopt;
  switch (msg) {
    // v is gone after the release, so this returns at once and leaves the rest to the default
    // procedure.
    case WM_DESTROY: win::ReleaseState<Viewer>(client); return std::nullopt;
    case WM_PAINT: return Paint(client);
    case WM_SIZE: LayOut(client); return MRFROMLONG(0);
    // The default handling of WM_CLOSE posts WM_QUIT, which would end the program's message loop
    // and not just the help window.
    case WM_CLOSE: Close(client); return MRFROMLONG(0);
    case WM_COMMAND: return OnCommand(client, *v, SHORT1FROMMP(mp1));
    case WM_CONTROL: return OnControl(client, *v, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), mp2);
    case WM_CHAR: return OnChar(client, *v, mp1, mp2);
    case WM_SETFOCUS:
      // The flag is TRUE when the client gains the focus. It hands the focus on to the page, as it
      // has no use for it itself.
      if (SHORT1FROMMP(mp2)) Focus(client, kText);
      return MRFROMLONG(0);
    default: return std::nullopt;
  }
}

// ---- Making the window -------------------------------------------------------------------------------------------

// Beside the program's window when it was never placed by the reader.
void PlaceFirstTime(HWND frame, HWND app) {
  LONG screenCx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), screenCy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  // Never larger than the screen, which also keeps the centred position below from going negative.
  LONG cx = std::min(Scaled(kDefaultCx), screenCx), cy = std::min(Scaled(kDefaultCy), screenCy);
  SWP near{};
  HWND appFrame = app;
  while (appFrame && WinQueryWindow(appFrame, QW_PARENT) != HWND_DESKTOP) appFrame = WinQueryWindow(appFrame, QW_PARENT);
  // The centre of the screen, used when there is no program window to stand beside.
  LONG x = (screenCx - cx) / 2, y = (screenCy - cy) / 2;
  if (appFrame && WinQueryWindowPos(appFrame, &near)) {
    // Right of the program if it fits, else left of it, but not past the screen's edge. On a
    // screen 1920 wide with help 840 wide, a program at 100 with width 500 needs 1448, so help
    // goes to 608. At 900 with width 700 it would need 2448, so help goes to 900 - 840 - 8 = 52.
    x = near.x + near.cx + 8 + cx <= screenCx ? near.x + near.cx + 8 : std::max<LONG>(near.x - cx - 8, 0);
    // Lines up the top edges, since y is the bottom edge: a program at 300 with height 500 and
    // help 600 high give 200. The clamp keeps the window on the screen.
    y = std::clamp<LONG>(near.y + near.cy - cy, 0, std::max<LONG>(screenCy - cy, 0));
  }
  WinSetWindowPos(frame, NULLHANDLE, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
}

HWND ViewerClient(HWND hwndHelp) {
  Instance* inst = InstanceOf(hwndHelp);
  if (!inst) return NULLHANDLE;
  // One window serves an instance for as long as it lives. The handle is tested too, as it may
  // outlast its window.
  if (inst->viewer && WinIsWindow(NULLHANDLE, inst->viewer)) return WinWindowFromID(inst->viewer, FID_CLIENT);
  // Both classes have to be registered before the frame is made, because the client's WM_CREATE
  // already creates the page.
  WinRegisterClass(NULLHANDLE, kViewerClass, ViewerWindowProc, CS_SIZEREDRAW | CS_CLIPCHILDREN,
                   win::kControlWindowData);
  WinRegisterClass(NULLHANDLE, kTextViewClass, TextViewWindowProc, CS_SIZEREDRAW, win::kControlWindowData);
  ULONG flags = kFrameFlags;
  HWND client = NULLHANDLE;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kViewerClass, inst->title.c_str(), WS_CLIPCHILDREN,
                                  NULLHANDLE, 0, &client);
  if (!frame || !client) return NULLHANDLE;
  // Must be set before the first Visit: ShowCurrent finds the title and the panel id setting
  // through it, and Close the instance to update.
  DataOf(client)->instance = hwndHelp;
  inst->viewer = frame;
  if (!WinRestoreWindowPos(kProfileApp, inst->libraryName.c_str(), frame)) {
    PlaceFirstTime(frame, ApplicationWindow(hwndHelp));
  }
  return client;
}

void Present(HWND client) {
  win::SwitchToWindow(FrameOf(client));
}

}  // namespace

MRESULT EXPENTRY ViewerWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (Result result = Dispatch(hwnd, msg, mp1, mp2)) return *result;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

ULONG ShowPanel(HWND hwndHelp, const Library& library, uint32_t panelId) {
  // Checked before ViewerClient, so an unknown panel opens no window.
  if (!library.Find(panelId)) return HMERR_PANEL_NOT_FOUND;
  HWND client = ViewerClient(hwndHelp);
  Viewer* v = client ? DataOf(client) : nullptr;
  if (!v) return HMERR_PANEL_NOT_FOUND;
  // The page is set before the window is brought forward, so it comes up filled. If the panel is
  // already on show, Visit does nothing and the window is still presented.
  Visit(client, *v, library, panelId);
  Present(client);
  Focus(client, kText);
  return 0;
}

// The index and the contents open on the library's first panel when nothing is on show yet.
ULONG OpenPane(HWND hwndHelp, bool index) {
  Instance* inst = InstanceOf(hwndHelp);
  const Library* library = inst ? LibraryOf(*inst) : nullptr;
  if (!library || library->panels.empty()) return index ? HMERR_INDEX_NOT_FOUND : HMERR_CONTENT_NOT_FOUND;
  HWND client = ViewerClient(hwndHelp);
  Viewer* v = client ? DataOf(client) : nullptr;
  if (!v) return HMERR_CONTENT_NOT_FOUND;
  // A window that already shows a page keeps it; only its side pane changes.
  if (!v->history.Current()) Visit(client, *v, *library, library->panels.front().id);
  OnCommand(client, *v, index ? kIndexButton : kContentsButton);
  Present(client);
  // OnCommand has set the focus already, but activating the window can bring a WM_SETFOCUS, on
  // which Dispatch moves it to the page. Setting it again after Present puts it back in the pane.
  Focus(client, index ? kSearchField : kList);
  return 0;
}

HWND InstanceOfHelpWindow(HWND hwnd) {
  HWND top = hwnd;
  // Climbs to the window directly below the desktop, so any control inside the help window leads
  // to its frame.
  for (HWND parent; top && (parent = WinQueryWindow(top, QW_PARENT)) && parent != HWND_DESKTOP;) top = parent;
  HWND client = top ? WinWindowFromID(top, FID_CLIENT) : NULLHANDLE;
  char cls[32] = "";
  if (client) WinQueryClassName(client, sizeof cls, cls);
  // The class is compared before DataOf, because another window's data would not be a Viewer. With
  // no client the name stays empty and does not match.
  const Viewer* v = std::string(cls) == kViewerClass ? DataOf(client) : nullptr;
  return v ? v->instance : NULLHANDLE;
}

uint32_t ShownPanel(HWND hwndHelp) {
  const Instance* inst = InstanceOf(hwndHelp);
  // 0 stands for no panel on show: no instance, no open window or an empty history.
  if (!inst || !inst->viewer) return 0;
  const Viewer* v = DataOf(WinWindowFromID(inst->viewer, FID_CLIENT));
  const Location* at = v ? v->history.Current() : nullptr;
  return at ? at->panel : 0;
}

ULONG ShowIndex(HWND hwndHelp) {
  return OpenPane(hwndHelp, true);
}

ULONG ShowContents(HWND hwndHelp) {
  return OpenPane(hwndHelp, false);
}

}  // namespace pm::help
