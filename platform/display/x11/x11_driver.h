// The X11 driver: undecorated top-level windows showing the window layer's images, input translated
// to PM terms, the CLIPBOARD selection, the bell and the pointer shapes.
#pragma once

#include "display/driver.h"
#include "display/x11/x11_errors.h"
#include "display/x11/x11_image.h"

#include <pm/pmwin.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pm::display {

namespace x11 {

// Interned atoms, looked up once per connection.
struct Atoms {
  Atom clipboard, targets, utf8String, string, text, textPlainUtf8, textPlain, incr;
  Atom transfer;  // the property that incoming selection data lands in
  Atom wmProtocols, wmDeleteWindow, netWmName, netWmIcon, netWmPid, netWmPing, netWmWindowType;
  Atom netWmWindowTypeNormal, netWmWindowTypeDialog, netWmWindowTypePopupMenu, netActiveWindow, motifWmHints;
  Atom netSupported, netWmMoveResize, wmState;
  Atom wmScreenSelection;  // owned by the window manager, when one runs
  Atom netSupportingWmCheck, netWmUserTime;
  // Clipboard targets beyond text, and the clipboard manager that keeps the text after we end.
  Atom timestamp, multiple, atomPair, saveTargets, clipboardManager;
  // Startup notification: the launcher's message type and its continuation, and the id on a window.
  Atom netStartupInfo, netStartupInfoBegin, netStartupId;
  // Between the programs of the session: the PM handle of a top-level window, kept on its X window;
  // a drop (the property that carries it and the message that announces it); a request to activate.
  Atom pmWindow, pmDrop, pmActivate;
};

}  // namespace x11

class X11Driver final : public Driver {
 public:
  explicit X11Driver(Display* display);
  ~X11Driver() override;

  const char* Name() const override { return "x11"; }
  SIZEL ScreenSize() override;
  int Resolution() override;
  bool Lost() override { return lost_.load(); }

  bool CreateSurface(HWND window, SurfaceKind kind, HWND owner, const RECTL& rect) override;
  void DestroySurface(HWND window) override;
  void SetSurfaceRect(HWND window, const RECTL& rect) override;
  void ShowSurface(HWND window, bool show) override;
  void RaiseSurface(HWND window) override;
  void MinimizeSurface(HWND window, bool minimize) override;
  void FocusSurface(HWND window) override;
  void CaptureSurface(HWND window) override;
  void SetSurfaceSizeLimits(HWND window, SIZEL minimum, SIZEL maximum) override;
  bool BeginSurfaceTrack(HWND window, ULONG edges, POINTL anchor) override;
  void SetSurfaceTitle(HWND window, const std::string& utf8) override;
  void SetSurfaceIcon(HWND window, const uint32_t* argb, LONG width, LONG height) override;

  void Present(HWND window, cairo_surface_t* image, const RECTL& rect) override;
  void Flush() override;

  int EventFd() override { return epollFd_; }
  bool NextEvent(InputEvent* event) override;
  bool EventsPending() override;

  bool SetClipboardText(const std::string& utf8) override;
  bool QueryClipboardText(std::string* utf8, size_t maxBytes) override;
  bool ClipboardHasText() override;
  void EmptyClipboard() override;
  bool SetPrimaryText(const std::string& utf8) override;
  void HandOverClipboard() override;
  bool QueryPrimaryText(std::string* utf8) override;

  void Alarm(ULONG kind) override;
  void UsePointer(::Cursor cursor, bool owned);
  void SetPointer(LONG systemPointer, const uint32_t* argb, LONG width, LONG height, LONG hotX,
                  LONG hotY) override;
  POINTL PointerPosition() override;

  bool GrabKey(ULONG keyCode, ULONG shift) override;
  void UngrabKey(ULONG keyCode, ULONG shift) override;
  DropSite DropSiteAt(POINTL at) override;
  bool DropOnOther(POINTL at, ULONG presParam, const std::string& value) override;
  bool ActivateOther(HWND window) override;

 private:
  struct Surface {
    HWND hwnd = NULLHANDLE;
    ::Window xid = 0;
    SurfaceKind kind = SurfaceKind::Frame;
    RECTL rect{};        // desktop coordinates, PM orientation
    RECTL serverRect{};  // where the server last said the window is
    // The places asked of the server whose answers have not come back yet, oldest first. Under a
    // window manager the requests go round it, so that an answer may come after a later request of
    // ours has been made: only a place nobody here asked for is the desktop's own.
    std::deque<RECTL> asked;
    // The parent as the events read so far leave it: the root, or a window manager's frame. A real
    // ConfigureNotify counts from the parent the window had when the server sent it.
    bool inRoot = true;
    SIZEL minSize{1, 1}, maxSize{0, 0};  // what the window manager may size it to (0: no limit)
    bool visible = false;
    bool minimized = false;
    // Minimised or restored here and not yet seen so in the window manager's WM_STATE: until it is,
    // a WM_STATE read is the manager's older state, not a change of its own.
    bool stateAsked = false;
    bool mapped = false;  // as the server last told
    // Shown and waiting for its image: mapped when the window layer presents it, so that the screen
    // never shows the window before it is painted.
    bool mapWhenPainted = false;
    bool focused = false;  // has the X input focus
    XIC inputContext = nullptr;
    std::vector<long> icon;  // _NET_WM_ICON of its own, empty for none
    std::unique_ptr<x11::Backbuffer> backbuffer;
    std::vector<XRectangle> dirty;  // X orientation, sent at the next flush
  };

  // Whatever happens under the lock ends with this check: events that a round trip read off the
  // connection into Xlib's queue would otherwise wait unnoticed until the next X traffic.
  class Locked {
   public:
    explicit Locked(X11Driver* driver);
    ~Locked();

   private:
    X11Driver* driver_;
    int cancelState_ = 0;
    std::unique_lock<std::mutex> lock_;
  };

  // The connection (x11_driver.cpp).
  Surface* Find(HWND hwnd);
  Surface* FindX(::Window xid);
  XRectangle ToX(const RECTL& desktopRect) const;
  void StartInputMethod();
  void CreateInputContext(Surface& s);

  // Surfaces (x11_surfaces.cpp).
  void SetHints(const Surface& s, bool iconic);
  void SetNormalHints(const Surface& s);
  void PutIcon(const Surface& s);
  void PlaceOnServer(Surface& s);
  void Map(Surface& s);
  void Unmap(Surface& s);

  // The window manager (x11_window_manager.cpp).
  bool WindowManagerRuns();
  bool WindowManagerSupports(Atom hint);
  // The values of a 32-bit property of `type` (at most `most` of them); empty when it has none.
  std::vector<long> LongProperty(::Window xid, Atom property, Atom type, long most);
  void ApplyFocusWanted(Surface& s);

  // Presenting (x11_present.cpp).
  void PutDirty(Surface& s);

  // The pointer (x11_pointer.cpp).
  void MakePendingSystemPointer();

  // Events (x11_events.cpp).
  static void OnConnectionLost(Display* display, void* driver);
  void ReadEvents();
  void Dispatch(XEvent& ev);
  bool KeyNeedsInputMethod(XKeyEvent& ev);
  void OnKey(XKeyEvent& ev);
  ULONG LatinLetterOf(const XKeyEvent& ev);
  void OnButton(const XButtonEvent& ev);
  void OnMotion(const XMotionEvent& ev);
  void OnFocus(const XFocusChangeEvent& ev);
  void OnClientMessage(const XClientMessageEvent& ev);
  void OnExpose(const XExposeEvent& ev);
  void OnMapState(::Window xid, bool mapped);
  void OnConfigure(const XConfigureEvent& ev);
  void OnReparent(const XReparentEvent& ev);
  void OnProperty(const XPropertyEvent& ev);
  void Queue(const InputEvent& e);
  POINTL DesktopPoint(::Window xid, int x, int y, int rootX, int rootY) const;
  void NoteTime(Time time);

  // Global keys (x11_grabs.cpp).
  struct GrabbedKey {
    ULONG keyCode, shift;  // as the window layer names the key
    unsigned keycode, modifiers;
  };
  std::vector<unsigned> LockVariants();
  void SetGrab(const GrabbedKey& key, bool grab);
  HWND KeyboardSurface();
  // Requests between the programs of the session (x11_session.cpp).
  void MarkPlatformWindow(const Surface& s);
  HWND PlatformHandleOf(::Window xid);
  ::Window PlatformWindowAt(POINTL at, HWND* hwnd);
  ::Window PlatformWindowOf(HWND hwnd);
  bool OnSessionMessage(const XClientMessageEvent& ev);
  void SendSessionMessage(::Window target, Atom type);

  // Startup notification and the user's time (x11_startup.cpp).
  void TakeStartupId();
  void EndStartupNotification(const Surface& first);
  void NoteUserTime(Time time);
  void StampUserTime(const Surface& s);

  // Clipboard (x11_clipboard.cpp).
  void OnSelectionRequest(const XSelectionRequestEvent& ev);
  bool ServeTarget(Atom selection, Atom target, ::Window requestor, Atom property);
  bool ServeMultiple(Atom selection, ::Window requestor, Atom property);
  void OnSelectionClear(const XSelectionClearEvent& ev);
  void OnSelectionOwnerChanged();
  using Deadline = std::chrono::steady_clock::time_point;
  bool Convert(Atom selection, Atom target, std::vector<unsigned char>* data, Atom* type, Deadline deadline,
               size_t maxBytes);
  bool ReadSelectionText(Atom selection, std::string* utf8, size_t maxBytes);
  const std::string* ServedText(Atom selection);
  bool WaitForEvent(int type, ::Window window, Atom property, XEvent* out, Deadline deadline);
  bool ReadIncrementally(std::vector<unsigned char>* data, Deadline deadline, size_t maxBytes, Atom property);
  Atom Incoming();
  void LeaveTransfer();
  bool OwnerOffersText();
  Time ServerTime();
  bool TakeClipboard();

  std::mutex mutex_;
  Display* display_;
  int screen_;
  int resolution_ = 96;  // dots per inch
  ::Window root_;
  ::Window helper_;  // owns the selection and receives converted selections
  Visual* visual_;
  int depth_;
  Colormap colormap_;
  GC gc_;
  x11::Atoms atoms_{};
  int wakeFd_ = -1;   // an eventfd, written when events wait in Xlib's queue or in pending_
  int epollFd_ = -1;  // readable when the connection or wakeFd_ is
  bool sharedMemory_ = false;
  XIM inputMethod_ = nullptr;
  bool inputMethodStarted_ = false;
  bool inputMethodServer_ = false;  // XMODIFIERS names a server
  XIMStyle inputStyle_ = XIMPreeditNothing | XIMStatusNothing;
  int xfixesEventBase_ = -1;  // -1: no XFixes selection events
  // Set once by whichever thread finds the connection broken. From then on no call goes to Xlib: a
  // thread could wait there for ever for another that was reading when the connection broke.
  std::atomic<bool> lost_{false};
  bool lostReported_ = false;

  std::unordered_map<HWND, Surface> surfaces_;
  std::vector<long> programIcon_;  // the first icon set: that of windows without one
  std::vector<GrabbedKey> grabs_;
  std::unordered_map<::Window, HWND> byXid_;
  std::deque<InputEvent> pending_;
  std::unordered_set<unsigned> keysDown_;              // keycodes pressed and not yet released
  std::unordered_map<unsigned, ULONG> keyCharacters_;  // what each key typed when pressed
  HWND focusWanted_ = NULLHANDLE;                      // to get the X focus once it is mapped
  HWND activationAsked_ = NULLHANDLE;  // brought forward for the user's action in another program
  HWND captured_ = NULLHANDLE;
  POINTL pointer_{0, 0};
  Time lastTime_ = CurrentTime;  // the server time of the latest event seen
  // The time of the user's latest press (or of the launch), and the launcher's notification to end.
  Time userTime_ = CurrentTime;
  std::string startupId_;
  ::Cursor cursor_ = 0;
  bool cursorOwned_ = false;  // cursor_ was made from an image and must be freed
  std::unordered_map<LONG, ::Cursor> systemCursors_;
  // A system pointer asked for and not yet made: making the first one loads the cursor theme, which
  // waits until the windows' pictures have gone out and the pointer has been over one of them.
  LONG pendingSystemPointer_ = 0;
  bool pointerArrived_ = false;

  // The clipboard: our text while we own the selection, and what we last learnt of other owners.
  bool ownClipboard_ = false;
  bool hasClipboardText_ = false;  // we own it with text, not emptied
  std::string clipboardText_;
  Time clipboardTime_ = CurrentTime, primaryTime_ = CurrentTime;  // when we took each selection
  // PRIMARY: the text the user selected last in one of our windows, while we own it.
  bool ownPrimary_ = false;
  std::string primaryText_;
  enum class OtherText { Unknown, Yes, No } otherText_ = OtherText::Unknown;
  // Which of a few properties converted selections land in, and how many transfers were given up on.
  unsigned transfersLeft_ = 0;
  ::Window lastOwner_ = 0;
};

}  // namespace pm::display
