// The windows as assistive technology sees them, read without a bus on the headless driver: the
// tree of a small dialog as roles, names and states; the objects' paths; a one-line text's units.
#include <gtest/gtest.h>
#include <pm/pm.h>

#include "access/objects.h"
#include "access/text_units.h"
#include "queue_fixture.h"

#include <sstream>

namespace {

using pm::access::Node;

// Each node goes to its path and back, so PathOf and NodeAt have to agree on one spelling.
TEST(AccessPaths, NodesAndPathsRoundTrip) {
  // The empty node is the root. An item of -1 stands for the window itself, as in Node{frame, -1}
  // below, and 0 is the first real item index, so a path that treated the two alike would fail
  // here.
  const Node nodes[] = {{}, {0x10040, -1}, {0x10040, 0}, {0x10040, 12}};
  for (Node node : nodes) {
    std::optional<Node> back = pm::access::NodeAt(pm::access::PathOf(node).c_str());
    ASSERT_TRUE(back) << pm::access::PathOf(node);
    EXPECT_EQ(*back, node) << pm::access::PathOf(node);
  }
  EXPECT_EQ(pm::access::PathOf(Node{}), "/org/a11y/atspi/accessible/root");
}

TEST(AccessPaths, OtherPathsNameNothing) {
  // In order: null, empty, the bare prefix, a window of 0, a digit run with a letter after it, an
  // underscore with no item, a negative item, a number too large for 32 bits, and a path outside
  // the prefix.
  const char* paths[] = {nullptr,
                         "",
                         "/org/a11y/atspi/accessible/",
                         "/org/a11y/atspi/accessible/0",
                         "/org/a11y/atspi/accessible/12x",
                         "/org/a11y/atspi/accessible/12_",
                         "/org/a11y/atspi/accessible/12_-1",
                         "/org/a11y/atspi/accessible/99999999999",
                         "/org/a11y/atspi/cache"};
  for (const char* path : paths) EXPECT_FALSE(pm::access::NodeAt(path)) << (path ? path : "null");
}

// Offsets and spans count characters, and a span is half open: {2, 3} in "1+2*3" is the "2" alone.
struct UnitCase {
  const char* text;
  int offset;
  uint32_t boundary;
  pm::access::Where where;
  pm::access::Span span;
};

TEST(AccessTextUnits, BoundariesOfALine) {
  using pm::access::Where;
  // In "sin 2 + cos" the words start at 0, 4 and 8, so offset 4 with boundary 1 gives {4, 8}: the
  // "+" is no word and goes with the blanks. With nothing before or after, the span is empty and
  // sits at the end it ran into, {0, 0} or {5, 5}.
  const UnitCase cases[] = {
      {"1+2*3", 2, 0, Where::At, {2, 3}},
      {"1+2*3", 0, 0, Where::Before, {0, 0}},
      {"1+2*3", 4, 0, Where::After, {5, 5}},
      {"sin 2 + cos", 1, 1, Where::At, {0, 4}},    // a word from its start takes the blank after it
      {"sin 2 + cos", 4, 1, Where::At, {4, 8}},
      {"sin 2 + cos", 5, 1, Where::Before, {0, 4}},
      {"sin 2 + cos", 1, 1, Where::After, {4, 8}},
      {"sin 2 + cos", 9, 2, Where::At, {5, 11}},   // from its end, the blanks before it
      {"sin 2 + cos", 3, 5, Where::At, {0, 11}},   // a one-line text is one line
      {"sin 2 + cos", 3, 5, Where::After, {11, 11}},
      {"ab\ncd\nef", 4, 5, Where::At, {3, 6}},      // a line holds the break that ends it
      {"ab\ncd\nef", 4, 5, Where::Before, {0, 3}},
      {"ab\ncd\nef", 4, 5, Where::After, {6, 8}},
      {"", 0, 1, Where::At, {0, 0}},
  };
  for (const UnitCase& c : cases) {
    // Each byte becomes one character, which holds only while the cases stay ASCII.
    std::u32string text(c.text, c.text + strlen(c.text));
    EXPECT_EQ(pm::access::BoundaryUnit(text, c.offset, c.boundary, c.where), c.span)
        << c.text << " at " << c.offset << " boundary " << c.boundary;
  }
}

// Unlike the word boundaries above, a granule of 1 is the bare word: "2.5" is {5, 8}, point
// included, and the blank at 2 gives the empty {2, 2}.
TEST(AccessTextUnits, GranulesOfALine) {
  std::u32string text = U"pi * 2.5";
  EXPECT_EQ(pm::access::GranuleAt(text, 1, 0), (pm::access::Span{1, 2}));
  EXPECT_EQ(pm::access::GranuleAt(text, 6, 1), (pm::access::Span{5, 8}));
  EXPECT_EQ(pm::access::GranuleAt(text, 2, 1), (pm::access::Span{2, 2}));
  EXPECT_EQ(pm::access::GranuleAt(text, 3, 3), (pm::access::Span{0, 8}));
  EXPECT_EQ(pm::access::GranuleAt(U"ab\ncd", 4, 3), (pm::access::Span{3, 5}));
}

class AccessTree : public testsupport::QueueTest {
 protected:
  void TearDown() override {
    // The frame goes before the base class tears down, and its child windows go with it.
    if (frame) WinDestroyWindow(frame);
    QueueTest::TearDown();
  }

  // HWND_BOTTOM puts each new window behind its siblings, so the children are listed in the order
  // they were made. The frame must exist first.
  HWND Child(PCSZ cls, PCSZ text, ULONG style, ULONG id) {
    return WinCreateWindow(frame, cls, text, style | WS_VISIBLE, 0, 0, 50, 10, frame, HWND_BOTTOM, id, nullptr,
                           nullptr);
  }

  // One line per object: its depth, role, name and the states that tell it apart.
  static void Dump(Node node, int depth, std::ostringstream& out) {
    using namespace pm::access;
    uint64_t states = StatesOf(node);
    out << std::string(depth * 2, ' ') << RoleNameOf(KindOf(node)) << " \"" << NameOf(node) << "\"";
    // The order of this table, not of the bits, is the order of the words in the dump.
    const std::pair<int, const char*> shown[] = {{state::kChecked, "checked"},   {state::kFocused, "focused"},
                                                 {state::kEditable, "editable"}, {state::kSelected, "selected"},
                                                 {state::kEnabled, "enabled"},   {state::kShowing, "showing"}};
    for (auto [bit, name] : shown) {
      if (states & StateBit(bit)) out << " " << name;
    }
    out << "\n";
    // Children follow their parent directly, two blanks deeper.
    for (Node child : ChildrenOf(node)) Dump(child, depth + 1, out);
  }

  HWND frame = NULLHANDLE;
};

TEST_F(AccessTree, ADialogReadsAsRolesNamesAndStates) {
  frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Options", WS_VISIBLE, 0, 0, 300, 200, NULLHANDLE, HWND_TOP, 1,
                          nullptr, nullptr);
  ASSERT_NE(frame, NULLHANDLE);
  Child(WC_STATIC, "General", SS_GROUPBOX, 10);
  // The tilde marks the mnemonic and is not part of the name. This text comes just before the
  // entry field, which takes its name from it.
  Child(WC_STATIC, "~Name:", SS_TEXT, 11);
  HWND entry = Child(WC_ENTRYFIELD, "pi", ES_MARGIN, 12);
  HWND sound = Child(WC_BUTTON, "~Sound", BS_AUTOCHECKBOX, 13);
  HWND ok = Child(WC_BUTTON, "OK", BS_PUSHBUTTON | BS_DEFAULT, 14);
  // The list has neither text nor a label in front of it, so its name is expected to be empty.
  HWND list = Child(WC_LISTBOX, nullptr, 0, 15);
  WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("one"));
  WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("two"));
  // Items count from 0, so this selects "two".
  WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(1), MPFROMLONG(TRUE));
  WinSendMsg(sound, BM_SETCHECK, MPFROMSHORT(1), 0);
  // A disabled button still shows, so its line keeps "showing" and loses "enabled".
  WinEnableWindow(ok, FALSE);
  WinSetFocus(HWND_DESKTOP, entry);

  std::ostringstream tree;
  Dump(Node{frame, -1}, 0, tree);
  EXPECT_EQ(tree.str(),
            "frame \"Options\" enabled showing\n"
            "  panel \"General\" enabled showing\n"
            "  label \"Name:\" enabled showing\n"
            "  text \"Name:\" focused editable enabled showing\n"
            "  check box \"Sound\" checked enabled showing\n"
            "  push button \"OK\" showing\n"
            "  list \"\" enabled showing\n"
            "    list item \"one\" enabled showing\n"
            "    list item \"two\" selected enabled showing\n");
  // The field's content is its text, while its name in the tree is the label's.
  EXPECT_EQ(pm::access::TextOf(Node{entry, -1}), U"pi");
  EXPECT_EQ(pm::access::KeyBindingOf(Node{sound, -1}), "<Alt>s");
  ASSERT_TRUE(pm::access::LabelOf(Node{entry, -1}));
  EXPECT_EQ(pm::access::LabelOf(Node{entry, -1})->hwnd, WinWindowFromID(frame, 11));
  // The box was checked by BM_SETCHECK above, so its one action, a press, has to clear the check.
  EXPECT_TRUE(pm::access::DoAction(Node{sound, -1}, 0));
  EXPECT_FALSE(pm::access::StatesOf(Node{sound, -1}) & pm::access::StateBit(pm::access::state::kChecked));
}

}  // namespace
