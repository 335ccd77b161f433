// Mouse clicks and drags in the window, carried out by %-mouse.
#include <gtest/gtest.h>

#include <algorithm>

#include <QtCore/QTimer>
#include <QtTest/QTest>

#include "core/kill.h"
#include "display/display.h"
#include "winfront/win_support.h"

namespace quern {
namespace {

// The centre of a grid cell in widget pixels.
QPoint cell(test::WinEditor& w, int row, int col) {
  // Aiming at the middle keeps the point clear of the cell's edges. With cells of 8 by 16 pixels,
  // row 2 and column 7 give (60, 40).
  const int cw = w.grid().cell_width(), lh = w.grid().line_height();
  return QPoint(col * cw + cw / 2, row * lh + lh / 2);
}

// The buffer text with the point marked by '|'.
std::string with_point(test::WinEditor& w) {
  const EditorWindow* wp = w.editor().text.curwp;
  const Line* header = wp->buffer->headerLine;
  std::string out;
  // The lines form a ring closed by the header, which holds no text of its own, so reaching it
  // again ends the walk.
  for (const Line* lp = header->next; lp != header; lp = lp->next) {
    std::string line(reinterpret_cast<const char*>(lp->text()), static_cast<size_t>(lp->used));
    // The offset may equal the line's length, in which case the mark is appended, as in "third|".
    if (lp == wp->dotLine) line.insert(static_cast<size_t>(wp->dotOffset), "|");
    // The last line gets a newline too, so the expected strings end in "last\n" although no return
    // was typed after it.
    out += line + "\n";
  }
  return out;
}

void load(test::WinEditor& w) {
  // Each \r is the return key. With the dot back at the start, grid row 0 shows "zero" and row 5
  // "last", so rows in the tests count lines from 0.
  w.type("zero\rfirst line\rsecond line here\rthird\rfourth line\rlast");
  w.type("\x1b<");  // M-<
}

TEST(WinMouse, AClickMovesTheDotToTheCell) {
  test::WinEditor w;
  load(w);
  // The seven characters of "second " fill columns 0 to 6, so column 7 is the "l" of "line". The
  // click is just queued; the dot moves in run.
  QTest::mouseClick(&w.grid(), Qt::LeftButton, Qt::NoModifier, cell(w, 2, 7));
  w.run();
  EXPECT_EQ(with_point(w), "zero\nfirst line\nsecond |line here\nthird\nfourth line\nlast\n");
  // Past the end of a line the dot goes to its end.
  QTest::mouseClick(&w.grid(), Qt::LeftButton, Qt::NoModifier, cell(w, 3, 40));
  w.run();
  EXPECT_EQ(with_point(w), "zero\nfirst line\nsecond line here\nthird|\nfourth line\nlast\n");
  EXPECT_EQ(w.editor().echo.messages.back(), "Left-drag for select/copy; Shift left-drag for select/kill.");
}

TEST(WinMouse, ADragCopiesTheTextBetweenItsEndsAndStaysSelected) {
  test::WinEditor w;
  load(w);
  // Column 10 of "second line here" is the last letter of "line", and column 2 of "fourth line"
  // follows "fo". The copy thus runs from "e here" through all of "third" to "fo".
  QTest::mousePress(&w.grid(), Qt::LeftButton, Qt::NoModifier, cell(w, 2, 10));
  QTest::mouseMove(&w.grid(), cell(w, 4, 2));
  QTest::mouseRelease(&w.grid(), Qt::LeftButton, Qt::NoModifier, cell(w, 4, 2));
  w.run();
  EXPECT_EQ(kill_text(), "e here\nthird\nfo");
  EXPECT_EQ(with_point(w), "zero\nfirst line\nsecond line here\nthird\nfo|urth line\nlast\n");
  EXPECT_TRUE(selection_active());
}

TEST(WinMouse, AShiftDragKillsTheText) {
  test::WinEditor w;
  load(w);
  // Going from column 0 of one row to column 0 of the next takes in the newline, so the whole line
  // disappears and no empty one stays behind.
  QTest::mousePress(&w.grid(), Qt::LeftButton, Qt::ShiftModifier, cell(w, 1, 0));
  QTest::mouseMove(&w.grid(), cell(w, 2, 0));
  QTest::mouseRelease(&w.grid(), Qt::LeftButton, Qt::ShiftModifier, cell(w, 2, 0));
  w.run();
  EXPECT_EQ(kill_text(), "first line\n");
  EXPECT_EQ(with_point(w), "zero\n|second line here\nthird\nfourth line\nlast\n");
}

TEST(WinMouse, ReleasingInAnotherWindowCopiesNothing) {
  test::WinEditor w;
  load(w);
  // The literal is split because a hex escape takes in every hex digit that follows: "\x182" would
  // be one character.
  w.type("\x18" "2");  // C-x 2
  const EditorWindow* lower = w.editor().text.wheadp->next;
  // Begins a new kill, so that the empty text expected below can be put down to this drag.
  kill_start();
  QTest::mousePress(&w.grid(), Qt::LeftButton, Qt::NoModifier, cell(w, 1, 0));
  QTest::mouseMove(&w.grid(), cell(w, 2, 0));
  QTest::mouseRelease(&w.grid(), Qt::LeftButton, Qt::NoModifier, cell(w, lower->topRow + 1, 0));
  w.run();
  EXPECT_EQ(kill_text(), "");
  // Searched in the whole list, so the test does not depend on the message being the last one.
  EXPECT_NE(std::find(w.editor().echo.messages.begin(), w.editor().echo.messages.end(), "Different window."),
            w.editor().echo.messages.end());
}

TEST(WinMouse, DraggingAModeLineResizesTheWindows) {
  test::WinEditor w;
  w.type("\x18" "2");  // C-x 2
  EditorWindow* upper = w.editor().text.wheadp;
  const int rows = upper->rows;
  // The mode line is the row right after the window's text rows: with topRow 0 and 11 rows it is
  // grid row 11. Dragging it to row 14 gives the window 14 rows.
  const int modeRow = upper->topRow + upper->rows;
  QTest::mousePress(&w.grid(), Qt::LeftButton, Qt::NoModifier, cell(w, modeRow, 5));
  QTest::mouseMove(&w.grid(), cell(w, modeRow + 3, 5));
  QTest::mouseRelease(&w.grid(), Qt::LeftButton, Qt::NoModifier, cell(w, modeRow + 3, 5));
  w.run();
  EXPECT_EQ(upper->rows, rows + 3);
}

TEST(WinMouse, ADoubleClickSelectsTheWord) {
  test::WinEditor w;
  load(w);
  // Column 9 lies inside "line", which fills columns 7 to 10. The mark goes to its start at 7 and
  // the dot behind its end at 11.
  QTest::mouseDClick(&w.grid(), Qt::LeftButton, Qt::NoModifier, cell(w, 2, 9));
  w.run();
  const EditorWindow* wp = w.editor().text.curwp;
  EXPECT_EQ(with_point(w), "zero\nfirst line\nsecond line| here\nthird\nfourth line\nlast\n");
  // Offsets can be compared only within one line, so the test stops here if the mark is on
  // another.
  ASSERT_EQ(wp->markLine, wp->dotLine);
  EXPECT_EQ(wp->markOffset, 7);
}

TEST(WinMouse, NotWhileAMacroIsRecorded) {
  test::WinEditor w;
  load(w);
  w.type("\x18(");  // C-x (
  // Without this check, a dot that stayed put would not show that recording was the reason.
  ASSERT_TRUE(w.editor().dispatch.macroDefining);
  QTest::mouseClick(&w.grid(), Qt::LeftButton, Qt::NoModifier, cell(w, 2, 3));
  w.run();
  EXPECT_EQ(with_point(w), "|zero\nfirst line\nsecond line here\nthird\nfourth line\nlast\n");
}

}  // namespace
}  // namespace quern

namespace quern {
namespace {

// While a long operation pumps the window, a click is not queued: it would
// run in the middle of that operation's work.
TEST(WinMouse, NoClickIsTakenWhileBusy) {
  test::WinEditor w;
  w.clear_queue();
  // A zero timer fires once events are processed, which puts the click inside the wait_input call
  // below.
  QTimer::singleShot(0, [&w] {
    QTest::mouseClick(&w.grid(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  });
  w.fe().wait_input(0);
  EXPECT_TRUE(w.queued().empty());
  // The same click outside the wait is queued, which shows that the point itself is a valid
  // target.
  QTest::mouseClick(&w.grid(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_FALSE(w.queued().empty());
}

}  // namespace
}  // namespace quern

namespace quern {
namespace {

// A line number (from 1) of the window's top line.
int top_line_number(test::WinEditor& w) {
  const EditorWindow* wp = w.editor().text.curwp;
  int n = 1;
  // The walk stops only at topLine, so that line must belong to the window's buffer.
  for (const Line* lp = wp->buffer->headerLine->next; lp != wp->topLine; lp = lp->next) ++n;
  return n;
}

// Lets the auto-scroll timer tick for about `ms` milliseconds, running what
// it queues.
void let_it_tick(test::WinEditor& w, int ms) {
  // Commands run after each 20 ms slice, so ticks take effect one after another instead of piling
  // up; 600 ms makes 30 rounds.
  for (int waited = 0; waited < ms; waited += 20) {
    QTest::qWait(20);
    w.run();
  }
}

TEST(WinMouse, DraggingBelowTheWindowScrollsItAndExtendsTheSelection) {
  test::WinEditor w;
  // All the lines are queued before one run, which redisplays once; type would redisplay after
  // each line.
  for (int i = 1; i <= 100; ++i) queue_text("line " + std::to_string(i) + "\r");
  w.run();
  w.type("\x1b<");
  const EditorWindow* wp = w.editor().text.curwp;
  const int below = wp->topRow + wp->rows + 1;  // past the mode line
  QTest::mousePress(&w.grid(), Qt::LeftButton, Qt::NoModifier, cell(w, 2, 0));
  QTest::mouseMove(&w.grid(), cell(w, 3, 0));
  // Run between the two moves, so the drag is already selecting when the pointer leaves the
  // window.
  w.run();
  QTest::mouseMove(&w.grid(), cell(w, below, 0));
  w.run();
  let_it_tick(w, 600);
  const int scrolled = top_line_number(w);
  EXPECT_GT(scrolled, 5);
  // Back inside the window the scrolling stops.
  QTest::mouseMove(&w.grid(), cell(w, 4, 0));
  w.run();
  const int stopped = top_line_number(w);
  let_it_tick(w, 300);
  EXPECT_EQ(top_line_number(w), stopped);
  QTest::mouseRelease(&w.grid(), Qt::LeftButton, Qt::NoModifier, cell(w, 4, 0));
  w.run();
  const std::string copied = kill_text();
  EXPECT_EQ(copied.rfind("line 3\nline 4\n", 0), 0u) << copied;
  EXPECT_GT(std::count(copied.begin(), copied.end(), '\n'), 5);
  // Released: no more ticks.
  let_it_tick(w, 200);
  EXPECT_EQ(top_line_number(w), stopped);
}

TEST(WinMouse, DraggingAboveTheGridScrollsUp) {
  test::WinEditor w;
  for (int i = 1; i <= 100; ++i) queue_text("line " + std::to_string(i) + "\r");
  w.run();
  w.type("\x1b<\x1bxgoto-line\r60\r\x0c");  // line 60, recentred
  const int before = top_line_number(w);
  QTest::mousePress(&w.grid(), Qt::LeftButton, Qt::NoModifier, cell(w, 5, 0));
  // The negative y is above the widget. Qt keeps sending moves to the widget where the button went
  // down.
  QTest::mouseMove(&w.grid(), QPoint(3, -10));
  w.run();
  let_it_tick(w, 400);
  EXPECT_LT(top_line_number(w), before);
  QTest::mouseRelease(&w.grid(), Qt::LeftButton, Qt::NoModifier, QPoint(3, -10));
  w.run();
  EXPECT_LT(top_line_number(w), before);
}

// The pointer tells what a drag does: the hand when it starts in text, the
// I-beam while it selects, the resize arrows on a mode line, the arrow after.
TEST(WinMouse, ThePointerFollowsTheDrag) {
  test::WinEditor w;
  load(w);
  w.type("\x18" "2");  // C-x 2
  const int modeLine = w.editor().text.wheadp->topRow + w.editor().text.wheadp->rows;
  QTest::mousePress(&w.grid(), Qt::LeftButton, Qt::NoModifier, cell(w, 1, 0));
  // The pointer shape is checked after run each time, once the queued mouse input has been carried
  // out.
  w.run();
  EXPECT_EQ(w.grid().cursor().shape(), Qt::OpenHandCursor);
  QTest::mouseMove(&w.grid(), cell(w, 2, 3));
  w.run();
  EXPECT_EQ(w.grid().cursor().shape(), Qt::IBeamCursor);
  QTest::mouseRelease(&w.grid(), Qt::LeftButton, Qt::NoModifier, cell(w, 2, 3));
  w.run();
  EXPECT_EQ(w.grid().cursor().shape(), Qt::ArrowCursor);
  QTest::mousePress(&w.grid(), Qt::LeftButton, Qt::NoModifier, cell(w, modeLine, 5));
  w.run();
  QTest::mouseMove(&w.grid(), cell(w, modeLine + 1, 5));
  w.run();
  EXPECT_EQ(w.grid().cursor().shape(), Qt::SizeVerCursor);
  QTest::mouseRelease(&w.grid(), Qt::LeftButton, Qt::NoModifier, cell(w, modeLine + 1, 5));
  w.run();
  EXPECT_EQ(w.grid().cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace quern
