/*
 * Drives redisplay on a headless front end and checks the glass: how characters become cells, how
 * a window scrolls to its dot, which cells an update writes, their colours, and how the grid
 * follows the front end's size. Tests of output volume first draw the screen, then poison() the
 * glass, make one change and call update(); cells that still hold the poison byte were not
 * written. The poison touches only the glass, so redisplay still compares against the rows it
 * keeps itself.
 */
#include <gtest/gtest.h>

#include "core/line.h"
#include "display/display.h"
#include "display_support.h"

namespace quern {
namespace {

using test::drawn;
using test::drawn_span;
using test::poison;
using test::row_text;
using test::rtrim;
using test::show;
using test::TestEditor;

struct RowCase {
  const char* what;
  const char* text;  // one line, '|' marks the point
  int left;
  int tabWidth;
  std::string row;  // first text row, trailing blanks dropped
};

TEST(ScreenRows, LineIsShownCellByCell) {
  const RowCase cases[] = {
      {"long line cut at the right edge", "|abcdefghijklmnopqrstuvwxyz", 0, 8, "abcdefghijklmnopqrst"},
      {"tab from column 5 to 8", "abcde\tX|", 0, 8, "abcde   X"},
      {"tab under a scroll of 6", "abcde\tX|", 6, 8, "  X"},
      {"tab width 4", "ab\tc\td|", 0, 4, "ab  c   d"},
      {"escape is two columns", "a\x1b" "b|", 0, 8, "a^[b"},
      {"control-A", "\x01|", 0, 8, "^A"},
      {"delete is itself", "a\x7f" "b|", 0, 8, "a\x7f" "b"},
      {"high byte is its Latin-1 character", "caf\xe9!|", 0, 8, "caf\xc3\xa9!"},
      {"control pair cut by the left column", "\x01" "bc|", 1, 8, "Abc"},
      {"control pair cut by the right edge", "xxxxxxxxxxxxxxxxxxx\x01|", 0, 8, "xxxxxxxxxxxxxxxxxxx^"},
      {"scrolled past the whole line", "abc|", 10, 8, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestEditor t(6, 20);
    // Otherwise redisplay could move the left column to suit the dot and undo the case's scroll.
    t.editor().display.horizontalScroll = false;
    t.editor().display.tabWidth = c.tabWidth;
    t.load(c.text);
    // A character cut by the left column shows what is left of it. With a scroll of 6, the tab
    // over columns 5 to 7 leaves two blanks and X lands in column 2; with a scroll of 1, ^A leaves
    // its A.
    t.window()->leftColumn = c.left;
    show(t);
    EXPECT_EQ(rtrim(t.fe().grid[0]), c.row);
    // A line too long for the row is cut there and does not continue on the next one.
    EXPECT_EQ(rtrim(t.fe().grid[1]), "");
  }
}

// caretCol is the dot's display column minus the final left column, as in 200 - 122 = 78.
struct ScrollCase {
  const char* what;
  std::string text;
  bool horizontalScroll;
  int initialLeft;
  int left;
  int caretCol;
};

// The digit in column i is i % 10, so the first cell of a scrolled row tells where it starts. The
// point mark goes before digit number `point`; a point equal to n would leave no mark.
std::string digits(int n, int point) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i == point) s += '|';
    s += static_cast<char>('0' + i % 10);
  }
  return s;
}

TEST(ScreenRows, HorizontalScrollKeepsTheDotVisible) {
  // In 80 columns the dot may stand no further right than column 78. Beyond that the left column
  // becomes the dot's column minus 78, so 79 gives 1; a dot left of the window becomes the left
  // column itself. With scrolling off the caret column is not cut to the screen and stays 200.
  const ScrollCase cases[] = {
      {"dot at column 200", digits(250, 200), true, 0, 122, 78},
      {"scrolling off", digits(250, 200), false, 0, 0, 200},
      {"dot left of the window", digits(250, 10), true, 150, 10, 0},
      {"dot on the last usable column", digits(250, 78), true, 0, 0, 78},
      {"dot one column further", digits(250, 79), true, 0, 1, 78},
      {"tabs count by display column", std::string(25, '\t') + "|x", true, 0, 122, 78},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestEditor t;
    t.editor().display.horizontalScroll = c.horizontalScroll;
    t.load(c.text);
    t.window()->leftColumn = c.initialLeft;
    show(t);
    EXPECT_EQ(t.window()->leftColumn, c.left);
    EXPECT_EQ(t.editor().display.cursorWindowColumn, c.caretCol);
    EXPECT_EQ(t.fe().caretRow, 0);
    EXPECT_EQ(t.fe().caretCol, c.caretCol);
    // The row starts at the left column, and the mode line says it is scrolled.
    Line* lp = t.window()->dotLine;
    // For the digit lines, byte offset and column are the same, so the left column indexes the
    // text directly. That fails for the line of tabs, whose first cell is a blank.
    char first = c.left < lp->used && lp->get(0) != '\t' ? static_cast<char>(lp->get(c.left)) : ' ';
    EXPECT_EQ(t.fe().grid[0][0], first);
    EXPECT_EQ(t.fe().grid[23][0], c.left ? '<' : '-');
  }
}

TEST(ScreenRows, TabsShowTheCharacterAfterThemWhereTheDotIs) {
  TestEditor t;
  t.load(std::string(25, '\t') + "|x");
  show(t);
  // The 25 tabs end at column 200 and the window starts at 122, which puts x on 200 - 122 = 78.
  EXPECT_EQ(t.fe().grid[0][78], 'x');
  EXPECT_EQ(rtrim(t.fe().grid[0]), std::string(78, ' ') + "x");
}

// A positive reframeRow counts rows from the top starting at 1, a negative one counts from the
// bottom with -1 the last, and 0 asks for the centre. Values beyond the window are cut to its
// first or last row.
struct ReframeCase {
  const char* what;
  int dotLine;
  int reframeRow;
  int64_t top;
  int dotRow;
};

TEST(ScreenReframe, PutsTheDotLineOnTheAskedRow) {
  const ReframeCase cases[] = {
      {"last row", 50, -1, 28, 22},       {"centre", 50, 0, 39, 11},
      {"first row", 50, 1, 50, 0},        {"third row", 50, 3, 48, 2},
      {"cut to the window", 50, 100, 28, 22}, {"far from the bottom", 50, -100, 50, 0},
      {"centre near the top", 3, 0, 1, 2}, {"last row near the top", 3, -1, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestEditor t;
    t.load(test::lines(100));
    show(t);
    test::put_dot(t, c.dotLine, 0);
    t.window()->reframeRow = c.reframeRow;
    t.window()->flags |= WF_FORCE;
    update();
    EXPECT_EQ(line_number(t.buffer(), t.window()->topLine), c.top);
    EXPECT_EQ(t.fe().caretRow, c.dotRow);
    EXPECT_EQ(rtrim(t.fe().grid[static_cast<size_t>(c.dotRow)]), "line " + std::to_string(c.dotLine));
    // The request is used up by the update, so it cannot steer a later reframe.
    EXPECT_EQ(t.window()->reframeRow, 0);
  }
}

TEST(ScreenReframe, OnlyWhenTheDotLeavesTheWindow) {
  TestEditor t;
  t.load("|" + test::lines(100));
  show(t);
  test::put_dot(t, 23, 0);  // the last row still shows it
  update();
  EXPECT_EQ(line_number(t.buffer(), t.window()->topLine), 1);
  EXPECT_EQ(t.fe().caretRow, 22);
  test::put_dot(t, 24, 0);  // one below: centred
  update();
  EXPECT_EQ(line_number(t.buffer(), t.window()->topLine), 24 - 11);
  EXPECT_EQ(rtrim(t.fe().grid[0]), "line 13");
  EXPECT_EQ(t.fe().caretRow, 11);
}

TEST(ScreenReframe, EndOfBufferShowsBlankRowsBelowTheText) {
  TestEditor t;
  t.load(test::lines(30) + "|");
  show(t);
  // The dot is on the empty row after the last line, centred.
  EXPECT_EQ(line_number(t.buffer(), t.window()->topLine), 20);
  EXPECT_EQ(rtrim(t.fe().grid[9]), "line 29");
  EXPECT_EQ(rtrim(t.fe().grid[10]), "line 30");
  EXPECT_EQ(rtrim(t.fe().grid[11]), "");
  EXPECT_EQ(rtrim(t.fe().grid[22]), "");
  EXPECT_EQ(t.fe().caretRow, 11);
}

TEST(ScreenOutput, TypingRedrawsOnlyTheTailOfItsRow) {
  TestEditor t;
  t.load("hello| world\nsecond line\n");
  show(t);
  // The first key also changes the mode line, as the buffer becomes changed, and gives the row its
  // touched colour. Drawing that before the poison leaves only the second key's own output to
  // measure.
  t.keys("x");
  update();
  poison(t);
  t.keys("y");
  update();
  // Columns 0 to 4 still hold poison on the glass, so the comparison starts at 5.
  EXPECT_EQ(t.fe().grid[0].substr(5, 9), "xy world ");
  // The kept row is complete although the glass was only partly redrawn.
  EXPECT_EQ(rtrim(row_text(t.editor().display.pscreen[0])), "helloxy world");
  // One column before the first difference to the right edge.
  EXPECT_EQ(drawn(t, 0), drawn_span(80, 5, 80));
  for (int r = 1; r < 23; ++r) EXPECT_EQ(drawn(t, r), drawn_span(80, 0, 0)) << "row " << r;
  // The mode line did not change: only its last cell is drawn again.
  EXPECT_EQ(drawn(t, 23), drawn_span(80, 79, 80));
  EXPECT_EQ(drawn(t, 24), drawn_span(80, 0, 0)) << "the echo row is not ours";
  EXPECT_EQ(t.fe().caretCol, 7);
}

TEST(ScreenOutput, RowsFlaggedChangedWithTheSameTextRedrawTheirLastColumn) {
  TestEditor t;
  t.load("one\n|two\nthree\n");
  show(t);
  poison(t);
  // WF_HARD has the rows built again, but comparing them with the kept ones finds no difference,
  // which limits the output to column 79.
  mark_windows(WF_HARD);
  update();
  for (int r = 0; r < 24; ++r) EXPECT_EQ(drawn(t, r), drawn_span(80, 79, 80)) << "row " << r;
}

TEST(ScreenOutput, GarbagedScreenIsRepaintedWholeExceptTheEchoRow) {
  TestEditor t;
  t.load("one\n|two\n");
  show(t);
  // The glass now differs from the rows redisplay keeps. A comparing update would leave the poison
  // standing; a garbaged screen must be painted without relying on that comparison.
  poison(t);
  set_screen_garbaged();
  update();
  for (int r = 0; r < 24; ++r) EXPECT_EQ(drawn(t, r), drawn_span(80, 0, 80)) << "row " << r;
  EXPECT_EQ(drawn(t, 24), drawn_span(80, 0, 0));
  EXPECT_EQ(rtrim(t.fe().grid[1]), "two");
  EXPECT_FALSE(t.editor().display.garbaged);
}

TEST(ScreenOutput, NewLineRedrawsTheRowsBelow) {
  TestEditor t;
  t.load("ab|cd\nnext\n");
  show(t);
  // C-q makes C-j insert a plain newline, whatever command the key is bound to.
  t.keys("C-q C-j");
  update();
  EXPECT_EQ(rtrim(t.fe().grid[0]), "ab");
  EXPECT_EQ(rtrim(t.fe().grid[1]), "cd");
  EXPECT_EQ(rtrim(t.fe().grid[2]), "next");
  EXPECT_EQ(t.fe().caretRow, 1);
  EXPECT_EQ(t.fe().caretCol, 0);
}

TEST(ScreenColours, TouchedLinesAndModeLines) {
  TestEditor t;
  t.load("|first\nsecond\n");
  show(t);
  t.keys("x");
  update();
  // A reference, so the checks after the later update read the new colours.
  auto& colours = t.fe().colors;
  for (int c = 0; c < 80; ++c) {
    ASSERT_EQ(colours[0][static_cast<size_t>(c)], COLOR_TOUCHED) << "column " << c;
    ASSERT_EQ(colours[1][static_cast<size_t>(c)], COLOR_TEXT) << "column " << c;
    ASSERT_EQ(colours[23][static_cast<size_t>(c)], COLOR_MODE) << "column " << c;
  }
  // Turned off, the touched line goes back to the text colour.
  t.editor().display.showTouched = false;
  // Writing the setting marks no window, so the redraw has to be asked for.
  mark_windows(WF_HARD);
  update();
  // Column 79 is drawn even for an unchanged row. Column 0 is the one that shows that a change of
  // colour alone counts as a difference.
  EXPECT_EQ(colours[0][0], COLOR_TEXT);
  EXPECT_EQ(colours[0][79], COLOR_TEXT);
}

struct GridCase {
  int feRows;
  int feCols;
  int rows;
  int cols;
  bool limitMessage;
};

TEST(ScreenOpen, GridIsCutToTheLimits) {
  // The limits are 500 rows and 1000 columns. Exceeding one of them is enough for the message,
  // exceeding both still gives one box, and a size exactly at the limit gives none. A size of zero
  // falls back to 25 by 80.
  const GridCase cases[] = {
      {600, 1200, 500, 1000, true}, {501, 80, 500, 80, true}, {30, 1000, 30, 1000, false},
      {0, 0, 25, 80, false},  // a minimised window
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.feRows << "x" << c.feCols);
    TestEditor t(c.feRows, c.feCols);
    screen_open();
    const DisplayState& ds = t.editor().display;
    EXPECT_EQ(ds.rows, c.rows);
    EXPECT_EQ(ds.cols, c.cols);
    // The echo row has no row in vscreen, hence one less than the screen.
    EXPECT_EQ(ds.vscreen.size(), static_cast<size_t>(c.rows - 1));
    if (c.limitMessage) {
      ASSERT_EQ(t.fe().boxes.size(), 1u);
      EXPECT_EQ(t.fe().boxes[0], "Internal limit: max rows/cols reached.");
    } else {
      EXPECT_TRUE(t.fe().boxes.empty());
    }
  }
}

TEST(ScreenOpen, NothingIsDrawnPastTheLimit) {
  TestEditor t(600, 1200);
  t.load("|text\n");
  poison(t);
  update();
  EXPECT_EQ(t.fe().grid[0].substr(0, 4), "text");
  // Past the grid the glass is only erased.
  EXPECT_EQ(t.fe().grid[0].substr(1000), std::string(200, ' '));
  // Row 499 is the echo row of the 500-row grid, which update() leaves alone; the rows after it
  // lie outside the grid.
  for (int r = 499; r < 600; ++r) EXPECT_EQ(drawn(t, r), std::string(1200, '.')) << "row " << r;
}

TEST(ScreenOpen, ResizeTakesTheNewSizeAndRepaints) {
  TestEditor t;
  t.load("|text\n");
  update();
  t.fe().resize(30, 100);
  EXPECT_TRUE(screen_resize());
  EXPECT_TRUE(t.editor().display.garbaged);
  EXPECT_EQ(t.editor().display.vscreen.size(), 29u);
  // 28 text rows, the mode line on row 28 and the echo row on 29 fill the 30 rows.
  t.window()->rows = 28;  // as the window layout would do
  update();
  EXPECT_EQ(rtrim(t.fe().grid[0]), "text");
  EXPECT_EQ(t.fe().grid[28].size(), 100u);
  EXPECT_EQ(t.fe().grid[28][99], '-');
  // The ruler stays at column 79 on a wider screen, and dashes go on past it to the edge.
  EXPECT_EQ(t.fe().grid[28][79], '|');
}

struct BarCase {
  const char* what;
  int lineCount;
  int dotLine;
  int lineLength;
  int left;
  ScrollBarState vbar;
  ScrollBarState hbar;
};

TEST(ScreenScrollBars, RangeAndPosition) {
  const BarCase cases[] = {
      {"short buffer, short line", 50, 20, 40, 0, {1, 50, 20}, {1, 40, 0}},
      {"long buffer", 200, 150, 40, 0, {1, 100, 75}, {1, 40, 0}},
      {"long line scrolled", 200, 1, 200, 122, {1, 100, 0}, {1, 100, 61}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestEditor t;
    // The dot is at offset 0, so with scrolling on, a left column of 122 would be pulled back to
    // it.
    t.editor().display.horizontalScroll = false;
    std::string text;
    for (int i = 1; i <= c.lineCount; ++i) text += std::string(static_cast<size_t>(c.lineLength), 'a') + "\n";
    t.load(text);
    test::put_dot(t, c.dotLine, 0);
    t.window()->leftColumn = c.left;
    show(t);
    const DisplayState& ds = t.editor().display;
    EXPECT_EQ(ds.vbar.max, c.vbar.max);
    EXPECT_EQ(ds.vbar.pos, c.vbar.pos);
    EXPECT_EQ(ds.hbar.max, c.hbar.max);
    EXPECT_EQ(ds.hbar.pos, c.hbar.pos);
  }
}

}  // namespace
}  // namespace quern
