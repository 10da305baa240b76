// The help source language and its compiler: panels written as plain text with a few marks, made
// into a library whose links all lead somewhere.
//
//   % a comment line
//   @library Title of the whole library
//   @panel 1000 name Title of the panel   starts a panel: its resource id, the name links use, its title
//   @contents 2                             its level in the contents (1 by default; 0: not listed)
//   @index term                             an index entry for the panel (one per line)
//   ## Heading, ### Smaller heading
//   - a bullet item        1. a numbered item     (lines indented by two spaces continue the item)
//       an example line, indented by four spaces, shown as it is in a fixed-pitch font
//   | cell | cell |        a table row; a following |---| line makes the row above a header
//   > a note, set apart from the text
//   Any other line is text; a blank line ends a paragraph. In text: *emphasis*, **strong**,
//   `code`, [link text](panel name or id); a backslash takes the next character as it is.
#pragma once

#include "helpmgr/document.h"

#include <string>
#include <vector>

namespace pm::help {

struct SourceFile {
  std::string path;
  std::string text;
};

struct Diagnostic {
  std::string path;
  int line = 0;  // 0 when the error belongs to no line
  std::string message;
  std::string Format() const;  // "path:line: message"
};

struct CompileResult {
  Library library;
  std::vector<Diagnostic> errors;  // empty when the library is good
};

// The files are read in order, as if they were one text.
CompileResult CompileSources(const std::vector<SourceFile>& files);
// One error for every id in `ids` that no panel of the library has.
std::vector<Diagnostic> CheckRequiredPanels(const Library& library, const std::vector<uint32_t>& ids);

}  // namespace pm::help
