// The region commands and rectangles: text with point '|' and mark '^' in,
// a command (and its answers) run, text out.
#include <gtest/gtest.h>

#include "core/buffer.h"
#include "core/editor.h"
#include "core/undo.h"
#include "support/harness.h"

namespace quern {
namespace {

struct CommandCase {
  const char* before;
  const char* command;  // run through M-x; "" for keys only
  const char* typed;    // answers typed after the name, or keys when command is ""
  const char* after;
  const char* message = nullptr;  // the last message, when it matters
};

void run(test::TestEditor& t, const CommandCase& c) {
  if (*c.command) {
    t.queue("M-x");
    t.type(std::string(c.command) + "\r" + c.typed);
  } else {
    t.keys(c.typed);
  }
}

void run_table(std::initializer_list<CommandCase> cases) {
  for (const CommandCase& c : cases) {
    test::TestEditor t;
    t.load(c.before, '|', '^');
    run(t, c);
    std::string what = std::string(c.before) + " [" + c.command + " " + c.typed + "]";
    EXPECT_EQ(t.state('|', '^'), c.after) << what;
    if (c.message) EXPECT_EQ(t.last_message(), c.message) << what;
  }
}

TEST(RegionCommands, ShiftStripPrefixAndCount) {
  run_table({
      {"^  one\n  two\n|", "", "C-u 4 C-x >", "^      one\n      two\n|"},
      {"^      one\n  two\n|", "", "C-u 4 C-x <", "^  one\ntwo\n|"},
      {"  o^ne\n  tw|o\n", "", "C-x > C-x >", "    o^ne\n    tw|o\n"},
      {"^a\n\nb|", "", "C-u 2 C-x >", "^  a\n\n  b|\n"},  // the last line without a final newline
      {"^a\nb|\n", "", "C-u 0 C-x >", "^a\nb|\n", "Impossible change."},
      {"a\n|b\n", "", "C-x >", "a\n|b\n", "No mark in this window"},
      {"^one  \ntwo\t \nthree|\n", "strip-trailing-blanks-in-region", "", "^one\ntwo\nthree|\n"},
      {"^one\ntwo|\n", "prefix-region", "> \r", "^> one\n> two|\n"},
      {"^one\ntwo|\n", "prefix-region", "\r", "^one\ntwo|\n", "No prefix set."},
      {"^alpha beta\ngamma|\n", "count-region-words", "", "^alpha beta\ngamma|\n", "Counted 3 words in 2 lines."},
      {"al^pha be|ta\n", "count-lines-region", "", "al^pha be|ta\n", "Counted 2 words in 1 lines."},
  });
}

TEST(RegionCommands, CenterLinesBetweenTheEdgeAndTheFillColumn) {
  std::string ten = "0123456789";
  std::string centred = std::string(31, ' ') + ten;  // fill column 72
  run_table({
      {("|  " + ten + "  \nnext\n").c_str(), "center-line", "", (centred + "\n|next\n").c_str()},
      {("^" + ten + "\n\n\t" + ten + "|\n").c_str(), "center-region", "",
       ("^" + centred + "\n\n" + centred + "|\n").c_str()},
  });
}

TEST(RegionCommands, SortIsStableInByteOrder) {
  run_table({
      {"^banana\napple\napple pie\nApple|\n", "sort-region-lines", "", "|Apple\napple\napple pie\nbanana^\n",
       "Sorted 4 lines."},
      {"^b 2\na\nb 1\na|", "sort-region-lines", "", "|a\na\nb 1\nb 2^\n"},
      {"one ^two|\n", "sort-region-lines", "", "one ^two|\n", "Nothing to sort."},
      // Ending at the start of a line leaves that line out.
      {"^b\na\n|c\n", "sort-region-lines", "", "|a\nb^\nc\n", "Sorted 2 lines."},
  });
  // Equal lines keep their order: the line objects themselves are compared.
  test::TestEditor t;
  t.load("^x\na\nx\na|\n", '|', '^');
  Line* firstX = t.buffer()->headerLine->next;
  t.queue("M-x");
  t.type("sort-region-lines\r");
  EXPECT_EQ(t.buffer()->headerLine->next->next->next, firstX);
  t.keys("C-x u");
  EXPECT_EQ(t.text(), "x\na\nx\na\n") << "one undo step";
}

// Buffers made from files end with an empty line after the last newline;
// text is added at the end of the last line.
TEST(RegionCommands, CopyAndAppendToAnotherBuffer) {
  test::TestEditor t;
  t.load("^one\ntwo\n|three\n\n", '|', '^');
  t.queue("M-x");
  t.type("copy-region-to-buffer\r*scratch*\r");
  EXPECT_EQ(t.last_message(), "Not to self");
  t.queue("M-x");
  t.type("copy-region-to-buffer\rother\r");
  Buffer* other = buffer_find("other", false);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(t.buffer()->name, "*scratch*");
  t.queue("C-x a");
  t.type("other\r");
  t.queue("C-x a");
  t.type("*scratch*\r");  // into this very buffer: the region is taken first
  EXPECT_EQ(t.text(), "one\ntwo\nthree\none\ntwo\n\n");
  t.queue("C-x b");
  t.type("other\r");
  EXPECT_EQ(t.text(), "one\ntwo\none\ntwo\n\n");
  t.queue("C-x b");
  t.type("*scratch*\r");
  t.queue("M-x");
  t.type("copy-region-to-buffer\rother\r");
  t.queue("C-x b");
  t.type("other\r");
  EXPECT_EQ(t.text(), "one\ntwo\n\n") << "a copy replaces the old text";
  t.keys("C-x u");
  EXPECT_EQ(t.text(), "one\ntwo\none\ntwo\n\n") << "the old text comes back in one step";
}

TEST(RegionCommands, ReadOnlyBuffersRefuse) {
  for (const char* command : {"sort-region-lines", "strip-trailing-blanks-in-region", "kill-rectangle",
                              "open-rectangle", "clear-rectangle"}) {
    test::TestEditor t;
    t.load("^b  \na|\n", '|', '^');
    t.buffer()->flags |= BF_READONLY;
    t.queue("M-x");
    t.type(std::string(command) + "\r");
    EXPECT_EQ(t.text(), "b  \na\n") << command;
    EXPECT_EQ(t.last_message(), "Readonly buffer.") << command;
  }
}

TEST(Rectangles, KillYankOpenClearAndString) {
  run_table({
      // Mark at column 2 of line 1, point at column 5 of line 3; the point
      // ends on the first line at the right column.
      {"ab^cdefg\nABCDEFG\nabcde|fg\n", "kill-rectangle", "", "ab^fg|\nABFG\nabfg\n"},
      {"ab^cdefg\nA\nabcde|fg\n", "delete-rectangle", "", "ab^fg|\nA\nabfg\n"},
      {"ab^cdefg\nA\nabcde|fg\n", "open-rectangle", "", "ab^   |cdefg\nA    \nab   cdefg\n"},
      {"a^b\tc\nabc|d\n", "clear-rectangle", "", "a^ \t|c\na  d\n"},  // the tab stays
      {"a^bc\nx\nab|c\n", "string-rectangle", "12\r", "a^1|2bc\nx12\na12bc\n"},
      {"a^bc\nab|c\n", "string-rectangle", "\r", "a^b|c\nabc\n"},
      {"ab^|cd\nxy\n", "kill-rectangle", "", "ab|^cd\nxy\n"},  // no columns: nothing happens
  });
}

TEST(Rectangles, UndoTakesBackTheWholeRectangle) {
  test::TestEditor t;
  t.load("  ^apple 2\n  fig 3\n  pe|ar 1\n", '|', '^');
  t.queue("M-x");
  t.type("kill-rectangle\r");
  EXPECT_EQ(t.text(), "  ple 2\n  g 3\n  ar 1\n");
  t.keys("C-x u");
  EXPECT_EQ(t.text(), "  apple 2\n  fig 3\n  pear 1\n");
}

TEST(Rectangles, YankedRowsGoOnSuccessiveLinesAndMakeNewOnes) {
  test::TestEditor t;
  t.load("ab^cdefg\nA\nabcde|fg\nend\n", '|', '^');
  t.queue("M-x");
  t.type("copy-rectangle\r");
  EXPECT_EQ(t.text(), "abcdefg\nA\nabcdefg\nend\n");
  t.keys("M->");
  t.queue("M-x");
  t.type("yank-rectangle\r");
  // The short row was padded to the width; new lines are padded to the column.
  EXPECT_EQ(t.text(), "abcdefg\nA\nabcdefg\nendcde\n      \n   cde\n");
  t.keys("C-x u");
  EXPECT_EQ(t.text(), "abcdefg\nA\nabcdefg\nend\n") << "one undo step";

  // The chooser: K works like k, C-g gives up.
  t.load("^xyz\nx|yz\n", '|', '^');
  t.queue("M-x");
  t.type("rectangle\rK");
  EXPECT_EQ(t.text(), "yz\nyz\n");
  int beeps = t.beeps();
  t.queue("M-x");
  t.queue_typed("rectangle\r");
  t.keys("C-g");
  EXPECT_EQ(t.beeps(), beeps + 1);
}

}  // namespace
}  // namespace quern
