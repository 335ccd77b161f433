// Outside programs from the real editor in a terminal: a background job
// while the user types on, and the terminal handed to a shell and back.
#include <gtest/gtest.h>

#include "e2e/tmux_session.h"

namespace quern {
namespace {

std::string wqrn_command() { return std::string(QUERN_WQRN) + " -nw"; }

TEST(ExternalE2E, TypingGoesOnWhileAJobRunsAndItsLogComesBack) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::TmuxSession s("env QNSHELL=/bin/sh " + wqrn_command());
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(s.wait_for("*scratch*")) << s.screen();
  s.send("M-!");
  ASSERT_TRUE(s.wait_for("!")) << s.screen();
  s.send_literal("sleep 5; echo slept-well");
  s.send("Enter");
  ASSERT_TRUE(s.wait_for("WinExec: /bin/sh -c sleep 5; echo slept-well")) << s.screen();
  // The editor is not waiting for the job: what is typed shows at once.
  s.send_literal("typed meanwhile");
  ASSERT_TRUE(s.wait_for("typed meanwhile", 2000)) << s.screen();
  s.send("C-g");
  ASSERT_TRUE(s.wait_for("Quit.", 2000)) << s.screen();
  s.send_literal(" and after C-g");
  ASSERT_TRUE(s.wait_for("typed meanwhile and after C-g", 2000)) << s.screen();
  ASSERT_TRUE(s.wait_for("Shell command completed, read log? (y or n)", 10000)) << s.screen();
  s.send("y");
  ASSERT_TRUE(s.wait_for("slept-well")) << s.screen();
  EXPECT_NE(s.screen().find(".log"), std::string::npos) << s.screen();
}

TEST(ExternalE2E, ShellWindowHandsTheTerminalOverAndBack) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::TmuxSession s("env QNSHELL=/bin/sh PS1='SHELL-PROMPT> ' " + wqrn_command());
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(s.wait_for("*scratch*")) << s.screen();
  s.send_literal("before");
  ASSERT_TRUE(s.wait_for("before")) << s.screen();
  s.send("C-z");
  ASSERT_TRUE(s.wait_for("SHELL-PROMPT>")) << s.screen();
  EXPECT_EQ(s.screen().find("*scratch*"), std::string::npos) << "the editor's screen is put away";
  s.send_literal("echo from-the-shell");
  s.send("Enter");
  ASSERT_TRUE(s.wait_for("from-the-shell")) << s.screen();
  // C-c in the shell belongs to the shell, not to the editor behind it.
  s.send_literal("sleep 30");
  s.send("Enter");
  s.send("C-c");
  s.send_literal("exit");
  s.send("Enter");
  ASSERT_TRUE(s.wait_for("*scratch*")) << s.screen();
  s.send_literal(" after");
  ASSERT_TRUE(s.wait_for("before after")) << s.screen();
  EXPECT_EQ(s.screen().find("SHELL-PROMPT>"), std::string::npos) << s.screen();
}

}  // namespace
}  // namespace quern
