// The minor-mode commands, the default modes of new buffers and overwrite mode.
#include <gtest/gtest.h>

#include <string>

#include "core/buffer.h"
#include "core/editor.h"
#include "display/display.h"
#include "edit/cases.h"
#include "edit/modes.h"

namespace quern {
namespace {

using test::TestEditor;

// Runs M-x `command` and answers its prompt with `text`.
void run_with_answer(TestEditor& t, const std::string& command, const std::string& text) {
  t.queue(test::spell_commands("M-x " + command + " RET"));
  t.queue_typed(text);
  t.keys("RET");
}

// The buffer's modes as the mode line lists them, base map first.
std::string mode_list(const Buffer* bp) {
  std::string out;
  for (int i = 0; i <= bp->modeCount; ++i) out += (i ? "-" : "") + bp->modes[i]->name;
  return out;
}

TEST(ModeCommands, Toggles) {
  struct Case {
    const char* keys;
    const char* modes;
    const char* message;  // the last message, when the command gives one
  } cases[] = {
      {"M-x auto-fill-mode RET", "*-fill", nullptr},
      {"M-x auto-fill-mode RET M-x auto-fill-mode RET", "*", nullptr},
      // The two fill modes exclude each other, and only one is ever on.
      {"M-x auto-modified-fill-mode RET M-x auto-fill-mode RET", "*-fill", nullptr},
      {"M-x auto-fill-mode RET M-x auto-modified-fill-mode RET", "*-modified-fill", nullptr},
      {"M-x auto-modified-fill-mode RET M-x auto-fill-mode RET M-x auto-fill-mode RET", "*", nullptr},
      {"M-x cmode RET M-x abbrev-mode RET M-x auto-indent-mode RET", "*-C-ab-indent", nullptr},
      {"M-x cmode RET M-x abbrev-mode RET M-x cmode RET", "*-ab", nullptr},
      {"M-x blink-matching-paren RET", "*-C", nullptr},
      // With an argument: 1 and more turn on, 0 and less turn off, whatever the state.
      {"M-1 M-x cmode RET M-1 M-x cmode RET", "*-C", nullptr},
      {"M-0 M-x auto-indent-mode RET", "*", nullptr},
      {"M-x cmode RET M-- M-x cmode RET", "*", nullptr},
      {"M-x word-wrap-mode RET", "*", "This function not available."},
      {"M-x overwrite-mode RET Insert", "*", nullptr},
  };
  for (const Case& c : cases) {
    TestEditor t;
    t.keys(test::spell_commands(c.keys));
    EXPECT_EQ(mode_list(t.buffer()), c.modes) << c.keys;
    if (c.message) {
      EXPECT_EQ(t.last_message(), c.message) << c.keys;
    }
  }
}

TEST(ModeCommands, AnEighthModeIsRefused) {
  TestEditor t;
  Buffer* bp = t.buffer();
  for (const char* name : {"fill", "indent", "C", "overwrite", "ab", "ww", "help"})
    ASSERT_EQ(mode_toggle(bp, FF_DIGIT, 1, name), TRUE) << name;
  EXPECT_EQ(bp->modeCount, 7);
  EXPECT_EQ(mode_toggle(bp, FF_DIGIT, 1, "dired"), FALSE);
  EXPECT_EQ(t.last_message(), "Too many modes");
  EXPECT_EQ(bp->modeCount, 7);
  // A mode already on is no eighth one.
  EXPECT_EQ(mode_toggle(bp, FF_DIGIT, 1, "C"), TRUE);
  EXPECT_EQ(mode_toggle(bp, FF_DIGIT, 1, "no-such-map"), FALSE);
  EXPECT_EQ(t.last_message(), "Can't find mode no-such-map");
}

TEST(ModeCommands, ModeLineListsTheModes) {
  TestEditor t;
  t.keys(test::spell_commands("M-x cmode RET M-x auto-fill-mode RET"));
  update();
  // The mode line is the row under the window.
  const std::string& row = t.fe().grid[static_cast<size_t>(t.window()->rows)];
  EXPECT_NE(row.find("(*-C-fill)"), std::string::npos) << row;
}

TEST(DefaultModes, NewBuffersStartWithThem) {
  TestEditor t;
  run_with_answer(t, "set-default-mode", "overwrite");
  run_with_answer(t, "set-default-mode", "C");
  t.keys("C-x b o t h e r RET");
  Buffer* other = t.buffer();
  EXPECT_EQ(other->name, "other");
  EXPECT_EQ(mode_list(other), "*-overwrite-C");
  EXPECT_TRUE(other->flags & BF_OVERWRITE);
  // The default list follows the same toggle rule.
  run_with_answer(t, "set-default-mode", "overwrite");
  t.keys("C-x b t h i r d RET");
  EXPECT_EQ(mode_list(t.buffer()), "*-C");
  EXPECT_FALSE(t.buffer()->flags & BF_OVERWRITE);
  // Buffers made before keep what they had.
  EXPECT_EQ(mode_list(other), "*-overwrite-C");

  run_with_answer(t, "set-default-mode", "nothing");
  EXPECT_EQ(t.last_message(), "Can't find mode nothing");
  t.keys(test::spell_commands("M-x set-default-mode RET C-g"));
  EXPECT_EQ(t.last_message(), "Quit.");
}

TEST(Overwrite, ReplacesAndInsertsAtTheLineEnd) {
  test::run_cases({
      {"ab|cd\n", "Insert X Y Z", "abXYZ|\n"},
      {"|abc\nxyz\n", "M-x overwrite-mode RET 1 2", "12|c\nxyz\n"},
      {"ab|c\n", "M-x overwrite-mode RET C-u 3 x", "abxxx|\n"},
      // A tab is a character like any other.
      {"|a\tb\n", "Insert - -", "--|b\n"},
      {"ab|cd\n", "Insert X Insert Y", "abXY|d\n"},
      {"ab|cd\n", "Insert X C-x u", "ab|cd\n"},
  });
}

TEST(FillModes, WrapWhileTyping) {
  for (const char* mode : {"auto-fill-mode", "auto-modified-fill-mode"}) {
    TestEditor t;
    t.buffer()->fillColumn = 10;
    t.keys(test::spell_commands(std::string("M-x ") + mode + " RET"));
    t.type("aaa bbb ccc ddd eee");
    t.keys("RET");
    EXPECT_EQ(t.text(), "aaa bbb\nccc ddd\neee\n\n") << mode;
  }
  {
    // Word-wrap mode is given through the default modes only.
    TestEditor t;
    t.keys(test::spell_commands("M-x word-wrap-mode RET"));
    EXPECT_EQ(t.last_message(), "This function not available.");
    run_with_answer(t, "set-default-mode", "ww");
    t.keys("C-x b w RET");
    EXPECT_EQ(mode_list(t.buffer()), "*-ww");
    t.buffer()->fillColumn = 10;
    t.type("aaa bbb ccc ddd eee");
    t.keys("RET");
    EXPECT_EQ(t.text(), "aaa bbb\nccc ddd\neee\n\n");
  }
  // Without a fill mode nothing wraps.
  TestEditor t;
  t.buffer()->fillColumn = 10;
  t.type("aaa bbb ccc ddd eee");
  EXPECT_EQ(t.text(), "aaa bbb ccc ddd eee\n");
}

}  // namespace
}  // namespace quern
