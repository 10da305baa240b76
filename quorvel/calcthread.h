// The calculation thread: one per Enter, compiling and running the input field's expression.
#pragma once

#include <pm/pm.h>

#include <string>

#define CCH_STATUS 1024  // the information line's status texts

// Its one argument is the client window.
void CalcThread(ULONG hwndClient);

// The value with exactly `decimals` digits after the point. A value too large for the output
// field's 127 characters in that form is shown in exponent notation with the same digits.
std::string FormatResult(double value, LONG decimals);
// The evaluator's text put into a status format ("Run: %s !"), cut to the status buffer.
std::string FormatStatus(const char* format, const char* text);
