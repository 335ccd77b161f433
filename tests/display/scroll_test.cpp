// Scrolling by pages, lines and columns, and placing the dot or the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "core/line.h"
#include "display/display.h"
#include "display/scroll.h"
#include "display/window.h"
#include "display_support.h"
#include "minibuffer/prompt.h"

namespace quern {
namespace {

using test::lines;
using test::nth_line;
using test::show;
using test::TestEditor;

// Turns a line pointer into its line number, counted from 1, so that a failed expectation shows a
// number and not an address.
int64_t number(TestEditor& t, Line* lp) { return line_number(t.buffer(), lp); }

// `n` lines in a window of `screenRows - 2` rows, its top on line `top` and
// its dot on line `dot` at `offset`, drawn.
void start(TestEditor& t, int n, int top, int dot, int32_t offset = 0) {
  // The text must be loaded first, because nth_line and put_dot look their lines up in it. The top
  // asked for survives show only when the dot is in view. With top 1 and dot 50 in 20 rows,
  // redisplay moves the top to bring the dot into sight.
  t.load(lines(n));
  t.window()->topLine = nth_line(t.buffer(), top);
  test::put_dot(t, dot, offset);
  show(t);
}

struct PageCase {
  // Names the row in the failure trace.
  const char* what;
  // The whole screen, including one mode line and the echo row, so 22 gives 20 rows of text.
  int screenRows;
  int top;
  int dot;
  int32_t offset;
  // Typed through the key bindings, so an argument such as C-u 5 is parsed as well.
  const char* keys;
  int wantTop;
  int wantDot;
  int32_t wantOffset;
};

TEST(Scroll, PagesAndLines) {
  const PageCase cases[] = {
      {"20 rows scroll 18 lines", 22, 1, 5, 3, "C-v", 19, 19, 0},
      {"2 rows scroll 1 line", 4, 1, 1, 0, "C-v", 2, 2, 0},
      {"a count is lines", 22, 1, 5, 0, "C-u 5 C-v", 6, 6, 0},
      {"a negative count scrolls back, the dot to the last row", 22, 30, 35, 0, "M-- C-v", 29, 48, 0},
      {"back a page, the dot on the last row", 22, 30, 35, 4, "M-v", 12, 31, 0},
      {"back past the first line stops there", 22, 5, 10, 0, "M-v", 1, 20, 0},
      {"forward stops at the last line", 22, 90, 95, 0, "C-v", 100, 100, 0},
      {"Page-Down is a page", 22, 1, 5, 3, "Page-Down", 19, 19, 0},
      {"a count takes the dot to the new top as well", 22, 1, 5, 3, "C-u 1 C-v", 2, 2, 0},
      {"an unmoved top leaves a visible dot", 22, 100, 100, 3, "C-v", 100, 100, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new editor for each row, so that no argument or window state is carried over from the row
    // before.
    TestEditor t(c.screenRows, 40);
    start(t, 100, c.top, c.dot, c.offset);
    t.keys(c.keys);
    EXPECT_EQ(number(t, t.window()->topLine), c.wantTop);
    EXPECT_EQ(number(t, t.window()->dotLine), c.wantDot);
    EXPECT_EQ(t.window()->dotOffset, c.wantOffset);
    // Redisplay moves the top when the dot is out of sight, so an unchanged top here shows that
    // the command left the dot inside the new view.
    update();
    EXPECT_EQ(number(t, t.window()->topLine), c.wantTop) << "redisplay keeps the new view";
  }
}

// Unlike the page commands, these leave the dot on its line for as long as that line stays in the
// window.
TEST(Scroll, SingleLineCommands) {
  struct Case {
    const char* what;
    int (*cmd)(int, int);
    // Zero stands for no argument, with n at its default of 1. FF_DIGIT or FF_NEG says that n was
    // given.
    int flags;
    int n;
    int top;
    int dot;
    int wantTop;
    int wantDot;
  };
  const Case cases[] = {
      {"up one, the dot stays", scroll_one_line_up, 0, 1, 10, 15, 11, 15},
      {"up three", scroll_one_line_up, FF_DIGIT, 3, 10, 15, 13, 15},
      {"up, the dot on the top row goes to the new top", scroll_one_line_up, 0, 1, 10, 10, 11, 11},
      {"down one, the dot stays", scroll_one_line_down, 0, 1, 10, 15, 9, 15},
      {"down, the dot on the last row goes to the new last row", scroll_one_line_down, 0, 1, 10, 29, 9, 28},
      {"down with a negative count goes up", scroll_one_line_down, FF_NEG, -2, 10, 15, 12, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestEditor t(22, 40);
    start(t, 100, c.top, c.dot, 2);
    EXPECT_EQ(c.cmd(c.flags, c.n), TRUE);
    EXPECT_EQ(number(t, t.window()->topLine), c.wantTop);
    EXPECT_EQ(number(t, t.window()->dotLine), c.wantDot);
  }
}

// With the yarrow flag set, the dot keeps its offset over a page, where PagesAndLines expects 0.
TEST(Scroll, YarrowKeepsTheColumnOnAPage) {
  TestEditor t(22, 40);
  t.editor().dispatch.yarrow = true;
  start(t, 100, 1, 5, 3);
  t.keys("C-v");
  EXPECT_EQ(number(t, t.window()->dotLine), 19);
  EXPECT_EQ(t.window()->dotOffset, 3);
  t.window()->dotOffset = 7;  // longer than "line 1"
  t.keys("M-v");
  EXPECT_EQ(number(t, t.window()->dotLine), 20);
  EXPECT_EQ(t.window()->dotOffset, 6);
}

TEST(Scroll, EndAndBeginningOfBuffer) {
  TestEditor t(22, 40);
  // The last line is already on the top row, so C-v has nothing to scroll and only the message
  // tells of it.
  start(t, 10, 10, 10, 2);
  t.keys("C-v");
  EXPECT_EQ(t.last_message(), "End of buffer.");
  EXPECT_EQ(number(t, t.window()->topLine), 10);
  EXPECT_EQ(t.window()->dotOffset, 2) << "the dot was in sight";

  // The same editor is loaded again, so messages of the first half are still in its list.
  start(t, 100, 1, 7, 3);
  t.keys("M-v");
  // The whole list is searched, so the message need not be the last one.
  const auto& m = t.messages();
  EXPECT_NE(std::find(m.begin(), m.end(), "Beginning of buffer."), m.end());
  EXPECT_EQ(number(t, t.window()->dotLine), 1);
  EXPECT_EQ(t.window()->dotOffset, 0);
  EXPECT_EQ(number(t, t.window()->topLine), 1);
}

TEST(Scroll, CountsFromOutsideNeverLoop) {
  TestEditor t(22, 40);
  start(t, 100, 50, 55);
  EXPECT_EQ(scroll_up(FF_DIGIT, INT_MIN), TRUE);
  EXPECT_EQ(number(t, t.window()->topLine), 1);
  EXPECT_EQ(scroll_down(FF_DIGIT, INT_MIN), TRUE);
  EXPECT_EQ(number(t, t.window()->topLine), 100);
  EXPECT_EQ(scroll_one_line_down(FF_DIGIT, INT_MIN), TRUE);
}

TEST(Scroll, OtherWindow) {
  TestEditor t(22, 40);
  start(t, 100, 1, 1);
  // With a single window the command fails with FALSE and a message.
  EXPECT_EQ(scroll_other_window(0, 1), FALSE);
  EXPECT_EQ(t.last_message(), "No other window");

  t.keys("C-x 2");
  EditorWindow* home = t.window();
  EditorWindow* other = home->next;
  t.keys("M-C-v");
  // The current window must still be the same one after the other has been scrolled.
  EXPECT_EQ(t.window(), home);
  EXPECT_EQ(number(t, home->topLine), 1);
  // A page of 10 rows is 10 - 2 = 8 lines, so the top goes from 1 to 9.
  EXPECT_EQ(number(t, other->topLine), 9) << "a page of the 10-row window";
  EXPECT_EQ(number(t, other->dotLine), 9);
  EXPECT_EQ(number(t, home->dotLine), 1);
}

// The screen row of the dot after redisplay.
int dot_row(TestEditor& t) {
  // The front end learns the caret's place only when the screen is drawn, so without this the row
  // would be that of the previous drawing.
  update();
  return t.fe().caretRow;
}

TEST(Scroll, RecenterPutsTheDotLineOnTheAskedRow) {
  struct Case {
    const char* keys;
    int dot;
    int row;
  };
  const Case cases[] = {
      {"C-l", 50, 10},
      {"M-0 C-l", 50, 0},
      {"C-u 3 C-l", 50, 3},
      {"M-- C-l", 50, 19},
      {"M-- 3 C-l", 50, 17},
      {"C-u 2 0 0 C-l", 50, 19},  // rows past the window stop at its last row
      {"M-- 2 0 0 C-l", 50, 0},
      {"C-u 3 2 7 6 7 C-l", 50, 19},
      {"M-- C-l", 3, 2},  // the top line stops at the first line
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    TestEditor t(22, 40);
    start(t, 100, 1, c.dot);
    t.keys(c.keys);
    EXPECT_EQ(dot_row(t), c.row);
    EXPECT_EQ(number(t, t.window()->dotLine), c.dot) << "the dot does not move";
  }
}

TEST(Scroll, RecenterRepaintsTheWholeScreen) {
  TestEditor t(22, 40);
  start(t, 100, 1, 50);
  // After this, drawn reports '#' for each cell that is painted again, which tells a full repaint
  // from one that skips unchanged rows.
  test::poison(t);
  t.keys("C-l");
  update();
  EXPECT_EQ(test::drawn(t, 0), std::string(40, '#'));
  // Rows 0 to 19 hold text, so row 20 is the mode line.
  EXPECT_EQ(test::drawn(t, 20), std::string(40, '#')) << "the mode line too";
}

TEST(Scroll, LineToTopAndBottom) {
  TestEditor t(22, 40);
  start(t, 100, 1, 50);
  EXPECT_EQ(line_to_top(0, 1), TRUE);
  EXPECT_EQ(dot_row(t), 0);
  // The dot line stays 50, so the top has to become 50 - 19 = 31.
  EXPECT_EQ(line_to_bottom(0, 1), TRUE);
  EXPECT_EQ(dot_row(t), 19);
}

TEST(Scroll, CursorToTopBottomAndCenter) {
  struct Case {
    const char* what;
    int (*cmd)(int, int);
    int lines;
    int top;
    int32_t offset;
    int wantDot;
    int32_t wantOffset;
  };
  const Case cases[] = {
      {"to the top", cursor_to_top, 100, 10, 4, 10, 4},
      {"to the top, offset cut", cursor_to_top, 100, 10, 9, 10, 7},
      {"to the bottom", cursor_to_bottom, 100, 10, 4, 29, 4},
      {"to the bottom, offset cut", cursor_to_bottom, 100, 10, 9, 29, 7},
      {"to the bottom of a short buffer", cursor_to_bottom, 100, 95, 4, 100, 4},
      {"to the centre", cursor_to_center, 100, 10, 4, 20, 0},
      {"to the centre of a short buffer", cursor_to_center, 100, 95, 4, 100, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestEditor t(22, 40);
    t.load(lines(c.lines));
    t.window()->topLine = nth_line(t.buffer(), c.top);
    t.window()->dotLine = nth_line(t.buffer(), 1);
    t.window()->dotOffset = c.offset;
    EXPECT_EQ(c.cmd(0, 1), TRUE);
    EXPECT_EQ(number(t, t.window()->dotLine), c.wantDot);
    EXPECT_EQ(t.window()->dotOffset, c.wantOffset);
    // The dot is inside the window by now, so redisplay has no reason to move the top.
    update();
    EXPECT_EQ(number(t, t.window()->topLine), c.top) << "the view stays";
  }
}

// ---- horizontal

struct HCase {
  const char* what;
  int (*cmd)(int, int);
  // FF_RAND makes n a number of columns to move by, and FF_DIGIT makes it the column to go to.
  int flags;
  int n;
  int left;
  bool on;
  // FALSE when scrolling is switched off, and also when a move to the right is cut short at column
  // 0. Going to a column below 0 by FF_DIGIT ends at 0 with TRUE.
  int status;
  int wantLeft;
};

TEST(Scroll, LeftAndRightColumns) {
  // Scrolling left raises the left column and scrolling right lowers it, so left by -2 from 5
  // gives 3.
  const HCase cases[] = {
      {"left by 3", scroll_left, FF_RAND, 3, 0, true, TRUE, 3},
      {"right by 2 from 2", scroll_right, FF_RAND, 2, 2, true, TRUE, 0},
      {"right by 5 from 2 stops at 0", scroll_right, FF_RAND, 5, 2, true, FALSE, 0},
      {"right at 0", scroll_right, FF_RAND, 1, 0, true, FALSE, 0},
      {"a negative count goes the other way", scroll_left, FF_RAND, -2, 5, true, TRUE, 3},
      {"a digit argument sets the column", scroll_left, FF_DIGIT, 7, 2, true, TRUE, 7},
      {"a digit argument to the right too", scroll_right, FF_DIGIT, 7, 2, true, TRUE, 7},
      {"no column left of 0", scroll_right, FF_DIGIT, -4, 2, true, TRUE, 0},
      {"off: left does nothing", scroll_left, FF_RAND, 3, 0, false, FALSE, 0},
      {"off: right does nothing", scroll_right, FF_DIGIT, 3, 0, false, FALSE, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestEditor t(10, 20);
    t.editor().display.horizontalScroll = c.on;
    t.load(std::string(60, 'x') + "\n" + std::string(30, 'y') + "|" + "\n");
    show(t);
    // Set after show, because drawing may choose its own left column to keep the dot in sight.
    t.window()->leftColumn = c.left;
    // Cleared so that a WF_HSCROLL seen below was raised by the command. It is wanted only if the
    // column changed.
    t.window()->flags = 0;
    EXPECT_EQ(c.cmd(c.flags, c.n), c.status);
    EXPECT_EQ(t.window()->leftColumn, c.wantLeft);
    EXPECT_EQ((t.window()->flags & WF_HSCROLL) != 0, c.wantLeft != c.left);
  }
}

TEST(Scroll, ShiftArrowsScrollTheScreen) {
  TestEditor t(10, 20);
  // The dot sits at column 10 of the second line, far enough from both edges that redisplay
  // accepts the small scrolls below.
  t.load("0123456789012345678901234567890123456789\n" + std::string(10, ' ') + "|x\n");
  show(t);
  t.keys("Shift-Left Shift-Left");
  EXPECT_EQ(t.window()->leftColumn, 2);
  EXPECT_EQ(test::rtrim(t.fe().grid[0]), "23456789012345678901");
  EXPECT_EQ(t.fe().grid[8][0], '<') << "the mode line says the window is scrolled";
  int beeps = t.beeps();
  // From column 2 the first two reach 1 and 0, and the third can only beep.
  t.keys("Shift-Right Shift-Right Shift-Right");
  EXPECT_EQ(t.window()->leftColumn, 0);
  EXPECT_EQ(t.beeps(), beeps + 1) << "the third one had nowhere to go";
}

TEST(Scroll, ScrollingThatRedisplayWouldUndoBeeps) {
  TestEditor t(10, 20);
  // The dot at the left edge: scrolling left would push it out of sight.
  t.load("|" + std::string(60, 'x') + "\n");
  show(t);
  int beeps = t.beeps();
  t.keys("Shift-Left");
  EXPECT_EQ(t.beeps(), beeps + 1);
  // The dot is at column 0, so a left column of 1 hides it and redisplay has to go back to 0.
  update();
  EXPECT_EQ(t.window()->leftColumn, 0) << "redisplay brought the dot back";

  // The dot on the last usable column: scrolling right would do the same.
  t.load(std::string(40, 'x') + "|" + std::string(20, 'x') + "\n");
  show(t);
  // The dot at column 40 in 20 columns gives 40 - 20 + 2 = 22, which puts it on window column 18.
  // One column less would put it on 19, the window's last. The beep below depends on this starting
  // point, hence the assertion.
  ASSERT_EQ(t.window()->leftColumn, 22);
  beeps = t.beeps();
  t.keys("Shift-Right");
  EXPECT_EQ(t.beeps(), beeps + 1);

  // Anywhere else they scroll without a sound.
  t.load(std::string(30, 'x') + "|" + std::string(30, 'x') + "\n");
  // The dot at column 30 is then in the middle, on window column 10, with room on both sides.
  t.window()->leftColumn = 20;
  show(t);
  beeps = t.beeps();
  t.keys("Shift-Left Shift-Right");
  EXPECT_EQ(t.beeps(), beeps);
}

TEST(Scroll, HorizontalScrollSwitch) {
  struct Case {
    const char* answer;
    bool before;
    int status;
    bool after;
    const char* message;  // empty: none after the prompt
  };
  // An answer of "1" enables and the other texts here disable, even "x". Bare RET and C-g leave
  // the switch as it was and differ only in the status.
  const Case cases[] = {
      {"1 RET", false, TRUE, true, "Horizontal scrolling is enabled."},
      {"0 RET", true, TRUE, false, "Horizontal scrolling is disabled."},
      {"x RET", true, TRUE, false, "Horizontal scrolling is disabled."},
      {"RET", true, FALSE, true, ""},
      {"C-g", true, ABORT, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    TestEditor t(10, 80);
    t.editor().display.horizontalScroll = c.before;
    // The dot stays in view at left column 2, so that redrawing the window
    // while the question waits leaves the column alone.
    t.load("abc|def\n");
    t.window()->leftColumn = 2;
    // The question is on the echo row when the answer is asked for.
    std::string asked;
    // The answer is queued only once the editor waits for input, so the prompt is already drawn
    // and can be read from the screen. The check on asked keeps a later idle call from queueing
    // the answer twice.
    t.fe().onIdle = [&] {
      if (!asked.empty()) return;
      asked = test::rtrim(t.fe().grid[9]);
      t.queue(c.answer);
    };
    // Compared below to show that a prompt given up or left empty adds no message.
    size_t before = t.messages().size();
    EXPECT_EQ(set_horizontal_scroll(0, 1), c.status);
    EXPECT_EQ(asked, std::string("Horizontal scrolling is ") + (c.before ? "en" : "dis") +
                         "abled. (1 to enable, 0 to disable):");
    EXPECT_EQ(t.editor().display.horizontalScroll, c.after);
    if (*c.message) {
      EXPECT_EQ(t.last_message(), c.message);
    } else {
      EXPECT_EQ(t.messages().size(), before) << "no message";
    }
    EXPECT_EQ(t.window()->leftColumn, c.after ? 2 : 0) << "a window turned off is at its left edge";
  }
}

TEST(Scroll, HorizontalScrollSwitchTakesQueuedAnswers) {
  TestEditor t(10, 80);
  // No keys are queued here, so the prompt has to take its answer from this list. Each
  // answers_begin is closed by answers_end before the next list is given.
  answers_begin({"0"});
  EXPECT_EQ(set_horizontal_scroll(0, 1), TRUE);
  EXPECT_FALSE(t.editor().display.horizontalScroll);
  answers_end();
  answers_begin({""});
  EXPECT_EQ(set_horizontal_scroll(0, 1), FALSE);
  EXPECT_FALSE(t.editor().display.horizontalScroll) << "an empty answer changes nothing";
  answers_end();
}

// ---- smooth scroll

TEST(Scroll, SmoothScrollFollowsTheDotLineByLine) {
  struct Case {
    const char* what;
    bool smooth;
    int flags;
    int top;
    int dot;  // where the motion took the dot
    bool forward;
    int wantTop;
  };
  const Case cases[] = {
      {"one line past the last row", true, 0, 1, 21, true, 2},
      {"three lines past the last row", true, 0, 1, 23, true, 4},
      {"one line above the top", true, 0, 10, 9, false, 9},
      {"off: redisplay centres the dot line", false, 0, 1, 21, true, 11},
      {"called by a command: redisplay centres it", true, FF_RAND, 1, 21, true, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestEditor t(22, 40);
    t.editor().display.smoothScroll = c.smooth;
    start(t, 100, c.top, 15);
    // Moves the dot without a redisplay, the state a motion command leaves behind.
    t.window()->dotLine = nth_line(t.buffer(), c.dot);
    smooth_scroll_follow(c.flags, c.forward);
    EXPECT_EQ(number(t, t.window()->dotLine), c.dot) << "the dot stays where the motion put it";
    // When it follows, the function has set the top itself before any update. Otherwise it only
    // raises WF_MOVE and leaves the choice of top to redisplay.
    if (c.smooth && !(c.flags & FF_RAND)) {
      EXPECT_EQ(number(t, t.window()->topLine), c.wantTop);
    } else {
      EXPECT_TRUE(t.window()->flags & WF_MOVE);
      update();
      EXPECT_EQ(number(t, t.window()->topLine), c.wantTop);
    }
  }
}

TEST(Scroll, SmoothScrollDrawsEachStep) {
  TestEditor t(22, 40);
  t.editor().display.smoothScroll = true;
  start(t, 100, 1, 15);
  t.window()->dotLine = nth_line(t.buffer(), 23);
  smooth_scroll_follow(0, true);
  EXPECT_EQ(test::rtrim(t.fe().grid[0]), "line 3") << "the step before the last is on the screen";
  update();
  EXPECT_EQ(test::rtrim(t.fe().grid[0]), "line 4");
  EXPECT_EQ(t.fe().caretRow, 19);
}

TEST(Scroll, ToggleSmoothScroll) {
  TestEditor t(22, 40);
  // The switch is off in a new editor, so the first call turns it on and the second off, both
  // without a message.
  EXPECT_EQ(toggle_smooth_scroll(0, 1), TRUE);
  EXPECT_TRUE(t.editor().display.smoothScroll);
  EXPECT_EQ(toggle_smooth_scroll(0, 1), TRUE);
  EXPECT_FALSE(t.editor().display.smoothScroll);
  EXPECT_TRUE(t.messages().empty());
}

}  // namespace
}  // namespace quern
