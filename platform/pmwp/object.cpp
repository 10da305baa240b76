// WinCreateObject for the objects this platform knows: the font and the colour palette. Each is one
// window per desktop session; asking for an open one brings it to the front, in whichever program of
// the session shows it.
#include <pm/pmtest.h>
#include <pm/pmwp.h>

#include "pmwin/win.h"
#include "pmwp/palette.h"

#include <unistd.h>

#include <cstring>
#include <optional>

namespace {

using pm::wp::PaletteKind;

struct ObjectClass {
  const char* name;
  PaletteKind kind;
  HOBJECT handle;  // the object's handle, the same in every program
};

constexpr ObjectClass kClasses[] = {
    {"WPFontPalette", PaletteKind::Font, 0x10001},
    {"WPColorPalette", PaletteKind::Color, 0x10002},
};

const ObjectClass* ClassNamed(PCSZ name) {
  if (!name) return nullptr;
  for (const ObjectClass& c : kClasses) {
    if (strcmp(c.name, name) == 0) return &c;
  }
  return nullptr;
}

// The setup string is KEY=VALUE pairs separated by ';'.
bool AsksToOpen(PCSZ setup) {
  if (!setup) return false;
  std::string text = setup;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    if (text.compare(start, end - start, "OPEN=DEFAULT") == 0) return true;
    start = end + 1;
  }
  return false;
}

void BringForward(const pm::wp::OpenPalette& open) {
  pm::win::SwitchToWindow(open.frame);
}

// Opens the palette unless another program of the session opened one meanwhile.
bool OpenPalette(const ObjectClass& c, PCSZ title) {
  HWND frame = pm::wp::CreatePaletteWindow(c.kind, title && *title ? title : c.name);
  if (!frame) return false;
  if (!pm::wp::ClaimPalette(c.kind, frame)) {
    WinDestroyWindow(frame);
    BringForward(pm::wp::FindOpenPalette(c.kind));
    return true;
  }
  pm::win::SwitchToWindow(frame);
  return true;
}

}  // namespace

HOBJECT WinCreateObject(PCSZ pszClassName, PCSZ pszTitle, PCSZ pszSetupString, PCSZ /*pszLocation*/,
                        ULONG ulFlags) {
  pthread_testcancel();
  const ObjectClass* c = ClassNamed(pszClassName);
  if (!c) return NULLHANDLE;
  pm::wp::OpenPalette open = pm::wp::FindOpenPalette(c->kind);
  if (open.frame) {
    if (ulFlags == CO_FAILIFEXISTS) return NULLHANDLE;
    if (AsksToOpen(pszSetupString)) BringForward(open);
    return c->handle;
  }
  if (AsksToOpen(pszSetupString) && !OpenPalette(*c, pszTitle)) return NULLHANDLE;
  return c->handle;
}

HWND PmTestObjectWindow(PCSZ pszClassName) {
  const ObjectClass* c = ClassNamed(pszClassName);
  if (!c) return NULLHANDLE;
  pm::wp::OpenPalette open = pm::wp::FindOpenPalette(c->kind);
  return open.pid == getpid() ? open.frame : NULLHANDLE;
}
