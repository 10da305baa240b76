// The help source compiler: lines into panels and blocks, text into styled spans, then the links
// resolved to panel ids and the whole checked.
#include "helpmgr/compiler/source.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace pm::help {

// Turns help sources into a library in two passes. Compiler reads each file line by line and
// gathers at most one open block; whatever starts something else, a blank line or the file's end
// closes it, and EndBlock then has InlineParser split its text into spans and appends the block to
// the newest panel. Links are only noted on the way, as positions in the library, because their
// target may be defined later; Finish resolves them, so it must come last and only once. Errors
// are collected rather than thrown, so one run reports as many as it can.
std::string Diagnostic::Format() const {
  return line > 0 ? path + ":" + std::to_string(line) + ": " + message : path + ": " + message;
}

namespace {

// Points at the path inside the caller's SourceFile instead of copying it, so the source files
// must outlive the Compiler that holds these.
struct Where {
  const std::string* path;
  int line;
};

// A link as written, resolved once every panel is known.
struct PendingLink {
  Where where;
  // Indexes rather than pointers: the vectors grow while later lines are read, which would leave
  // pointers dangling, but entries are only appended, so an index stays right.
  size_t panel, block, span;
  std::string target;
};

std::string Trim(std::string_view s) {
  // The range a..b shrinks from both ends; a text of blanks alone ends with a == b and gives an
  // empty string. The casts matter because isspace is undefined for negative char values.
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  // substr clamps to the length, so a text shorter than the prefix just compares unequal.
  return s.substr(0, prefix.size()) == prefix;
}

// Counts spaces only: a line indented by a tab has indent 0 and is neither a continuation nor an
// example.
size_t Indent(std::string_view s) {
  size_t n = 0;
  while (n < s.size() && s[n] == ' ') ++n;
  return n;
}

// False for an empty text, which keeps a line such as ". text" from passing as a numbered item.
bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::optional<uint32_t> Number(std::string_view s) {
  // Nine digits at most, so the largest value, 999999999, fits uint32_t and stoul cannot throw.
  if (!AllDigits(s) || s.size() > 9) return std::nullopt;
  return static_cast<uint32_t>(std::stoul(std::string(s)));
}

// ---- Text with marks into spans ---------------------------------------------------------------------

class InlineParser {
 public:
  InlineParser(std::vector<Diagnostic>& errors, Where where) : errors_(errors), where_(where) {}

  // Appends the spans of `text` to `out`; links are noted with the index they got.
  void Parse(std::string_view text, uint8_t cell, std::vector<Span>& out,
             std::vector<std::pair<size_t, std::string>>& links) {
    // Between two rounds of the loop the style is Plain, Emphasis or Strong; Code and Link are
    // opened and closed within one round.
    SpanStyle style = SpanStyle::Plain;
    std::string current;
    // Ends the current span under the old style and switches to the next. Empty text makes no
    // span, so adjoining marks leave no empty spans behind.
    auto flush = [&](SpanStyle next) {
      if (!current.empty()) out.push_back(Span{style, current, 0, cell});
      current.clear();
      style = next;
    };
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      // A backslash as the last character has nothing to escape and falls through to the final
      // branch as ordinary text.
      if (c == '\\' && i + 1 < text.size()) {
        current += text[++i];
      } else if (c == '`') {
        // The closing mark is searched for directly, so backslashes and other marks within code
        // stay as they are written.
        size_t end = text.find('`', i + 1);
        if (end == std::string_view::npos) return Error("'`' is not closed");
        if (style != SpanStyle::Plain) return Error("code inside emphasis");
        flush(SpanStyle::Code);
        current = std::string(text.substr(i + 1, end - i - 1));
        flush(SpanStyle::Plain);
        // Leaves i on the closing mark; the loop's own increment steps past it.
        i = end;
      } else if (c == '*' && i + 1 < text.size() && text[i + 1] == '*') {
        if (style == SpanStyle::Strong) {
          flush(SpanStyle::Plain);
        } else if (style == SpanStyle::Plain) {
          flush(SpanStyle::Strong);
        } else {
          return Error("'**' inside '*'");
        }
        ++i;
      } else if (c == '*') {
        if (style == SpanStyle::Emphasis) {
          flush(SpanStyle::Plain);
        } else if (style == SpanStyle::Plain) {
          flush(SpanStyle::Emphasis);
        } else {
          return Error("'*' inside '**'");
        }
      } else if (c == '[') {
        size_t close = text.find("](", i);
        // A missing "](" passes its npos on to end, so the one test below covers both missing
        // parts.
        size_t end = close == std::string_view::npos ? close : text.find(')', close);
        if (end == std::string_view::npos) return Error("a link needs the form [text](panel)");
        if (style != SpanStyle::Plain) return Error("a link inside emphasis");
        flush(SpanStyle::Link);
        current = std::string(text.substr(i + 1, close - i - 1));
        std::string target = Trim(text.substr(close + 2, end - close - 2));
        // A blank text would leave the link nothing to show, to click or to step to.
        if (Trim(current).empty() || target.empty()) return Error("a link needs a text and a panel");
        // The link's text is still in `current`, and the flush below stores it at index
        // out.size(). The check above guarantees that it is not empty, or the index would name a
        // different span. "see [Setup](1000) now" gives the spans "see ", "Setup" and " now", with
        // the link noted at index 1.
        links.emplace_back(out.size(), target);
        flush(SpanStyle::Plain);
        i = end;
      } else {
        current += c;
      }
    }
    if (style == SpanStyle::Emphasis) return Error("'*' is not closed");
    if (style == SpanStyle::Strong) return Error("'**' is not closed");
    flush(SpanStyle::Plain);
  }

 private:
  void Error(const std::string& message) { errors_.push_back({*where_.path, where_.line, message}); }
  std::vector<Diagnostic>& errors_;
  Where where_;
};

// ---- Lines into panels and blocks ------------------------------------------------------------------------

class Compiler {
 public:
  void File(const SourceFile& file) {
    path_ = &file.path;
    std::istringstream in(file.text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      // getline leaves the '\r' of a CRLF ending in place. Trim would drop it from ordinary text,
      // but example lines are taken from the raw line and would keep it.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      Line(line, ++number);
    }
    // Closes the block while path_ is still set, so a block never runs on into the next file. The
    // panel does stay current across files.
    EndBlock();
    path_ = nullptr;
  }

  CompileResult Finish() {
    // Needs all panels in place, which is why it waits until every file has been read.
    ResolveLinks();
    for (const Panel& p : result_.library.panels) {
      if (p.blocks.empty()) Error(panelWhere_[p.id], "panel '" + p.name + "' has no text");
    }
    if (result_.library.panels.empty()) result_.errors.push_back({"", 0, "no panels"});
    // A member is not moved implicitly on return, so the move is spelled out; it leaves this
    // Compiler without its result.
    return std::move(result_);
  }

 private:
  // Text of the block being gathered, with the line it began on.
  struct Open {
    Block block;
    std::string text;
    Where where;
    bool table = false;
  };

  void Error(Where where, const std::string& message) {
    result_.errors.push_back({where.path ? *where.path : "", where.line, message});
  }
  Where Here(int line) const { return Where{path_, line}; }
  Panel* Current() { return result_.library.panels.empty() ? nullptr : &result_.library.panels.back(); }

  void Line(const std::string& raw, int line) {
    std::string text = Trim(raw);
    // Leaves before the table flag is touched, so a comment line between two rows does not split
    // the table.
    if (StartsWith(text, "%")) return;
    bool tableGoesOn = lastLineWasTable_;
    lastLineWasTable_ = false;
    // Tests the raw line: a directive must start in the first column, and an indented '@' is
    // ordinary text.
    if (StartsWith(raw, "@")) return Directive(raw, line);
    Panel* panel = Current();
    if (text.empty()) return EndBlock();
    if (!panel) return Error(Here(line), "text before the first @panel");
    // Must come before the tests for marks, so that a continuation line starting with "- " or "#"
    // still joins its item. Only an indent of 2 or 3 counts; from 4 on, the line ends the item and
    // starts an example.
    if (open_ && (open_->block.kind == BlockKind::Bullet || open_->block.kind == BlockKind::Numbered) &&
        Indent(raw) >= 2 && Indent(raw) < 4) {
      open_->text += " " + text;
      return;
    }
    if (Indent(raw) >= 4) return ExampleLine(raw.substr(4), line);
    // Longest mark first, since "### A" also starts with "##" and "#".
    if (StartsWith(text, "###")) return Heading(text.substr(3), 3, line);
    if (StartsWith(text, "##")) return Heading(text.substr(2), 2, line);
    if (StartsWith(text, "#")) return Error(Here(line), "'#' headings are the panel's title: use '##' or '###'");
    if (StartsWith(text, "- ")) return Item(BlockKind::Bullet, 0, text.substr(2), line);
    // Everything before the first ". " must be digits: "12. Save" is item 12 with the text "Save",
    // while "See p. 4" stays a paragraph.
    if (size_t dot = text.find(". "); dot != std::string::npos && AllDigits(text.substr(0, dot))) {
      return Item(BlockKind::Numbered, static_cast<uint16_t>(std::stoul(text.substr(0, dot))),
                  text.substr(dot + 2), line);
    }
    if (StartsWith(text, "|")) return TableLine(text, line, tableGoesOn);
    if (StartsWith(text, ">")) {
      if (!open_ || open_->block.kind != BlockKind::Note) Begin(BlockKind::Note, line);
      Append(Trim(text.substr(1)));
      return;
    }
    if (!open_ || open_->block.kind != BlockKind::Paragraph) Begin(BlockKind::Paragraph, line);
    Append(text);
  }

  void Begin(BlockKind kind, int line) {
    // Stores the previous block first; overwriting open_ without this would lose it.
    EndBlock();
    open_ = Open{};
    open_->block.kind = kind;
    open_->where = Here(line);
  }
  void Append(const std::string& text) {
    if (!open_->text.empty()) open_->text += ' ';
    open_->text += text;
  }

  void Heading(const std::string& text, uint8_t level, int line) {
    Begin(BlockKind::Heading, line);
    open_->block.level = level;
    open_->text = Trim(text);
    if (open_->text.empty()) Error(Here(line), "a heading without text");
    // A heading is one line long, so it closes at once and the next text line starts a paragraph.
    EndBlock();
  }

  void Item(BlockKind kind, uint16_t number, const std::string& text, int line) {
    Begin(kind, line);
    open_->block.number = number;
    open_->text = Trim(text);
  }

  void ExampleLine(const std::string& text, int line) {
    if (!open_ || open_->block.kind != BlockKind::Example) {
      Begin(BlockKind::Example, line);
      // The whole example lives in this one Code span, its lines joined by '\n'. EndBlock does not
      // parse examples, so marks in them are shown as written.
      open_->block.spans.push_back(Span{SpanStyle::Code, "", 0, 0});
    } else {
      open_->block.spans.back().text += '\n';
    }
    open_->block.spans.back().text += text;
  }

  static std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    std::string cell;
    // Starts at 1 to skip the leading '|'.
    for (size_t i = 1; i < row.size(); ++i) {
      if (row[i] == '\\' && i + 1 < row.size()) {
        // Keeps the backslash as well, because InlineParser handles the escape later: the cell
        // `a\|b` stays whole here and becomes "a|b" there.
        cell += row[i];
        cell += row[++i];
      } else if (row[i] == '|') {
        cells.push_back(Trim(cell));
        cell.clear();
      } else {
        cell += row[i];
      }
    }
    // Text after the last '|' counts as a cell only if it is not blank, so "| a | b |" and "| a |
    // b" both have two cells. Empty cells between bars are kept.
    if (!Trim(cell).empty()) cells.push_back(Trim(cell));
    return cells;
  }

  void TableLine(const std::string& text, int line, bool continuing) {
    std::vector<std::string> cells = Cells(text);
    bool rule = !cells.empty() && std::all_of(cells.begin(), cells.end(), [](const std::string& c) {
      return !c.empty() && c.find_first_not_of("-: ") == std::string::npos;
    });
    Panel* panel = Current();
    lastLineWasTable_ = true;
    if (rule) {
      // tableRows_ counts stored rows and leaves rules out, so 1 means that the panel's last block
      // is the table's first row, which the next line marks as the header.
      if (!continuing || tableRows_ != 1) return Error(Here(line), "a table rule must follow the table's first row");
      panel->blocks.back().level = 1;
      return;
    }
    // A table row bypasses open_ and is appended directly, so an open paragraph has to be stored
    // first to keep the order.
    EndBlock();
    if (!continuing) {
      tableColumns_ = cells.size();
      tableRows_ = 0;
    } else if (cells.size() != tableColumns_) {
      Error(Here(line), "this row has " + std::to_string(cells.size()) + " cells, the table " +
                            std::to_string(tableColumns_));
    }
    Block row;
    row.kind = BlockKind::TableRow;
    for (size_t i = 0; i < cells.size(); ++i) {
      std::vector<std::pair<size_t, std::string>> links;
      InlineParser(result_.errors, Here(line)).Parse(cells[i], static_cast<uint8_t>(i), row.spans, links);
      for (auto& [span, target] : links) {
        // blocks.size() is the index this row gets when it is appended below; the links must be
        // noted before that.
        links_.push_back({Here(line), result_.library.panels.size() - 1, panel->blocks.size(), span, target});
      }
    }
    panel->blocks.push_back(std::move(row));
    ++tableRows_;
  }

  void EndBlock() {
    if (!open_) return;
    // Never null here: Line opens a block only once a panel exists.
    Panel* panel = Current();
    Block block = std::move(open_->block);
    if (block.kind != BlockKind::Example) {
      std::vector<std::pair<size_t, std::string>> links;
      InlineParser(result_.errors, open_->where).Parse(open_->text, 0, block.spans, links);
      for (auto& [span, target] : links) {
        links_.push_back({open_->where, result_.library.panels.size() - 1, panel->blocks.size(), span, target});
      }
    }
    panel->blocks.push_back(std::move(block));
    open_.reset();
  }

  // ---- Directives ----

  void Directive(const std::string& raw, int line) {
    // Must run before the directive acts, or @panel would make a new panel current and the open
    // block would land in it.
    EndBlock();
    std::istringstream words(raw);
    std::string name;
    words >> name;
    std::string rest;
    std::getline(words, rest);
    rest = Trim(rest);
    if (name == "@library") {
      if (rest.empty()) return Error(Here(line), "@library needs a title");
      result_.library.title = rest;
    } else if (name == "@panel") {
      StartPanel(rest, line);
    } else if (name == "@contents") {
      Panel* panel = Current();
      std::optional<uint32_t> depth = Number(rest);
      if (!panel) return Error(Here(line), "@contents outside a panel");
      if (!depth || *depth > 9) return Error(Here(line), "@contents needs a level from 0 to 9");
      panel->depth = static_cast<uint8_t>(*depth);
    } else if (name == "@index") {
      Panel* panel = Current();
      if (!panel) return Error(Here(line), "@index outside a panel");
      if (rest.empty()) return Error(Here(line), "@index needs a term");
      result_.library.index.push_back(IndexEntry{rest, panel->id});
    } else {
      Error(Here(line), "unknown directive '" + name + "'");
    }
  }

  void StartPanel(const std::string& rest, int line) {
    std::istringstream words(rest);
    std::string id, name, title;
    words >> id >> name;
    std::getline(words, title);
    title = Trim(title);
    std::optional<uint32_t> number = Number(id);
    if (!number || *number == 0 || *number > 0xFFFF) {
      return Error(Here(line), "@panel needs an id from 1 to 65535, a name and a title");
    }
    // A name of digits alone is refused because ResolveLinks reads such a target as an id.
    if (name.empty() || AllDigits(name) || title.empty()) {
      return Error(Here(line), "@panel needs an id, a name (not a number) and a title");
    }
    if (panelWhere_.count(*number)) {
      return Error(Here(line), "panel id " + id + " is already used at line " +
                                   std::to_string(panelWhere_[*number].line));
    }
    if (result_.library.FindByName(name)) return Error(Here(line), "panel name '" + name + "' is already used");
    // Recorded for two uses: catching a repeated id, and placing the error for a panel that ends
    // up without text.
    panelWhere_[*number] = Here(line);
    Panel panel;
    panel.id = *number;
    panel.name = name;
    panel.title = title;
    result_.library.panels.push_back(std::move(panel));
  }

  void ResolveLinks() {
    for (const PendingLink& link : links_) {
      // A number too long for Number becomes 0. Panel ids start at 1, so it finds nothing and is
      // reported as unknown.
      const Panel* target = AllDigits(link.target) ? result_.library.Find(Number(link.target).value_or(0))
                                                   : result_.library.FindByName(link.target);
      if (!target) {
        Error(link.where, "link to an unknown panel '" + link.target + "'");
        continue;
      }
      result_.library.panels[link.panel].blocks[link.block].spans[link.span].target = target->id;
    }
  }

  CompileResult result_;
  const std::string* path_ = nullptr;
  std::optional<Open> open_;
  std::vector<PendingLink> links_;
  std::map<uint32_t, Where> panelWhere_;
  size_t tableColumns_ = 0, tableRows_ = 0;
  bool lastLineWasTable_ = false;
};

}  // namespace

CompileResult CompileSources(const std::vector<SourceFile>& files) {
  Compiler compiler;
  for (const SourceFile& file : files) compiler.File(file);
  return compiler.Finish();
}

std::vector<Diagnostic> CheckRequiredPanels(const Library& library, const std::vector<uint32_t>& ids) {
  std::vector<Diagnostic> errors;
  for (uint32_t id : ids) {
    // The library does not record which source an id came from, so the path and line stay empty;
    // hlpc puts its output path in.
    if (!library.Find(id)) errors.push_back({"", 0, "the required panel " + std::to_string(id) + " is missing"});
  }
  return errors;
}

}  // namespace pm::help
