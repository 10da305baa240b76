// Help requests from the user: F1 in a window or on a highlighted menu item, a help button, a help
// menu item. The help table entry of the window the request is about names the panel of the item
// concerned, or the extended help; the application hears of items without one and of failures.
#include "helpmgr/help.h"

#include <pm/pmframe.h>

#include "pmwin/helprequest.h"

namespace pm::help {
namespace {

bool Within(HWND hwnd, HWND ancestor) {
  return hwnd && ancestor && (hwnd == ancestor || WinIsChild(hwnd, ancestor));
}

USHORT IdOf(HWND hwnd) {
  return WinQueryWindowUShort(hwnd, QWS_ID);
}

// The instance that answers for the window, or else for the active window (a menu popped up on the
// desktop belongs to no frame by its parents).
HWND InstanceFor(HWND hwnd) {
  if (HWND instance = WinQueryHelpInstance(hwnd)) return instance;
  return WinQueryHelpInstance(WinQueryActiveWindow(HWND_DESKTOP));
}

// Which window's entry answers for the focus: the active window when the focus is inside it, else
// the nearest parent of the focus that has an entry, else the active window.
HWND TopicWindow(const Instance& inst, HWND focus) {
  HWND active = inst.active && WinIsWindow(NULLHANDLE, inst.active) ? inst.active : NULLHANDLE;
  if (Within(focus, active)) return active;
  for (HWND w = focus ? WinQueryWindow(focus, QW_PARENT) : NULLHANDLE; w && w != HWND_DESKTOP;
       w = WinQueryWindow(w, QW_PARENT)) {
    if (inst.tables.EntryFor(IdOf(w))) return w;
  }
  return active;
}

// The control of `topic` that holds the focus: the focus itself or the child of `topic` it lies in.
std::optional<ULONG> ItemOf(HWND topic, HWND focus) {
  if (!Within(focus, topic) || focus == topic) return std::nullopt;
  HWND item = focus;
  while (WinQueryWindow(item, QW_PARENT) != topic) item = WinQueryWindow(item, QW_PARENT);
  return IdOf(item);
}

void TellError(HWND app, ULONG error) {
  if (app) WinSendMsg(app, HM_ERROR, MPFROMLONG(error), MPVOID);
}

void Show(HWND instance, HWND app, ULONG panel) {
  Instance* inst = InstanceOf(instance);
  const Library* library = inst ? LibraryOf(*inst) : nullptr;
  ULONG error = library ? ShowPanel(instance, *library, panel) : HMERR_PANEL_NOT_FOUND;
  if (error) TellError(app, error);
}

// The help for an item of a window (or the window itself): its panel, else the application's
// choice, else the extended help.
void HelpFor(HWND instance, HWND topic, std::optional<ULONG> item, LONG context) {
  const Instance* inst = InstanceOf(instance);
  if (!inst) return;
  if (!topic) return TellError(ApplicationWindow(instance), HMERR_HELPITEM_NOT_FOUND);
  Lookup l = LookUp(inst->tables, IdOf(topic), item);
  switch (l.outcome) {
    case Lookup::Outcome::Panel: return Show(instance, topic, l.panel);
    case Lookup::Outcome::NoEntry: return TellError(topic, HMERR_HELPITEM_NOT_FOUND);
    case Lookup::Outcome::ItemNotFound: {
      MRESULT handled = WinSendMsg(topic, HM_HELPSUBITEM_NOT_FOUND, MPFROMLONG(context),
                                   MPFROM2SHORT(*item, IdOf(topic)));
      if (!LONGFROMMR(handled) && InstanceOf(instance)) Show(instance, topic, l.extended);
      return;
    }
  }
}

// F1 in the help window is help on using it.
void WindowHelp(const win::HelpRequest& request) {
  if (HWND reader = InstanceOfHelpWindow(request.window)) {
    ShowPanel(reader, UsingHelpLibrary(), UsingHelpLibrary().panels.front().id);
    return;
  }
  HWND instance = InstanceFor(request.window);
  const Instance* inst = InstanceOf(instance);
  if (!inst) return;
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  HWND topic = TopicWindow(*inst, focus);
  HelpFor(instance, topic, ItemOf(topic, focus), HLPM_WINDOW);
}

// A menu answers from the entry of the window made active for it, the menu itself as a rule.
void MenuHelp(const win::HelpRequest& request) {
  HWND instance = InstanceFor(request.window);
  const Instance* inst = InstanceOf(instance);
  if (!inst) return;
  HWND topic = inst->active && WinIsWindow(NULLHANDLE, inst->active) ? inst->active : request.window;
  HelpFor(instance, topic, request.item, HLPM_MENU);
}

void OnRequest(const win::HelpRequest& request) {
  if (request.context == win::HelpRequest::Context::Menu) {
    MenuHelp(request);
  } else {
    WindowHelp(request);
  }
}

}  // namespace

void InstallRequestHandler() {
  win::SetHelpHandler(OnRequest);
}

}  // namespace pm::help
