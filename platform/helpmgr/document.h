// A help library as the help manager holds it: panels of formatted text with links between them,
// their place in the contents, and the index. The compiler makes it from source, the library file
// carries it, the viewer lays it out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pm::help {

enum class SpanStyle : uint8_t { Plain, Emphasis, Strong, Code, Link };

struct Span {
  SpanStyle style = SpanStyle::Plain;
  std::string text;
  uint32_t target = 0;  // a link's panel id
  uint8_t cell = 0;     // the column of a table row the span belongs to
};

enum class BlockKind : uint8_t { Heading, Paragraph, Bullet, Numbered, Example, TableRow, Note };
inline constexpr uint8_t kLastBlockKind = static_cast<uint8_t>(BlockKind::Note);
inline constexpr uint8_t kLastSpanStyle = static_cast<uint8_t>(SpanStyle::Link);

struct Block {
  BlockKind kind = BlockKind::Paragraph;
  uint8_t level = 0;    // a heading's level (2 or 3); 1 marks a table's header row
  uint16_t number = 0;  // a numbered item's number
  std::vector<Span> spans;
};

struct Panel {
  uint32_t id = 0;
  std::string name;   // what links in the source call it
  std::string title;
  uint8_t depth = 1;  // its level in the contents; 0: not listed there
  std::vector<Block> blocks;
};

struct IndexEntry {
  std::string term;
  uint32_t panel = 0;
};

struct Library {
  std::string title;
  std::vector<Panel> panels;  // in the order of the contents
  std::vector<IndexEntry> index;

  const Panel* Find(uint32_t id) const {
    for (const Panel& p : panels) {
      if (p.id == id) return &p;
    }
    return nullptr;
  }
  const Panel* FindByName(const std::string& name) const {
    for (const Panel& p : panels) {
      if (p.name == name) return &p;
    }
    return nullptr;
  }
};

}  // namespace pm::help
