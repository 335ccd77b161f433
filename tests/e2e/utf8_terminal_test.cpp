// The real editor in a UTF-8 terminal: characters shown in their cells,
// moved over and typed whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"
#include "files/file_support.h"

namespace quern {
namespace {

std::vector<std::string> rows_of(const std::string& screen) {
  std::vector<std::string> rows;
  std::istringstream in(screen);
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  return rows;
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

const std::string KAN = "\xe6\xbc\xa2";

TEST(TerminalUtf8E2E, CharactersAreShownMovedOverAndTypedWhole) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  const std::string locale = test::utf8_locale();
  if (locale.empty()) GTEST_SKIP() << "no UTF-8 locale (scripts/deps.sh makes one)";
  test::ScratchDir dir;
  const std::string file = dir / "u.txt";
  // An x and 50 wide characters: 101 cells in an 80-column terminal, so the
  // 40th character stands across the right edge.
  const std::string text = "caf\xc3\xa9 na\xc3\xafve \xe2\x82\xac" "5\n" + ("x" + repeat(KAN, 50)) +
                           "\ne\xcc\x81 joined\nstray \xff here\n";
  test::put_file(file, text);
  test::TmuxSession s("LC_ALL=" + locale + " " + std::string(QUERN_WQRN) + " -nw " + file, 80, 24);
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(s.wait_for("u.txt")) << s.screen();

  std::vector<std::string> rows = rows_of(s.screen());
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[0], "caf\xc3\xa9 na\xc3\xafve \xe2\x82\xac" "5");
  EXPECT_EQ(rows[1], "x" + repeat(KAN, 39)) << "the cut character is not half drawn";
  EXPECT_EQ(rows[2], "e\xcc\x81 joined");
  EXPECT_EQ(rows[3], "stray \\xFF here");
  // The escape is drawn in another colour than the text around it.
  std::string attributed = rows_of(s.screen_attributes())[3];
  size_t escape = attributed.find("\\xFF");
  ASSERT_NE(escape, std::string::npos) << attributed;
  ASSERT_GT(escape, 0u);
  EXPECT_EQ(attributed[escape - 1], 'm') << "an attribute sequence just before it: " << attributed;
  EXPECT_EQ(attributed.compare(escape + 4, 2, "\x1b["), 0) << "and one just after it: " << attributed;

  // The cursor moves by characters and stands in cells.
  s.send("C-e");
  auto cursor_is = [&](int x, int y) {
    for (int i = 0; i < 100; ++i) {
      if (s.cursor_x() == x && s.cursor_y() == y) return true;
      usleep(20000);
    }
    return false;
  };
  EXPECT_TRUE(cursor_is(13, 0)) << s.cursor_x();
  s.send("C-n C-a C-f C-f C-f");
  EXPECT_TRUE(cursor_is(5, 1)) << s.cursor_x();
  s.send("C-p");
  EXPECT_TRUE(cursor_is(5, 0)) << "the column is kept in cells: after caf\xc3\xa9";
  s.send("C-b C-b C-x =");
  EXPECT_TRUE(s.wait_for("Char: \xc3\xa9 (U+00E9, bytes C3 A9)")) << s.screen();

  // A typed character goes in whole; C-d and undo take it whole.
  s.send("C-e");
  s.send_literal("\xc3\xa9\xe6\xbc\xa2");
  EXPECT_TRUE(s.wait_for("\xe2\x82\xac" "5\xc3\xa9\xe6\xbc\xa2")) << s.screen();
  EXPECT_TRUE(cursor_is(16, 0)) << s.cursor_x();
  s.send("C-b C-b C-d");
  EXPECT_TRUE(s.wait_for("\xe2\x82\xac" "5\xe6\xbc\xa2\n")) << s.screen();
  s.send("C-x u C-x u C-x u");
  EXPECT_TRUE(s.wait_for("\xe2\x82\xac" "5\n")) << s.screen();
  // A change taken out again, on the line with the stray byte, then a save.
  s.send("C-n C-n C-n C-e ! BSpace");
  EXPECT_TRUE(cursor_is(15, 3)) << s.cursor_x();
  s.send("C-x C-s");
  EXPECT_TRUE(s.wait_for("Wrote")) << s.screen();
  EXPECT_EQ(test::get_file(file), text) << "saved byte for byte";
}

// A paste is shown as soon as it arrives, is one change for undo, and its
// line ends are line ends.
TEST(TerminalUtf8E2E, APasteShowsAtOnceAndUndoesInOneStep) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  const std::string locale = test::utf8_locale();
  if (locale.empty()) GTEST_SKIP() << "no UTF-8 locale (scripts/deps.sh makes one)";
  test::TmuxSession s("LC_ALL=" + locale + " " + std::string(QUERN_WQRN) + " -nw", 60, 12);
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(s.wait_for("*scratch*")) << s.screen();
  s.send_literal("a");
  ASSERT_TRUE(s.wait_for("a\n")) << s.screen();
  s.paste("\xe2\x82\xac" "5 na\xc3\xafve\n" + KAN + "!");
  EXPECT_TRUE(s.wait_for("a\xe2\x82\xac" "5 na\xc3\xafve\n" + KAN + "!")) << s.screen();
  s.send("C-x u");
  EXPECT_TRUE(s.wait_for("a\n\n")) << s.screen();
  EXPECT_EQ(s.screen().find(KAN), std::string::npos) << s.screen();
}

}  // namespace
}  // namespace quern
