// The menu bar of the real editor in a terminal: F10 opens it as text.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "e2e/tmux_session.h"
#include "files/file_support.h"

namespace quern {
namespace {

TEST(MenuE2E, F10OpensTheMenuBarAndAnItemRunsItsCommand) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::ScratchDir dir;
  test::put_file(dir / "menu.txt", "picked from the menu\n");
  test::TmuxSession s(std::string("sh -c 'cd ") + dir.dir() + " && " + QUERN_WQRN + " -nw'", 90, 24);
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(s.wait_for("*scratch*")) << s.screen();
  s.send("F10");
  ASSERT_TRUE(s.wait_for(" File  Edit  Window  Execute  Macros  Properties  Help")) << s.screen();
  ASSERT_TRUE(s.wait_for("| find-file-other-window")) << s.screen();
  // Right shows the next menu below its title; C-g closes the bar.
  s.send("Right");
  ASSERT_TRUE(s.wait_for("| kill-region-to-clipboard")) << s.screen();
  s.send("C-g");
  bool gone = false;
  for (int i = 0; i < 50 && !gone; ++i) {
    gone = s.screen().find("kill-region-to-clipboard") == std::string::npos;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(gone) << s.screen();
  // find-file, chosen, asks in the echo line as typed.
  s.send("F10");
  ASSERT_TRUE(s.wait_for("| find-file ")) << s.screen();
  s.send("Enter");
  ASSERT_TRUE(s.wait_for("Find file: ")) << s.screen();
  s.send_literal("menu.txt");
  s.send("Enter");
  ASSERT_TRUE(s.wait_for("picked from the menu")) << s.screen();
  ASSERT_TRUE(s.wait_for("menu.txt")) << s.screen();
}

}  // namespace
}  // namespace quern
