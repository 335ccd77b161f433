// Point registers and bookmarks: set, jump, and what happens when their line
// or buffer goes away.
#include <gtest/gtest.h>

#include "core/buffer.h"
#include "core/editor.h"
#include "core/registers.h"
#include "edit/cases.h"
#include "support/harness.h"

namespace quern {
namespace {

// Runs a register command by name and answers its digit question.
void reg(test::TestEditor& t, const char* command, const char* key) {
  t.queue("M-x");
  t.queue_typed(std::string(command) + "\r");
  t.keys(key);
}

TEST(Registers, JumpBackToTheStoredPoint) {
  test::TestEditor t;
  t.load("one\ntw|o\nthree\n");
  reg(t, "point-to-register", "4");
  EXPECT_EQ(t.last_message(), "Register 4 set.");
  t.keys("M->");
  reg(t, "register-to-point", "4");
  EXPECT_EQ(t.state(), "one\ntw|o\nthree\n");

  // Text joined to the line before: the register follows its text.
  reg(t, "point-to-register", "5");
  t.keys("C-p C-e C-d");
  reg(t, "register-to-point", "5");
  EXPECT_EQ(t.state(), "onetw|o\nthree\n");

  // The stored line goes away (undo takes back the line typed): the point
  // lands on the line that took its place.
  t.load("one|\nthree\n");
  t.keys("RET t w o");
  reg(t, "point-to-register", "5");
  t.keys("C-x u C-x u C-x u C-x u M->");
  reg(t, "register-to-point", "5");
  EXPECT_EQ(t.last_message(), "Original line deleted, using adjusted line.");
  EXPECT_EQ(t.state(), "one\nthr|ee\n");

  // A register never set, and a digit question answered by C-g.
  reg(t, "register-to-point", "7");
  EXPECT_EQ(t.last_message(), "Register not set.");
  int beeps = t.beeps();
  reg(t, "point-to-register", "C-g");
  EXPECT_EQ(t.beeps(), beeps + 1);
}

TEST(Registers, ABufferThatIsGoneLeavesTheRegisterEmpty) {
  test::TestEditor t;
  t.load("scratch text\n");
  Buffer* other = buffer_find("other", true);
  buffer_show(other, t.window(), WF_HARD);
  t.editor().text.curbp = other;
  reg(t, "point-to-register", "2");
  Buffer* scratch = buffer_find("*scratch*", false);
  buffer_show(scratch, t.window(), WF_HARD);
  t.editor().text.curbp = scratch;
  buffer_remove(other);
  reg(t, "register-to-point", "2");
  EXPECT_EQ(t.last_message(), "Register not set.");
  EXPECT_EQ(t.buffer(), scratch);
  EXPECT_EQ(t.text(), "scratch text\n");
}

TEST(Registers, BookmarksOnlyFromTheToolbar) {
  test::TestEditor t;
  t.load("a\nb|b\n");
  EXPECT_EQ(test::run_command(t, set_bookmark), FALSE);
  EXPECT_EQ(t.last_message(), "This function must be run from the toolbar.");
  EXPECT_EQ(test::run_command(t, goto_bookmark, FF_RAND, 3), ABORT);
  EXPECT_EQ(t.fe().boxes.back(), "No bookmarks set.");

  EXPECT_EQ(test::run_command(t, set_bookmark, FF_RAND, 3), TRUE);
  EXPECT_EQ(t.last_message(), "Register 3 set.");
  t.keys("M-<");
  EXPECT_EQ(test::run_command(t, goto_bookmark, FF_RAND, 3), TRUE);
  EXPECT_EQ(t.state(), "a\nb|b\n");
  EXPECT_EQ(test::run_command(t, goto_bookmark, FF_RAND, 4), TRUE);
  EXPECT_EQ(t.fe().boxes.back(), "Bookmark not found.");
}

}  // namespace
}  // namespace quern
