// The help compiler: what a good source becomes, and a source error named with its file and line.
#include <gtest/gtest.h>

#include "helpmgr/compiler/source.h"

#include <string>
#include <vector>

namespace pm::help {
namespace {

// The file name given here is the one that the expected errors begin with.
CompileResult Compile(const std::string& text) {
  return CompileSources({SourceFile{"guide.help", text}});
}

// Formats each diagnostic as "file:line: message", in the order reported, so a failed comparison
// prints readable errors.
std::vector<std::string> Errors(const CompileResult& r) {
  std::vector<std::string> out;
  for (const Diagnostic& d : r.errors) out.push_back(d.Format());
  return out;
}

TEST(HelpCompiler, TurnsMarksIntoBlocksSpansAndResolvedLinks) {
  CompileResult r = Compile(
      "@library Guide\n"
      "@panel 10 intro Introduction\n"
      "@index start\n"
      "Plain *soft* **bold** `code` and a [link](next).\n"
      "\n"
      "## Part\n"
      "- one\n"
      "  more\n"
      "2. two\n"
      "    example  line\n"
      "| A | B |\n"
      "|---|---|\n"
      "| x | [to 11](11) |\n"
      "> careful \\*not emphasis\\*\n"
      "@panel 11 next Next page\n"
      "@contents 2\n"
      "Text.\n");
  // Compared with an empty list rather than tested for emptiness, so that a failure prints the
  // errors themselves.
  ASSERT_EQ(Errors(r), std::vector<std::string>{});
  const Library& lib = r.library;
  EXPECT_EQ(lib.title, "Guide");
  ASSERT_EQ(lib.panels.size(), 2u);
  const Panel& p = lib.panels[0];
  EXPECT_EQ(p.id, 10u);
  EXPECT_EQ(p.title, "Introduction");
  EXPECT_EQ(lib.panels[1].depth, 2);
  ASSERT_EQ(lib.index.size(), 1u);
  EXPECT_EQ(lib.index[0].panel, 10u);

  // Eight blocks come from ten lines of text: "  more" joins the bullet before it, and the rule
  // |---|---| makes no block but turns the row before it into the header. The four spaces before
  // "example" make an example, not a continuation of "2. two".
  std::vector<BlockKind> kinds;
  for (const Block& b : p.blocks) kinds.push_back(b.kind);
  EXPECT_EQ(kinds, (std::vector<BlockKind>{BlockKind::Paragraph, BlockKind::Heading, BlockKind::Bullet,
                                            BlockKind::Numbered, BlockKind::Example, BlockKind::TableRow,
                                            BlockKind::TableRow, BlockKind::Note}));
  // The text between two marks is a plain span of its own, even a single space, so plain and
  // styled spans alternate: nine in all, with the link at index 7.
  const std::vector<Span>& spans = p.blocks[0].spans;
  std::vector<SpanStyle> styles;
  for (const Span& s : spans) styles.push_back(s.style);
  EXPECT_EQ(styles, (std::vector<SpanStyle>{SpanStyle::Plain, SpanStyle::Emphasis, SpanStyle::Plain, SpanStyle::Strong,
                                             SpanStyle::Plain, SpanStyle::Code, SpanStyle::Plain, SpanStyle::Link,
                                             SpanStyle::Plain}));
  EXPECT_EQ(spans[7].text, "link");
  // The link names panel "next", which is declared only further down, so names are resolved once
  // the later panels are known. The table's link gives the number 11 instead and reaches the same
  // panel.
  EXPECT_EQ(spans[7].target, 11u);
  EXPECT_EQ(p.blocks[2].spans[0].text, "one more") << "a continued item";
  EXPECT_EQ(p.blocks[3].number, 2);
  EXPECT_EQ(p.blocks[4].spans[0].text, "example  line") << "examples keep their spaces";
  EXPECT_EQ(p.blocks[5].level, 1) << "the row before the rule is the header";
  EXPECT_EQ(p.blocks[6].spans.back().target, 11u);
  // Cells count from 0, so the link in the second column is in cell 1.
  EXPECT_EQ(p.blocks[6].spans.back().cell, 1);
  // In the source text this is \*: the backslash goes and the star stays as a plain character.
  EXPECT_EQ(p.blocks[7].spans[0].text, "careful *not emphasis*");
}

// One faulty source: `text` is the whole file, and `error` is the first formatted diagnostic,
// which must match to the letter.
struct BadSource {
  const char* what;
  const char* text;
  const char* error;
};

class HelpCompilerErrors : public testing::TestWithParam<BadSource> {};

// The first error names the fault; later ones may follow from it.
TEST_P(HelpCompilerErrors, NameTheFileAndLine) {
  std::vector<std::string> errors = Errors(Compile(GetParam().text));
  // Has to stop the test here, because front() on an empty vector is undefined.
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.front(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, HelpCompilerErrors,
    testing::Values(
        BadSource{"text first", "Lost words\n@panel 1 a A\nx\n", "guide.help:1: text before the first @panel"},
        BadSource{"unknown directive", "@panel 1 a A\n@frobnicate\nx\n", "guide.help:2: unknown directive '@frobnicate'"},
        BadSource{"id twice", "@panel 1 a A\nx\n@panel 1 b B\ny\n", "guide.help:3: panel id 1 is already used at line 1"},
        BadSource{"name twice", "@panel 1 a A\nx\n@panel 2 a B\ny\n", "guide.help:3: panel name 'a' is already used"},
        BadSource{"bad id", "@panel x a A\nx\n", "guide.help:1: @panel needs an id from 1 to 65535, a name and a title"},
        BadSource{"no title", "@panel 3 a\nx\n", "guide.help:1: @panel needs an id, a name (not a number) and a title"},
        BadSource{"unknown link", "@panel 1 a A\nsee\n[b](nowhere)\n", "guide.help:2: link to an unknown panel 'nowhere'"},
        BadSource{"open emphasis", "@panel 1 a A\nvery *soft\n", "guide.help:2: '*' is not closed"},
        BadSource{"open code", "@panel 1 a A\nx `y\n", "guide.help:2: '`' is not closed"},
        BadSource{"open link", "@panel 1 a A\nx [y\n", "guide.help:2: a link needs the form [text](panel)"},
        BadSource{"blank link", "@panel 1 a A\nsee [ \t](a)\n", "guide.help:2: a link needs a text and a panel"},
        BadSource{"stray rule", "@panel 1 a A\nx\n\n|---|\n", "guide.help:4: a table rule must follow the table's first row"},
        BadSource{"ragged table", "@panel 1 a A\n| a | b |\n| c |\n", "guide.help:3: this row has 1 cells, the table 2"},
        BadSource{"title heading", "@panel 1 a A\n# Top\n", "guide.help:2: '#' headings are the panel's title: use '##' or '###'"},
        BadSource{"empty panel", "@panel 1 a A\n@panel 2 b B\nx\n", "guide.help:1: panel 'a' has no text"}),
    [](const testing::TestParamInfo<BadSource>& info) {
      // GoogleTest takes only letters, digits and underscores in such names, so "id twice" becomes
      // id_twice. The cast matters because isalnum is undefined for negative values, which a plain
      // char can have.
      std::string name = info.param.what;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(HelpCompiler, ReportsEveryRequiredPanelThatIsMissing) {
  CompileResult r = Compile("@panel 1000 general General\nx\n");
  // Panel 1000 exists, so two diagnostics remain, in the order in which the ids were asked for.
  std::vector<Diagnostic> missing = CheckRequiredPanels(r.library, {1000, 3000, 5000});
  ASSERT_EQ(missing.size(), 2u);
  EXPECT_EQ(missing[0].message, "the required panel 3000 is missing");
  EXPECT_EQ(missing[1].message, "the required panel 5000 is missing");
}

TEST(HelpCompiler, ReadsSeveralFilesAsOneAndNamesTheFileOfAnError) {
  CompileResult r = CompileSources({SourceFile{"one.help", "@panel 1 a A\nsee [b](b)\n"},
                                    SourceFile{"two.help", "@panel 2 b B\nx *y\n"}});
  EXPECT_EQ(Errors(r), std::vector<std::string>{"two.help:2: '*' is not closed"});
  EXPECT_EQ(r.library.panels[0].blocks[0].spans.back().target, 2u) << "a link across files";
}

}  // namespace
}  // namespace pm::help
