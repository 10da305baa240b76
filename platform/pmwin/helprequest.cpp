// The one handler of help requests, installed by the help manager.
#include "pmwin/helprequest.h"

#include <atomic>

namespace pm::win {
namespace {

std::atomic<HelpHandler> handler{nullptr};

}  // namespace

void SetHelpHandler(HelpHandler h) {
  handler.store(h, std::memory_order_release);
}

void RequestHelp(const HelpRequest& request) {
  if (HelpHandler h = handler.load(std::memory_order_acquire)) h(request);
}

}  // namespace pm::win
