// The first screen of the real editor, before any key is typed.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e/tmux_session.h"
#include "files/file_support.h"

namespace quern {
namespace {

// Polls `check` until it holds or about five seconds have gone by (a busy
// machine may show the screen half drawn at first).
template <typename F>
bool eventually(F check) {
  for (int i = 0; i < 100; ++i) {
    if (check()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return check();
}

std::string row_of(const std::string& screen, int row) {
  size_t pos = 0;
  for (int r = 0; r < row; ++r) {
    pos = screen.find('\n', pos);
    if (pos == std::string::npos) return {};
    ++pos;
  }
  return screen.substr(pos, screen.find('\n', pos) - pos);
}

TEST(StartupScreenE2E, FilesAndLineAreShownBeforeAnyKey) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::ScratchDir d;
  test::put_file(d / "a.txt", "alpha first\nalpha second\nalpha third\n");
  std::string numbered;
  for (int i = 1; i <= 200; ++i) numbered += "numbered " + std::to_string(i) + "\n";
  test::put_file(d / "long.txt", numbered);
  std::string wqrn = std::string(QUERN_WQRN) + " -nw ";

  {
    test::TmuxSession s(wqrn + d / "a.txt", 80, 24);
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.wait_for("alpha third")) << s.screen();
    EXPECT_TRUE(eventually([&] { return row_of(s.screen(), 22).find("a.txt") != std::string::npos; })) << s.screen();
    std::string screen = s.screen();
    EXPECT_EQ(row_of(screen, 0), "alpha first");
    EXPECT_EQ(screen.find("*scratch*"), std::string::npos) << screen;
    EXPECT_TRUE(eventually([&] { return s.cursor_y() == 0; }));
  }
  {
    // Two files: the first named is shown.
    test::TmuxSession s(wqrn + d / "long.txt" + " " + d / "a.txt", 80, 24);
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.wait_for("numbered 1")) << s.screen();
    EXPECT_TRUE(eventually([&] { return row_of(s.screen(), 22).find("long.txt") != std::string::npos; })) << s.screen();
  }
  {
    // "+N": line N is on the screen with the cursor on it.
    test::TmuxSession s(wqrn + d / "long.txt" + " +120", 80, 24);
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.wait_for("numbered 120")) << s.screen();
    EXPECT_TRUE(eventually([&] {
      int row = s.cursor_y();
      return row >= 0 && row_of(s.screen(), row) == "numbered 120";
    })) << s.screen() << "cursor on row " << s.cursor_y();
  }
}

}  // namespace
}  // namespace quern
