// The expression history: the last successful calculations, recalled with Up and Down.
#pragma once

#include <pm/pm.h>

#include <string>

// Entries lie oldest first; `current` runs from 0 to `count`, where `count` is the blank line after
// the newest entry. The blocks are sized when the history is made and never grow; with a capacity
// of 0, or when a block could not be had, the history stores nothing.
typedef struct _FORMULAS {
  ULONG count;
  ULONG current;
  PCHAR expressions;  // capacity slots of cbExpression bytes
  PCHAR results;      // capacity slots of CCH_RESULT bytes
  ULONG capacity;
  ULONG cbExpression;
} FORMULAS;

// Made from bufferElements and maxChars (window thread).
void InitFormulasBuffer();
void DestroyFormulasBuffer();
// Appends the input field's expression and the output field's result (calculation thread).
void AddFormula(HWND hwndClient);
// Step to an older or a newer entry and show it in the two fields (window thread).
void RetrivePrevFormula(HWND hwndClient);
void RetriveNextFormula(HWND hwndClient);

// ---- The record's arithmetic, apart from any window ----------------------------------------------
// Stores an entry (texts cut to their slots); the oldest entry goes when the history is full.
void StoreFormula(FORMULAS& history, const char* expression, const char* result);
// What a step shows: an entry, the blank line, or nothing (the end was reached).
struct FormulaStep {
  enum Kind { kEntry, kBlank, kEnd } kind;
  std::string expression, result;
};
FormulaStep StepBack(FORMULAS& history);
FormulaStep StepForward(FORMULAS& history);
