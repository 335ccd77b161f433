// Bracket blinking and overwrite mode in the real editor in a terminal,
// driven through tmux.
#include <gtest/gtest.h>

#include <chrono>

#include "e2e/tmux_session.h"

namespace quern {
namespace {

TEST(ModesE2E, ClosingBracketBlinksItsOpener) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::TmuxSession s(std::string(QUERN_WQRN) + " -nw", 80, 24);
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(s.wait_for("*scratch*")) << s.screen();
  s.send("M-x");
  s.send_literal("cmode");
  s.send("Enter");
  ASSERT_TRUE(s.wait_for("(*-C)")) << s.screen();
  s.send_literal("(alpha");
  s.send("Enter");
  s.send_literal("beta");
  ASSERT_TRUE(s.wait_for("\nbeta")) << s.screen();
  ASSERT_EQ(s.cursor_y(), 1);

  // For a moment the cursor stands on the opener, then it comes back.
  s.send_literal(")");
  bool onOpener = false;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!onOpener && std::chrono::steady_clock::now() < end) onOpener = s.cursor_y() == 0 && s.cursor_x() == 0;
  EXPECT_TRUE(onOpener) << "the cursor never went to the opening bracket";
  ASSERT_TRUE(s.wait_for("beta)")) << s.screen();
  end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (s.cursor_y() != 1 && std::chrono::steady_clock::now() < end) {
  }
  EXPECT_EQ(s.cursor_y(), 1);
  EXPECT_EQ(s.cursor_x(), 5);

  // Keys typed during the pause end it and none is lost.
  s.send("Enter");
  s.send_literal("[");
  s.send("Enter");
  s.send_literal("]w]v");
  EXPECT_TRUE(s.wait_for("\n]w]v")) << s.screen();
  EXPECT_EQ(s.cursor_y(), 3);
  EXPECT_EQ(s.cursor_x(), 4);
}

TEST(ModesE2E, InsertKeyTogglesOverwrite) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::TmuxSession s(std::string(QUERN_WQRN) + " -nw", 80, 24);
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(s.wait_for("*scratch*")) << s.screen();
  s.send_literal("abcd");
  s.send("C-a");
  s.send("IC");
  ASSERT_TRUE(s.wait_for("(*-overwrite)")) << s.screen();
  s.send_literal("XY");
  ASSERT_TRUE(s.wait_for("XYcd")) << s.screen();
  // At the end of the line the characters go in.
  s.send_literal("1234");
  ASSERT_TRUE(s.wait_for("XY1234")) << s.screen();
  s.send("IC");
  ASSERT_TRUE(s.wait_for("(*)")) << s.screen();
  s.send("C-a");
  s.send_literal("-");
  EXPECT_TRUE(s.wait_for("-XY1234")) << s.screen();
}

}  // namespace
}  // namespace quern
