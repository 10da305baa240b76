// Internals of the window services: the window and class tables, message queues and the
// one lock that guards them. Window procedures are always called with the lock released.
#pragma once

#include <pm/pmwin.h>

#include "common/clock.h"
#include "display/driver.h"
#include "doscalls/dos.h"

#include <cairo.h>
#include <pthread.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace pm::win {

struct Queue;

// Whether a window of a class, with this style, lets the mouse through to the windows beneath it.
using MouseThrough = bool (*)(ULONG style);

struct Class {
  std::string name;
  PFNWP proc = nullptr;
  ULONG style = 0;
  ULONG cbWindowData = 0;
  display::SurfaceKind surfaceKind = display::SurfaceKind::Frame;  // when its windows are top-level
  MouseThrough mouseThrough = nullptr;
};

struct PresParam {
  ULONG id;
  std::vector<BYTE> data;
};

struct Timer {
  HWND hwnd;
  ULONG id;
  ULONG interval;
  clock::Millis due;
};

struct Window {
  HWND hwnd = NULLHANDLE;
  const Class* cls = nullptr;
  PFNWP proc = nullptr;
  ULONG style = 0;
  ULONG id = 0;
  HWND parent = NULLHANDLE;
  HWND owner = NULLHANDLE;
  std::vector<HWND> children;  // in z-order, topmost first
  LONG x = 0, y = 0, cx = 0, cy = 0;
  RECTL restore{};         // the position to return to from minimised or maximised (x, y, cx, cy)
  POINTL minimized{0, 0};  // the position while minimised
  // Top-level windows only: the size a window manager holds the window at, outside the window's own
  // limits; {0, 0} while none does. Sizes the program asks for meanwhile give way to it.
  SIZEL heldSize{0, 0};
  std::string text;
  std::vector<BYTE> words;  // class window data, padded so that a pointer fits at any valid index
  std::vector<PresParam> presParams;
  Queue* queue = nullptr;
  TID tid = 0;
  bool created = false;  // WM_CREATE accepted
  bool destroying = false;
  bool noActivate = false;  // popups (menus) take the focus without becoming the active window
  // Update region as one merged rectangle in window coordinates.
  bool hasUpdate = false;
  RECTL update{};
  // Top-level windows only: the backing image and the part of it not yet presented.
  cairo_surface_t* image = nullptr;
  bool hasDirty = false;
  RECTL dirty{};
};

// Wakes a thread that waits for messages: a counter under a condition for threads that wait
// for an answer (a condition wait is where a killed thread is best released), and an eventfd
// for a message loop that waits on its queue and the display at once.
class Waker {
 public:
  Waker();
  ~Waker();
  Waker(const Waker&) = delete;
  Waker& operator=(const Waker&) = delete;
  void Signal();
  uint64_t Generation();
  void WaitForChange(uint64_t seen);  // a cancellation point
  int Fd() const { return fd_; }
  void DrainFd();

 private:
  std::mutex mutex_;
  pthread_cond_t changed_ = PTHREAD_COND_INITIALIZER;
  uint64_t generation_ = 0;
  int fd_ = -1;
};

struct SentMessage {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1, mp2;
  std::function<void()> call;  // an operation marshalled onto the owner thread instead of a message
  MRESULT result = nullptr;
  bool started = false;
  bool done = false;
  bool abandoned = false;        // the sender was killed while waiting
  std::shared_ptr<Waker> waker;  // the sender's
};

struct Queue {
  HMQ hmq = NULLHANDLE;
  HAB hab = NULLHANDLE;
  TID tid = 0;
  pthread_t thread{};
  std::shared_ptr<Waker> waker;  // signalled whenever something arrives for this queue
  std::deque<QMSG> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;
  bool quitPosted = false;
  ULONG lastTime = 0;
  POINTL lastPos{0, 0};
  int sendDepth = 0;  // >0 while processing a message sent from another thread
};

// Everything shared between threads, guarded by `mutex`.
struct State {
  std::mutex mutex;
  std::unordered_map<HWND, std::unique_ptr<Window>> windows;
  std::unordered_map<std::string, std::unique_ptr<Class>> classes;
  std::vector<Queue*> queues;
  std::vector<Timer> timers;
  HWND focus = NULLHANDLE;
  HWND active = NULLHANDLE;
  HWND capture = NULLHANDLE;
  HPOINTER pointer = NULLHANDLE;
  HWND nextHandle = 0, handleLimit = 0;
  HMQ nextQueueHandle = 0x100;
  ULONG nextThreadTimerId = TID_USERMAX + 1;
  // Double-click detection.
  ULONG lastClickButton = 0;
  clock::Millis lastClickTime = 0;
  POINTL lastClickPos{0, 0};
};

State& S();

// Holds the state lock. While it is held the thread cannot be cancelled, so that a thread killed
// by DosKillThread never leaves the shared state half changed; it is acted on after the release.
class Guard {
 public:
  explicit Guard(std::mutex& mutex) : mutex_(&mutex) { lock(); }
  ~Guard() {
    if (owns_) unlock();
  }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
  void lock() {
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &savedCancelState_);
    mutex_->lock();
    owns_ = true;
  }
  void unlock() {
    owns_ = false;
    mutex_->unlock();
    pthread_setcancelstate(savedCancelState_, nullptr);
  }

 private:
  std::mutex* mutex_;
  bool owns_ = false;
  int savedCancelState_ = PTHREAD_CANCEL_ENABLE;
};

// Lookups under the lock. Never keep the pointer across a call that may run a window procedure.
Window* Find(HWND hwnd);
Queue* CurrentQueue();               // the calling thread's queue, or nullptr
HWND TopLevelOf(HWND hwnd);          // the window's ancestor whose parent is the desktop (lock held)
HWND ActivationTargetOf(HWND hwnd);  // the top-level window that becomes active when hwnd gets the focus
// Takes the activation (and the focus) away from the top-level window of hwnd when it is the active one.
void DeactivateWindow(HWND hwnd);
// The display gave the top-level window the input focus: it becomes the active window.
void ActivatedByDisplay(HWND hwnd);
// Gives the mouse capture to hwnd while the display holds the pointer on the top-level window of
// `holder` (of hwnd itself when NULLHANDLE): a window off the desktop can capture the pointer that
// way. Lock not held.
bool SetCaptureHeldBy(HWND hwnd, HWND holder);
bool IsDescendant(HWND hwnd, HWND ancestor);  // hwnd == ancestor counts
POINTL OriginInTopLevel(const Window* w);     // lower-left corner in its top-level window's coordinates
POINTL OriginOnDesktop(const Window* w);
// The topmost shown, not minimised child of `parent` containing p (in the parent's coordinates).
Window* ChildAtLocked(const Window* parent, POINTL p);
// The same for the mouse, passing over windows that let it through (a group box, to what it frames).
Window* ChildUnderMouseLocked(const Window* parent, POINTL p);
void WakeQueue(Queue* q);

// Runs `fn` on the thread that owns hwnd and waits for it (directly when that is the caller).
// Returns false if the window is gone. The lock must not be held.
bool RunOnOwner(HWND hwnd, const std::function<void()>& fn);

// Message machinery.
MRESULT CallProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);  // lock not held, owner thread
bool PostLocked(Queue* q, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, const POINTL* position = nullptr);
// Processes one pending item for the calling thread; returns the message to dispatch when one is due.
enum class Fetch { Message, Quit, Nothing };
Fetch FetchMessage(QMSG* out, bool remove, bool wait, HWND filter, ULONG first, ULONG last);

// Painting.
void InvalidateLocked(Window* w, const RECTL& rect, bool includeChildren);
void MarkDirtyLocked(Window* w, const RECTL& rectInWindow);
bool NextPaintLocked(TID tid, HWND* hwnd);
void PresentDirty(TID tid);
// Gives a top-level window the back buffer for its size; false, with the image and the window as they
// were, when the memory for it cannot be had.
bool ResizeImageLocked(Window* w, LONG cx, LONG cy);
// The largest a top-level window grows, however its size is asked for (by this program, by another
// through its requests, by the desktop), since its back buffer grows with it: the largest size the
// desktop lets a frame track to.
SIZEL LargestTopLevelSize();
void LimitTopLevelSize(LONG* cx, LONG* cy);
std::vector<RECTL> VisibleRegionLocked(const Window* w);  // in window coordinates

// Input from the driver, routed to the windows of the calling thread.
void PumpDriverInput();

// What the desktop did to a top-level window on its own, applied as the window layer's own changes
// (desktop_changes.cpp); and the window's tracking limits, told to the desktop. Lock not held.
// A window manager that holds a window at a size outside its limits has the last word on the size
// (a tiling one): the window takes that size, and keeps it while held (Window::heldSize).
void PlacedByDesktop(HWND hwnd, const RECTL& rect, bool byWindowManager);
void MinimizedByDesktop(HWND hwnd, bool minimized);
void ActivationLeft(HWND hwnd);
void AnnounceSizeLimits(HWND hwnd);

// A presentation parameter dropped at a desktop point (drop.cpp): set on the window there, which may
// belong to another program of the session. False when no window of ours is there. Lock not held.
bool DropPresParam(POINTL at, ULONG id, const std::string& value);
// The same for a point known to be over this program's windows.
bool ApplyDroppedPresParam(POINTL at, ULONG id, const std::string& value);
// What another program may drop here, as the palettes drop it: a font name with its terminating
// zero, or a colour of four bytes. Anything else that arrives from the display is not applied.
bool IsDroppable(ULONG id, const std::string& value);

// The end of the session: termination signals and the loss of the display close the main windows
// (top-level frames without an owner) as the window list's Close does, or end the loops that own
// windows when there are none.
void CatchTerminationSignals();
int TerminationSignalFd();  // -1 until signals are caught; readable when one came
void CloseOnTerminationSignal();
void CloseOnDisplayLost();
void CloseMainWindows();
// Once the display went and the program's main thread ends its anchor block, having stored what it
// keeps, the process ends with a failure status as X programs do; otherwise the end of the main
// thread's anchor block hands the clipboard to the desktop.
void EndMainAnchorBlock();

// The profile's problems, said to the user in a message box (on a display the user sees).
void ShowProfileProblem(const char* text);

// Timers.
bool NextTimerLocked(TID tid, QMSG* out, clock::Millis now);
std::optional<clock::Millis> NextTimerDeadlineLocked(TID tid);
void RemoveTimersLocked(HWND hwnd);

// Presentation parameters: the effective value with inheritance, lock held.
const PresParam* FindPresParamLocked(const Window* w, ULONG id, bool inherit);
std::string EffectiveFontLocked(const Window* w);

// Top-level surfaces: made and unmade when a window becomes or stops being top-level.
bool AttachSurfaceLocked(Window* w);
void DetachSurfaceLocked(Window* w);
bool IsTopLevel(const Window* w);

// Lets a control class say how its top-level windows are shown (menus as popups, dialogs as dialogs),
// and mark a window as one that takes the focus without becoming active.
void SetClassSurfaceKind(const char* className, display::SurfaceKind kind);
void SetClassMouseThrough(const char* className, MouseThrough mouseThrough);
void SetNoActivate(HWND hwnd, bool noActivate);

// Brings a top-level window to the user: shown, back from minimised, on top and active. A window of
// another process of the session is brought by its owner (position.cpp). Lock not held.
bool SwitchToWindow(HWND hwnd);

// Pointers other than the system ones: images registered by the resource loader.
struct PointerImage {
  std::vector<uint32_t> argb;  // rows top to bottom
  LONG width = 0, height = 0;
  LONG hotX = 0, hotY = 0;  // the hot spot counted from the top-left pixel, like the rows
};
HPOINTER RegisterPointerImage(PointerImage image);
const PointerImage* FindPointerImage(HPOINTER hptr);

// Registers the standard control classes (once per process, at the first use of any class).
void RegisterStandardClasses();

// Rectangle helpers.
bool RectEmpty(const RECTL& r);
RECTL Intersect(const RECTL& a, const RECTL& b);
RECTL Union(const RECTL& a, const RECTL& b);
void Subtract(std::vector<RECTL>& region, const RECTL& cut);

}  // namespace pm::win
