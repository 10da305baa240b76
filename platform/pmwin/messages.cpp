// Sending and posting messages, also across threads, and the message loop's fetching order:
// sent messages, then posted ones (input included), then paints, then timers; then wait.
#include "pmshapi/shl.h"
#include "pmwin/win.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

namespace pm::win {
namespace {

// Threads without a queue still need to be woken when their cross-thread send is answered.
thread_local std::shared_ptr<Waker> tlsWaker;

std::shared_ptr<Waker> ThreadWaker() {
  if (Queue* q = CurrentQueue()) return q->waker;
  if (!tlsWaker) tlsWaker = std::make_shared<Waker>();
  return tlsWaker;
}

// poll() is a cancellation point: a killed thread leaves here and unwinds.
// Waits until the queue's descriptor, the driver's (when not -1) or a termination signal wakes it.
void WaitOn(int fd, int driverFd, int timeoutMs) {
  pollfd fds[3] = {{fd, POLLIN, 0}, {TerminationSignalFd(), POLLIN, 0}, {driverFd, POLLIN, 0}};
  poll(fds, driverFd >= 0 ? 3 : 2, timeoutMs);
}

// Marks a sent message answered even when the receiving thread is killed while handling it.
struct AnswerOnExit {
  std::shared_ptr<SentMessage> message;
  MRESULT result = nullptr;
  ~AnswerOnExit() {
    Guard lock(S().mutex);
    message->result = result;
    message->done = true;
    if (!message->abandoned && message->waker) message->waker->Signal();
  }
};

bool ProcessOneSent(Queue* q) {
  std::shared_ptr<SentMessage> m;
  {
    Guard lock(S().mutex);
    if (q->sent.empty()) return false;
    m = q->sent.front();
    q->sent.pop_front();
    m->started = true;
  }
  AnswerOnExit answer{m};
  ++q->sendDepth;
  struct DepthGuard {
    Queue* q;
    ~DepthGuard() { --q->sendDepth; }
  } depth{q};
  if (m->call) {
    m->call();
  } else {
    answer.result = CallProc(m->hwnd, m->msg, m->mp1, m->mp2);
  }
  return true;
}

// A killed sender withdraws its message if the receiver has not started on it. Once started, the
// message may point into the sender's stack (parameters, a marshalled call), so the sender lets the
// receiver finish before its stack unwinds further.
struct WithdrawOnExit {
  std::shared_ptr<SentMessage> message;
  ~WithdrawOnExit() {
    {
      Guard lock(S().mutex);
      if (message->done) return;
      if (!message->started) {
        message->abandoned = true;
        for (Queue* q : S().queues) {
          auto& sent = q->sent;
          sent.erase(std::remove(sent.begin(), sent.end(), message), sent.end());
        }
        return;
      }
    }
    Queue* self = CurrentQueue();
    for (;;) {
      uint64_t seen = message->waker->Generation();
      {
        Guard lock(S().mutex);
        if (message->done) return;
      }
      if (self && ProcessOneSent(self)) continue;
      message->waker->WaitForChange(seen);
    }
  }
};

MRESULT SendAcross(Queue* target, std::shared_ptr<SentMessage> m) {
  Queue* self = CurrentQueue();
  m->waker = ThreadWaker();
  {
    Guard lock(S().mutex);
    auto& queues = S().queues;
    if (std::find(queues.begin(), queues.end(), target) == queues.end()) return nullptr;
    target->sent.push_back(m);
    WakeQueue(target);
  }
  WithdrawOnExit withdraw{m};
  for (;;) {
    uint64_t seen = m->waker->Generation();
    {
      Guard lock(S().mutex);
      if (m->done) return m->result;
    }
    // While waiting, this thread answers what others send to it, so that two threads sending
    // to each other never deadlock.
    if (self && ProcessOneSent(self)) continue;
    m->waker->WaitForChange(seen);
  }
}

bool Matches(const QMSG& m, HWND filter, ULONG first, ULONG last) {
  if (m.msg == WM_QUIT) return true;
  if (filter && m.hwnd != filter && !IsDescendant(m.hwnd, filter)) return false;
  if (first == 0 && last == 0) return true;
  if (first <= last) return m.msg >= first && m.msg <= last;
  return m.msg >= first || m.msg <= last;  // a reversed range excludes the messages between
}

void WakeAllQueues() {
  Guard lock(S().mutex);
  for (Queue* q : S().queues) WakeQueue(q);
}

bool OwnsTopLevelLocked(Queue* q) {
  Window* desktop = Find(HWND_DESKTOP);
  if (!desktop) return false;
  for (HWND child : desktop->children) {
    Window* w = Find(child);
    if (w && w->queue == q) return true;
  }
  return false;
}

}  // namespace

MRESULT CallProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PFNWP proc;
  {
    Guard lock(S().mutex);
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    proc = w->proc;
  }
  return proc ? proc(hwnd, msg, mp1, mp2) : nullptr;
}

bool PostLocked(Queue* q, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, const POINTL* position) {
  if (!q) return false;
  QMSG m{hwnd, msg, mp1, mp2, static_cast<ULONG>(clock::Now()), {0, 0}, 0};
  if (position) {
    m.ptl = *position;
  } else if (display::Driver* d = display::Current()) {
    m.ptl = d->PointerPosition();
  }
  q->posted.push_back(m);
  if (msg == WM_QUIT) q->quitPosted = true;
  WakeQueue(q);
  return true;
}

bool RunOnOwner(HWND hwnd, const std::function<void()>& fn) {
  Queue* target;
  {
    Guard lock(S().mutex);
    Window* w = Find(hwnd);
    if (!w || !w->queue) return false;
    target = w->queue;
  }
  if (target == CurrentQueue()) {
    fn();
    return true;
  }
  auto m = std::make_shared<SentMessage>();
  m->hwnd = hwnd;
  m->call = fn;
  SendAcross(target, m);
  return true;
}

Fetch FetchMessage(QMSG* out, bool remove, bool wait, HWND filter, ULONG first, ULONG last) {
  Queue* q = CurrentQueue();
  if (!q) return Fetch::Nothing;
  static std::once_flag listening;
  std::call_once(listening, [] { clock::AddListener(WakeAllQueues); });
  for (;;) {
    q->waker->DrainFd();
    while (ProcessOneSent(q)) {
    }
    PumpDriverInput();
    CloseOnTerminationSignal();
    {
      Guard lock(S().mutex);
      auto it = std::find_if(q->posted.begin(), q->posted.end(),
                             [&](const QMSG& m) { return Matches(m, filter, first, last); });
      if (it != q->posted.end()) {
        *out = *it;
        if (remove) {
          q->posted.erase(it);
          if (out->msg == WM_QUIT) q->quitPosted = false;
        }
        q->lastTime = out->time;
        q->lastPos = out->ptl;
        lock.unlock();
        if (out->msg == WM_QUIT) return Fetch::Quit;
        // Accelerators: the focus window's chain may turn a key into a command.
        if (remove && out->msg == WM_CHAR && out->hwnd) {
          CallProc(out->hwnd, WM_TRANSLATEACCEL, MPFROMP(out), MPVOID);
        }
        return Fetch::Message;
      }
      HWND paint;
      if (NextPaintLocked(q->tid, &paint)) {
        QMSG m{paint, WM_PAINT, nullptr, nullptr, static_cast<ULONG>(clock::Now()), {0, 0}, 0};
        if (Matches(m, filter, first, last)) {
          *out = m;
          return Fetch::Message;
        }
      }
      if (NextTimerLocked(q->tid, out, clock::Now()) && Matches(*out, filter, first, last)) {
        return Fetch::Message;
      }
    }
    PresentDirty(q->tid);
    if (!wait) return Fetch::Nothing;
    int timeout = -1;
    bool pollDriver;
    {
      Guard lock(S().mutex);
      if (auto deadline = NextTimerDeadlineLocked(q->tid); deadline && !clock::IsVirtual()) {
        clock::Millis now = clock::Now();
        timeout = *deadline <= now ? 0 : static_cast<int>(std::min<clock::Millis>(*deadline - now, 60000));
      }
      pollDriver = OwnsTopLevelLocked(q);
    }
    display::Driver* driver = display::Current();
    if (driver) driver->Flush();
    if (pollDriver && driver && driver->EventsPending()) continue;
    // A program that waits with windows on show is one the user can close: so are termination signals.
    if (pollDriver) CatchTerminationSignals();
    // Nothing is read from or written to the profile while the thread waits.
    shl::ReleaseProfile();
    WaitOn(q->waker->Fd(), pollDriver && driver ? driver->EventFd() : -1, timeout);
  }
}

}  // namespace pm::win

using namespace pm::win;

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  pthread_testcancel();
  Queue* target;
  {
    Guard lock(S().mutex);
    Window* w = Find(hwnd);
    if (!w || (!w->queue && w->tid != pm::dos::CurrentTid())) return nullptr;
    target = w->queue;
  }
  if (!target || target == CurrentQueue()) return CallProc(hwnd, msg, mp1, mp2);
  auto m = std::make_shared<SentMessage>();
  m->hwnd = hwnd;
  m->msg = msg;
  m->mp1 = mp1;
  m->mp2 = mp2;
  return SendAcross(target, m);
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  pthread_testcancel();
  Guard lock(S().mutex);
  if (hwnd == NULLHANDLE) return PostLocked(CurrentQueue(), NULLHANDLE, msg, mp1, mp2);
  Window* w = Find(hwnd);
  if (!w || w->destroying) return FALSE;
  return PostLocked(w->queue, hwnd, msg, mp1, mp2);
}

BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
  pthread_testcancel();
  Guard lock(S().mutex);
  for (Queue* q : S().queues) {
    if (q->hmq == hmq) return PostLocked(q, NULLHANDLE, msg, mp1, mp2);
  }
  return FALSE;
}

BOOL WinGetMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast) {
  pthread_testcancel();
  if (!pqmsg) return FALSE;
  return FetchMessage(pqmsg, true, true, hwndFilter, msgFilterFirst, msgFilterLast) == Fetch::Message;
}

BOOL WinPeekMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast, ULONG fl) {
  pthread_testcancel();
  if (!pqmsg) return FALSE;
  return FetchMessage(pqmsg, fl & PM_REMOVE, false, hwndFilter, msgFilterFirst, msgFilterLast) !=
         Fetch::Nothing;
}

MRESULT WinDispatchMsg(HAB, PQMSG pqmsg) {
  pthread_testcancel();
  if (!pqmsg || !pqmsg->hwnd) return nullptr;
  return CallProc(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}

BOOL WinInSendMsg(HAB) {
  Queue* q = CurrentQueue();
  return q && q->sendDepth > 0;
}

ULONG WinQueryMsgTime(HAB) {
  Queue* q = CurrentQueue();
  return q ? q->lastTime : 0;
}

BOOL WinQueryMsgPos(HAB, PPOINTL pptl) {
  Queue* q = CurrentQueue();
  if (!q || !pptl) return FALSE;
  *pptl = q->lastPos;
  return TRUE;
}

BOOL WinBroadcastMsg(HWND hwndParent, ULONG msg, MPARAM mp1, MPARAM mp2, ULONG rgf) {
  pthread_testcancel();
  std::vector<HWND> targets;
  {
    Guard lock(S().mutex);
    std::vector<HWND> pending{hwndParent};
    while (!pending.empty()) {
      Window* w = Find(pending.back());
      pending.pop_back();
      if (!w) continue;
      for (HWND child : w->children) {
        targets.push_back(child);
        if (rgf & BMSG_DESCENDANTS) pending.push_back(child);
      }
    }
  }
  for (HWND hwnd : targets) {
    if (rgf & BMSG_SEND) {
      WinSendMsg(hwnd, msg, mp1, mp2);
    } else {
      WinPostMsg(hwnd, msg, mp1, mp2);
    }
  }
  return TRUE;
}
