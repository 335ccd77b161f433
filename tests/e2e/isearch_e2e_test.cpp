// Incremental search in the real editor in a terminal: the prompt on the
// echo row, the cursor following the match, Backspace, C-g and wrap.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "e2e/tmux_session.h"
#include "files/file_support.h"

namespace quern {
namespace {

// The last non-blank row of the screen (the echo row).
std::string echo_row(const std::string& screen) {
  std::istringstream in(screen);
  std::string line, last;
  while (std::getline(in, line)) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    last = line;
  }
  return last;
}

template <typename F>
bool eventually(F check) {
  for (int i = 0; i < 100; ++i) {
    if (check()) return true;
    usleep(50000);
  }
  return false;
}

TEST(TerminalE2E, IncrementalSearch) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::ScratchDir dir;
  std::string file = dir / "words.txt";
  std::ofstream(file) << "alpha fo beta\nfoo gamma\nlast foo\n";
  test::TmuxSession s(std::string(QUERN_WQRN) + " -nw " + file, 80, 24);
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(s.wait_for("words.txt")) << s.screen();

  s.send("C-s");
  s.send_literal("foo");
  ASSERT_TRUE(eventually([&] { return echo_row(s.screen()) == "I-search: foo"; })) << s.screen();
  EXPECT_TRUE(eventually([&] { return s.cursor_y() == 1; })) << "cursor on row " << s.cursor_y();

  // Backspace goes back to the match of "fo" on the first line.
  s.send("BSpace");
  ASSERT_TRUE(eventually([&] { return echo_row(s.screen()) == "I-search: fo"; })) << s.screen();
  EXPECT_TRUE(eventually([&] { return s.cursor_y() == 0; })) << "cursor on row " << s.cursor_y();

  // A failing pattern, then C-g drops the unmatched tail.
  s.send_literal("ox");
  ASSERT_TRUE(eventually([&] { return echo_row(s.screen()) == "Failing I-search: foox"; })) << s.screen();
  s.send("C-g");
  ASSERT_TRUE(eventually([&] { return echo_row(s.screen()) == "I-search: foo"; })) << s.screen();

  // Repeat to the last match; one more fails; with wrap it starts over.
  s.send("C-s");
  EXPECT_TRUE(eventually([&] { return s.cursor_y() == 2; })) << "cursor on row " << s.cursor_y();
  s.send("C-s");
  ASSERT_TRUE(eventually([&] { return echo_row(s.screen()) == "Failing I-search: foo"; })) << s.screen();
  s.send("Enter");  // a line end in the pattern; Backspace takes it out again
  s.send("BSpace");
  s.send("C-a");    // ends the search and runs beginning-of-line
  EXPECT_TRUE(eventually([&] { return s.cursor_y() == 2; })) << s.screen();

  s.send("Escape");
  s.send_literal("x");
  ASSERT_TRUE(s.wait_for("M-x")) << s.screen();
  s.send_literal("set-isearch-wrap");
  s.send("Enter");
  s.send_literal("1");
  s.send("Enter");
  ASSERT_TRUE(s.wait_for("I-Search wraps enabled.")) << s.screen();
  // C-s at the start repeats the last pattern (the prompt shows none yet).
  s.send("C-e C-s C-s");
  ASSERT_TRUE(eventually([&] { return echo_row(s.screen()) == "Failing I-search:"; })) << s.screen();
  s.send("C-s");
  ASSERT_TRUE(eventually([&] { return echo_row(s.screen()) == "I-search(wrapped):"; })) << s.screen();
  EXPECT_TRUE(eventually([&] { return s.cursor_y() == 1; })) << "cursor on row " << s.cursor_y();

  // ESC x ends the search and runs M-x.
  s.send("Escape");
  s.send_literal("x");
  ASSERT_TRUE(s.wait_for("M-x")) << s.screen();
  s.send("C-g");
  s.send("C-x C-c");
  EXPECT_TRUE(s.wait_exit()) << s.screen();
}

}  // namespace
}  // namespace quern
