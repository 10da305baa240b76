// The clipboard commands: paste the clipboard's text into the input field, copy the result out.
#pragma once

#include <pm/pm.h>

#include <string>

void PasteSource(HWND hwndClient);
void CopyResult(HWND hwndClient);

// A text as one line of input: each run of line breaks, tabs and other control characters becomes
// one space, and blanks at either end go.
std::string OneLine(const std::string& text);

// The input field's text after a paste: the clipboard text, as one line, replaces the selection
// [first, after) (counted in characters), or the whole text when nothing is selected; the whole is
// cut to maxChars characters.
std::string ComposePaste(const std::string& fieldText, const std::string& clipboardText, ULONG first,
                         ULONG after, ULONG maxChars);
// What a copy puts on the clipboard: the selection [first, after) of the result, else the whole
// result when selectAll is set, else nothing.
std::string ComposeCopy(const std::string& result, ULONG first, ULONG after, BOOL selectAll);
