// How a help panel is set on the page: its blocks flowed into lines of runs of text in a few fonts,
// with the boxes and rules around examples, notes and tables, and where its links lie. Pure: the
// widths of text come from a measure that the viewer binds to real fonts and tests to a fixed one.
#pragma once

#include "helpmgr/document.h"

#include <pm/pmdef.h>

#include <string>
#include <string_view>
#include <vector>

namespace pm::help {

enum class FontRole : uint8_t { Body, Emphasis, Strong, Code, Title, Heading2, Heading3, kCount };
enum class Ink : uint8_t { Text, Link, Heading, Code, Muted };

struct FontBox {
  LONG ascent = 0, descent = 0;
};

class Measure {
 public:
  virtual ~Measure() = default;
  virtual LONG Width(FontRole font, std::string_view utf8) const = 0;
  virtual FontBox Box(FontRole font) const = 0;
};

// Page coordinates: x from the page's left edge, y downwards from its top.
struct PageRect {
  LONG left = 0, top = 0, right = 0, bottom = 0;
};

struct Run {
  LONG x = 0, baseline = 0;
  FontRole font = FontRole::Body;
  Ink ink = Ink::Text;
  std::string text;
  int link = -1;  // the index of the link it belongs to
};

struct Decoration {
  enum class Kind { ExampleBox, NoteBox, NoteBar, TableRule, HeaderRule };
  Kind kind;
  PageRect rect;
};

struct LinkArea {
  uint32_t target = 0;
  std::vector<PageRect> boxes;  // one per run of its text
};

struct PageLayout {
  std::vector<Run> runs;
  std::vector<Decoration> decorations;
  std::vector<LinkArea> links;  // in reading order
  LONG height = 0;              // of the whole page
};

inline constexpr LONG kPageMargin = 16;

// Lays the panel out for a page `width` pixels wide, under the heading text.
PageLayout LayOutPanel(const Panel& panel, const std::string& heading, LONG width, const Measure& measure);

}  // namespace pm::help
