#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "core/buffer.h"
#include "core/line.h"
#include "display/display.h"
#include "files/file_support.h"
#include "frontend/input_queue.h"
#include "files/visit.h"
#include "startup/startup.h"
#include "support/harness.h"

namespace quern {
namespace {

// Runs the start-up steps as the command loop would, with an empty home.
void start_with(test::TestEditor& t, const test::ScratchDir& d, const std::vector<std::string>& words) {
  std::string oldHome = std::getenv("QNHOME") ? std::getenv("QNHOME") : "";
  bool hadHome = std::getenv("QNHOME") != nullptr;
  setenv("QNHOME", d.dir().c_str(), 1);
  t.editor().files.currentDirectory = d.dir();
  startup_begin(words);
  while (run_startup_step())
    if (input_pending()) t.run_until_idle();
  if (hadHome)
    setenv("QNHOME", oldHome.c_str(), 1);
  else
    unsetenv("QNHOME");
}

TEST(StartupFiles, NoLogShowsOnTheModeLine) {
  struct Case {
    std::vector<std::string> words;
    bool nolog;
  } cases[] = {{{"-nolog"}, true}, {{"/nolog"}, true}, {{}, false}, {{"-NOLOG"}, false}};
  for (const auto& c : cases) {
    test::TestEditor t(25, 80);
    test::ScratchDir d;
    start_with(t, d, c.words);
    EXPECT_EQ(t.editor().display.journalOff, c.nolog);
    update();
    EXPECT_EQ(t.fe().grid[23].find("nolog") != std::string::npos, c.nolog) << t.fe().grid[23];
  }
}

TEST(StartupFiles, TheFirstFileNamedEndsUpCurrent) {
  test::TestEditor t;
  test::ScratchDir d;
  test::put_file(d / "one", "1\n");
  test::put_file(d / "two", "2\n");
  start_with(t, d, {"one", "two", "three"});
  EXPECT_EQ(t.buffer()->name, "one");
  EXPECT_EQ(test::joined_lines(t.buffer()), "1\n");
  ASSERT_NE(buffer_find("two", false), nullptr);
  EXPECT_EQ(test::joined_lines(buffer_find("two", false)), "2\n");
  ASSERT_NE(buffer_find("three", false), nullptr) << "a missing file is a new file";
  EXPECT_EQ(buffer_find("three", false)->fileName, d / "three");
  EXPECT_EQ(buffer_find("*scratch*", false), nullptr);
  EXPECT_TRUE(t.editor().text.startupFinished);
}

TEST(StartupFiles, PatternsStandForTheFilesTheyMatch) {
  test::TestEditor t;
  test::ScratchDir d;
  for (const char* name : {"a.c", "b.c", "c.c", "d.h"}) test::put_file(d / name, name);
  start_with(t, d, {"*.c", "*.none"});
  EXPECT_EQ(t.buffer()->name, "a.c");
  EXPECT_NE(buffer_find("b.c", false), nullptr);
  EXPECT_NE(buffer_find("c.c", false), nullptr);
  EXPECT_EQ(buffer_find("d.h", false), nullptr);
  EXPECT_NE(buffer_find("*.none", false), nullptr);
}

// "+N" moves the point of the file shown once start-up is complete; a number
// past the end goes to the last line; words that are not numbers are files.
TEST(StartupFiles, PlusNGoesToTheLineOfTheFileShown) {
  struct Case {
    std::vector<std::string> words;
    int64_t line;
  } cases[] = {
      {{"*.c", "+120"}, 120},
      {{"+7", "*.c", "+3"}, 3},
      {{"*.c", "+900"}, 201},  // the empty line after the last newline
      {{"*.c", "+0"}, 1},
      {{"*.c", "+-4"}, 1},
  };
  for (const Case& c : cases) {
    test::TestEditor t;
    test::ScratchDir d;
    std::string text;
    for (int i = 1; i <= 200; ++i) text += "line " + std::to_string(i) + "\n";
    for (const char* name : {"a.c", "b.c", "c.c"}) test::put_file(d / name, text);
    start_with(t, d, c.words);
    EXPECT_EQ(t.buffer()->name, "a.c");
    EXPECT_NE(buffer_find("c.c", false), nullptr);
    EXPECT_EQ(line_number(t.buffer(), t.window()->dotLine), c.line) << testing::PrintToString(c.words);
    EXPECT_EQ(t.editor().startup.gotoLine, -1) << "applied once";
  }
}

// A -x command's keys end with a RET for its last answer. When query-replace
// was told "!" (or ran out of matches) no prompt takes that RET: it must not
// become a newline in the file saved after it. A RET that a prompt does take
// still ends the answer.
TEST(StartupFiles, FedCommandsLeaveNoReturnBehind) {
  struct Case {
    std::string command;
    std::string saved;
  } cases[] = {
      {"query-replace foo\rbar\r!", "bar one\nbar two\n"},
      {"query-replace foo\rbar\ryn", "bar one\nfoo two\n"},
      {"query-replace foo\rbar\ryy", "bar one\nbar two\n"},
      {"replace-string foo\rbar", "bar one\nbar two\n"},
      {"insert-chars X", "Xfoo one\nfoo two\n"},
  };
  for (const Case& c : cases) {
    test::TestEditor t;
    test::ScratchDir d;
    test::put_file(d / "f.txt", "foo one\nfoo two\n");
    start_with(t, d, {"f.txt", "-x", "make-backup-files", "-x", c.command, "-x", "save-buffer"});
    EXPECT_EQ(test::get_file(d / "f.txt"), c.saved) << c.command;
  }
}

// After delay-file-read, only the first file named is read at start; the
// others are read when first shown.
TEST(StartupFiles, DelayedFilesAreReadWhenShown) {
  test::TestEditor t;
  test::ScratchDir d;
  test::put_file(d / "one", "1\n");
  test::put_file(d / "two", "2\n");
  t.queue("M-x");
  t.type("delay-file-read\r1\r");
  ASSERT_FALSE(t.editor().startup.readAtOnce);
  start_with(t, d, {"one", "two"});
  EXPECT_EQ(t.buffer()->name, "one");
  EXPECT_EQ(test::joined_lines(t.buffer()), "1\n");
  const auto& m = t.messages();
  EXPECT_NE(std::find(m.begin(), m.end(), "Deferred file readin set..."), m.end());
  Buffer* two = buffer_find("two", false);
  ASSERT_NE(two, nullptr);
  EXPECT_TRUE(two->stateFlags & BF_DEFERRED);
  EXPECT_EQ(test::joined_lines(two), "");
  EXPECT_TRUE(t.editor().startup.readAtOnce) << "set again after the first file";
  ASSERT_EQ(show_buffer_here(two), TRUE);
  EXPECT_EQ(test::joined_lines(two), "2\n");
  EXPECT_FALSE(two->flags & BF_CHANGED);
}

TEST(StartupFiles, NoFilesKeepsScratch) {
  test::TestEditor t;
  test::ScratchDir d;
  start_with(t, d, {});
  EXPECT_EQ(t.buffer()->name, "*scratch*");
}

}  // namespace
}  // namespace quern
