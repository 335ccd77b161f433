// Region commands and rectangles in the real editor, seen on the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "e2e/tmux_session.h"
#include "files/file_support.h"

namespace quern {
namespace {

std::vector<std::string> rows(const std::string& screen, size_t n) {
  std::vector<std::string> out;
  std::istringstream in(screen);
  std::string line;
  while (out.size() < n && std::getline(in, line)) {
    line.erase(line.find_last_not_of(' ') + 1);
    out.push_back(line);
  }
  return out;
}

bool shows(test::TmuxSession& s, const std::vector<std::string>& want) {
  for (int i = 0; i < 100; ++i) {
    if (rows(s.screen(), want.size()) == want) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(RegionE2E, ShiftSortAndKillARectangle) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::ScratchDir d;
  test::put_file(d / "list.txt", "pear 1\napple 2\nfig 3\n");
  test::TmuxSession s(std::string(QUERN_WQRN) + " -nw " + d / "list.txt", 80, 24);
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(shows(s, {"pear 1", "apple 2", "fig 3"})) << s.screen();

  // Mark the three lines, sort them, shift them right by 2.
  s.send("C-@ C-n C-n C-e");
  s.send("Escape");
  s.send_literal("xsort-region-lines");
  s.send("Enter");
  ASSERT_TRUE(shows(s, {"apple 2", "fig 3", "pear 1"})) << s.screen();
  s.send("C-u 2 C-x '>'");
  ASSERT_TRUE(shows(s, {"  apple 2", "  fig 3", "  pear 1"})) << s.screen();

  // Kill the rectangle of the first two columns of text on the three lines.
  s.send("'M-<' C-f C-f C-@ C-n C-n C-f C-f");
  s.send("Escape");
  s.send_literal("xkill-rectangle");
  s.send("Enter");
  ASSERT_TRUE(shows(s, {"  ple 2", "  g 3", "  ar 1"})) << s.screen();
  s.send("C-x u 'M-<'");
  ASSERT_TRUE(shows(s, {"  apple 2", "  fig 3", "  pear 1"})) << s.screen();
}

}  // namespace
}  // namespace quern
