// The popup menu of commands: its definition commands, a choice running its
// command, the mouse button that opens it, the buffer popup.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/buffer.h"
#include "dispatch/keys.h"
#include "frontend/input_queue.h"
#include "frontend/popup_menu.h"
#include "startup/eval.h"
#include "support/harness.h"

namespace quern {
namespace {

using Items = std::vector<std::string>;

const Items kDefault = {"undo", "kill-region-to-clipboard", "copy-region-to-clipboard", "yank-from-clipboard", "",
                        "kill-current-buffer"};

struct DefinitionCase {
  std::vector<const char*> lines;  // evaluated in order; the last one's status is checked
  int status;
  Items items;
  bool isDefault;
};

TEST(PopupDefinition, CommandsChangeTheTable) {
  const DefinitionCase cases[] = {
      {{"(velm-version)"}, TRUE, kDefault, true},
      {{"(clear-popup)"}, TRUE, {}, false},
      {{"(clear-popup)", "(add-to-popup 'yank)", "(add-separator-to-popup)", "(add-to-popup 'UNDO)"},
       TRUE, {"yank", "", "undo"}, false},
      // Appending changes the default contents too.
      {{"(add-to-popup 'yank)"}, TRUE, [] { Items i = kDefault; i.push_back("yank"); return i; }(), false},
      {{"(clear-popup)", "(add-to-popup 'no-such-thing)"}, FALSE, {}, false},
      // A map's name runs no command.
      {{"(clear-popup)", "(add-to-popup 'help)"}, FALSE, {}, false},
      // Only the first of two is removed.
      {{"(clear-popup)", "(add-to-popup 'undo)", "(add-to-popup 'yank)", "(add-to-popup 'undo)", "(remove-from-popup 'undo)"},
       TRUE, {"yank", "undo"}, false},
      {{"(clear-popup)", "(add-to-popup 'yank)", "(remove-from-popup 'undo)"}, FALSE, {"yank"}, false},
      // Two names of one command: the item shows the first, and either removes it.
      {{"(clear-popup)", "(add-to-popup 'make)"}, TRUE, {"compile"}, false},
      {{"(clear-popup)", "(add-to-popup 'make)", "(remove-from-popup 'compile)"}, TRUE, {}, false},
      {{"(clear-popup)", "(add-to-popup 'yank)", "(default-popup)"}, TRUE, kDefault, true},
  };
  for (const auto& c : cases) {
    test::TestEditor t;
    int status = TRUE;
    for (const char* line : c.lines) status = eval_line(line);
    const std::string what = c.lines.back();
    EXPECT_EQ(status, c.status) << what;
    EXPECT_EQ(popup_items(), c.items) << what;
    EXPECT_EQ(popup_state().isDefault, c.isDefault) << what;
  }
}

TEST(PopupDefinition, TypedCommandsReport) {
  test::TestEditor t;
  t.keys("M-x r e m o v e - f r o m - p o p u p RET u n d o RET");
  EXPECT_EQ(t.last_message(), "Removed 'undo' from popup");
  t.keys("M-x s e t - p o p u p - b u t t o n RET 0 RET");
  EXPECT_EQ(t.last_message(), "Mouse-activated popup disabled.");
  EXPECT_EQ(popup_state().button, PopupButton::None);
}

TEST(PopupDefinition, TheHundredAndFirstCommandDoesNotFit) {
  test::TestEditor t;
  eval_line("(clear-popup)");
  for (int i = 0; i < 99; ++i) ASSERT_EQ(eval_line("(add-to-popup 'yank)"), TRUE);
  ASSERT_EQ(eval_line("(add-separator-to-popup)"), TRUE);
  EXPECT_TRUE(t.fe().boxes.empty());
  // From a script the line still counts as done; typed, the command fails.
  EXPECT_EQ(eval_line("(add-to-popup 'undo)"), TRUE);
  t.keys("M-x a d d - t o - p o p u p RET u n d o RET");
  EXPECT_EQ(t.fe().boxes, (std::vector<std::string>{"Popup menu is full!", "Popup menu is full!"}));
  EXPECT_EQ(popup_items().size(), 100u);
  EXPECT_EQ(popup_items().back(), "");
  EXPECT_EQ(t.beeps(), 3) << "each box beeps, and the failed command";
}

TEST(PopupMenu, AnEmptyPopupNamesTheCommandsThatFillIt) {
  test::TestEditor t;
  eval_line("(clear-popup)");
  t.keys("M-x p o p u p - m e n u RET");
  EXPECT_EQ(t.fe().boxes, std::vector<std::string>{"Popup is empty; try 'default-popup' or 'add-to-popup'"});
  EXPECT_TRUE(t.fe().popups.empty());
}

TEST(PopupMenu, AChoiceRunsItsCommandOnceAsAMenuItem) {
  test::TestEditor t;
  t.load("one\ntw|o\nthree\n");
  eval_line("(clear-popup)");
  eval_line("(add-to-popup 'next-line)");
  eval_line("(add-separator-to-popup)");
  eval_line("(add-to-popup 'end-of-line)");
  t.fe().popupChoices = {2};
  // The count is popup-menu's own: the command runs once.
  t.keys("C-u 3 M-x p o p u p - m e n u RET");
  ASSERT_EQ(t.fe().popups.size(), 1u);
  EXPECT_EQ(t.fe().popups[0], (Items{"next-line", "", "end-of-line"}));
  EXPECT_EQ(t.state(), "one\ntwo|\nthree\n");
  // No choice: nothing runs, and nothing failed.
  t.keys("M-x p o p u p - m e n u RET");
  EXPECT_EQ(t.state(), "one\ntwo|\nthree\n");
  EXPECT_EQ(t.beeps(), 0);
}

TEST(PopupMenu, ASlotWithoutACommandIsAnInternalError) {
  test::TestEditor t;
  eval_line("(clear-popup)");
  eval_line("(add-to-popup 'next-line)");
  eval_line("(add-separator-to-popup)");
  EXPECT_EQ(popup_choose(1), FALSE);
  EXPECT_EQ(t.last_message(), "Internal error from popup 1!");
  EXPECT_EQ(popup_choose(7), FALSE);
  EXPECT_FALSE(input_pending());
}

TEST(PopupMenu, TheDefaultMenuHintsAtCustomisingIt) {
  test::TestEditor t;
  t.load("|ab\n");
  t.keys("M-x p o p u p - m e n u RET");
  ASSERT_EQ(t.fe().popups.size(), 1u);
  EXPECT_EQ(t.fe().popups[0], kDefault);
  EXPECT_EQ(t.last_message(), "Hint: see 'apropos popup' for customization...");
  // Cleared when the next command comes.
  t.keys("C-f");
  EXPECT_EQ(t.echo(), "");
  eval_line("(add-to-popup 'yank)");
  const size_t before = t.messages().size();
  t.keys("M-x p o p u p - m e n u RET");
  EXPECT_EQ(t.messages().size(), before) << "no hint once the menu is the user's";
}

TEST(PopupMenu, AMacroRecordsTheChosenCommandAndShowsNoMenuWhenPlayed) {
  test::TestEditor t;
  t.load("|ab\ncd\n");
  eval_line("(clear-popup)");
  eval_line("(add-to-popup 'end-of-line)");
  t.fe().popupChoices = {0};
  t.keys("C-x ( M-x p o p u p - m e n u RET C-x )");
  EXPECT_EQ(t.state(), "ab|\ncd\n");
  t.keys("C-n C-a C-x e");
  EXPECT_EQ(t.fe().popups.size(), 1u) << "playing the macro shows no menu";
  EXPECT_EQ(t.state(), "ab\ncd|\n");
}

TEST(PopupButton, TheAnswerChoosesTheButton) {
  struct Case {
    const char* line;
    int status;
    PopupButton button;
  } cases[] = {
      {"(set-popup-button l)", TRUE, PopupButton::Left},
      {"(set-popup-button R)", TRUE, PopupButton::Right},
      // A bare 0 would be the count: the answer is quoted.
      {"(set-popup-button '0)", TRUE, PopupButton::None},
      // A script's wrong answer cannot be asked again.
      {"(set-popup-button x)", FALSE, PopupButton::Right},
      {"(set-popup-button)", FALSE, PopupButton::Right},
  };
  for (const Case& c : cases) {
    test::TestEditor t;
    EXPECT_EQ(eval_line(c.line), c.status) << c.line;
    EXPECT_EQ(popup_state().button, c.button) << c.line;
  }
}

TEST(PopupButton, ATypedWrongAnswerIsAskedAgain) {
  test::TestEditor t;
  std::vector<std::string> asked;
  // Each time the prompt waits: "x" the first time, then "l".
  t.fe().onIdle = [&] {
    asked.push_back(t.echo());
    queue_text(asked.size() == 1 ? "x\r" : "l\r");
  };
  t.keys("M-x s e t - p o p u p - b u t t o n RET");
  t.fe().onIdle = nullptr;
  EXPECT_EQ(asked, (std::vector<std::string>{"Popup menu on right button (l=left/r=right/0=disable): ",
                                             "Popup menu on right button (l=left/r=right/0=disable): "}));
  EXPECT_EQ(popup_state().button, PopupButton::Left);
  t.keys("M-x s e t - p o p u p - b u t t o n RET C-g");
  EXPECT_EQ(popup_state().button, PopupButton::Left);
}

// %-mouse with an event word and a cell, as a front end queues it.
void mouse(test::TestEditor& t, const std::string& event) {
  queue_command(KEXTENDMENU, "%-mouse");
  queue_text(event + " 1,2 ");
  t.run_until_idle();
}

TEST(PopupButton, ThePlainClickOfItsButtonOpensTheMenu) {
  struct Case {
    const char* answer;  // of set-popup-button
    const char* event;
    bool menu;
  } cases[] = {
      {"r", "r", true}, {"r", "l", false}, {"r", "cr", false},
      {"l", "l", true}, {"l", "r", false}, {"l", "sl", false},
      {"0", "l", false}, {"0", "r", false},
  };
  for (const Case& c : cases) {
    test::TestEditor t;
    t.load("|one\ntwo\nthree\n");
    eval_line(std::string("(set-popup-button '") + c.answer + ")");
    mouse(t, c.event);
    EXPECT_EQ(t.fe().popups.size(), c.menu ? 1u : 0u) << c.answer << " " << c.event;
    // The click of the menu's button leaves the dot where it was.
    if (c.menu) {
      EXPECT_EQ(t.state(), "|one\ntwo\nthree\n") << c.answer << " " << c.event;
    }
  }
}

TEST(BufferPopup, NamesAreOfferedInOrderOverTheShorterLength) {
  test::TestEditor t;
  for (const char* name : {"b", "a", "ab"}) ASSERT_TRUE(buffer_find(name, true));
  Buffer* temp = buffer_find("*completions*", true);
  temp->flags |= BF_TEMPORARY;
  t.fe().popupChoices = {2};
  buffer_popup();
  ASSERT_EQ(t.fe().popups.size(), 1u);
  // "a" and "ab" are equal over one character and keep the list's order.
  const Items expected = [&] {
    Items names;
    for (Buffer* bp = t.editor().text.bheadp; bp; bp = bp->next)
      if (bp->name == "a" || bp->name == "ab") names.push_back(bp->name);
    names.insert(names.begin(), "*scratch*");
    names.push_back("b");
    return names;
  }();
  EXPECT_EQ(t.fe().popups[0], expected);
  EXPECT_EQ(t.buffer()->name, expected[2]);
}

TEST(BufferPopup, SixtyBuffersOpenTheBufferListInstead) {
  test::TestEditor t;
  for (int i = 1; i < 60; ++i) ASSERT_TRUE(buffer_find("b" + std::to_string(i), true));
  buffer_popup();
  EXPECT_TRUE(t.fe().popups.empty());
  EXPECT_EQ(t.fe().boxes, std::vector<std::string>{"Too many buffer names for popup; creating list buffer dialog."});
  EXPECT_EQ(t.buffer()->name, "*Buffer List*");
}

}  // namespace
}  // namespace quern
