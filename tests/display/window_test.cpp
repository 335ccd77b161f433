// Editor windows: split, delete, resize, switch, re-lay after a new grid size,
// and pop-up windows.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "core/buffer.h"
#include "core/line.h"
#include "display/display.h"
#include "display/window.h"
#include "display_support.h"

namespace quern {
namespace {

using test::lines;
using test::nth_line;
using test::show;
using test::TestEditor;

// A snapshot from top to bottom, so index 0 is the upper window. Splitting and deleting change the
// list; call this again afterwards instead of keeping an old result.
std::vector<EditorWindow*> windows(TestEditor& t) {
  std::vector<EditorWindow*> out;
  for (EditorWindow* wp = t.editor().text.wheadp; wp; wp = wp->next) out.push_back(wp);
  return out;
}

// The window list, top to bottom, as "topRow:rows@topLineNumber", the
// current window marked "*".
std::string layout(TestEditor& t) {
  std::string out;
  for (EditorWindow* wp : windows(t)) {
    if (!out.empty()) out += ' ';
    out += std::to_string(wp->topRow) + ":" + std::to_string(wp->rows) + "@" +
           std::to_string(line_number(wp->buffer, wp->topLine));
    if (wp == t.window()) out += '*';
  }
  return out;
}

// The screen rows drawn in the mode-line colour, as "9 20".
std::string mode_rows(TestEditor& t) {
  std::string out;
  // Stops before the last row, which is the echo line. The first column is enough to judge a row.
  // The colours are those last drawn, so callers run update() beforehand.
  for (size_t r = 0; r + 1 < t.fe().colors.size(); ++r) {
    if (t.fe().colors[r][0] != COLOR_MODE) continue;
    if (!out.empty()) out += ' ';
    out += std::to_string(r);
  }
  return out;
}

// What each window shows on each of its text rows.
using Shown = std::map<const EditorWindow*, std::map<int, std::string>>;

Shown shown_rows(TestEditor& t) {
  // Keyed by window and then by absolute screen row, so that text can be followed on its row even
  // when the window's top row moves.
  Shown out;
  for (EditorWindow* wp : windows(t))
    for (int r = wp->topRow; r < wp->topRow + wp->rows; ++r) out[wp][r] = t.fe().grid[static_cast<size_t>(r)];
  return out;
}

// Every row a window showed before and still covers shows the same text.
void expect_text_in_place(const Shown& before, const Shown& after) {
  for (const auto& [wp, rows] : after) {
    auto old = before.find(wp);
    // A window missing from the earlier picture is passed over, as are rows it did not cover then.
    // After a window grew from rows 10-19 to 8-19, rows 10 to 19 are compared and 8 and 9 are not.
    if (old == before.end()) continue;
    for (const auto& [r, text] : rows) {
      auto was = old->second.find(r);
      if (was != old->second.end()) {
        EXPECT_EQ(text, was->second) << "row " << r;
      }
    }
  }
}

// A screen of `screenRows` whose one window shows 100 lines, the dot on `dotLine`.
void start(TestEditor& t, int dotLine) {
  t.load(lines(100));
  test::put_dot(t, dotLine, 0);
  show(t);
}

// screenRows counts the mode line and the echo line too, so 5 rows make a 3-row window. The layout
// and modeRows strings have the forms that layout() and mode_rows() return; an empty message is
// not checked.
struct SplitCase {
  const char* what;
  int screenRows;
  int dotLine;
  int status;
  const char* message;
  const char* layout;
  const char* modeRows;
  int caretRow;
};

TEST(Windows, SplitSharesTheRowsAndKeepsTheDotInSight) {
  const SplitCase cases[] = {
      {"3-row window", 5, 1, TRUE, "", "0:1@1* 2:1@1", "1 3", 0},
      {"2-row window", 4, 1, FALSE, "Cannot split a 2 line window", "0:2@1*", "2", 0},
      {"dot on row 14 of 20: the new window goes above", 22, 15, TRUE, "", "0:9@11 10:10@11*", "9 20", 14},
      {"dot on the row that becomes the mode line", 22, 10, TRUE, "", "0:9@2* 10:10@2", "9 20", 8},
      {"dot in the upper part", 22, 4, TRUE, "", "0:9@1* 10:10@1", "9 20", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestEditor t(c.screenRows, 40);
    start(t, c.dotLine);
    EXPECT_EQ(split_window_vertically(0, 1), c.status);
    if (*c.message) {
      EXPECT_EQ(t.last_message(), c.message);
    }
    // The mode lines and the caret are read from the drawn screen, so it has to be brought up to
    // date first.
    update();
    EXPECT_EQ(layout(t), c.layout);
    EXPECT_EQ(mode_rows(t), c.modeRows);
    EXPECT_EQ(t.fe().caretRow, c.caretRow);
  }
}

TEST(Windows, SplitWindowsShowTheSameBufferAndPositions) {
  TestEditor t(22, 40);
  t.load(lines(100));
  // Dot and mark get different lines and offsets, so a split that mixed them up or left them at
  // their defaults would be noticed.
  test::put_dot(t, 5, 3);
  t.window()->markLine = nth_line(t.buffer(), 2);
  t.window()->markOffset = 1;
  show(t);
  t.keys("C-x 2");
  ASSERT_EQ(windows(t).size(), 2u);
  EditorWindow* a = windows(t)[0];
  EditorWindow* b = windows(t)[1];
  EXPECT_EQ(t.buffer()->windowCount, 2);
  EXPECT_EQ(a->buffer, b->buffer);
  EXPECT_EQ(a->dotLine, b->dotLine);
  EXPECT_EQ(a->dotOffset, b->dotOffset);
  EXPECT_EQ(a->markLine, b->markLine);
  EXPECT_EQ(a->markOffset, b->markOffset);
}

// Two windows on a 22-row screen: the upper one current, the lower one
// showing line 41 on with its dot on line 50, which every resize below keeps
// in sight.
void two_windows(TestEditor& t) {
  start(t, 1);
  ASSERT_EQ(split_window_vertically(0, 1), TRUE);
  EditorWindow* lower = windows(t)[1];
  lower->topLine = nth_line(t.buffer(), 41);
  lower->dotLine = nth_line(t.buffer(), 50);
  // The top line was changed directly and not by a command, so the window is marked before
  // update() draws it.
  lower->flags |= WF_HARD;
  update();
  ASSERT_EQ(layout(t), "0:9@1* 10:10@41");
}

struct ResizeCase {
  const char* keys;
  const char* message;  // empty: the change is made
  const char* layout;
};

TEST(Windows, EnlargeAndShrinkKeepTheTextWhereItWas) {
  const ResizeCase cases[] = {
      {"C-u 9 C-x ^", "", "0:18@1* 19:1@50"},
      {"C-u 1 0 C-x ^", "Impossible change.", "0:9@1* 10:10@41"},
      {"M-- C-x ^", "", "0:8@1* 9:11@40"},
      {"M-- 8 C-x ^", "", "0:1@1* 2:18@33"},
      {"M-- 9 C-x ^", "Impossible change.", "0:9@1* 10:10@41"},
      {"C-x o C-u 2 C-x ^", "", "0:7@1 8:12@39*"},
      {"C-x o M-- 2 C-x ^", "", "0:11@1 12:8@43*"},
      {"C-x o C-u 9 C-x ^", "Impossible change.", "0:9@1 10:10@41*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    TestEditor t(22, 40);
    two_windows(t);
    Shown before = shown_rows(t);
    t.keys(c.keys);
    EXPECT_EQ(layout(t), c.layout);
    if (*c.message) {
      EXPECT_EQ(t.last_message(), c.message);
    }
    update();
    // update() moves the text of a window whose dot is out of sight. The same layout before and
    // after it shows that the resize itself chose fitting top lines.
    EXPECT_EQ(layout(t), c.layout) << "no window had to be reframed";
    expect_text_in_place(before, shown_rows(t));
  }
}

TEST(Windows, ShrinkIsEnlargeTurnedAround) {
  TestEditor t(22, 40);
  two_windows(t);
  EXPECT_EQ(shrink_window(FF_DIGIT, 3), TRUE);
  EXPECT_EQ(layout(t), "0:6@1* 7:13@38");
  EXPECT_EQ(shrink_window(FF_NEG, -3), TRUE);
  EXPECT_EQ(layout(t), "0:9@1* 10:10@41");
  EXPECT_EQ(shrink_window(FF_DIGIT, 9), FALSE);
  EXPECT_EQ(t.last_message(), "Impossible change.");
  // Counts from outside are clamped before they are turned around.
  EXPECT_EQ(shrink_window(FF_DIGIT, INT_MIN), FALSE);
  // The negative of INT_MIN does not fit in an int, so turning the sign around without a limit
  // would overflow. The refusal must also leave the rows as they are.
  EXPECT_EQ(enlarge_window(FF_DIGIT, INT_MIN), FALSE);
  EXPECT_EQ(layout(t), "0:9@1* 10:10@41");
}

TEST(Windows, OneWindowCannotBeResizedOrLeft) {
  TestEditor t(22, 40);
  start(t, 1);
  for (const char* keys : {"C-x ^", "C-x o"}) {
    SCOPED_TRACE(keys);
    // Read anew for each key, so the check below asks for exactly one further beep from that key.
    int beeps = t.beeps();
    t.keys(keys);
    EXPECT_EQ(t.last_message(), "Only 1 window.");
    EXPECT_EQ(t.beeps(), beeps + 1);
    EXPECT_EQ(layout(t), "0:20@1*");
  }
  // The opposite commands are called directly and must refuse a single window too.
  EXPECT_EQ(shrink_window(0, 1), FALSE);
  EXPECT_EQ(previous_window(0, 1), FALSE);
}

// A pop-up does not count as a window that can remain. In the third case the other window would go
// as well, so deleting the current one would leave none; the command refuses and both stay.
TEST(Windows, TheLastWindowIsNeverDeleted) {
  struct Case {
    const char* what;
    bool split;
    bool currentIsPopup;
    bool otherIsPopup;
  };
  const Case cases[] = {
      {"the only window", false, false, false},
      {"the only window is a pop-up", false, true, false},
      {"the other window is a pop-up that goes anyway", true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestEditor t(22, 40);
    start(t, 1);
    if (c.split) split_window_vertically(0, 1);
    // The flags are set by hand, which gives the cases without bringing up a real list.
    t.window()->popup = c.currentIsPopup;
    if (c.otherIsPopup) windows(t).back()->popup = true;
    std::string before = layout(t);
    t.keys("C-x 0");
    EXPECT_EQ(t.last_message(), "Only 1 window.");
    EXPECT_EQ(layout(t), before);
  }
}

TEST(Windows, DeletingTheBottomWindowMakesTheFirstCurrent) {
  TestEditor t(22, 40);
  start(t, 1);
  // The second split divides the lower window: its 10 rows lose one to a mode line and become 4
  // and 5.
  t.keys("C-x 2 C-x o C-x 2");
  ASSERT_EQ(layout(t), "0:9@1 10:4@1* 15:5@1");
  t.keys("C-x o C-x 0");
  // The rows go to the window above, 4 + 1 + 5 = 10, yet it is the first window that becomes
  // current, not the neighbour that grew.
  EXPECT_EQ(layout(t), "0:9@1* 10:10@1");
  EXPECT_EQ(t.buffer()->windowCount, 2);
  update();
  EXPECT_EQ(mode_rows(t), "9 20");
}

TEST(Windows, DeletedRowsGoToTheWindowBelowWithItsTextInPlace) {
  TestEditor t(22, 40);
  two_windows(t);
  Shown before = shown_rows(t);
  t.keys("C-x 0");
  update();
  EXPECT_EQ(layout(t), "0:20@31*");
  expect_text_in_place(before, shown_rows(t));
  EXPECT_EQ(mode_rows(t), "20");
}

TEST(Windows, TheBufferKeepsThePositionsOfItsLastWindow) {
  TestEditor t(22, 40);
  two_windows(t);
  Buffer* other = buffer_find("other", true);
  EditorWindow* lower = windows(t)[1];
  // Puts the new buffer in the lower window alone, so deleting that window takes its window count
  // to zero.
  buffer_show(other, lower, 0);
  Line* lp = line_alloc(5);
  line_link_before(other, other->headerLine, lp);
  // A line of five characters has room for both offsets. Dot, mark and left column get different
  // values so that each is recognised when it turns up in the buffer.
  lower->dotLine = lower->topLine = lp;
  lower->dotOffset = 4;
  lower->markLine = lp;
  lower->markOffset = 2;
  lower->leftColumn = 3;
  t.keys("C-x o");
  ASSERT_EQ(t.buffer(), other);
  t.keys("C-x 0");
  EXPECT_EQ(other->windowCount, 0);
  // With no window left to hold them, the positions live on in the buffer.
  EXPECT_EQ(other->dotLine, lp);
  EXPECT_EQ(other->dotOffset, 4);
  EXPECT_EQ(other->markLine, lp);
  EXPECT_EQ(other->markOffset, 2);
  EXPECT_EQ(other->leftColumn, 3);
  EXPECT_NE(t.buffer(), other) << "the current buffer follows the current window";
}

TEST(Windows, DeleteOtherWindowsKeepsTheTextOnItsRows) {
  // A window whose top row is 12 shows the same lines on the same rows; the
  // twelve lines before them fill the rows above.
  TestEditor t(26, 40);
  start(t, 1);
  t.keys("C-x 2 C-x o");
  EditorWindow* lower = t.window();
  ASSERT_EQ(lower->topRow, 12);
  lower->topLine = lower->dotLine = nth_line(t.buffer(), 30);
  lower->flags |= WF_HARD;
  // Both windows are marked as pop-ups: the one that goes must not upset the deletion, and the one
  // that stays must lose the mark.
  windows(t)[0]->popup = true;
  lower->popup = true;
  update();
  Shown before = shown_rows(t);
  t.keys("C-x 1");
  update();
  EXPECT_EQ(layout(t), "0:24@18*");
  expect_text_in_place(before, shown_rows(t));
  EXPECT_EQ(test::rtrim(t.fe().grid[0]), "line 18");
  EXPECT_EQ(t.buffer()->windowCount, 1);
  EXPECT_FALSE(t.window()->popup) << "the only window is no pop-up to be taken away";
}

TEST(Windows, SwitchingGoesRoundTheList) {
  struct Case {
    const char* keys;
    int current;
  };
  const Case cases[] = {
      {"C-x o", 1},
      {"C-x o C-x o", 2},
      {"C-x o C-x o C-x o", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    TestEditor t(22, 40);
    start(t, 1);
    t.keys("C-x 2 C-x 2");
    ASSERT_EQ(windows(t).size(), 3u);
    // The indexes in the table count from the top window, so the walk has to begin there. Three
    // steps forward lead back to it.
    ASSERT_EQ(t.window(), windows(t)[0]);
    t.keys(c.keys);
    EXPECT_EQ(t.window(), windows(t)[static_cast<size_t>(c.current)]);
  }
  TestEditor t(22, 40);
  start(t, 1);
  t.keys("C-x 2 C-x 2");
  // A step back from the first window wraps to the last.
  EXPECT_EQ(previous_window(0, 1), TRUE);
  EXPECT_EQ(t.window(), windows(t)[2]);
  EXPECT_EQ(previous_window(0, 1), TRUE);
  EXPECT_EQ(t.window(), windows(t)[1]);
}

TEST(Windows, SwitchingCutsOffsetsToTheirLines) {
  TestEditor t(22, 40);
  start(t, 1);
  t.keys("C-x 2");
  EditorWindow* lower = windows(t)[1];
  lower->dotOffset = 50;  // the line got shorter through the other window
  lower->markLine = nth_line(t.buffer(), 2);
  lower->markOffset = 60;
  t.keys("C-x o");
  ASSERT_EQ(t.window(), lower);
  EXPECT_EQ(lower->dotOffset, 6);
  EXPECT_EQ(lower->markOffset, 6);
}

// ---- a new grid size

void resize(TestEditor& t, int rows, int cols) {
  // The order matters: the front end gets its new size, screen_resize() takes that over for the
  // grid, and screen_relayout() then fits the windows into it.
  t.fe().resize(rows, cols);
  screen_resize();
  screen_relayout();
}

TEST(Windows, ANewSizeGoesToTheBottomWindow) {
  TestEditor t(24, 80);
  // The "New size" message is given only after start-up, and the loop below expects it.
  t.editor().text.startupFinished = true;
  start(t, 1);
  t.keys("C-x 2");
  ASSERT_EQ(layout(t), "0:10@1* 11:11@1");
  struct Case {
    int rows;
    int cols;
    const char* layout;
    const char* modeRows;
  };
  // The sizes run one after the other in the same editor. The upper window keeps its 10 rows and
  // the lower gets the rest after the mode line and the echo line: 30 - 11 - 2 = 17, 14 - 11 - 2 =
  // 1. The last case shows that a window squeezed to one row grows again.
  const Case cases[] = {
      {30, 80, "0:10@1* 11:17@1", "10 28"},
      {14, 60, "0:10@1* 11:1@1", "10 12"},
      {40, 100, "0:10@1* 11:27@1", "10 38"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    resize(t, c.rows, c.cols);
    EXPECT_EQ(layout(t), c.layout);
    EXPECT_EQ(t.last_message(), "New size " + std::to_string(c.rows) + " by " + std::to_string(c.cols));
    update();
    EXPECT_EQ(mode_rows(t), c.modeRows);
  }
}

TEST(Windows, ASizeTooSmallForTheWindowsChangesNothing) {
  TestEditor t(24, 80);
  start(t, 1);
  t.keys("C-x 2");
  const std::string before = layout(t);

  // After the terminal shrank: the grid follows it, the layout stays.
  resize(t, 13, 80);
  // The lower window starts at row 11, and the mode line and the echo line need two rows, so 13
  // rows leave none for its text.
  ASSERT_EQ(t.fe().boxes.size(), 1u);
  EXPECT_EQ(t.fe().boxes.back(), "Display unusable, please resize");
  EXPECT_EQ(layout(t), before);
  update();  // draws what fits without writing past the grid

  // redraw-display looks at the size first and keeps the grid it has.
  resize(t, 24, 80);
  // Here just the front end changes size. redraw_display() has to find that out itself and refuse
  // before it touches the grid, so the editor still counts 24 rows.
  t.fe().resize(12, 80);
  EXPECT_EQ(redraw_display(0, 1), FALSE);
  EXPECT_EQ(t.fe().boxes.size(), 2u);
  EXPECT_EQ(t.editor().display.rows, 24);
  EXPECT_EQ(layout(t), before);

  // Room for one row in the bottom window is enough.
  t.fe().resize(14, 80);
  EXPECT_EQ(redraw_display(0, 1), TRUE);
  EXPECT_EQ(t.editor().display.rows, 14);
  EXPECT_EQ(layout(t), "0:10@1* 11:1@1");
}

TEST(Windows, NewSizeIsOnlyToldOnceRunningAndOutsidePrompts) {
  TestEditor t(24, 80);
  start(t, 1);
  resize(t, 30, 80);
  EXPECT_EQ(t.last_message(), "") << "not during start-up";
  t.editor().text.startupFinished = true;
  // The size is taken over as before, but the message stays away while a prompt is active. The
  // layout below shows that the window did change, to 28 - 2 = 26 rows.
  t.editor().dispatch.promptActive = true;
  resize(t, 28, 80);
  EXPECT_EQ(t.last_message(), "");
  EXPECT_EQ(layout(t), "0:26@1*");
}

// ---- pop-ups

Buffer* list_buffer(int n) {
  // Finds the buffer or makes it, then adds n lines of three characters at its end. A second call
  // in the same editor would add to the lines already there.
  Buffer* bp = buffer_find("*list*", true);
  for (int i = 0; i < n; ++i) line_link_before(bp, bp->headerLine, line_alloc(3));
  return bp;
}

TEST(Popups, ASingleWindowIsSplitForTheList) {
  TestEditor t(22, 40);
  start(t, 15);
  EditorWindow* home = t.window();
  Buffer* list = list_buffer(3);
  // The last argument makes the buffer a temporary one; with false, as in the next test, its flag
  // stays clear.
  EditorWindow* wp = popup_buffer(list, false, true);
  ASSERT_NE(wp, nullptr);
  EXPECT_NE(wp, home);
  EXPECT_EQ(t.window(), home) << "the current window stays current";
  EXPECT_TRUE(wp->popup);
  EXPECT_FALSE(home->popup);
  EXPECT_EQ(wp->buffer, list);
  EXPECT_EQ(wp->dotLine, list->headerLine->next);
  EXPECT_TRUE(list->flags & BF_TEMPORARY);
  EXPECT_EQ(t.editor().text.popupWindows, 1);
  EXPECT_EQ(t.editor().text.popupBuffers, 1);
  // The view it had before: the dot on row 14 below line 1.
  EXPECT_EQ(home->restoreRow, 15);
  EXPECT_EQ(home->restoreLine, nth_line(t.buffer(), 1));
}

TEST(Popups, AWindowThatShowsTheBufferIsUsedAgain) {
  TestEditor t(22, 40);
  start(t, 1);
  Buffer* list = list_buffer(3);
  t.keys("C-x 2 C-x 2");
  EditorWindow* third = windows(t)[2];
  buffer_show(list, third, 0);
  EditorWindow* wp = popup_buffer(list, false, false);
  EXPECT_EQ(wp, third);
  EXPECT_EQ(windows(t).size(), 3u);
  // A window that already shows the buffer is borrowed as it is. It does not become a pop-up, so
  // it will not be taken away as one.
  EXPECT_FALSE(wp->popup);
  EXPECT_FALSE(list->flags & BF_TEMPORARY);
  EXPECT_EQ(list->windowCount, 1);

  // Splitting is only for a single window: with three, the one that shows
  // the list is used again.
  wp = popup_buffer(list, true, false);
  EXPECT_EQ(wp, third);
  EXPECT_EQ(windows(t).size(), 3u);
  EXPECT_EQ(list->windowCount, 1);
}

TEST(Popups, ASingleWindowIsSplitEvenWhenItShowsTheList) {
  TestEditor t(22, 40);
  start(t, 1);
  Buffer* list = list_buffer(3);
  buffer_show(list, t.window(), 0);
  // buffer_show() is given a window, and the test sets the current buffer itself so that it agrees
  // with the current window again.
  t.editor().text.curbp = list;
  // The second argument asks for a split even though the single window shows the list already.
  EditorWindow* wp = popup_buffer(list, true, false);
  ASSERT_NE(wp, nullptr);
  EXPECT_NE(wp, t.window());
  EXPECT_EQ(windows(t).size(), 2u);
  EXPECT_TRUE(wp->popup);
}

TEST(Popups, NoRoomForAPopup) {
  TestEditor t(4, 40);
  start(t, 1);
  // The split fails for want of rows, and the caller learns of it by the null result; the window
  // list stays as it was.
  EXPECT_EQ(popup_buffer(list_buffer(1), false, true), nullptr);
  EXPECT_EQ(t.last_message(), "Cannot split a 2 line window");
  EXPECT_EQ(windows(t).size(), 1u);
}

TEST(Popups, TheViewIsPutBackWhenThePopupMovedIt) {
  TestEditor t(22, 40);
  start(t, 15);
  EditorWindow* home = t.window();
  EditorWindow* wp = popup_buffer(list_buffer(3), false, true);
  ASSERT_NE(wp, nullptr);
  // The list took the upper rows and the text moved; when the pop-up goes,
  // the window gets its rows back.
  t.editor().text.curwp = wp;
  // The pop-up is made current by hand, window and buffer together, because delete_window()
  // removes the current window.
  t.editor().text.curbp = wp->buffer;
  ASSERT_EQ(delete_window(FF_RAND, 1), TRUE);
  ASSERT_EQ(t.window(), home);
  home->topLine = nth_line(t.buffer(), 60);  // scrolled meanwhile
  home->dotOffset = 3;
  window_restore_view(home);
  EXPECT_EQ(home->topLine, nth_line(t.buffer(), 1));
  EXPECT_EQ(home->dotLine, nth_line(t.buffer(), 15));
  EXPECT_EQ(home->dotOffset, 0);
  EXPECT_EQ(home->restoreRow, 0);
  EXPECT_EQ(home->restoreLine, nullptr);

  // Nothing to put back a second time.
  home->topLine = nth_line(t.buffer(), 60);
  window_restore_view(home);
  EXPECT_EQ(home->topLine, nth_line(t.buffer(), 60));
}

TEST(Popups, AViewStillInPlaceOrOfAnotherBufferIsLeftAlone) {
  TestEditor t(22, 40);
  start(t, 15);
  EditorWindow* home = t.window();
  home->restoreRow = 15;
  home->restoreLine = nth_line(t.buffer(), 1);
  home->dotOffset = 4;
  // The offset tells the two outcomes apart: putting a view back sets it to 0, as in the test
  // before, while a view already in place keeps the 4. The saved row is cleared either way.
  window_restore_view(home);
  EXPECT_EQ(home->dotOffset, 4) << "the dot line is on row 14 already";
  EXPECT_EQ(home->restoreRow, 0);

  Buffer* list = list_buffer(3);
  home->restoreRow = 2;
  // This line belongs to the list and not to the buffer the window shows. Using it as the top line
  // would tie the window to another buffer's text, so the saved view must be ignored.
  home->restoreLine = list->headerLine->next;
  window_restore_view(home);
  EXPECT_EQ(home->topLine, nth_line(t.buffer(), 1));
  EXPECT_EQ(home->dotLine, nth_line(t.buffer(), 15));
}

}  // namespace
}  // namespace quern
