// Buffers in the real terminal editor: C-x b, C-x k, C-x C-b and the keys
// of the buffer list, driven through tmux.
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
  std::string row;
  while (std::getline(in, row)) {
    while (!row.empty() && row.back() == ' ') row.pop_back();
    rows.push_back(row);
  }
  return rows;
}

bool has_row(const std::string& screen, const std::string& wanted) {
  for (const std::string& r : rows_of(screen))
    if (r == wanted) return true;
  return false;
}

// The listed line of a buffer without a file: marks, name, size at column 35.
std::string list_row(const char* marks, const std::string& name, const std::string& rest) {
  std::string r = std::string(marks) + "  " + name;
  r.resize(35, ' ');
  return r + rest;
}

template <typename F>
bool eventually(F check) {
  for (int i = 0; i < 100; ++i) {
    if (check()) return true;
    usleep(50000);
  }
  return false;
}

TEST(TerminalE2E, SwitchKillAndTheBufferList) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::ScratchDir dir;
  test::put_file(dir / "a.txt", "alpha\n");
  test::put_file(dir / "b c.txt", "bravo\n");
  test::TmuxSession s("cd " + dir.dir() + " && " + QUERN_WQRN + " -nw a.txt 'b c.txt'", 90, 24);
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(s.wait_for("alpha")) << s.screen();

  // C-x b: completion over a name with a blank, then back with an empty answer.
  s.send("C-x b");
  ASSERT_TRUE(s.wait_for("Switch to buffer:")) << s.screen();
  s.send("b Space Space Tab");
  ASSERT_TRUE(s.wait_for("Switch to buffer: (default b c.txt) b c.txt")) << s.screen();
  s.send("Enter");
  ASSERT_TRUE(s.wait_for("bravo")) << s.screen();
  s.send("C-x b");
  ASSERT_TRUE(s.wait_for("Switch to buffer: (default a.txt)")) << s.screen();
  s.send("Enter");
  ASSERT_TRUE(eventually([&] { return rows_of(s.screen())[0] == "alpha"; })) << s.screen();

  // C-x C-b: the list in the other window, the current buffer marked.
  s.send("C-x C-b");
  ASSERT_TRUE(s.wait_for(" MR Buffer")) << s.screen();
  EXPECT_TRUE(eventually([&] {
    std::string screen = s.screen();
    return screen.find(">   a.txt") != std::string::npos && screen.find("    b c.txt") != std::string::npos;
  })) << s.screen();

  // f on the line of "b c.txt" (the second listed) shows it in the other window.
  s.send("n n n f");
  EXPECT_TRUE(eventually([&] { return s.screen().find(">   b c.txt") != std::string::npos; })) << s.screen();
  EXPECT_TRUE(eventually([&] { return rows_of(s.screen())[0] == "bravo"; })) << s.screen();

  // Back in the list, k kills it; its window shows what it showed before.
  s.send("C-x o k");
  EXPECT_TRUE(eventually([&] { return s.screen().find("b c.txt") == std::string::npos; })) << s.screen();
  EXPECT_EQ(rows_of(s.screen())[0], "alpha") << s.screen();

  s.send("C-h");
  EXPECT_TRUE(s.wait_for("Blist k s u q")) << s.screen();
  s.send("Escape '<' k");
  EXPECT_TRUE(s.wait_for("Cursor not on valid buffer name.")) << s.screen();

  // q: that buffer alone on the screen.
  s.send("n n q");
  EXPECT_TRUE(eventually([&] { return s.screen().find(" MR Buffer") == std::string::npos; })) << s.screen();
  EXPECT_EQ(rows_of(s.screen())[0], "alpha") << s.screen();

  // C-x k on a changed buffer asks; n keeps it with its text.
  s.send_literal("X");
  s.send("C-x k");
  ASSERT_TRUE(s.wait_for("Kill buffer: (default a.txt)")) << s.screen();
  s.send("Enter");
  ASSERT_TRUE(s.wait_for("Buffer modified; kill anyway? (y or n)")) << s.screen();
  s.send("n");
  EXPECT_TRUE(eventually([&] { return rows_of(s.screen())[0] == "Xalpha"; })) << s.screen();
  s.send("C-x k Enter y");
  EXPECT_TRUE(eventually([&] { return s.screen().find("Xalpha") == std::string::npos; })) << s.screen();

  // Down to the last buffer: "*scratch*" comes back and cannot go itself.
  s.send("C-x k Enter");
  ASSERT_TRUE(s.wait_for("*scratch*")) << s.screen();
  s.send("C-x k Enter");
  EXPECT_TRUE(s.wait_for("Can't delete buffer.")) << s.screen();
  s.send("C-x C-b");
  EXPECT_TRUE(eventually([&] { return has_row(s.screen(), list_row("> ", "*scratch*", "0")); })) << s.screen();
  s.send("C-x C-c");
  EXPECT_TRUE(s.wait_exit()) << s.screen();
}

}  // namespace
}  // namespace quern
