// The real editor in a terminal, driven through tmux.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "e2e/tmux_session.h"

namespace quern {
namespace {

std::string wqrn_command() { return std::string(QUERN_WQRN) + " -nw"; }

TEST(TerminalE2E, StartTypeUnboundKeyAndQuit) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  std::string stty = testing::TempDir() + "quern-stty-after.txt";
  std::remove(stty.c_str());
  // After the editor ends, record the terminal modes to see they came back.
  test::TmuxSession s("sh -c '" + wqrn_command() + "; stty -a > " + stty + "; echo EDITOR-ENDED; sleep 30'");
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(s.wait_for("*scratch*")) << s.screen();

  s.send_literal("hello from tmux");
  ASSERT_TRUE(s.wait_for("hello from tmux")) << s.screen();

  s.send("C-x C-z");
  ASSERT_TRUE(s.wait_for("No binding on key C-x C-z-")) << s.screen();

  s.send("C-x C-c");
  ASSERT_TRUE(s.wait_for("EDITOR-ENDED")) << s.screen();
  std::ifstream in(stty);
  std::stringstream modes;
  modes << in.rdbuf();
  EXPECT_NE(modes.str().find(" icanon"), std::string::npos) << modes.str();
  EXPECT_NE(modes.str().find(" echo "), std::string::npos) << modes.str();
  EXPECT_EQ(s.screen().find("*scratch*"), std::string::npos) << "the editor's screen is gone";
}

}  // namespace
}  // namespace quern
