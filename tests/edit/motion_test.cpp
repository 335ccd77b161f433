/*
 * Checks the commands that move the point and the mark, along with those that report the position
 * or look for changed lines. Most cases load a text with | at the point and ^ at the mark, play
 * keys and compare the end state and the beeps; others call the command directly to see its
 * status. Calls with FF_RAND stand for one command using another, and some commands then behave
 * differently from a typed key. Vertical moves share a goal column that lasts as long as they
 * follow one another, so the order of keys within a test matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/line.h"
#include "core/undo.h"
#include "dispatch/keys.h"
#include "edit/cases.h"
#include "edit/motion.h"
#include "frontend/input_queue.h"

namespace quern {
namespace {

using test::KeysCase;
using test::run_cases;

using test::queue_keys;

TEST(Motion, CharactersAndLineEnds) {
  // A line end is one step, so five steps from the start of "abc\nde" pass a, b, c, the newline
  // and d. A bare C-u - means minus four: from position 6 to 2. A move too long for the buffer
  // goes as far as it can and still beeps.
  run_cases({
      {"ab|c\n", "C-f", "abc|\n"},
      {"abc|\nd\n", "C-f", "abc\n|d\n"},
      {"a\n|b\n", "C-b", "a|\nb\n"},
      {"|abc\nde\n", "C-u 5 C-f", "abc\nd|e\n"},
      {"abc\nde|\n", "C-u - C-f", "ab|c\nde\n"},
      {"abc\nde|\n", "M-- C-b", "abc\nde|\n", 1},  // forward past the end
      {"a|b\n", "C-u 9 C-f", "ab|\n", 1},          // stops at the end, after moving
      {"|ab\n", "C-b", "|ab\n", 1},
      {"ab|c\n", "C-a", "|abc\n"},
      {"a|bc\n", "C-e", "abc|\n"},
  });
}

TEST(Motion, EndMessagesOnlyWhenNotCalledByACommand) {
  test::TestEditor t;
  t.load("ab|\n");
  t.keys("C-f");
  EXPECT_EQ(t.last_message(), "End of buffer.");
  t.load("|ab\n");
  t.keys("C-b");
  EXPECT_EQ(t.last_message(), "Beginning of buffer.");
  // The last message would read the same if nothing new came, so the number of messages is
  // compared instead.
  size_t shown = t.messages().size();
  EXPECT_EQ(backward_char(FF_RAND, 1), FALSE);
  EXPECT_EQ(t.messages().size(), shown);
}

TEST(Motion, GoalColumnAcrossShortLines) {
  std::string longLine(60, 'x');
  std::string text = longLine + "\nshort\n" + longLine + "\n" + longLine + "\n";
  test::TestEditor t;
  t.load(text);
  // Sets the point by hand to column 40 of the first line, which becomes the goal of the first
  // C-n.
  t.window()->dotLine = t.buffer()->headerLine->next;
  t.window()->dotOffset = 40;
  t.keys("C-n");
  EXPECT_EQ(t.window()->dotOffset, 5) << "the short line ends before the goal";
  t.keys("C-n C-n");
  EXPECT_EQ(t.window()->dotOffset, 40) << "the goal survives the short line";
  EXPECT_EQ(line_number(t.buffer(), t.window()->dotLine), 4);
  // Any other command ends the run: the goal is taken anew.
  t.keys("C-p C-p C-e C-b C-p");
  EXPECT_EQ(t.window()->dotOffset, 4);
}

TEST(Motion, GoalColumnCountsDisplayColumns) {
  // A tab reaches the next multiple of 8, a control character takes two.
  test::TestEditor t;
  t.load("123456789|0\n\tabc\n\x01xyz\n");
  t.keys("C-n");
  // The point started at column 9. The tab fills columns 0 to 7 and a takes column 8, so column 9
  // lies between a and b.
  EXPECT_EQ(t.state(), "1234567890\n\ta|bc\n\x01xyz\n");
  t.keys("C-n");
  EXPECT_EQ(t.state(), "1234567890\n\tabc\n\x01xyz|\n") << "column 9 is past the short line";
  test::TestEditor u;
  u.load("123|\n\x01xyz\n");
  u.keys("C-n");
  // The control character fills two columns and x the third, so goal column 3 is offset 2.
  EXPECT_EQ(u.state(), "123\n\x01x|yz\n");
}

TEST(Motion, NextLinePastTheEnd) {
  // With auto-append an empty line is added and the point goes to it.
  run_cases({
      {"ab\nc|d\n", "C-n", "ab\ncd\n|\n"},
      {"a|b\ncd\n", "C-u 3 C-n", "ab\ncd\n\n|\n"},
      {"|", "C-n", "|\n"},
      {"ab\nc|d\n", "C-p C-p", "a|b\ncd\n"},
  });
  test::TestEditor t;
  t.load("ab\nc|d\n");
  t.keys("C-n");
  EXPECT_TRUE(t.buffer()->flags & BF_CHANGED);
  t.keys("C-x u");
  EXPECT_EQ(t.state(), "ab\nc|d\n") << "undo takes the new line away and puts the point back";
  // Undoing the single change since the load also clears the changed flag.
  EXPECT_FALSE(t.buffer()->flags & BF_CHANGED);
}

// The point still moves as far as there are lines: C-u 4 C-n reaches the last one before the beep.
TEST(Motion, NextLinePastTheEndWithoutAppending) {
  // Auto-append off or a read-only buffer: a beep, no new line.
  run_cases({
      {"ab\nc|d\n", "C-n", "ab\nc|d\n", 1},
      {"a|bc\nd\n", "C-u 4 C-n", "abc\nd|\n", 1},
  }, [](test::TestEditor& t) { t.editor().edit.autoAppend = false; });
  run_cases({{"ab\nc|d\n", "C-n", "ab\nc|d\n", 1}}, [](test::TestEditor& t) { t.buffer()->flags |= BF_READONLY; });
  // The buffer list neither appends nor beeps.
  run_cases({{"ab\nc|d\n", "C-n", "ab\nc|d\n", 0}}, [](test::TestEditor& t) {
    t.buffer()->flags |= BF_READONLY;
    // Slot 0 holds the base map, and putting the buffer list's map there is what makes this buffer
    // count as the list.
    t.buffer()->modes[0] = &t.editor().dispatch.maps.table[MAP_BLIST];
  });
}

TEST(Motion, NextLineCalledByACommandGoesToTheEnd) {
  test::TestEditor t;
  t.load("a|b\ncd\n");
  // Five lines down do not exist, yet a call from another command succeeds: it goes to the end of
  // the last line, adds no line and leaves the mark at the old point.
  EXPECT_EQ(next_line(FF_RAND, 5), TRUE);
  EXPECT_EQ(t.state('|', '^'), "a^b\ncd|\n");
}

TEST(Motion, BufferEndsSetTheMark) {
  // The mark is left where the point was before the jump. In an empty buffer both end up at the
  // same place.
  run_cases({
      {"ab\nc|d\n", "M-<", "|ab\nc^d\n"},
      {"a|b\ncd\n", "M->", "a^b\ncd|\n"},
      {"|", "M->", "|^"},
  });
}

TEST(Motion, GotoLine) {
  struct Case {
    int64_t k;
    int64_t line;
  } cases[] = {{0, 1}, {1, 1}, {3, 3}, {99, 4}, {-1, 3}, {-3, 1}, {-99, 1}};
  for (auto c : cases) {
    test::TestEditor t;
    t.load("a\nb\nc\nd|\n");
    EXPECT_EQ(goto_line(FF_ARG, static_cast<int>(c.k)), TRUE) << c.k;
    EXPECT_EQ(line_number(t.buffer(), t.window()->dotLine), c.line) << c.k;
    EXPECT_EQ(t.window()->dotOffset, 0);
  }
  test::TestEditor t;
  t.load("a\nbb\nc|c\n");
  queue_keys("2 RET");
  EXPECT_EQ(goto_line(0, 1), TRUE);
  EXPECT_EQ(t.state(), "a\n|bb\ncc\n");
  queue_keys("x RET");
  EXPECT_EQ(goto_line(0, 1), FALSE) << "an answer that is no number";
  queue_keys("RET");
  EXPECT_EQ(goto_line(0, 1), FALSE);
  queue_keys("C-g");
  EXPECT_EQ(goto_line(0, 1), ABORT);
  EXPECT_EQ(t.state(), "a\n|bb\ncc\n");
}

TEST(Motion, GotoChar) {
  // The answer becomes the offset as it stands, with 4, the length of "xyzw", as the largest
  // accepted and 0 refused. Eleven nines exceed 32 bits and get a message of their own. A refused
  // answer leaves the point at offset 1.
  struct Case {
    const char* answer;
    int status;
    const char* message;
    int32_t offset;
  } cases[] = {
      {"0 RET", FALSE, "Invalid character position in current line.", 1},
      {"5 RET", FALSE, "Invalid character position in current line.", 1},
      {"4 RET", TRUE, nullptr, 4},
      {"2 RET", TRUE, nullptr, 2},
      {"9 9 9 9 9 9 9 9 9 9 9 RET", FALSE, "Line is too large for this CPU architecture!", 1},
  };
  for (const auto& c : cases) {
    test::TestEditor t;
    t.load("x|yzw\n");
    queue_keys(c.answer);
    EXPECT_EQ(goto_char(0, 1), c.status) << c.answer;
    EXPECT_EQ(t.window()->dotOffset, c.offset) << c.answer;
    if (c.message) {
      EXPECT_EQ(t.last_message(), c.message) << c.answer;
    }
  }
  test::TestEditor t;
  t.load("|abc\n");
  // With an argument the position is taken from it, and no answer needs to be queued.
  EXPECT_EQ(goto_char(FF_ARG, 3), TRUE);
  EXPECT_EQ(t.state(), "abc|\n");
}

TEST(Motion, BackToIndentation) {
  // On a line of blanks alone there is no text to stop at, so the point goes to the line start and
  // the command beeps.
  run_cases({
      {"  \tab|c\n", "M-m", "  \t|abc\n"},
      {"abc|\n", "M-m", "|abc\n"},
      {"   |  \n", "M-m", "|     \n", 1},
  });
}

TEST(Motion, MarkCommands) {
  // Exchanging twice restores the start state. Without a mark the exchange beeps and the point
  // stays.
  run_cases({
      {"ab|c\n", "C-@ C-a", "|ab^c\n"},
      {"a^b\ncd|\n", "C-x C-x", "a|b\ncd^\n"},
      {"a^b\ncd|\n", "C-x C-x C-x C-x", "a^b\ncd|\n"},
      {"ab|c\n", "C-x C-x", "ab|c\n", 1},
  });
  test::TestEditor t;
  t.load("ab|c\n");
  t.keys("C-x C-x");
  EXPECT_EQ(t.last_message(), "No mark in this window");
  t.keys("C-@");
  EXPECT_EQ(t.last_message(), "Mark set.");
}

TEST(Motion, KeyboardSelectFollowsTheMarkCommands) {
  test::TestEditor t;
  t.load("ab\nc|d\n");
  EXPECT_EQ(set_mark_select(0, 1), TRUE);
  EXPECT_EQ(t.last_message(), "Mark set/keyboard select.");
  EXPECT_TRUE(keyboard_select_on());
  EXPECT_EQ(exchange_point_and_mark(0, 1), TRUE);
  EXPECT_TRUE(keyboard_select_on()) << "exchanging keeps the selection";
  // Setting a plain mark ends the keyboard selection, where the exchange just before kept it.
  EXPECT_EQ(set_mark_command(FF_RAND, 1), TRUE);
  EXPECT_FALSE(keyboard_select_on());

  t.load("ab\nc|d\n");
  EXPECT_EQ(mark_whole_buffer(0, 1), TRUE);
  EXPECT_EQ(t.state('|', '^'), "|ab\ncd^\n");
  EXPECT_TRUE(keyboard_select_on());
}

TEST(Motion, FindChanges) {
  test::TestEditor t;
  t.load("one\ntwo\nthree long line\nfour\nfive\n");
  Line* header = t.buffer()->headerLine;
  // Loaded lines do not carry the touched flag, so the test sets it by hand on two neighbouring
  // lines.
  header->next->next->next->flags |= LINE_TOUCHED;        // "three long line"
  header->next->next->next->next->flags |= LINE_TOUCHED;  // "four"
  EXPECT_EQ(find_first_change(FF_RAND, 1), TRUE);
  EXPECT_EQ(line_number(t.buffer(), t.window()->dotLine), 3);
  t.window()->dotOffset = 12;
  // The search starts below the current line, and a touched line directly under another is a stop
  // of its own.
  EXPECT_EQ(find_next_change(0, 1), TRUE);
  EXPECT_EQ(line_number(t.buffer(), t.window()->dotLine), 4);
  EXPECT_EQ(t.window()->dotOffset, 4) << "the offset is kept inside the shorter line";
  EXPECT_EQ(find_next_change(0, 1), FALSE);
  EXPECT_EQ(line_number(t.buffer(), t.window()->dotLine), 4);

  t.load("a\nb|\n");
  EXPECT_EQ(find_first_change(FF_RAND, 1), FALSE);
  // The search for the first change starts from the top and leaves the point there even if it
  // finds nothing.
  EXPECT_EQ(t.state(), "|a\nb\n");
  EXPECT_EQ(find_next_change(0, 1), FALSE);
}

TEST(Motion, WhatCursorPosition) {
  // The percentage is point × 100 / size, cut to a whole number, with the last newline left out of
  // the size. In "ab\nc|d\n" that is 4 of 5, or 80, and 70000 of 70001 gives 99. An empty buffer
  // counts as 100. Character codes are octal, rows start at 0, and columns start at 1 and count a
  // tab at its full width.
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      // Columns past 16 bits are shown whole.
      {std::string(32769, 'a') + "|\n", "Char: LFD (012)  point=32769(100) line=1  row=0  col=32770"},
      {std::string(70000, 'a') + "|b\n", "Char: b (0142)  point=70000(99) line=1  row=0  col=70001"},
      {"|", "Char: LFD (012)  point=0(100) line=1  row=0  col=1"},
      {"ab\nc|d\n", "Char: d (0144)  point=4(80) line=2  row=1  col=2"},
      {"ab|\ncd\n", "Char: LFD (012)  point=2(40) line=1  row=0  col=3"},
      {"\t|x\n", "Char: x (0170)  point=1(50) line=1  row=0  col=9"},
  };
  for (const auto& c : cases) {
    test::TestEditor t;
    t.load(c.text);
    t.keys("C-x =");
    EXPECT_EQ(t.last_message(), c.message) << c.text;
  }
}

TEST(Motion, WhatCursorPositionPercentInABigBuffer) {
  // point × 100 is past 32 bits here.
  test::TestEditor t;
  line_insert_chars(30000000, 'x');
  t.window()->dotOffset = 25000000;
  EXPECT_EQ(what_cursor_position(0, 1), TRUE);
  // 25000000 of 30000000 is 83.3 percent, cut to 83. The comparison ends at "line=", so the line,
  // row and column are not checked.
  EXPECT_EQ(t.last_message().substr(0, 40), "Char: x (0170)  point=25000000(83) line=");
}

TEST(Motion, WhatLine) {
  test::TestEditor t;
  t.load("a\n\tb|c\n");
  EXPECT_EQ(what_line(0, 1), TRUE);
  // The tab reaches column 8 and b takes one more, which makes the point column 10 when counting
  // from 1. The blank at the end belongs to the message.
  EXPECT_EQ(t.last_message(), "Line 2 Col 10 ");
  t.load(std::string(40000, 'a') + "|\n");
  EXPECT_EQ(what_line(0, 1), TRUE);
  EXPECT_EQ(t.last_message(), "Line 1 Col 40001 ");
}

TEST(Motion, AutoAppendSwitch) {
  test::TestEditor t;
  t.load("a|\n");
  // An argument answers for the prompt: 0 switches appending off without asking.
  EXPECT_EQ(auto_append(FF_ARG, 0), TRUE);
  EXPECT_EQ(t.last_message(), "Auto line append is disabled.");
  t.keys("C-n");
  EXPECT_EQ(t.state(), "a|\n");
  // A number other than 1 also switches it on.
  queue_keys("7 RET");
  EXPECT_EQ(auto_append(0, 1), TRUE);
  EXPECT_EQ(t.last_message(), "Auto line append is enabled.");
  queue_keys("RET");
  EXPECT_EQ(auto_append(0, 1), FALSE) << "an empty answer changes nothing";
  EXPECT_TRUE(t.editor().edit.autoAppend);
  queue_keys("0 RET");
  EXPECT_EQ(auto_append(0, 1), TRUE);
  EXPECT_FALSE(t.editor().edit.autoAppend);
}

}  // namespace
}  // namespace quern
