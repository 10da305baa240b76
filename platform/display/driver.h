// The display driver interface: top-level surfaces, presenting images, input, clipboard, alarm,
// pointers and the screen. Drivers never draw windows; they show images the window layer painted.
#pragma once

#include <pm/pmdef.h>

#include <cairo.h>

#include <memory>
#include <string>

namespace pm::display {

// What kind of top-level window a surface shows: it decides decorations and stacking hints.
enum class SurfaceKind { Frame, Popup, Dialog };

// One input event, already in PM terms. Key events carry the WM_CHAR parameters exactly;
// mouse events carry desktop coordinates (PM orientation: origin lower-left).
struct InputEvent {
  // DisplayLost comes once, when the display has gone for good (the desktop session ended).
  // Placed, Minimized and Restored report what the desktop did to a top-level window on its own (a
  // window manager moving, sizing, iconifying or restoring it). Activate and Drop come from another
  // program of the session: it asks that `window` come to the front, or it dropped the presentation
  // parameter `presParam` with `value` at `position`.
  enum class Type {
    Key,
    MouseMove,
    MouseButton,
    Wheel,
    FocusIn,
    FocusOut,
    Close,
    Placed,
    Minimized,
    Restored,
    DisplayLost,
    Activate,
    Drop
  } type = Type::Key;
  // Key: the WM_CHAR flags (KC_*), repeat count, scan code, character (a code point) and virtual key.
  ULONG keyFlags = 0;
  ULONG repeat = 1;
  ULONG scanCode = 0;
  ULONG character = 0;
  ULONG virtualKey = 0;
  // Mouse: position on the desktop, button 1..3, pressed or released, KC_SHIFT/KC_CTRL/KC_ALT.
  POINTL position{0, 0};
  ULONG button = 0;
  bool pressed = false;
  ULONG shiftState = 0;
  // Wheel: the steps turned, y upwards (away from the user) and x to the right, at `position`.
  POINTL wheel{0, 0};
  // FocusIn / FocusOut / Close / Placed / Minimized / Restored: the top-level window concerned. A global
  // key: the top-level window of this process that has the keyboard, NULLHANDLE when another program has it.
  HWND window = NULLHANDLE;
  // Placed: where the window is now, in desktop coordinates, and whether a window manager put it there:
  // one may hold a window at a size outside the limits it was told (a tiling one gives it its tile).
  RECTL rect{0, 0, 0, 0};
  bool byWindowManager = false;
  // Key: it reached this process through a global key (GrabKey), whichever program has the keyboard.
  bool global = false;
  // Drop: the presentation parameter and its value.
  ULONG presParam = 0;
  std::string value;
};

// What lies at a desktop point for a drag and drop: a window of this process (which one is for the
// window layer's own hit test), a window of another program of the session, or nothing of ours (a
// window of a program of another kind, or the bare desktop).
enum class DropSite { Own, Other, Nothing };

class Driver {
 public:
  virtual ~Driver() = default;
  virtual const char* Name() const = 0;

  virtual SIZEL ScreenSize() = 0;
  // The screen's dots per inch as the desktop states them, which text sizes follow.
  virtual int Resolution() { return 96; }
  // True once the display has gone: nothing shown from then on reaches the user.
  virtual bool Lost() { return false; }

  // Surfaces are keyed by the top-level window's handle; rect is in desktop coordinates.
  virtual bool CreateSurface(HWND window, SurfaceKind kind, HWND owner, const RECTL& rect) = 0;
  virtual void DestroySurface(HWND window) = 0;
  virtual void SetSurfaceRect(HWND window, const RECTL& rect) = 0;
  virtual void ShowSurface(HWND window, bool show) = 0;
  virtual void RaiseSurface(HWND window) = 0;
  virtual void MinimizeSurface(HWND window, bool minimize) = 0;
  virtual void FocusSurface(HWND window) = 0;
  // Mouse capture: the top-level window of the capture window keeps the pointer, even outside it,
  // until called with NULLHANDLE.
  virtual void CaptureSurface(HWND) {}
  // The smallest and largest size the desktop may give the window when it sizes it itself.
  virtual void SetSurfaceSizeLimits(HWND, SIZEL /*minimum*/, SIZEL /*maximum*/) {}
  // Hands a move or size by the mouse, begun at `anchor` (desktop coordinates) with button 1 held,
  // to the desktop's window manager; `edges` are the TF_* edges that follow the pointer (all four:
  // a move). False when there is none that takes it: the caller tracks the pointer itself.
  virtual bool BeginSurfaceTrack(HWND, ULONG /*edges*/, POINTL /*anchor*/) { return false; }
  virtual void SetSurfaceTitle(HWND window, const std::string& utf8) = 0;
  virtual void SetSurfaceIcon(HWND window, const uint32_t* argb, LONG width, LONG height) = 0;

  // Shows the part `rect` (window coordinates, PM orientation) of the window's image.
  virtual void Present(HWND window, cairo_surface_t* image, const RECTL& rect) = 0;
  // Called when a thread is about to wait: the driver sends what it has batched.
  virtual void Flush() = 0;

  // Input: a file descriptor that becomes readable when events may be pending (-1 if none),
  // and a non-blocking read of the next translated event.
  virtual int EventFd() = 0;
  virtual bool NextEvent(InputEvent* event) = 0;
  // True when events were already read off the descriptor into the driver's own buffer, so that
  // waiting on EventFd() would not notice them.
  virtual bool EventsPending() { return false; }

  // Clipboard text in UTF-8. A query takes at most `maxBytes` of it, wherever they end, and a transfer
  // from another program stops there.
  virtual bool SetClipboardText(const std::string& utf8) = 0;
  virtual bool QueryClipboardText(std::string* utf8, size_t maxBytes) = 0;
  virtual bool ClipboardHasText() = 0;
  virtual void EmptyClipboard() = 0;
  // The PRIMARY selection of X programs: the text the user selected last, anywhere on the desktop,
  // which the middle button pastes.
  virtual bool SetPrimaryText(const std::string& /*utf8*/) { return false; }
  // The program ends: the clipboard text it owns goes to the desktop's clipboard manager, if one runs,
  // so that it can still be pasted afterwards.
  virtual void HandOverClipboard() {}
  virtual bool QueryPrimaryText(std::string* /*utf8*/) { return false; }

  virtual void Alarm(ULONG kind) = 0;
  // A system pointer (SPTR_*) or, for other pointers, an ARGB image with its hot spot.
  virtual void SetPointer(LONG systemPointer, const uint32_t* argb, LONG width, LONG height, LONG hotX,
                          LONG hotY) = 0;
  virtual POINTL PointerPosition() = 0;

  // Global keys: the key (WM_CHAR's mp2, and its KC_SHIFT, KC_CTRL and KC_ALT) reaches this process
  // as a global key event whichever program has the keyboard. False when it cannot be had (another
  // program holds it, or the display has no such key).
  virtual bool GrabKey(ULONG, ULONG) { return false; }
  virtual void UngrabKey(ULONG, ULONG) {}
  // Between the programs of the session. A driver that sees only this process's windows answers Own
  // everywhere and reaches no other program.
  virtual DropSite DropSiteAt(POINTL /*at*/) { return DropSite::Own; }
  // Hands a drop to the program whose window is at `at`; that program's hit test picks the window.
  virtual bool DropOnOther(POINTL /*at*/, ULONG /*presParam*/, const std::string& /*value*/) { return false; }
  // Asks the program that owns the top-level window `window` to bring it to the front.
  virtual bool ActivateOther(HWND /*window*/) { return false; }
};

// The driver of this process: X11 when a display is available, headless when PM_DRIVER=headless.
// Returns nullptr (after printing why) when no driver can be started.
Driver* Current();
bool IsHeadless();

}  // namespace pm::display
