// The help panel's layout: every block flowed into lines between its margins, one after the other
// down the page, with the gaps, indents and boxes that set headings, lists, examples, notes and
// tables apart.
#include "helpmgr/textlayout.h"

#include <algorithm>
#include <sstream>

namespace pm::help {
namespace {

// Turns a panel's blocks into a page of runs, decorations and link boxes in one pass from top to
// bottom. LayOutPanel hands each block to the code for its kind, and all of it shares one Flow,
// whose y is the top of the next line; whatever draws must leave y below what it drew. Text is cut
// into words by Tokenize and broken into lines by FlowTokens, which adds to the page as it goes.
// Sizes of text come only from the Measure passed in.
constexpr LONG kParagraphGap = 9;
constexpr LONG kHeadingGapAbove = 14;
constexpr LONG kHeadingGapBelow = 6;
constexpr LONG kListIndent = 26;
constexpr LONG kListMarkGap = 8;
constexpr LONG kItemGap = 4;
constexpr LONG kBoxPadding = 8;
constexpr LONG kNoteBar = 4;
constexpr LONG kCellGap = 18;
constexpr LONG kRowGap = 4;
// Added below every flowed line, so a box that ends after text takes it off its lower padding
// again.
constexpr LONG kLineLeading = 3;

// One word of a span with the space after it, the piece the flow never splits.
struct Token {
  std::string word;
  bool spaceAfter = false;
  FontRole font;
  Ink ink;
  // An index into the page's links, or -1 for text outside a link.
  int link;
};

struct Flow {
  const Measure& measure;
  PageLayout& page;
  LONG y = 0;  // the top of the next line
};

// Emphasis and strong change the font only in body text; inside a heading or a table's header row
// the base font stays. Code switches to its own font everywhere.
FontRole FontOf(SpanStyle style, FontRole base) {
  switch (style) {
    case SpanStyle::Emphasis: return base == FontRole::Body ? FontRole::Emphasis : base;
    case SpanStyle::Strong: return base == FontRole::Body ? FontRole::Strong : base;
    case SpanStyle::Code: return FontRole::Code;
    default: return base;
  }
}

Ink InkOf(SpanStyle style, Ink base) {
  if (style == SpanStyle::Link) return Ink::Link;
  if (style == SpanStyle::Code) return Ink::Code;
  return base;
}

// Each link span adds its LinkArea to the page before its words are cut, so links are numbered in
// the order of the spans. The boxes stay empty until FlowTokens knows where the words fall.
std::vector<Token> Tokenize(const std::vector<Span>& spans, FontRole base, Ink ink, std::vector<int>& linkOfSpan,
                            PageLayout& page) {
  std::vector<Token> tokens;
  for (size_t i = 0; i < spans.size(); ++i) {
    const Span& s = spans[i];
    int link = -1;
    if (s.style == SpanStyle::Link) {
      link = static_cast<int>(page.links.size());
      page.links.push_back(LinkArea{s.target, {}});
    }
    linkOfSpan.push_back(link);
    std::string word;
    auto emit = [&](bool space) {
      // A space with no word before it belongs to the previous token: the spans "see" and " page"
      // give "see" with spaceAfter set, then "page". Further spaces change nothing, and spaces
      // before the first word are dropped.
      if (!word.empty() || (space && !tokens.empty() && !tokens.back().spaceAfter)) {
        if (word.empty()) {
          tokens.back().spaceAfter = true;
        } else {
          tokens.push_back(Token{word, space, FontOf(s.style, base), InkOf(s.style, ink), link});
        }
      }
      word.clear();
    };
    for (char c : s.text) {
      if (c == ' ' || c == '\n') {
        emit(true);
      } else {
        word += c;
      }
    }
    // The end of a span ends the word but adds no space, so a comma right after a code span is set
    // close against it.
    emit(false);
  }
  return tokens;
}

LONG LineHeight(const Measure& m, FontRole font) {
  FontBox b = m.Box(font);
  return b.ascent + b.descent + kLineLeading;
}

// Flows tokens into lines from `left` to `right`; a word wider than the line stands alone on it.
void FlowTokens(Flow& f, const std::vector<Token>& tokens, LONG left, LONG right, FontRole base) {
  size_t i = 0;
  while (i < tokens.size()) {
    // Gather one line.
    size_t end = i;
    LONG x = left;
    while (end < tokens.size()) {
      LONG w = f.measure.Width(tokens[end].font, tokens[end].word);
      // The first word of a line is taken whatever its width, which also guarantees that the outer
      // loop moves on. From 0 to 100, words of 60 and 40 with a space of 5 between them need 105,
      // so the second starts a new line; a space after the last word is not counted against the
      // edge.
      if (end > i && x + w > right) break;
      x += w;
      if (tokens[end].spaceAfter) x += f.measure.Width(tokens[end].font, " ");
      ++end;
    }
    // The base font gives the least height of a line, and a taller font on it raises that line
    // alone. All its words share one baseline.
    LONG ascent = f.measure.Box(base).ascent, descent = f.measure.Box(base).descent;
    for (size_t k = i; k < end; ++k) {
      ascent = std::max(ascent, f.measure.Box(tokens[k].font).ascent);
      descent = std::max(descent, f.measure.Box(tokens[k].font).descent);
    }
    LONG baseline = f.y + ascent;
    x = left;
    for (size_t k = i; k < end; ++k) {
      const Token& t = tokens[k];
      // The space after the last word of a line is dropped, so no run ends in a space because of a
      // line break.
      std::string text = t.word + (t.spaceAfter && k + 1 < end ? " " : "");
      Run* last = f.page.runs.empty() ? nullptr : &f.page.runs.back();
      // Neighbouring words of the same look grow one run instead of adding more. The test k > i
      // matters in tables: the cell to the left may have ended on this same baseline in the same
      // font, and without it this cell's first word would be appended to that cell's text.
      bool joins = k > i && last && last->baseline == baseline && last->font == t.font && last->ink == t.ink &&
                   last->link == t.link;
      LONG w = f.measure.Width(t.font, text);
      if (joins) {
        last->text += text;
      } else {
        f.page.runs.push_back(Run{x, baseline, t.font, t.ink, text, t.link});
      }
      if (t.link >= 0) {
        // The box covers the word without its space. When the next word of the link joins the run,
        // the box is stretched to that word's right edge and so takes in the space between: words
        // of 30 and 35 with a space of 5 make one box 70 wide. A link broken over two lines gets a
        // box on each.
        LONG wordWidth = f.measure.Width(t.font, t.word);
        std::vector<PageRect>& boxes = f.page.links[t.link].boxes;
        PageRect box{x, f.y, x + wordWidth, baseline + descent};
        if (joins && !boxes.empty() && boxes.back().top == f.y) {
          boxes.back().right = box.right;
        } else {
          boxes.push_back(box);
        }
      }
      x += w;
    }
    f.y = baseline + descent + kLineLeading;
    i = end;
  }
}

// With no words in the spans y does not move, so an empty table cell adds no height to its row.
void FlowSpans(Flow& f, const std::vector<Span>& spans, LONG left, LONG right, FontRole base, Ink ink) {
  std::vector<int> links;
  FlowTokens(f, Tokenize(spans, base, ink, links, f.page), left, right, base);
}

// Sets the text so that it ends at `right`, and leaves y alone so that the item's own text starts
// on the same line.
void Mark(Flow& f, const std::string& text, LONG right, FontRole font) {
  LONG w = f.measure.Width(font, text);
  f.page.runs.push_back(Run{right - w, f.y + f.measure.Box(font).ascent, font, Ink::Muted, text, -1});
}

// ---- Tables ---------------------------------------------------------------------------------------

std::vector<Span> CellSpans(const Block& row, uint8_t cell) {
  std::vector<Span> spans;
  for (const Span& s : row.spans) {
    if (s.cell == cell) spans.push_back(s);
  }
  return spans;
}

// The width of the spans set on one line without a break, in the fonts they will be drawn with.
LONG NaturalWidth(const Measure& m, const std::vector<Span>& spans, FontRole base) {
  LONG w = 0;
  for (const Span& s : spans) w += m.Width(FontOf(s.style, base), s.text);
  return w;
}

// The widest word of the cell: the column cannot be narrower without breaking a word.
LONG WidestWord(const Measure& m, const std::vector<Span>& spans, FontRole base) {
  LONG widest = 0;
  for (const Span& s : spans) {
    std::istringstream words(s.text);
    std::string word;
    while (words >> word) widest = std::max(widest, m.Width(FontOf(s.style, base), word));
  }
  return widest;
}

// Columns as wide as their widest cell when the table fits; otherwise the narrow columns keep their
// width and the wide ones share what is left, none narrower than its widest word.
std::vector<LONG> ColumnWidths(const Measure& m, const std::vector<const Block*>& rows, LONG width) {
  // The highest cell number in any row sets the number of columns; a row with fewer cells has
  // empty ones at its end.
  size_t columns = 0;
  for (const Block* r : rows) {
    for (const Span& s : r->spans) columns = std::max<size_t>(columns, s.cell + 1);
  }
  std::vector<LONG> natural(columns, 0), least(columns, 0);
  for (const Block* r : rows) {
    FontRole base = r->level == 1 ? FontRole::Strong : FontRole::Body;
    for (size_t c = 0; c < columns; ++c) {
      std::vector<Span> cell = CellSpans(*r, static_cast<uint8_t>(c));
      natural[c] = std::max(natural[c], NaturalWidth(m, cell, base));
      least[c] = std::max(least[c], WidestWord(m, cell, base));
    }
  }
  if (columns == 0) return natural;
  LONG room = width - static_cast<LONG>(columns - 1) * kCellGap;
  std::vector<size_t> order(columns);
  for (size_t c = 0; c < columns; ++c) order[c] = c;
  // Narrowest first, so that what a narrow column leaves of its equal share goes to the wider
  // ones. With room 300 and natural widths 50, 400 and 120: the first share is 100 and 50 is
  // taken, then 250 / 2 = 125 and 120 is taken, and the widest gets the remaining 130.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return natural[a] < natural[b]; });
  std::vector<LONG> widths(columns, 0);
  for (size_t i = 0; i < columns; ++i) {
    size_t c = order[i];
    LONG share = room / static_cast<LONG>(columns - i);
    widths[c] = std::min(natural[c], std::max(share, least[c]));
    room -= widths[c];
  }
  // Room left over widens the last column, so the table fills the page. Columns held at their
  // widest word can push room below zero, and then nothing is added.
  widths.back() += std::max<LONG>(room, 0);
  return widths;
}

void LayOutTable(Flow& f, const std::vector<const Block*>& rows, LONG left, LONG right) {
  std::vector<LONG> widths = ColumnWidths(f.measure, rows, right - left);
  for (const Block* row : rows) {
    FontRole base = row->level == 1 ? FontRole::Strong : FontRole::Body;
    LONG top = f.y, bottom = f.y, x = left;
    for (size_t c = 0; c < widths.size(); ++c) {
      // Each cell starts again at the top of the row, while `bottom` keeps the lowest end of them
      // all for the next row.
      f.y = top;
      FlowSpans(f, CellSpans(*row, static_cast<uint8_t>(c)), x, x + widths[c], base, Ink::Text);
      bottom = std::max(bottom, f.y);
      x += widths[c] + kCellGap;
    }
    f.y = bottom + kRowGap;
    // The rule is one pixel high and lies within the row gap: with bottom at 100, y becomes 104
    // and the rule runs from 101 to 102.
    Decoration::Kind rule = row->level == 1 ? Decoration::Kind::HeaderRule : Decoration::Kind::TableRule;
    f.page.decorations.push_back({rule, PageRect{left, f.y - kRowGap / 2 - 1, right, f.y - kRowGap / 2}});
  }
}

// ---- Blocks ------------------------------------------------------------------------------------------

void LayOutExample(Flow& f, const Block& b, LONG left, LONG right) {
  LONG top = f.y;
  f.y += kBoxPadding;
  LONG line = LineHeight(f.measure, FontRole::Code);
  // Example text keeps its own line breaks and is not wrapped, so a long line can run past the
  // box. Only the first span is read, and a blank line adds no run but still takes its height.
  std::istringstream lines(b.spans.empty() ? std::string() : b.spans.front().text);
  std::string text;
  while (std::getline(lines, text)) {
    if (!text.empty()) {
      f.page.runs.push_back(
          Run{left + kBoxPadding, f.y + f.measure.Box(FontRole::Code).ascent, FontRole::Code, Ink::Code, text, -1});
    }
    f.y += line;
  }
  f.y += kBoxPadding - kLineLeading;
  // The box is recorded only now because its height is known once the lines are placed.
  // Decorations have a list of their own, so the viewer can still paint them beneath the text.
  f.page.decorations.push_back({Decoration::Kind::ExampleBox, PageRect{left, top, right, f.y}});
  f.y += kParagraphGap;
}

void LayOutNote(Flow& f, const Block& b, LONG left, LONG right) {
  LONG top = f.y;
  f.y += kBoxPadding;
  FlowSpans(f, b.spans, left + kNoteBar + kBoxPadding, right - kBoxPadding, FontRole::Body, Ink::Text);
  f.y += kBoxPadding - kLineLeading;
  f.page.decorations.push_back({Decoration::Kind::NoteBox, PageRect{left, top, right, f.y}});
  // Must follow the NoteBox: decorations are painted in order, and the box would cover the bar.
  f.page.decorations.push_back({Decoration::Kind::NoteBar, PageRect{left, top, left + kNoteBar, f.y}});
  f.y += kParagraphGap;
}

void LayOutItem(Flow& f, const Block& b, LONG left, LONG right, bool lastOfList) {
  std::string mark = b.kind == BlockKind::Bullet ? "\xE2\x80\xA2" : std::to_string(b.number) + ".";
  // Marks end at left + 26 - 8 = left + 18, so the dots of "9." and "10." line up, and the text
  // starts at left + 26.
  Mark(f, mark, left + kListIndent - kListMarkGap, FontRole::Body);
  FlowSpans(f, b.spans, left + kListIndent, right, FontRole::Body, Ink::Text);
  f.y += lastOfList ? kParagraphGap : kItemGap;
}

bool IsItem(const Block& b) {
  return b.kind == BlockKind::Bullet || b.kind == BlockKind::Numbered;
}

}  // namespace

PageLayout LayOutPanel(const Panel& panel, const std::string& heading, LONG width, const Measure& measure) {
  PageLayout page;
  Flow f{measure, page, kPageMargin};
  // Leaves at least 40 pixels for text however narrow the window, even at width 0.
  LONG left = kPageMargin, right = std::max(width - kPageMargin, left + 40);
  FlowSpans(f, {Span{SpanStyle::Plain, heading}}, left, right, FontRole::Title, Ink::Heading);
  f.y += kParagraphGap + 2;
  page.decorations.push_back({Decoration::Kind::HeaderRule, PageRect{left, f.y - kParagraphGap / 2 - 1, right,
                                                                     f.y - kParagraphGap / 2}});
  const std::vector<Block>& blocks = panel.blocks;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const Block& b = blocks[i];
    switch (b.kind) {
      case BlockKind::Heading:
        // A heading that opens the panel needs no gap above, as the space under the title already
        // sets it off.
        if (i > 0) f.y += kHeadingGapAbove;
        FlowSpans(f, b.spans, left, right, b.level >= 3 ? FontRole::Heading3 : FontRole::Heading2, Ink::Heading);
        f.y += kHeadingGapBelow;
        break;
      case BlockKind::Paragraph:
        FlowSpans(f, b.spans, left, right, FontRole::Body, Ink::Text);
        f.y += kParagraphGap;
        break;
      case BlockKind::Bullet:
      case BlockKind::Numbered:
        // The wider gap comes only after the last item of a list. Bullets and numbers next to each
        // other count as one list.
        LayOutItem(f, b, left, right, i + 1 == blocks.size() || !IsItem(blocks[i + 1]));
        break;
      case BlockKind::Example: LayOutExample(f, b, left, right); break;
      case BlockKind::Note: LayOutNote(f, b, left, right); break;
      case BlockKind::TableRow: {
        std::vector<const Block*> rows;
        while (i < blocks.size() && blocks[i].kind == BlockKind::TableRow) rows.push_back(&blocks[i++]);
        // The loop above stops one past the last row; stepping back lets the ++i of the for
        // statement land on the block after the table instead of skipping it.
        --i;
        LayOutTable(f, rows, left, right);
        f.y += kParagraphGap;
        break;
      }
    }
  }
  page.height = f.y + kPageMargin;
  return page;
}

}  // namespace pm::help
