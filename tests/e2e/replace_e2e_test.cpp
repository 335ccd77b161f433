// Query replace in the real editor in a terminal: the prompts, the cursor on
// each match, the answers, the count, undo of the whole run, and the file
// written.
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
    if (!line.empty()) last = line;
  }
  return last;
}

// The first `n` rows of the screen, trailing blanks cut.
std::string top_rows(const std::string& screen, int n) {
  std::istringstream in(screen);
  std::string line, out;
  for (int i = 0; i < n && std::getline(in, line); ++i) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

template <typename F>
bool eventually(F check) {
  for (int i = 0; i < 100; ++i) {
    if (check()) return true;
    usleep(50000);
  }
  return false;
}

TEST(TerminalE2E, QueryReplace) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::ScratchDir dir;
  std::string file = dir / "words.txt";
  std::ofstream(file) << "The Foo and foo\nFOO bar foo\nlast line\n";
  test::TmuxSession s(std::string(QUERN_WQRN) + " -nw " + file, 80, 24);
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(s.wait_for("words.txt")) << s.screen();

  s.send("Escape");
  s.send_literal("%");
  ASSERT_TRUE(eventually([&] { return echo_row(s.screen()) == "Query replace:"; })) << s.screen();
  s.send_literal("foo");
  s.send("Enter");
  ASSERT_TRUE(eventually([&] { return echo_row(s.screen()) == "Query replace 'foo' with:"; })) << s.screen();
  s.send_literal("bar");
  s.send("Enter");
  ASSERT_TRUE(eventually([&] { return echo_row(s.screen()) == "Query replacing 'foo' with 'bar'..."; }))
      << s.screen();
  // The cursor waits after the first match.
  EXPECT_TRUE(eventually([&] { return s.cursor_y() == 0 && s.cursor_x() == 7; })) << s.screen();

  // y replaces (the capital stays), n skips, another key shows the answers.
  s.send("y");
  ASSERT_TRUE(eventually([&] { return top_rows(s.screen(), 1) == "The Bar and foo\n"; })) << s.screen();
  EXPECT_TRUE(eventually([&] { return s.cursor_y() == 0 && s.cursor_x() == 15; })) << s.screen();
  s.send("n");
  EXPECT_TRUE(eventually([&] { return s.cursor_y() == 1 && s.cursor_x() == 3; })) << s.screen();
  s.send("q");
  ASSERT_TRUE(eventually([&] {
    return echo_row(s.screen()) == "<SP> Replace, [.] Rep-end, <DEL> Don't, [!] Repl-rest <ESC> Quit";
  })) << s.screen();
  // ! replaces the rest without asking.
  s.send("!");
  ASSERT_TRUE(eventually([&] { return echo_row(s.screen()) == "Total replacements :3"; })) << s.screen();
  EXPECT_EQ(top_rows(s.screen(), 3), "The Bar and foo\nBAR bar bar\nlast line\n");

  // One undo takes the whole run back.
  s.send("C-x u");
  ASSERT_TRUE(eventually([&] { return top_rows(s.screen(), 2) == "The Foo and foo\nFOO bar foo\n"; }))
      << s.screen();

  // ESC stops at a question; the file gets what was replaced before.
  s.send("Escape");
  s.send_literal("%");
  s.send_literal("foo");
  s.send("Enter");
  s.send("Enter");  // an empty replacement deletes each match
  ASSERT_TRUE(eventually([&] { return echo_row(s.screen()) == "Query replacing 'foo' with ''..."; })) << s.screen();
  s.send("Space");
  s.send("Escape");
  ASSERT_TRUE(eventually([&] { return echo_row(s.screen()) == "Total replacements :1"; })) << s.screen();
  s.send("C-x C-s");
  ASSERT_TRUE(s.wait_for("Wrote")) << s.screen();
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "The  and foo\nFOO bar foo\nlast line\n");
  s.send("C-x C-c");
  EXPECT_TRUE(s.wait_exit()) << s.screen();
}

}  // namespace
}  // namespace quern
