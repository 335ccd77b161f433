// Filling and tabs in the real editor in a terminal, driven through tmux.
#include <gtest/gtest.h>

#include "e2e/tmux_session.h"

namespace quern {
namespace {

TEST(FillE2E, FillParagraphAndHalfTab) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::TmuxSession s(std::string(QUERN_WQRN) + " -nw", 80, 24);
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(s.wait_for("*scratch*")) << s.screen();
  s.send("C-u 2 0 C-x f");
  ASSERT_TRUE(s.wait_for("Fill column set to 20")) << s.screen();
  s.send_literal("alpha beta gamma delta epsilon zeta");
  ASSERT_TRUE(s.wait_for("epsilon zeta")) << s.screen();
  s.send("M-q");
  ASSERT_TRUE(s.wait_for("Done.")) << s.screen();
  EXPECT_TRUE(s.wait_for("alpha beta gamma\ndelta epsilon zeta")) << s.screen();
  // C-i is TAB in a terminal: half a tab stop of spaces.
  s.send("C-a C-i");
  s.send_literal("x");
  EXPECT_TRUE(s.wait_for("\n    xdelta epsilon zeta")) << s.screen();
}

}  // namespace
}  // namespace quern
