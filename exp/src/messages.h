// messages.h: the text of every result code.
#pragma once

#include <cstdint>

namespace expeval {

// Static texts, short enough for a status line; unknown codes get a text too.
const char* compileText(uint32_t code);
const char* runText(uint32_t code);

}  // namespace expeval
