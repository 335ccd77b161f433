// show-env: the variables the editor runs programs with, and their list.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "core/buffer.h"
#include "core/buffer_text.h"
#include "core/editor.h"
#include "core/line.h"
#include "files/filename.h"
#include "startup/environment.h"
#include "startup/eval.h"
#include "support/harness.h"

namespace quern {
namespace {

// The lines form a ring closed by headerLine, which holds no text itself, so the walk starts at
// its next and ends on coming back to it. With no list buffer the result is empty, just as for an
// empty buffer.
std::vector<std::string> env_lines() {
  std::vector<std::string> out;
  Buffer* bp = buffer_find("*environment*", false);
  if (!bp) return out;
  for (Line* lp = bp->headerLine->next; lp != bp->headerLine; lp = lp->next) out.push_back(line_string(lp));
  return out;
}

// Sets or removes a variable for one test and puts it back afterwards.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    // The old value is copied into old_ because setenv or unsetenv may invalidate the pointer
    // getenv returned. had_ is kept apart from old_ so that a variable set to an empty string is
    // restored as empty and not removed.
    if (const char* old = getenv(name)) old_ = old, had_ = true;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvVar() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(ShowEnv, ListsTheVariables) {
  // The EnvVar objects are declared before the editor, so the variables are in place when it is
  // built and, as destruction runs in reverse, are put back only after it is gone.
  EnvVar make("QNMAKE", "gmake -j2");
  EnvVar shell("QNSHELL", nullptr);
  EnvVar sh("SHELL", "/bin/bash");
  EnvVar exec("QNEXEC", nullptr);
  EnvVar log("QNLOG", nullptr);
  test::TestEditor t;
  t.editor().startup.homeDir = "/home/quern";
  t.keys("M-x s h o w - e n v RET");
  std::vector<std::string> lines = env_lines();
  // An ASSERT, since the checks below index up to lines[9].
  ASSERT_EQ(lines.size(), 10u);
  // rfind with position 0 tests for a prefix; the rest of the path depends on where the test
  // binary lies.
  EXPECT_EQ(lines[0].rfind("exe path:\t/", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "cwd:\t\t" + current_directory_prefix());
  EXPECT_EQ(lines[2], "home:\t\t/home/quern");
  EXPECT_EQ(lines[3], "");
  // The blank at the end comes with a value taken from the environment; one given through set-env
  // is listed without it.
  EXPECT_EQ(lines[4], "QNMAKE\t\tgmake -j2 ");
  // QNSHELL is unset here, so the value of SHELL is shown.
  EXPECT_EQ(lines[5], "QNSHELL\t\t/bin/bash");
  EXPECT_EQ(lines[6], "QNEXEC\t\t%s -c %s > %s");
  EXPECT_EQ(lines[7], "QNLOG\t\t<default>");
  EXPECT_EQ(lines[8], "");
  EXPECT_NE(lines[9].find(" Version: "), std::string::npos) << lines[9];

  Buffer* bp = buffer_find("*environment*", false);
  EXPECT_TRUE(bp->flags & BF_READONLY);
  EXPECT_TRUE(bp->stateFlags & BF_INTERNAL);
  EXPECT_EQ(bp->windowCount, 1);
  // Shown beside the buffer the user works in, which stays current.
  EXPECT_EQ(t.buffer()->name, "*scratch*");
}

TEST(ShowEnv, DefaultsWithoutTheEnvironment) {
  EnvVar make("QNMAKE", nullptr);
  EnvVar shell("QNSHELL", nullptr);
  EnvVar sh("SHELL", nullptr);
  // Set but empty, which gives the same default as the unset QNEXEC in the test above.
  EnvVar exec("QNEXEC", "");
  EnvVar log("QNLOG", "/tmp/shell.log");
  test::TestEditor t;
  const EditorVariables& v = editor_variables();
  EXPECT_EQ(v.make, "make ");
  EXPECT_EQ(v.shell, "/bin/sh");
  EXPECT_EQ(v.exec, "%s -c %s > %s");
  EXPECT_EQ(v.log, "/tmp/shell.log");
}

// A shown list follows the variables after every command, and the point of
// its window stays where the user moved it.
TEST(ShowEnv, AShownListFollowsTheVariables) {
  EnvVar log("QNLOG", nullptr);
  test::TestEditor t;
  t.keys("M-x s h o w - e n v RET C-x o C-n C-n");
  ASSERT_EQ(t.buffer()->name, "*environment*");
  EXPECT_EQ(line_number(t.buffer(), t.window()->dotLine), 3);
  t.keys("C-n");
  EXPECT_EQ(line_number(t.buffer(), t.window()->dotLine), 4);
  // Writing through the reference runs no command, so the list catches up only with the next key.
  editor_variables().log = "/var/log/q";
  t.keys("C-x o");
  EXPECT_EQ(env_lines()[7], "QNLOG\t\t/var/log/q");
  t.keys("C-x o");
  EXPECT_EQ(line_number(t.buffer(), t.window()->dotLine), 4);
}

TEST(SetEnv, SetsVariablesUntilAnEmptyName) {
  EnvVar make("QNMAKE", nullptr);
  EnvVar log("QNLOG", "/tmp/old.log");
  test::TestEditor t;
  t.queue("M-x");
  // NOPE is refused before any value is asked for, so QNLOG answers the repeated name question. Of
  // the last three returns, the first ends that name, the second gives an empty value and the
  // third an empty name, which ends the command.
  t.type("set-env\rQNMAKE\rgmake -k\rNOPE\rQNLOG\r\r\r");
  EXPECT_EQ(editor_variables().make, "gmake -k");
  EXPECT_EQ(editor_variables().log, "");
  EXPECT_EQ(t.beeps(), 1) << "an unknown name beeps and asks again";
  std::vector<std::string> lines = env_lines();
  ASSERT_EQ(lines.size(), 10u) << "the list as show-env makes it, once the command is over";
  EXPECT_EQ(lines[4], "QNMAKE\t\tgmake -k");
  EXPECT_EQ(lines[7], "QNLOG\t\t<default>") << "an empty QNLOG is the default again";
  EXPECT_TRUE(buffer_find("*environment*", false)->flags & BF_READONLY);
  EXPECT_NE(t.last_message(), "Quit.") << "an empty name is the normal way out";

  t.queue("M-x");
  t.queue_typed("set-env\rQNSHELL\r");
  // The name was already accepted, so C-g quits at the question for the value, and the shell keeps
  // what it had.
  t.keys("C-g");
  EXPECT_EQ(t.last_message(), "Quit.");
  EXPECT_EQ(editor_variables().shell.empty(), false);
}

TEST(SetEnv, AnEvaluatedLineSetsTheVariableAndEndsWell) {
  EnvVar make("QNMAKE", nullptr);
  test::TestEditor t;
  // Name and value both come from the line, and one pair is enough: no empty name has to follow.
  EXPECT_EQ(eval_line("(set-env QNMAKE \"nmake -nologo\")"), TRUE);
  EXPECT_EQ(editor_variables().make, "nmake -nologo");
  EXPECT_EQ(eval_line("(set-env NOSUCH x)"), ABORT) << "an unknown name from a script gives up";
  EXPECT_EQ(editor_variables().make, "nmake -nologo");
}

TEST(SetYarrow, CountsSetItAndTheQuestionAsksForIt) {
  test::TestEditor t;
  struct Case {
    const char* keys;
    bool on;
    const char* message;
  };
  // The rows share one editor, so their order matters: the row with the empty answer starts with
  // the flag already on from the row before. A null message means the text is not checked.
  const Case cases[] = {
      {"C-u 1 M-x s e t - y a r r o w RET", true, "'More like Yarrow Velm' enabled."},
      {"C-u 0 M-x s e t - y a r r o w RET", false, "'More like Yarrow Velm' disabled."},
      {"M-x s e t - y a r r o w RET 1 RET", true, "'More like Yarrow Velm' enabled."},
      {"M-x s e t - y a r r o w RET RET", true, nullptr},
      {"M-x s e t - y a r r o w RET 0 RET", false, "'More like Yarrow Velm' disabled."},
  };
  for (const Case& c : cases) {
    t.keys(c.keys);
    EXPECT_EQ(t.editor().dispatch.yarrow, c.on) << c.keys;
    if (c.message) EXPECT_EQ(t.last_message(), c.message) << c.keys;
  }
}

}  // namespace
}  // namespace quern
