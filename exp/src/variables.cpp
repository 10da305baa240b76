// variables.cpp: the process-wide store of ans and the user's variables.
#include "variables.h"

#include <map>
#include <mutex>
#include <string>

#include "exp.h"

namespace expeval {

namespace {

// Enough for any hand-made session; bounds what a stream of machine-made assignments can take.
constexpr std::size_t kMaxVariables = 1000;

struct Store {
  std::mutex lock;
  double ans = 0;
  std::map<std::string, double, std::less<>> variables;
};

Store store;

}  // namespace

bool variableExists(std::string_view name) {
  std::lock_guard guard(store.lock);
  return store.variables.find(name) != store.variables.end();
}

void loadVariables(Program& program) {
  std::lock_guard guard(store.lock);
  if (program.ansSlot != kNoSlot) program.slots[program.ansSlot] = store.ans;
  for (const GlobalRead& read : program.globals) {
    auto found = store.variables.find(read.name);
    program.slots[read.slot] = found != store.variables.end() ? found->second : 0.0;
  }
}

uint32_t storeResult(const Program& program, double value) {
  std::lock_guard guard(store.lock);
  if (!program.assignTo.empty()) {
    auto found = store.variables.find(program.assignTo);
    if (found != store.variables.end()) {
      found->second = value;
    } else {
      if (store.variables.size() >= kMaxVariables) return EXP_R_TOO_MANY_VARIABLES;
      store.variables.emplace(program.assignTo, value);
    }
  }
  store.ans = value;
  return EXP_RAN;
}

}  // namespace expeval
