// Anchor blocks and message queues: one queue per thread, woken through an eventfd.
#include "pmgpi/gpi.h"
#include "pmshapi/shl.h"
#include "pmwin/hooks.h"
#include "pmwin/remote.h"
#include "pmwin/win.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

namespace pm::win {
namespace {

// Destroys a thread's queue when the thread ends without doing so itself (it returned, or was killed).
struct ThreadQueueOwner {
  Queue* queue = nullptr;
  ~ThreadQueueOwner() {
    if (queue) WinDestroyMsgQueue(queue->hmq);
  }
};

// WinDestroyMsgQueue clears this pointer, so after an explicit destroy the destructor finds null
// and does nothing at thread exit.
thread_local ThreadQueueOwner tlsQueue;
thread_local HAB tlsHab = NULLHANDLE;

// The caller holds S().mutex. Finding the desktop window is enough to return, because both handles
// are entered together under that lock. Without a display driver they get a size of 1024 by 768.
void CreateDesktopWindowsLocked() {
  State& s = S();
  if (Find(HWND_DESKTOP)) return;
  auto make = [&](HWND hwnd) {
    auto w = std::make_unique<Window>();
    w->hwnd = hwnd;
    w->style = WS_VISIBLE;
    SIZEL screen = display::Current() ? display::Current()->ScreenSize() : SIZEL{1024, 768};
    w->cx = screen.cx;
    w->cy = screen.cy;
    s.windows[hwnd] = std::move(w);
  };
  make(HWND_DESKTOP);
  make(HWND_OBJECT);
}

}  // namespace

Queue* CurrentQueue() {
  return tlsQueue.queue;
}

void WakeQueue(Queue* q) {
  if (q && q->waker) q->waker->Signal();
}

Waker::Waker() {
  // On failure fd_ is -1. The other methods test for that, and waiting on the condition variable
  // still works without the descriptor.
  fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

Waker::~Waker() {
  if (fd_ >= 0) close(fd_);
  pthread_cond_destroy(&changed_);
}

// Wakes both kinds of waiter: threads blocked in WaitForChange through the generation count, and
// threads polling the descriptor through the eventfd.
void Waker::Signal() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++generation_;
    pthread_cond_broadcast(&changed_);
  }
  uint64_t one = 1;
  // The result can be ignored: a non-blocking eventfd refuses the write only when its counter is
  // nearly full, and then it is readable already.
  if (fd_ >= 0) (void)!write(fd_, &one, sizeof one);
}

uint64_t Waker::Generation() {
  std::lock_guard<std::mutex> lock(mutex_);
  return generation_;
}

// Take Generation() first, then look for work, then wait with that number. If seen is 5 and a
// Signal() comes in between, the count is 6 and the wait returns at once, so the wakeup is not
// lost.
void Waker::WaitForChange(uint64_t seen) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (generation_ == seen) pthread_cond_wait(&changed_, mutex_.native_handle());
}

void Waker::DrainFd() {
  uint64_t value;
  // One read resets the eventfd counter to zero; the next one fails instead of blocking, which
  // ends the loop.
  while (fd_ >= 0 && read(fd_, &value, sizeof value) > 0) {
  }
}

}  // namespace pm::win

using namespace pm::win;

HAB WinInitialize(ULONG) {
  pthread_testcancel();
  pm::display::Driver* driver = pm::display::Current();
  if (!driver) return NULLHANDLE;
  pm::gpi::SetDisplayDpi(driver->Resolution());
  pm::gpi::StartLoadingFonts();
  if (!pm::display::IsHeadless()) pm::shl::SetProfileProblemReporter(ShowProfileProblem);
  {
    Guard lock(S().mutex);
    CreateDesktopWindowsLocked();
    // The high bit keeps the handle nonzero and the thread id makes it the thread's own: thread 3
    // gets 0x10003. A repeated call returns the same handle.
    if (!tlsHab) tlsHab = 0x10000 | pm::dos::CurrentTid();
  }
  return tlsHab;
}

BOOL WinTerminate(HAB hab) {
  if (hab == NULLHANDLE || hab != tlsHab) return FALSE;
  tlsHab = NULLHANDLE;
  EndMainAnchorBlock();
  return TRUE;
}

HAB WinQueryAnchorBlock(HWND hwnd) {
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  return (w && w->queue) ? w->queue->hab : NULLHANDLE;
}

HMQ WinCreateMsgQueue(HAB hab, LONG) {
  pthread_testcancel();
  if (hab == NULLHANDLE || hab != tlsHab) return NULLHANDLE;
  ListenForRemoteRequests();
  if (tlsQueue.queue) return tlsQueue.queue->hmq;
  auto* q = new Queue;
  q->hab = hab;
  q->tid = pm::dos::CurrentTid();
  q->thread = pthread_self();
  q->waker = std::make_shared<Waker>();
  Guard lock(S().mutex);
  q->hmq = S().nextQueueHandle++;
  S().queues.push_back(q);
  tlsQueue.queue = q;
  return q->hmq;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
  Queue* q = tlsQueue.queue;
  // A queue can be destroyed only by the thread that owns it.
  if (!q || q->hmq != hmq) return FALSE;
  // Windows still owned by this thread go with its queue.
  std::vector<HWND> owned;
  {
    Guard lock(S().mutex);
    for (auto& [hwnd, w] : S().windows) {
      if (w->queue == q && (w->parent == HWND_DESKTOP || w->parent == HWND_OBJECT)) owned.push_back(hwnd);
    }
  }
  // The handles were collected first because destroying a window changes the map that the loop
  // above walks, and the lock is released by then.
  for (HWND hwnd : owned) WinDestroyWindow(hwnd);
  Guard lock(S().mutex);
  // Senders still waiting on this thread get their answer: nothing.
  for (auto& m : q->sent) {
    m->done = true;
    if (m->waker) m->waker->Signal();
  }
  q->sent.clear();
  // Windows that are left, such as children inside another thread's window, must not keep a
  // pointer to the queue that is deleted below.
  for (auto& [hwnd, w] : S().windows) {
    if (w->queue == q) w->queue = nullptr;
  }
  auto& queues = S().queues;
  queues.erase(std::remove(queues.begin(), queues.end(), q), queues.end());
  tlsQueue.queue = nullptr;
  lock.unlock();
  ForgetQueueHooks(hmq);
  delete q;
  return TRUE;
}

ERRORID WinGetLastError(HAB) {
  return 0;
}
