// Hooks of one message queue, the chain that input passes, and the hook API.
#include "pmwin/hooks.h"

#include "pmwin/win.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace pm::win {
namespace {

// Keeps the input hooks of the process's message queues in one list and runs them on input before
// it reaches a window. WinSetHook and WinReleaseHook sort requests by queue: a real handle goes to
// this list, NULLHANDLE to the session's hooks. InputHooksConsume asks the queue's hooks first,
// then the session's, and stops at the first that consumes the message. The list has its own
// mutex, which is not held while a hook runs.
struct QueueHook {
  HMQ hmq;
  PFNINPUTHOOK proc;
};

struct QueueHooks {
  std::mutex mutex;
  std::vector<QueueHook> hooks;  // the newest last
};

QueueHooks& TheQueueHooks() {
  static auto* hooks = new QueueHooks;  // input may arrive until the process ends
  return *hooks;
}

// The state lock is dropped on return, before SetQueueHook takes the list's mutex, so the two are
// not nested.
bool KnownQueue(HMQ hmq) {
  Guard lock(S().mutex);
  const auto& queues = S().queues;
  return std::any_of(queues.begin(), queues.end(), [hmq](const Queue* q) { return q->hmq == hmq; });
}

bool SameHook(const QueueHook& hook, HMQ hmq, PFNINPUTHOOK proc) {
  return hook.hmq == hmq && hook.proc == proc;
}

// Setting the same hook twice on a queue succeeds but keeps one entry, so a single release removes
// it.
bool SetQueueHook(HMQ hmq, PFNINPUTHOOK proc) {
  if (!KnownQueue(hmq)) return false;
  QueueHooks& all = TheQueueHooks();
  std::lock_guard lock(all.mutex);
  auto& hooks = all.hooks;
  if (std::none_of(hooks.begin(), hooks.end(), [&](const QueueHook& h) { return SameHook(h, hmq, proc); })) {
    hooks.push_back({hmq, proc});
  }
  return true;
}

bool ReleaseQueueHook(HMQ hmq, PFNINPUTHOOK proc) {
  QueueHooks& all = TheQueueHooks();
  std::lock_guard lock(all.mutex);
  auto& hooks = all.hooks;
  auto it = std::find_if(hooks.begin(), hooks.end(), [&](const QueueHook& h) { return SameHook(h, hmq, proc); });
  if (it == hooks.end()) return false;
  hooks.erase(it);
  return true;
}

// Copied out first: a hook may set or release hooks.
std::vector<PFNINPUTHOOK> ChainOf(HMQ hmq) {
  QueueHooks& all = TheQueueHooks();
  std::lock_guard lock(all.mutex);
  std::vector<PFNINPUTHOOK> chain;
  // Walks backwards: hooks set as A, then B, run as B, then A.
  for (auto it = all.hooks.rbegin(); it != all.hooks.rend(); ++it) {
    if (it->hmq == hmq) chain.push_back(it->proc);
  }
  return chain;
}

// The caller gave an input hook's address as the generic PFN that the hook API takes.
PFNINPUTHOOK AsInputHook(PFN pfn) {
  return reinterpret_cast<PFNINPUTHOOK>(reinterpret_cast<void*>(pfn));
}

}  // namespace

bool InputHooksConsume(HAB hab, HMQ hmq, QMSG* msg) {
  // The loop runs over a copy, so a hook released by an earlier one in the same pass is still
  // called.
  for (PFNINPUTHOOK hook : ChainOf(hmq)) {
    if (hook(hab, msg, PM_REMOVE)) return true;
  }
  return SystemHooksConsume(hab, msg);
}

// Without this, entries would outlast their queue and apply to a later one given the same handle.
void ForgetQueueHooks(HMQ hmq) {
  QueueHooks& all = TheQueueHooks();
  std::lock_guard lock(all.mutex);
  std::erase_if(all.hooks, [hmq](const QueueHook& h) { return h.hmq == hmq; });
}

}  // namespace pm::win

using namespace pm::win;

BOOL WinSetHook(HAB, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE hmod) {
  pthread_testcancel();
  if (iHook != HK_INPUT || !pfnHook) return FALSE;
  // Only session hooks use hmod; a queue hook is known by its queue and address alone.
  if (hmq == NULLHANDLE) return SetSystemHook(iHook, pfnHook, hmod);
  return SetQueueHook(hmq, AsInputHook(pfnHook));
}

BOOL WinReleaseHook(HAB, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE hmod) {
  pthread_testcancel();
  if (iHook != HK_INPUT || !pfnHook) return FALSE;
  if (hmq == NULLHANDLE) return ReleaseSystemHook(iHook, pfnHook, hmod);
  return ReleaseQueueHook(hmq, AsInputHook(pfnHook));
}
