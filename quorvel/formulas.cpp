// The expression history in two fixed blocks, shared by the calculation thread (which appends) and
// the window thread (which recalls and rebuilds it).
#include "formulas.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "globals.h"
#include "quorvel.h"
#include "settings.h"
#include "textbuf.h"

namespace {

FORMULAS formulas{};
// The settings window can rebuild the history while a calculation appends to it; the lock keeps
// the two apart. It is held only around the copies, never across a window call.
std::mutex formulasLock;

PCHAR ExpressionSlot(const FORMULAS& h, ULONG i) {
  return h.expressions + size_t(i) * h.cbExpression;
}
PCHAR ResultSlot(const FORMULAS& h, ULONG i) {
  return h.results + size_t(i) * CCH_RESULT;
}

FormulaStep EntryAt(const FORMULAS& h, ULONG i) {
  return {FormulaStep::kEntry, ExpressionSlot(h, i), ResultSlot(h, i)};
}

void FreeBlock(PCHAR& block) {
  if (block) DosFreeMem(block);
  block = nullptr;
}

PCHAR AllocateZeroed(size_t bytes) {
  PVOID block = nullptr;
  if (bytes == 0 || bytes > 0xFFFFFFFFu) return nullptr;
  if (DosAllocMem(&block, ULONG(bytes), PAG_READ | PAG_WRITE | PAG_COMMIT) != NO_ERROR) return nullptr;
  std::memset(block, 0, bytes);
  return static_cast<PCHAR>(block);
}

void ShowStep(HWND hwndClient, const FormulaStep& step) {
  if (step.kind == FormulaStep::kEnd) {
    if (ReadSetting(settings.sound) == 1) WinAlarm(HWND_DESKTOP, WA_NOTE);
    return;
  }
  // The input first: its change notice resets a shown result to "Null", and the recalled result
  // written next replaces that.
  WinSetWindowText(WinWindowFromID(hwndClient, ID_INFIELD), step.expression.c_str());
  WinSetWindowText(WinWindowFromID(hwndClient, ID_OUTFIELD),
                   step.kind == FormulaStep::kBlank ? SZ_NULL : step.result.c_str());
}

}  // namespace

void StoreFormula(FORMULAS& h, const char* expression, const char* result) {
  if (h.capacity == 0 || !h.expressions || !h.results) return;
  if (h.count == h.capacity) {
    std::memmove(h.expressions, ExpressionSlot(h, 1), size_t(h.count - 1) * h.cbExpression);
    std::memmove(h.results, ResultSlot(h, 1), size_t(h.count - 1) * CCH_RESULT);
  } else {
    ++h.count;
  }
  ULONG slot = h.count - 1;
  CopyText(ExpressionSlot(h, slot), h.cbExpression, expression);
  CopyText(ResultSlot(h, slot), CCH_RESULT, result);
  h.current = slot;
}

FormulaStep StepBack(FORMULAS& h) {
  if (h.current == 0) return {FormulaStep::kEnd, {}, {}};
  return EntryAt(h, --h.current);
}

FormulaStep StepForward(FORMULAS& h) {
  if (h.count > 0 && h.current == h.count - 1) {
    h.current = h.count;
    return {FormulaStep::kBlank, {}, {}};
  }
  if (h.current + 1 < h.count) return EntryAt(h, ++h.current);
  return {FormulaStep::kEnd, {}, {}};
}

void InitFormulasBuffer() {
  std::lock_guard lock(formulasLock);
  formulas.count = formulas.current = 0;
  formulas.capacity = ULONG(ReadSetting(settings.bufferElements));
  formulas.cbExpression = ExpressionBufferBytes(ReadSetting(settings.maxChars));
  formulas.expressions = AllocateZeroed(size_t(formulas.capacity) * formulas.cbExpression);
  formulas.results = AllocateZeroed(size_t(formulas.capacity) * CCH_RESULT);
  if (!formulas.expressions || !formulas.results) {
    FreeBlock(formulas.expressions);
    FreeBlock(formulas.results);
    formulas.capacity = 0;
  }
}

void DestroyFormulasBuffer() {
  std::lock_guard lock(formulasLock);
  FreeBlock(formulas.expressions);
  FreeBlock(formulas.results);
  formulas.capacity = 0;
}

void AddFormula(HWND hwndClient) {
  // The texts are read before the lock is taken: reading them waits for the window thread, which
  // may itself be waiting for the lock to rebuild the history.
  std::vector<char> expression(ExpressionBufferBytes(ReadSetting(settings.maxChars)));
  char result[CCH_RESULT];
  WinQueryWindowText(WinWindowFromID(hwndClient, ID_INFIELD), LONG(expression.size()), expression.data());
  WinQueryWindowText(WinWindowFromID(hwndClient, ID_OUTFIELD), sizeof result, result);
  std::lock_guard lock(formulasLock);
  StoreFormula(formulas, expression.data(), result);
}

void RetrivePrevFormula(HWND hwndClient) {
  FormulaStep step;
  {
    std::lock_guard lock(formulasLock);
    step = StepBack(formulas);
  }
  ShowStep(hwndClient, step);
}

void RetriveNextFormula(HWND hwndClient) {
  FormulaStep step;
  {
    std::lock_guard lock(formulasLock);
    step = StepForward(formulas);
  }
  ShowStep(hwndClient, step);
}
