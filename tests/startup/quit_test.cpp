#include <gtest/gtest.h>

#include "support/harness.h"

namespace quern {
namespace {

TEST(Quit, ExitsAtOnceWithNothingToSave) {
  test::TestEditor t;
  t.keys("h i");  // *scratch* has no file: its text is not asked about
  t.keys("C-x C-c");
  EXPECT_EQ(t.editor().dispatch.quitFlag, 1);
}

TEST(Quit, AsksBeforeLosingChangesToAFile) {
  struct Case {
    const char* keys;
    int quitFlag;
    const char* lastMessage;
  } cases[] = {
      {"C-x C-c y", 1, "Some modified buffers exist, really exit? (y or n) "},
      {"C-x C-c n", 0, "Some modified buffers exist, really exit? (y or n) "},
      {"C-x C-c C-g", 0, "Quit."},
  };
  for (const auto& c : cases) {
    test::TestEditor t;
    t.load("text|\n");
    t.buffer()->fileName = "/tmp/notes.txt";
    t.keys("x");
    t.keys(c.keys);
    EXPECT_EQ(t.editor().dispatch.quitFlag, c.quitFlag) << c.keys;
    EXPECT_EQ(t.last_message(), c.lastMessage) << c.keys;
  }
}

TEST(Quit, UnnamedBuffersCountWhenAskedFor) {
  test::TestEditor t;
  t.editor().text.queryOnAllChanged = true;
  t.keys("x C-x C-c n");
  EXPECT_EQ(t.editor().dispatch.quitFlag, 0);
}

}  // namespace
}  // namespace quern
