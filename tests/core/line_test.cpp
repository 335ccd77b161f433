/*
 * Checks the primitives that insert, split, delete, join, free and replace text in a buffer's
 * lines, and the line numbers that must stay right through them. The tests set positions in a
 * loaded text (the point, the mark, another window's point, a register), edit through the current
 * window, and look at where the positions went. An edit can put a new Line in place of an old one,
 * so lines are looked up again afterwards.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/kill.h"
#include "core/line.h"
#include "support/harness.h"

namespace quern {
namespace {

// A second window on the current buffer, as a split would make.
struct SecondWindow {
  // A point on the header line stands at the end of the buffer, the one place there is in an empty
  // buffer. The window count goes up with the window list, since the two must agree.
  explicit SecondWindow(test::TestEditor& t) {
    wp = new EditorWindow;
    wp->buffer = t.buffer();
    wp->topLine = t.buffer()->headerLine->next;
    wp->dotLine = t.buffer()->headerLine;
    t.buffer()->windowCount++;
    t.window()->next = wp;
  }
  void put(Line* lp, int32_t offset) {
    wp->dotLine = lp;
    wp->dotOffset = offset;
  }
  EditorWindow* wp;  // owned by the editor's window list
};

// Numbers start at 1 and the range is not checked: the chain is a ring through the header line, so
// one step past the last line gives the header, and the next the first line again.
Line* nth_line(Buffer* bp, int n) {
  Line* lp = bp->headerLine->next;
  while (--n > 0) lp = lp->next;
  return lp;
}

// Walks from the top as an independent check on line_number. The target must be in this buffer, or
// the loop would not end.
int64_t counted_number(Buffer* bp, Line* target) {
  int64_t n = 1;
  for (Line* lp = bp->headerLine->next; lp != target; lp = lp->next) ++n;
  return n;
}

TEST(LineInsert, IntoEmptyBufferCreatesTheFirstLine) {
  test::TestEditor t;
  SecondWindow other(t);
  EXPECT_EQ(line_insert_chars(3, 'x'), TRUE);
  EXPECT_EQ(t.state(), "xxx|\n");
  EXPECT_EQ(other.wp->dotLine, t.buffer()->headerLine->next);
  EXPECT_EQ(other.wp->dotOffset, 0);
  EXPECT_TRUE(t.buffer()->flags & BF_CHANGED);
  EXPECT_TRUE(t.editor().dispatch.thisFlags & CF_STATE);
  EXPECT_TRUE(other.wp->flags & WF_HARD);
}

TEST(LineInsert, ShiftsOnlyPositionsAfterThePoint) {
  // Long enough to force the line to be reallocated.
  test::TestEditor t;
  t.load("ab|cd\n", '|', '^');
  SecondWindow other(t);
  Line* lp = nth_line(t.buffer(), 1);
  other.put(lp, 3);
  t.window()->markLine = lp;
  t.window()->markOffset = 1;
  EXPECT_EQ(line_insert_text(std::string(40, '-')), TRUE);
  EXPECT_EQ(t.state('|', '^'), "a^b" + std::string(40, '-') + "|cd\n");
  EXPECT_EQ(other.wp->dotLine, t.buffer()->headerLine->next);
  // The text went in at offset 2, so a point at 3 moves by 40 to 43, while the mark at 1 stays.
  EXPECT_EQ(other.wp->dotOffset, 43);
  EXPECT_TRUE(t.buffer()->headerLine->next->flags & LINE_TOUCHED);
}

// A position at or after the split goes to the second line, less the offset of the split: in
// ab|cd, 3 becomes 3 - 2 = 1, while 1 stays on the first line.
TEST(LineSplit, AtStartMiddleAndEnd) {
  struct Case {
    const char* before;
    int otherOffset;       // another window's point on line 1
    const char* after;
    int otherLine, otherAt;  // where that point ends up
  } cases[] = {
      {"|abc\n", 0, "\n|abc\n", 2, 0},
      {"ab|cd\n", 1, "ab\n|cd\n", 1, 1},
      {"ab|cd\n", 3, "ab\n|cd\n", 2, 1},
      {"abc|\n", 3, "abc\n|\n", 2, 0},
      {"abc|\n", 1, "abc\n|\n", 1, 1},
  };
  for (const auto& c : cases) {
    test::TestEditor t;
    t.load(c.before);
    SecondWindow other(t);
    other.put(nth_line(t.buffer(), 1), c.otherOffset);
    EXPECT_EQ(line_newline(), TRUE);
    EXPECT_EQ(t.state(), c.after) << c.before;
    EXPECT_EQ(other.wp->dotLine, nth_line(t.buffer(), c.otherLine)) << c.before;
    EXPECT_EQ(other.wp->dotOffset, c.otherAt) << c.before;
  }
}

TEST(LineSplit, CompactionKeepsEveryPosition) {
  test::TestEditor t;
  t.load("|\n");
  line_insert_text(std::string(200, 'a'));
  Line* lp = t.window()->dotLine;
  auto& regs = t.editor().text.registers;
  regs = std::make_unique<std::array<PointRegister, 10>>();
  (*regs)[0] = {t.buffer(), lp, 5, "", false};
  t.window()->markLine = lp;
  t.window()->markOffset = 3;
  t.window()->dotOffset = 10;
  ASSERT_EQ(line_newline(), TRUE);
  Line* first = nth_line(t.buffer(), 1);
  EXPECT_LT(first->size, 100) << "the short head of a split line is compacted";
  EXPECT_EQ((*regs)[0].line, first);
  EXPECT_EQ((*regs)[0].offset, 5);
  EXPECT_FALSE((*regs)[0].adjusted);
  EXPECT_EQ(t.window()->markLine, first);
  EXPECT_EQ(t.window()->markOffset, 3);
}

TEST(LineDelete, AtTheEndsOfTheBuffer) {
  test::TestEditor t;
  t.load("ab\ncd|\n");
  EXPECT_EQ(line_delete(1, KILL_NONE, true), FALSE);
  EXPECT_EQ(t.state(), "ab\ncd|\n");

  t.load("a|b\ncd\n");
  // FALSE does not mean that nothing happened: the delete takes b, the newline and cd, and fails
  // only at the last newline, which stays.
  EXPECT_EQ(line_delete(100, KILL_NONE, true), FALSE);
  EXPECT_EQ(t.state(), "a|\n");
}

TEST(LineDelete, OtherWindowsPointsFollowTheText) {
  test::TestEditor t;
  t.load("|abcdef\n");
  SecondWindow other(t);
  // The delete takes offsets 1 to 3. A point behind them moves back by 3 (5 to 2), one inside
  // falls to the start (2 to 1), and one in front stays.
  for (auto [at, expected] : {std::pair{5, 2}, std::pair{2, 1}, std::pair{0, 0}}) {
    t.load("a|bcdef\n");
    other.put(nth_line(t.buffer(), 1), at);
    EXPECT_EQ(line_delete(3, KILL_NONE, true), TRUE);
    EXPECT_EQ(t.state(), "a|ef\n");
    EXPECT_EQ(other.wp->dotOffset, expected) << "other point at " << at;
  }
}

TEST(LineDelete, ReadOnlyBufferRefusesAGuardedDelete) {
  test::TestEditor t;
  t.load("|abc\n");
  t.buffer()->flags |= BF_READONLY;
  EXPECT_EQ(line_delete(1, KILL_NONE, true), FALSE);
  EXPECT_EQ(t.last_message(), "Readonly buffer.");
  EXPECT_EQ(t.text(), "abc\n");
}

TEST(LineDelete, KillDirections) {
  test::TestEditor t;
  // A backward kill into an empty kill buffer is the same as a forward one.
  t.load("|ab\ncd\n");
  // One kill runs through the whole test, as the loads between the deletes do not start another.
  // The deleted text lies after the point all three times; the direction picks only the end of the
  // kill that it joins.
  kill_start();
  EXPECT_EQ(line_delete(2, KILL_BACKWARD, true), TRUE);
  EXPECT_EQ(kill_text(), "ab");
  // Forward text goes after, backward text in front; a backward kill over
  // several lines keeps their order.
  t.load("|12\n34\nend\n");
  EXPECT_EQ(line_delete(3, KILL_FORWARD, true), TRUE);
  EXPECT_EQ(kill_text(), "ab12\n");
  t.load("|xy\nz\n");
  EXPECT_EQ(line_delete(4, KILL_BACKWARD, true), TRUE);
  EXPECT_EQ(kill_text(), "xy\nzab12\n");
}

TEST(LineJoin, KeepsPositionsOnTheJoinedLine) {
  test::TestEditor t;
  t.load("ab|\ncd\n");
  SecondWindow other(t);
  Line* second = nth_line(t.buffer(), 2);
  other.put(second, 1);
  auto& regs = t.editor().text.registers;
  regs = std::make_unique<std::array<PointRegister, 10>>();
  (*regs)[3] = {t.buffer(), second, 1, "", false};
  // Deleting the newline puts cd behind the two letters of ab, so offset 1 on the second line
  // becomes 2 + 1 = 3. The register keeps its character and is not flagged.
  EXPECT_EQ(line_delete(1, KILL_NONE, true), TRUE);
  EXPECT_EQ(t.state(), "ab|cd\n");
  EXPECT_EQ(other.wp->dotOffset, 3);
  EXPECT_EQ((*regs)[3].line, nth_line(t.buffer(), 1));
  EXPECT_EQ((*regs)[3].offset, 3);
  EXPECT_FALSE((*regs)[3].adjusted);
  EXPECT_EQ(line_count(t.buffer()), 1);
}

TEST(LineFree, RegistersMoveToTheFollowingLineAndAreFlagged) {
  test::TestEditor t;
  t.load("one\n|two\nthree\n");
  Line* two = nth_line(t.buffer(), 2);
  auto& regs = t.editor().text.registers;
  regs = std::make_unique<std::array<PointRegister, 10>>();
  (*regs)[1] = {t.buffer(), two, 2, "", false};
  line_free(two);
  EXPECT_EQ(t.state(), "one\n|three\n");
  EXPECT_EQ((*regs)[1].line, nth_line(t.buffer(), 2));
  // Unlike in a join, the text the register stood on is gone, and the flag records that.
  EXPECT_TRUE((*regs)[1].adjusted);
}

// The length counts back from the point, a newline as one, so 4 covers ab, the newline and c. The
// replacement takes the case of the match unless REPLACE_KEEP_CASE is given; a match of one
// capital gives Bar, not BAR.
TEST(LineReplace, CaseRuleAndLengths) {
  struct Case {
    const char* before;  // point just after the match
    int len;
    const char* replacement;
    int flags;
    const char* after;
  } cases[] = {
      {"a Foo| b\n", 3, "bar", 0, "a Bar| b\n"},
      {"a FOO| b\n", 3, "bar", 0, "a BAR| b\n"},
      {"a FOO| b\n", 3, "bar", REPLACE_KEEP_CASE, "a bar| b\n"},
      {"a foo| b\n", 3, "bar", 0, "a bar| b\n"},
      {"x F|\n", 1, "bar", 0, "x Bar|\n"},
      {"a longer| b\n", 6, "xy", 0, "a xy| b\n"},
      {"a ab| b\n", 2, "wxyz", 0, "a wxyz| b\n"},
      {"a ab| b\n", 2, "1\n2", 0, "a 1\n2| b\n"},
      {"ab\nc|d\n", 4, "xyz", 0, "xyz|d\n"},
  };
  for (const auto& c : cases) {
    test::TestEditor t;
    t.load(c.before);
    EXPECT_EQ(line_replace(c.len, c.replacement, c.flags), TRUE) << c.before;
    EXPECT_EQ(t.state(), c.after) << c.before << " -> " << c.replacement;
  }
}

TEST(LineNumbers, StayRightAcrossRandomEdits) {
  test::TestEditor t;
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
  t.load(text);
  SecondWindow other(t);
  other.put(nth_line(t.buffer(), 150), 0);
  std::mt19937 rng(7);
  Buffer* bp = t.buffer();
  for (int step = 0; step < 2000; ++step) {
    // Move the point somewhere, ask for numbers of a few lines, edit.
    int64_t count = line_count(bp);
    ASSERT_GT(count, 0);
    Line* lp = nth_line(bp, static_cast<int>(rng() % count) + 1);
    t.window()->dotLine = lp;
    t.window()->dotOffset = static_cast<int32_t>(rng() % (lp->used + 1));
    // Numbers are asked for before each edit, so anything line_number keeps between calls has to
    // survive the edit that follows.
    for (Line* probe : {lp, other.wp->dotLine, nth_line(bp, static_cast<int>(rng() % count) + 1)})
      if (probe != bp->headerLine) ASSERT_EQ(line_number(bp, probe), counted_number(bp, probe)) << step;
    switch (rng() % 4) {
      case 0: line_newline(); break;
      case 1: line_delete(1 + rng() % 12, KILL_NONE, true); break;
      case 2: line_insert_text(std::string(rng() % 30, 'q')); break;
      case 3: if (count > 3) line_free(lp); break;
    }
    // A point left at the end of the buffer goes back to the first line, or the probe above would
    // skip it from then on.
    if (other.wp->dotLine == bp->headerLine) other.put(bp->headerLine->next, 0);
  }
  int64_t n = 0;
  for (Line* lp = bp->headerLine->next; lp != bp->headerLine; lp = lp->next) {
    ++n;
    ASSERT_EQ(line_number(bp, lp), n);
  }
  EXPECT_EQ(line_count(bp), n);
  // The header line counts as the line after the last.
  EXPECT_EQ(line_number(bp, bp->headerLine), n + 1);
}

}  // namespace
}  // namespace quern
