// The real editor in a terminal, driven through tmux.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "e2e/tmux_session.h"
#include "files/file_support.h"

namespace quern {
namespace {

std::string wqrn_command() { return std::string(QUERN_WQRN) + " -nw"; }

TEST(TerminalE2E, StartTypeUnboundKeyAndQuit) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::ScratchDir dir;
  std::string stty = dir / "stty-after.txt";
  // After the editor ends, record the terminal modes to see they came back.
  test::TmuxSession s("sh -c '" + wqrn_command() + "; stty -a > " + stty + "; echo EDITOR-ENDED; sleep 30'");
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(s.wait_for("*scratch*")) << s.screen();

  s.send_literal("hello from tmux");
  ASSERT_TRUE(s.wait_for("hello from tmux")) << s.screen();

  s.send("C-x C-z");
  ASSERT_TRUE(s.wait_for("No binding on key C-x C-z-")) << s.screen();

  // Typed text in *scratch* is not lost without a question.
  s.send("C-x C-c");
  ASSERT_TRUE(s.wait_for("Buffer *scratch* has no file name, save? (y or n)")) << s.screen();
  s.send("n");
  ASSERT_TRUE(s.wait_for("Some modified buffers exist, really exit? (y or n)")) << s.screen();
  s.send("y");
  ASSERT_TRUE(s.wait_for("EDITOR-ENDED")) << s.screen();
  std::ifstream in(stty);
  std::stringstream modes;
  modes << in.rdbuf();
  EXPECT_NE(modes.str().find(" icanon"), std::string::npos) << modes.str();
  EXPECT_NE(modes.str().find(" echo "), std::string::npos) << modes.str();
  EXPECT_EQ(s.screen().find("*scratch*"), std::string::npos) << "the editor's screen is gone";
}

// The screen rows (0 at the top) of the mode lines of *scratch*.
std::vector<int> mode_line_rows(const std::string& screen) {
  std::vector<int> rows;
  std::istringstream in(screen);
  std::string line;
  for (int r = 0; std::getline(in, line); ++r)
    if (line.find("*scratch*") != std::string::npos) rows.push_back(r);
  return rows;
}

// Polls `check` until it holds or about five seconds have gone by.
template <typename F>
bool eventually(F check) {
  for (int i = 0; i < 100; ++i) {
    if (check()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(TerminalE2E, SplitSwitchAndJoinWindows) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::TmuxSession s(wqrn_command(), 80, 24);
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(s.wait_for("*scratch*")) << s.screen();
  using Rows = std::vector<int>;
  ASSERT_TRUE(eventually([&] { return mode_line_rows(s.screen()) == Rows{22}; })) << s.screen();
  s.send_literal("top");
  ASSERT_TRUE(s.wait_for("top")) << s.screen();

  // Two windows of 10 and 11 rows, each with its mode line.
  s.send("C-x 2");
  ASSERT_TRUE(eventually([&] { return mode_line_rows(s.screen()) == Rows{10, 22}; })) << s.screen();
  EXPECT_EQ(s.cursor_y(), 0);

  s.send("C-x o");
  EXPECT_TRUE(eventually([&] { return s.cursor_y() == 11; })) << "cursor on row " << s.cursor_y();

  s.send("C-x 1");
  ASSERT_TRUE(eventually([&] { return mode_line_rows(s.screen()) == Rows{22}; })) << s.screen();
  EXPECT_TRUE(eventually([&] { return s.cursor_y() == 0; })) << "cursor on row " << s.cursor_y();

  // A taller terminal gives its new rows to the bottom window at once.
  s.send("C-x 2");
  ASSERT_TRUE(eventually([&] { return mode_line_rows(s.screen()) == Rows{10, 22}; })) << s.screen();
  s.resize(80, 30);
  EXPECT_TRUE(eventually([&] { return mode_line_rows(s.screen()) == Rows{10, 28}; })) << s.screen();
}

}  // namespace
}  // namespace quern

namespace quern {
namespace {

std::vector<std::string> first_rows(const std::string& screen, size_t n) {
  std::vector<std::string> rows;
  size_t pos = 0;
  while (rows.size() < n && pos <= screen.size()) {
    size_t nl = screen.find('\n', pos);
    std::string row = screen.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    rows.push_back(row);
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return rows;
}

TEST(TerminalE2E, KillYankAndUndoShowOnTheScreen) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::TmuxSession s(std::string(QUERN_WQRN) + " -nw");
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(s.wait_for("*scratch*")) << s.screen();
  s.send_literal("one");
  s.send("Enter");
  s.send_literal("two");
  s.send("Enter");
  s.send_literal("three");
  ASSERT_TRUE(s.wait_for("three")) << s.screen();
  s.send("C-p C-a C-k C-k C-y C-y");
  std::vector<std::string> want = {"one", "two", "two", "three"};
  bool ok = false;
  for (int i = 0; i < 100 && !ok; ++i) {
    ok = first_rows(s.screen(), 4) == want;
    if (!ok) usleep(50000);
  }
  EXPECT_TRUE(ok) << s.screen();
  s.send("C-x u");
  want = {"one", "two", "three", ""};
  ok = false;
  for (int i = 0; i < 100 && !ok; ++i) {
    ok = first_rows(s.screen(), 4) == want;
    if (!ok) usleep(50000);
  }
  EXPECT_TRUE(ok) << s.screen();
  s.send("C-x C-c");
  ASSERT_TRUE(s.wait_for("Buffer *scratch* has no file name, save?")) << s.screen();
  s.send("n y");
  EXPECT_TRUE(s.wait_exit()) << s.screen();
}

}  // namespace
}  // namespace quern

namespace quern {
namespace {

// Row `r` of the screen, blanks at its end taken off.
std::string screen_row(const std::string& screen, int r) {
  std::vector<std::string> rows = first_rows(screen, static_cast<size_t>(r) + 1);
  return static_cast<int>(rows.size()) > r ? rows[static_cast<size_t>(r)] : std::string();
}

TEST(TerminalE2E, TheCompletionListIsDrawnWhileThePromptWaits) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::TmuxSession s(wqrn_command(), 80, 24);
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(s.wait_for("*scratch*")) << s.screen();
  using Rows = std::vector<int>;
  s.send("C-x 2");
  ASSERT_TRUE(eventually([&] { return mode_line_rows(s.screen()) == Rows{10, 22}; })) << s.screen();

  // The list takes the other window: no third window, the title on its mode line.
  s.send("M-x");
  s.send_literal("scroll-");
  s.send("Tab");
  ASSERT_TRUE(s.wait_for("Possible completions.")) << s.screen();
  EXPECT_TRUE(eventually([&] { return screen_row(s.screen(), 13).find("scroll-down") == 0; })) << s.screen();
  EXPECT_NE(screen_row(s.screen(), 22).find("*completions*   <C-P>, <C-N> TO SCROLL THIS BUFFER."), std::string::npos)
      << s.screen();
  EXPECT_EQ(mode_line_rows(s.screen()), Rows{10});
  EXPECT_EQ(s.cursor_y(), 23);

  s.send("C-n C-n");
  EXPECT_TRUE(eventually([&] { return screen_row(s.screen(), 11).find("scroll-down") == 0; })) << s.screen();

  // Enter on the ambiguous name keeps the prompt; the command then runs and
  // the window shows its own buffer again, without the title.
  s.send("Enter");
  s.send_literal("up");
  s.send("Enter");
  EXPECT_TRUE(eventually([&] { return mode_line_rows(s.screen()) == Rows{10, 22}; })) << s.screen();
  EXPECT_EQ(s.screen().find("TO SCROLL"), std::string::npos) << s.screen();
  s.send("C-x C-c");
  EXPECT_TRUE(s.wait_exit()) << s.screen();
}

TEST(TerminalE2E, HelpListsStayOnTheScreenInOneWindow) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::TmuxSession s(wqrn_command(), 80, 24);
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(s.wait_for("*scratch*")) << s.screen();
  using Rows = std::vector<int>;
  s.send("C-h a");
  s.send_literal("window");
  s.send("Enter");
  ASSERT_TRUE(s.wait_for("delete-other-windows            C-x 1")) << s.screen();
  s.send("C-h b");
  ASSERT_TRUE(s.wait_for("Global bindings:")) << s.screen();
  s.send("C-h d");
  ASSERT_TRUE(s.wait_for("Down-Arrow")) << s.screen();
  // Another command later, the list is still there, in the one window it took.
  s.send_literal("x");
  EXPECT_TRUE(eventually([&] { return screen_row(s.screen(), 0) == "x"; })) << s.screen();
  std::string screen = s.screen();
  EXPECT_EQ(screen_row(screen, 11), "Home") << screen;
  EXPECT_NE(screen_row(screen, 22).find("*named_keys*"), std::string::npos) << screen;
  EXPECT_EQ(mode_line_rows(screen), Rows{10}) << screen;
  EXPECT_EQ(screen.find("Clearing buffer"), std::string::npos) << screen;
}

}  // namespace
}  // namespace quern
