#include <gtest/gtest.h>

#include <cstdlib>

#include "core/buffer.h"
#include "display/display.h"
#include "files/file_support.h"
#include "frontend/input_queue.h"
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

TEST(StartupFiles, NoFilesKeepsScratch) {
  test::TestEditor t;
  test::ScratchDir d;
  start_with(t, d, {});
  EXPECT_EQ(t.buffer()->name, "*scratch*");
}

}  // namespace
}  // namespace quern
