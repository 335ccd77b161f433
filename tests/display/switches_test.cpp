// The switches of the screen and the mode line, seen on the screen.
#include <gtest/gtest.h>

#include "core/editor.h"
#include "display_support.h"

namespace quern {
namespace {

// The mode line's row on a TestEditor of the default size.
constexpr size_t MODE_ROW = 23;

// Runs a command by name through M-x, then draws the result. The answer goes to the command's own
// prompt and must bring its closing "\r" with it.
void command(test::TestEditor& t, const std::string& name, const std::string& answer = "") {
  t.queue("M-x");
  t.type(name + "\r" + answer);
  update();
}

TEST(DisplaySwitches, ModeLineFollowsTheSwitches) {
  test::TestEditor t;
  t.load("|" + test::lines(200));
  t.buffer()->fileName = "/src/notes.txt";
  test::show(t);
  const auto& grid = t.fe().grid;
  EXPECT_NE(grid[MODE_ROW].find("/src/notes.txt  Top"), std::string::npos) << grid[MODE_ROW];

  command(t, "display-filename");
  EXPECT_EQ(grid[MODE_ROW].find("/src/notes.txt"), std::string::npos) << grid[MODE_ROW];
  command(t, "display-filename");
  EXPECT_NE(grid[MODE_ROW].find("/src/notes.txt"), std::string::npos) << grid[MODE_ROW];

  t.keys("C-n C-n C-f");
  command(t, "toggle-show-linenumber");
  EXPECT_NE(grid[MODE_ROW].find("   3, 2 "), std::string::npos) << grid[MODE_ROW];

  command(t, "show-current-position", "0\r");
  EXPECT_EQ(t.last_message(), "Show current line position is disabled.");
  // Answering 0 also removes the position that the toggle had switched on.
  EXPECT_EQ(grid[MODE_ROW].find("   3, 2 "), std::string::npos) << grid[MODE_ROW];
}

TEST(DisplaySwitches, TouchedLinesAndHighlightKind) {
  test::TestEditor t;
  t.load("|a\n");
  command(t, "toggle-show-touched-lines");
  EXPECT_EQ(t.last_message(), "Touched lines will not be highlite.");
  EXPECT_FALSE(t.editor().display.showTouched);
  command(t, "toggle-show-touched-lines");
  EXPECT_EQ(t.last_message(), "Touched lines will be highlite.");

  command(t, "set-select-highlight", "f\r");
  EXPECT_FALSE(t.editor().display.highlightBackground);
  command(t, "set-select-highlight", "b\r");
  EXPECT_TRUE(t.editor().display.highlightBackground);
  int beeps = t.beeps();
  // Neither "f" nor "b": the setting must stay as the last valid answer left it, with one beep.
  command(t, "set-select-highlight", "q\r");
  EXPECT_TRUE(t.editor().display.highlightBackground);
  EXPECT_EQ(t.beeps(), beeps + 1);
}

}  // namespace
}  // namespace quern
