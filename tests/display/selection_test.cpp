#include <gtest/gtest.h>

#include "display/display.h"
#include "display_support.h"

namespace quern {
namespace {

using test::drawn;
using test::drawn_span;
using test::poison;
using test::put_dot;
using test::show;
using test::TestEditor;

// The colours of the first ten cells of a row: S selected, . text, T touched.
std::string looks(TestEditor& t, int row) {
  std::string out;
  for (int c = 0; c < 10; ++c) {
    int colour = t.fe().colors[static_cast<size_t>(row)][static_cast<size_t>(c)];
    out += colour == COLOR_SELECT ? 'S' : colour == COLOR_TOUCHED ? 'T' : colour == COLOR_TEXT ? '.' : '?';
  }
  return out;
}

struct Selected : TestEditor {
  Selected() {
    load("al^pha\nbra|vo\ncharlie\ndelta\necho\nfoxtrot\n", '|', '^');
    show(*this);
    selection_start(SELECT_KEYBOARD);
    update();
  }
};

TEST(DisplaySelection, HighlightFollowsTheDot) {
  Selected t;
  EXPECT_EQ(looks(t, 0), "..SSS.....");
  EXPECT_EQ(looks(t, 1), "SSS.......");
  EXPECT_EQ(looks(t, 2), "..........");

  // Several lines at once: the line that ended the old selection is now
  // selected whole, though its text did not move.
  put_dot(t, 5, 1);
  update();
  EXPECT_EQ(looks(t, 0), "..SSS.....");
  EXPECT_EQ(looks(t, 1), "SSSSS.....");
  EXPECT_EQ(looks(t, 2), "SSSSSSS...");
  EXPECT_EQ(looks(t, 3), "SSSSS.....");
  EXPECT_EQ(looks(t, 4), "S.........");

  // Back above the mark's position on its own line.
  put_dot(t, 1, 4);
  update();
  EXPECT_EQ(looks(t, 0), "..SS......");
  for (int r = 1; r < 6; ++r) EXPECT_EQ(looks(t, r), "..........") << "row " << r;
  EXPECT_EQ(t.fe().grid[0].substr(0, 5), "alpha");
}

TEST(DisplaySelection, SteadySelectionRedrawsOnlyTheDotRow) {
  Selected t;
  put_dot(t, 5, 1);
  update();
  poison(t);
  update();
  for (int r = 0; r < 4; ++r) EXPECT_EQ(drawn(t, r), drawn_span(80, 0, 0)) << "row " << r;
  EXPECT_EQ(drawn(t, 4), drawn_span(80, 0, 80));
  EXPECT_EQ(looks(t, 4), "S.........");
}

TEST(DisplaySelection, EndingRemovesTheHighlightAndTheLineMarks) {
  Selected t;
  put_dot(t, 3, 2);
  update();
  selection_end();
  EXPECT_EQ(t.editor().display.selectWord, 0);
  for (int r = 0; r < 6; ++r) EXPECT_EQ(looks(t, r), "..........") << "row " << r;
  for (Line* lp = t.buffer()->headerLine->next; lp != t.buffer()->headerLine; lp = lp->next)
    EXPECT_EQ(lp->flags & (LINE_SELECTED | LINE_REPAINT), 0);
}

TEST(DisplaySelection, ChangingTextCancelsIt) {
  Selected t;
  t.editor().dispatch.thisFlags |= CF_CHANGE;
  update();
  EXPECT_EQ(t.editor().display.selectWord, 0);
  EXPECT_EQ(looks(t, 0), "..........");
  EXPECT_EQ(looks(t, 1), "..........");
}

TEST(DisplaySelection, AnotherBufferInTheWindowCancelsIt) {
  Selected t;
  Buffer* other = t.buffer();
  t.editor().display.selBuffer = nullptr;  // as if the selection was made elsewhere
  update();
  EXPECT_EQ(t.editor().display.selectWord, 0);
  EXPECT_EQ(t.buffer(), other);
  EXPECT_EQ(looks(t, 0), "..........");
}

TEST(DisplaySelection, HighlightHonoursTabsAndTheLeftColumn) {
  TestEditor t;
  t.editor().display.horizontalScroll = false;
  t.load("a\t^bc|d\n", '|', '^');
  show(t);
  selection_start(SELECT_KEYBOARD);
  update();
  // "a", blanks to column 8, then "bc" selected.
  EXPECT_EQ(looks(t, 0), "........SS");
  t.window()->leftColumn = 7;
  t.window()->flags |= WF_HSCROLL;
  update();
  EXPECT_EQ(looks(t, 0), ".SS.......");
  EXPECT_EQ(t.fe().grid[0].substr(0, 4), " bcd");
}

}  // namespace
}  // namespace quern
