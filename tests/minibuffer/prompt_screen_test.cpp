// What a prompt shows on the screen while it waits for a key: the lists and
// pop-ups it made, in the windows they belong in.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/buffer.h"
#include "display/display.h"
#include "minibuffer/prompt.h"
#include "support/harness.h"

namespace quern {
namespace {

using Grid = std::vector<std::string>;

int window_count(test::TestEditor& t) {
  int n = 0;
  for (EditorWindow* wp = t.editor().text.wheadp; wp; wp = wp->next) ++n;
  return n;
}

bool has(const std::string& row, std::string_view text) { return row.find(text) != std::string::npos; }

// Runs `keys`; each time a reader waits for input, the screen is kept and
// the next entry of `then` is fed. The screens seen while waiting come back.
std::vector<Grid> screens_while_waiting(test::TestEditor& t, const char* keys, std::vector<const char*> then) {
  std::vector<Grid> seen;
  size_t next = 0;
  t.fe().onIdle = [&] {
    seen.push_back(t.fe().grid);
    if (next < then.size()) t.queue(then[next++]);
  };
  t.keys(keys);
  t.fe().onIdle = nullptr;
  return seen;
}

// 24 rows: one window is rows 0-21 with its mode line on 22; split, the
// upper window is rows 0-9 (mode line 10), the lower rows 11-21 (mode line 22).
TEST(PromptScreen, TheCompletionListIsDrawnBeforeThePromptWaits) {
  test::TestEditor t(24, 80);
  auto seen = screens_while_waiting(t, "M-x s c r o l l - TAB", {"C-n", "C-n", "C-g"});
  ASSERT_GE(seen.size(), 3u);
  const Grid& listed = seen[0];
  EXPECT_EQ(listed[11].rfind("Possible completions.", 0), 0u) << listed[11];
  EXPECT_TRUE(has(listed[13], "scroll-down")) << listed[13];
  EXPECT_TRUE(has(listed[22], "*completions*")) << listed[22];
  EXPECT_TRUE(has(listed[22], "<C-P>, <C-N> TO SCROLL THIS BUFFER.")) << listed[22];
  EXPECT_EQ(listed[23].rfind("M-x scroll-", 0), 0u) << listed[23];
  EXPECT_EQ(t.fe().caretRow, 23);
  // Two C-n later the list starts at the names.
  const Grid& scrolled = seen.back();
  EXPECT_TRUE(has(scrolled[11], "scroll-down")) << scrolled[11];
}

TEST(PromptScreen, APopUpMadeBeforeTheQuestionIsOnTheScreen) {
  test::TestEditor t(24, 80);
  auto seen = screens_while_waiting(t, "M-x u n d o - h i g h - t h r e s h o l d RET", {"5 RET"});
  ASSERT_GE(seen.size(), 1u);
  EXPECT_EQ(seen[0][11], std::string("Undo Threshold") + std::string(66, ' '));
  EXPECT_TRUE(has(seen[0][22], "*info*")) << seen[0][22];
  EXPECT_EQ(window_count(t), 1) << "the pop-up goes after the command";
}

TEST(PromptScreen, WithTwoWindowsTheListTakesTheOtherOneAndGivesItBack) {
  test::TestEditor t(24, 80);
  t.keys("C-x 2");
  auto seen = screens_while_waiting(t, "M-x s c r o l l - TAB", {"RET", "u p RET"});
  ASSERT_GE(seen.size(), 2u);
  const Grid& listed = seen.back();
  EXPECT_EQ(listed[11].rfind("Possible completions.", 0), 0u) << listed[11];
  EXPECT_TRUE(has(listed[22], "TO SCROLL THIS BUFFER.")) << listed[22];
  EXPECT_FALSE(has(listed[10], "*completions*")) << "the upper window keeps its text";

  EXPECT_EQ(window_count(t), 2) << "no third window";
  for (EditorWindow* wp = t.editor().text.wheadp; wp; wp = wp->next) {
    EXPECT_EQ(wp->buffer->name, "*scratch*");
    EXPECT_FALSE(wp->hasModeLineTitle);
  }
  EXPECT_EQ(buffer_find("*completions*", false), nullptr);
  update();
  EXPECT_FALSE(has(t.fe().grid[22], "TO SCROLL")) << t.fe().grid[22];
  EXPECT_TRUE(has(t.fe().grid[22], "*scratch*")) << t.fe().grid[22];
}

TEST(PromptScreen, TheListLosesItsTitleWhenThePromptEnds) {
  test::TestEditor t(24, 80);
  t.queue("s e t - f TAB x RET");
  std::string answer;
  read_string_completing("Name: ", answer, 64, COMPLETE_COMMAND | PROMPT_FRESH_LINE);
  EditorWindow* list = t.editor().prompt.completionWindow;
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(list->hasModeLineTitle);
  update();
  EXPECT_TRUE(has(t.fe().grid[22], "*completions*")) << t.fe().grid[22];
  EXPECT_FALSE(has(t.fe().grid[22], "TO SCROLL")) << t.fe().grid[22];
}

}  // namespace
}  // namespace quern
