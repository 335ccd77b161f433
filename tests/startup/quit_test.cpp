#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "minibuffer/echo.h"
#include "files/file_support.h"
#include "support/harness.h"

namespace quern {
namespace {

TEST(Quit, ExitsAtOnceWithNothingToSave) {
  test::TestEditor t;
  t.keys("C-x C-c");
  EXPECT_EQ(t.editor().dispatch.quitFlag, 1);
}

// A modified buffer visiting a file is offered for saving; declining asks
// whether to leave all the same.
TEST(Quit, OffersToSaveAndAsksBeforeLosingChanges) {
  struct Case {
    const char* keys;
    int quitFlag;
    const char* onDisk;  // the file afterwards
    const char* lastMessage;
  } cases[] = {
      {"C-x C-c y", 1, "textx", "Wrote %s"},
      {"C-x C-c n y", 1, "old\n", "Some modified buffers exist, really exit? (y or n) "},
      {"C-x C-c n n", 0, "old\n", "Some modified buffers exist, really exit? (y or n) "},
      {"C-x C-c n C-g", 0, "old\n", "Quit."},
      {"C-x C-c C-g", 0, "old\n", "Quit."},
  };
  for (const auto& c : cases) {
    test::TestEditor t;
    test::ScratchDir dir;
    std::string path = dir / "quit_notes.txt";
    std::ofstream(path, std::ios::binary) << "old\n";
    t.load("text|\n");
    t.buffer()->fileName = path;
    t.keys("x");
    t.keys(c.keys);
    EXPECT_EQ(t.editor().dispatch.quitFlag, c.quitFlag) << c.keys;
    EXPECT_EQ(t.last_message(), format_message(c.lastMessage, {path})) << c.keys;
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.onDisk) << c.keys;
    std::remove(path.c_str());
  }
}

// Text typed into *scratch* is asked about at exit, since unnamed buffers
// count from the start; with the setting off it is left without a question.
TEST(Quit, UnnamedBuffersCountUnlessSwitchedOff) {
  test::TestEditor t;
  t.keys("x C-x C-c n n");
  EXPECT_EQ(t.editor().dispatch.quitFlag, 0);
  EXPECT_EQ(t.messages()[t.messages().size() - 2], "Buffer *scratch* has no file name, save? (y or n) ");

  test::TestEditor u;
  u.queue("M-x");
  u.type("query-save-buffers\r0\r");
  EXPECT_EQ(u.last_message(), "Query on all changed buffers disabled.");
  u.keys("x C-x C-c");
  EXPECT_EQ(u.editor().dispatch.quitFlag, 1);
}

// With an argument every buffer is saved without a question; a buffer that
// cannot be saved asks before leaving.
TEST(Quit, WithAnArgumentSavesEverything) {
  test::TestEditor t;
  test::ScratchDir dir;
  std::string path = dir / "quit_all.txt";
  t.load("a|\n");
  t.buffer()->fileName = path;
  t.keys("b C-u C-x C-c");
  EXPECT_EQ(t.editor().dispatch.quitFlag, 1);
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "ab");
  std::remove(path.c_str());

  test::TestEditor u;
  u.load("a|\n");
  u.buffer()->fileName = dir / "no_such_dir/quit.txt";
  u.fe().boxAnswers = {MB_NO};
  u.keys("b C-u C-x C-c");
  EXPECT_EQ(u.editor().dispatch.quitFlag, 0);
  ASSERT_EQ(u.fe().boxes.size(), 1u);
  EXPECT_EQ(u.fe().boxes[0], "Errors during buffer save, really exit?");
}

}  // namespace
}  // namespace quern
