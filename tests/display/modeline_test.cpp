/*
 * Builds mode lines in a headless editor and compares them with the expected text. A test loads a
 * buffer, writes buffer, window or display fields directly, redraws, and reads the row back from
 * the front end's grid. show() forces the window to be redrawn; where a test changes a field and
 * calls plain update(), it also checks that the mode line follows without a window flag.
 */
#include <gtest/gtest.h>

#include "core/buffer.h"
#include "display/display.h"
#include "display_support.h"

namespace quern {
namespace {

using test::show;
using test::TestEditor;

// Rows count from 0: text on 0 to 22, the mode line on 23, the echo row on 24.
constexpr int MODE_ROW = 23;  // under the one window of a 25-row screen

std::string mode_row(TestEditor& t, int row = MODE_ROW) { return t.fe().grid[static_cast<size_t>(row)]; }

// modeCount is the index of the last mode in use, so it is raised before the store and slot 0 is
// left alone.
void add_mode(TestEditor& t, MapIndex map) {
  Buffer* bp = t.buffer();
  bp->modes[++bp->modeCount] = &t.editor().dispatch.maps.table[map];
}

// The ruler after the text: `fill` up to the right edge, "|" at column 79.
std::string ruled(std::string text, char fill = '-') {
  // Longer text is cut at 80, and whatever stood in column 79 gives way to the bar.
  text.resize(80, fill);
  text[79] = '|';
  return text;
}

TEST(ModeLine, CurrentWindowShowsStateNameFilePositionAndModes) {
  TestEditor t;
  t.load("|" + test::lines(200));
  t.buffer()->name = "foo.c";
  t.buffer()->fileName = "/src/foo.c";
  add_mode(t, MAP_C);
  show(t);
  EXPECT_EQ(mode_row(t), ruled("-----foo.c   /src/foo.c  Top (*-C)"));

  // A fill mode puts "^" at the fill column.
  add_mode(t, MAP_FILL);
  update();
  std::string want = ruled("-----foo.c   /src/foo.c  Top (*-C-fill)");
  // The marker replaces a dash at column 72, the fill column this buffer starts with; nothing else
  // moves.
  want[72] = '^';
  EXPECT_EQ(mode_row(t), want);
  t.buffer()->fillColumn = 60;
  update();
  EXPECT_EQ(mode_row(t).find('^'), 60u);
}

// In column 1 the "%" of a read-only or locked buffer wins over the "*" of a changed one. Column 2
// still tells of the change, so read-only and changed gives "-%+".
struct StateCase {
  const char* what;
  uint8_t flags;
  uint8_t lockFlags;
  const char* fileName;
  const char* shown;  // columns 0 to 2
};

TEST(ModeLine, BufferStateFlags) {
  const StateCase cases[] = {
      {"unchanged", 0, 0, "/a", "---"},
      {"changed, all autosaved", BF_CHANGED, 0, "/a", "-*+"},
      {"changed, not yet autosaved", BF_CHANGED | BF_EDITED, 0, "/a", "-*!"},
      {"changed without a file", BF_CHANGED | BF_EDITED, 0, "", "-*-"},
      {"read-only", BF_READONLY, 0, "/a", "-%-"},
      {"read-only and changed", BF_READONLY | BF_CHANGED, 0, "/a", "-%+"},
      {"locked by a job", 0, LOCK_JOB, "/a", "-%-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestEditor t;
    t.load("|x\n");
    // Assigned whole, so no flag that load() left behind can show.
    t.buffer()->flags = c.flags;
    t.buffer()->lockFlags = c.lockFlags;
    t.buffer()->fileName = c.fileName;
    show(t);
    EXPECT_EQ(mode_row(t).substr(0, 5), std::string(c.shown) + "--");
  }
}

struct PositionCase {
  int lines;
  int dotLine;  // 0: the end of the buffer
  const char* shown;
};

TEST(ModeLine, PositionAsPercentage) {
  // The percentage is line * 100 / lines, rounded down: 199 of 200 is 99.5 and shows 99%. "Bot"
  // wins over "Top" when the only line is both first and last.
  const PositionCase cases[] = {
      {200, 1, "Top "}, {200, 2, "1% "},  {200, 150, "75% "}, {200, 199, "99% "},
      {200, 200, "Bot "}, {1, 1, "Bot "}, {200, 0, "Bot "},  {0, 0, "Bot "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.dotLine << " of " << c.lines);
    TestEditor t;
    t.load(test::lines(c.lines) + "|");
    if (c.dotLine) test::put_dot(t, c.dotLine, 0);
    show(t);
    // No file name: the position follows three blanks at column 16.
    EXPECT_EQ(mode_row(t).substr(14, 5 + std::string(c.shown).size() + 1), std::string("     ") + c.shown + "(");
  }
}

TEST(ModeLine, PositionAsLineAndColumn) {
  TestEditor t;
  t.editor().display.showLineNumber = true;
  t.load(test::lines(6) + "\tab|c\n");
  show(t);
  EXPECT_EQ(mode_row(t).substr(19, 9), "   7,11 (");
  t.editor().display.showCurrentPosition = false;
  update();
  EXPECT_EQ(mode_row(t).substr(14, 6), "     (");
}

struct NameCase {
  const char* what;
  std::string fileName;
  std::string shown;
};

TEST(ModeLine, LongFileNamesShowTheirTail) {
  // A name over 40 characters keeps its last 34, and of those only what starts at their first
  // slash, if there is one. The 60-character path thus loses "rn2" from its tail and shows 31
  // characters after the dots.
  const NameCase cases[] = {
      {"60 characters", "/home/someone/projects/quern2/src/display/tests/modeline.cpp",
       ".../src/display/tests/modeline.cpp"},
      {"no slash in the tail", "/" + std::string(40, 'a'), "..." + std::string(34, 'a')},
      {"40 characters fit", "/" + std::string(39, 'b'), "/" + std::string(39, 'b')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestEditor t;
    t.load("|x\n");
    t.buffer()->name = "f";
    t.buffer()->fileName = c.fileName;
    show(t);
    EXPECT_EQ(mode_row(t).substr(6, 3 + c.shown.size() + 2), "   " + c.shown + "  ");
  }
}

TEST(ModeLine, FileNameCanBeHidden) {
  TestEditor t;
  t.load("|x\n");
  t.buffer()->name = "f";
  t.buffer()->fileName = "/some/file";
  t.editor().display.displayFilename = false;
  show(t);
  EXPECT_EQ(mode_row(t), ruled("-----f  Bot (*)"));
}

TEST(ModeLine, JournalCrIndentationAndSelect) {
  TestEditor t;
  t.load("|a\nb\nc\n");
  DisplayState& ds = t.editor().display;
  ds.journalOff = true;
  ds.cIndent = true;
  t.buffer()->stateFlags |= BF_CRLF;
  add_mode(t, MAP_C);
  selection_start(SELECT_MATCH);
  show(t);
  EXPECT_EQ(mode_row(t), ruled("-----*scratch*     Top nolog-CR-(*-C! select)"));
}

TEST(ModeLine, TitleReplacesThePosition) {
  TestEditor t;
  t.load("|a\nb\n");
  t.window()->modeLineTitle = " <C-P>, <C-N> TO SCROLL THIS BUFFER.";
  t.window()->hasModeLineTitle = true;
  show(t);
  // The title brings one of the three blanks before it. The modes follow it directly, with no
  // position between.
  EXPECT_EQ(mode_row(t), ruled("-----*scratch*   <C-P>, <C-N> TO SCROLL THIS BUFFER.(*)"));
}

TEST(ModeLine, ScrolledWindowHasNoRulerOrFillMarker) {
  TestEditor t;
  // With scrolling off, redisplay keeps the leftColumn set below.
  t.editor().display.horizontalScroll = false;
  t.load("abcdefghij|\n");
  add_mode(t, MAP_FILL);
  t.window()->leftColumn = 5;
  show(t);
  std::string row = mode_row(t);
  EXPECT_EQ(row.substr(0, 5), "<----");
  EXPECT_EQ(row.find('|'), std::string::npos);
  EXPECT_EQ(row.find('^'), std::string::npos);
  EXPECT_EQ(row.substr(60), std::string(20, '-'));
}

TEST(ModeLine, SpinnerOnTheLastWindowWhileAJobRuns) {
  TestEditor t;
  t.load("|a\n");
  DisplayState& ds = t.editor().display;
  ds.backgroundRunning = true;
  const char spins[] = "|/-\\";
  for (int i = 0; i < 4; ++i) {
    ds.spinner = i;
    update();
    EXPECT_EQ(mode_row(t)[0], spins[i]);
  }
}

TEST(ModeLine, OtherWindowsArePaddedWithBlanks) {
  TestEditor t;
  t.load("|a\n");
  Buffer* bar = buffer_find("bar", true);
  bar->stateFlags |= BF_CRLF;
  bar->fileName = "/x/bar";
  auto* lower = new EditorWindow;  // owned by the window list from here on
  lower->buffer = bar;
  lower->topLine = lower->dotLine = bar->headerLine;
  // The window is linked in by hand, so its buffer's window count is set by hand too.
  bar->windowCount = 1;
  t.window()->rows = 11;
  lower->topRow = 12;
  lower->rows = 11;
  t.window()->next = lower;
  t.editor().display.backgroundRunning = true;  // the spinner goes to the last window only
  show(t);

  EXPECT_EQ(mode_row(t, 11), ruled("-----*scratch*     Bot (*)"));
  std::string other = "     bar   /x/bar  ";
  // Away from the current window there is no position, mode list or ruler; "CR" stands at the
  // fixed column 42.
  other.resize(42, ' ');
  other += "CR ";
  other.resize(80, ' ');
  other[0] = '|';
  EXPECT_EQ(mode_row(t, 23), other);
}

}  // namespace
}  // namespace quern
