// The calculation thread: reads the expression, compiles and runs it through the evaluator,
// reports each stage in the information line and the outcome in the output field.
#include "calcthread.h"

#include <exp.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "formulas.h"
#include "globals.h"
#include "quorvel.h"
#include "settings.h"
#include "textbuf.h"

namespace {

// The thread's anchor block and queue, released also when the thread is stopped from outside.
class ThreadQueue {
 public:
  ThreadQueue() : hab_(WinInitialize(0)), hmq_(WinCreateMsgQueue(hab_, 0)) {}
  ~ThreadQueue() {
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
  }
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;

 private:
  HAB hab_;
  HMQ hmq_;
};

struct Fields {
  HWND input, output;
};

void ShowStatus(const char* text) {
  WinSetWindowText(hwndDIL, text);
}

void ShowFailure(const Fields& fields) {
  WinSetWindowText(fields.output, SZ_NULL);
  if (ReadSetting(settings.sound) == 1) WinAlarm(HWND_DESKTOP, WA_ERROR);
}

// Typing after a calculation replaces the expression: scrolled to its start and all selected.
void SelectExpression(const Fields& fields, LONG maxChars) {
  WinSendMsg(fields.input, EM_SETFIRSTCHAR, MPFROMSHORT(0), 0);
  WinSendMsg(fields.input, EM_SETSEL, MPFROM2SHORT(0, maxChars), 0);
}

// The caret at the error, with a few characters before it in view.
void MarkError(const Fields& fields, LONG position) {
  constexpr LONG kCharsBeforeError = 2;
  LONG first = position > kCharsBeforeError ? position - kCharsBeforeError : 0;
  WinSendMsg(fields.input, EM_SETFIRSTCHAR, MPFROMSHORT(first), 0);
  WinSendMsg(fields.input, EM_SETSEL, MPFROM2SHORT(position, position), 0);
}

void Run(HWND client, ExpProgram& program, const Fields& fields, LONG maxChars) {
  ShowStatus("Running...");
  double value = 0;
  uint32_t code = ExpRun(&program, &value);
  ShowStatus(FormatStatus("Run: %s !", ExpRunErrorString(code)).c_str());
  if (code == 0) {
    WinSetWindowText(fields.output, FormatResult(value, ReadSetting(settings.decimalPoints)).c_str());
    AddFormula(client);
  } else {
    ShowFailure(fields);
  }
  SelectExpression(fields, maxChars);
}

void Calculate(HWND client) {
  Fields fields{WinWindowFromID(client, ID_INFIELD), WinWindowFromID(client, ID_OUTFIELD)};
  LONG maxChars = ReadSetting(settings.maxChars);
  std::vector<char> expression(ExpressionBufferBytes(maxChars));
  WinQueryWindowText(fields.input, LONG(expression.size()), expression.data());

  ShowStatus("Compiling...");
  ExpProgram program;
  int32_t errorPosition = -1;
  uint32_t code = ExpCompile(&program, expression.data(), &errorPosition, 0);
  ShowStatus(FormatStatus("Compilation: %s !", ExpCompileErrorString(code)).c_str());
  resultshowed = TRUE;
  if (code == 0) {
    Run(client, program, fields, maxChars);
  } else {
    MarkError(fields, errorPosition);
    ShowFailure(fields);
  }
}

}  // namespace

std::string FormatResult(double value, LONG decimals) {
  char text[CCH_RESULT];
  int length = std::snprintf(text, sizeof text, "%.*f", int(decimals), value);
  if (length < 0 || length >= int(sizeof text)) {
    std::snprintf(text, sizeof text, "%.*e", int(decimals), value);
  }
  // A value that rounds to zero keeps the sign of what was rounded away ("-0.000" for -7e-15, the
  // residue of a cancellation), which reads as a wrong result: zero shows unsigned.
  if (text[0] == '-' && std::strspn(text + 1, "0.") == std::strlen(text + 1)) return text + 1;
  return text;
}

std::string FormatStatus(const char* format, const char* text) {
  std::vector<char> status(CCH_STATUS + 4 * std::strlen(text) + std::strlen(format));
  std::snprintf(status.data(), status.size(), format, text);
  char cut[CCH_STATUS];
  CopyText(cut, sizeof cut, status.data());
  return cut;
}

void CalcThread(ULONG hwndClient) {
  HWND client = HWND(hwndClient);
  {
    ThreadQueue queue;
    Calculate(client);
    WinSendMsg(client, UM_DONE, 0, 0);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(client, ID_INFIELD));
  }
  DosExit(EXIT_THREAD, 0);
}
