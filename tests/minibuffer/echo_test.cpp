/*
 * Checks the echo line from formatting a message to painting it, and the questions asked there.
 * Most tests build a small editor with a fake screen, queue the keys of the answer before asking,
 * and then compare the result, the beeps and the messages kept. Keys must be queued first, because
 * a question reads until it has an answer; where the waiting itself matters, an idle callback
 * supplies them. The rest covers menu boxes, macros, clearing a changed buffer and the bell.
 */
#include <gtest/gtest.h>

#include "core/buffer.h"
#include "minibuffer/echo.h"
#include "support/harness.h"

namespace quern {
namespace {

TEST(EchoFormat, Directives) {
  test::TestEditor t;
  EXPECT_EQ(format_message("Line %ld of %d", {70000, -5}), "Line 70000 of -5");
  EXPECT_EQ(format_message("100%% done"), "100% done");
  // Neither is a directive here: the letter x is printed as it stands, the percent sign and the l
  // are dropped, and no argument is needed.
  EXPECT_EQ(format_message("%x and %lx"), "x and x");
  EXPECT_EQ(format_message("%o", {8}), "10");
  // Lines, columns and sizes outgrew 16 bits here: %d never wraps.
  EXPECT_EQ(format_message("%d %d", {70000, -40000}), "70000 -40000");
  // With %c the argument is a key code, printed by the key's name.
  EXPECT_EQ(format_message("key %c", {MsgArg::key(0x101)}), "key Down-Arrow");
  EXPECT_EQ(format_message("%s", {"50%d"}), "50%d") << "arguments are never formats";
  EXPECT_EQ(format_message("%s and %s", {"one"}), "one and ") << "a missing argument prints nothing";
}

TEST(EchoLine, ShowsControlCharactersAndStaysOffTheLastColumn) {
  test::TestEditor t(5, 20);
  echo_message("a\tb`c");
  EXPECT_EQ(t.echo(), "a^Ib c");
  EXPECT_EQ(t.fe().grid[4].substr(0, 7), "a^Ib c ");
  echo_text(std::string(30, 'z'));
  EXPECT_EQ(t.fe().grid[4], std::string(19, 'z') + " ");
  EXPECT_EQ(t.fe().colors[4][0], COLOR_ECHO);
  echo_clear();
  EXPECT_EQ(t.fe().grid[4], std::string(20, ' '));
}

TEST(EchoLine, QuietModeShowsOnlyTheFlash) {
  test::TestEditor t(5, 40);
  t.editor().echo.quiet = true;
  echo_message("Wrote %s", {"x.txt"});
  EXPECT_EQ(t.fe().grid[4].substr(0, 11), "Wrote x.txt");
  echo_clear();
  EXPECT_EQ(t.fe().grid[4].substr(0, 11), "Wrote x.txt") << "quiet mode leaves the row alone";
}

// The result is 1 for yes, 0 for no and 2 when the question is given up, which the key 1 does as
// well as C-g. A wrong key such as q beeps and asks again, so the longer question is the second
// message.
TEST(EchoQuestions, YesOrNoOneKey) {
  struct Case {
    const char* keys;
    int result;
    int beeps;
  } cases[] = {{"Y", 1, 0}, {"n", 0, 0}, {"q y", 1, 1}, {"C-g", 2, 0}, {"1", 2, 0}};
  for (const auto& c : cases) {
    test::TestEditor t;
    t.queue(c.keys);
    EXPECT_EQ(ask_y_or_n("Save file"), c.result) << c.keys;
    EXPECT_EQ(t.beeps(), c.beeps) << c.keys;
    if (c.beeps) EXPECT_EQ(t.messages()[1], "Please answer y or n.  Save file? (y or n) ");
    else EXPECT_EQ(t.messages()[0], "Save file? (y or n) ");
  }
}

// Only the whole word counts, in either case. A trailing blank, a single letter or an empty line
// beeps and asks again. RET takes the whole line wherever the cursor stands: in the last row C-e,
// C-a and C-f only move it, and the answer is still "yes".
TEST(EchoQuestions, YesOrNoWord) {
  struct Case {
    const char* keys;
    int result;
    int beeps;
  } cases[] = {
      {"Y E S RET", 1, 0},
      {"y e s SPC RET n o RET", 0, 1},
      {"N o RET", 0, 0},
      {"n RET N O RET", 0, 1},
      {"RET y e s RET", 1, 1},
      {"y e C-g", 2, 0},
      // The answer is edited with the keys of every prompt.
      {"y e s x C-b C-d RET", 1, 0},
      {"n o p e C-a C-k y e s RET", 1, 0},
      {"x x C-u n o RET", 0, 0},
      {"y C-e e s C-a C-f C-f C-f RET", 1, 0},
  };
  for (const auto& c : cases) {
    test::TestEditor t;
    t.queue(c.keys);
    EXPECT_EQ(ask_yes_or_no("Really"), c.result) << c.keys;
    EXPECT_EQ(t.beeps(), c.beeps) << c.keys;
    EXPECT_FALSE(t.editor().dispatch.promptActive);
  }
}

TEST(EchoQuestions, TheCursorWaitsAfterTheQuestion) {
  struct Case {
    bool word;
    const char* keys;
    int column;  // of the cursor when the reader waits
  } cases[] = {
      {false, "", 20},      // "Save file? (y or n) "
      {true, "", 23},       // "Save file? (yes or no) "
      {true, "y e", 25},
  };
  for (const auto& c : cases) {
    test::TestEditor t(10, 80);
    t.load("some text|\n");
    int row = -1, col = -1;
    // The callback runs when the queue is empty, so the caret is where the user would see it. It
    // then answers no to let the question return; C-a C-k first removes the "ye" already typed.
    t.fe().onIdle = [&] {
      row = t.fe().caretRow;
      col = t.fe().caretCol;
      t.queue(c.word ? "C-a C-k n o RET" : "n");
    };
    t.queue(c.keys);
    EXPECT_EQ(c.word ? ask_yes_or_no("Save file") : ask_y_or_n("Save file"), 0) << c.keys;
    EXPECT_EQ(row, 9) << c.keys;
    EXPECT_EQ(col, c.column) << c.keys;
  }
}

// The refused "n" leaves no trace in the macro, and the accepted "No" is recorded once, in lower
// case.
TEST(EchoQuestions, AMacroRecordsTheAnswerThatCounted) {
  test::TestEditor t;
  t.editor().dispatch.macroDefining = true;
  t.queue("n RET N o RET");
  EXPECT_EQ(ask_yes_or_no("Really"), 0);
  EXPECT_EQ(t.editor().macro.current.texts, std::vector<std::string>{"no"});
  t.editor().dispatch.macroDefining = false;
}

TEST(EchoQuestions, MenuCommandsAskInABox) {
  test::TestEditor t;
  // The menu flag alone decides where the question goes: with it the prepared box answer is used,
  // without it the key is read and the count of boxes stays at 1.
  t.fe().boxAnswers = {MB_NO};
  EXPECT_EQ(ask_question(FF_MENU, "Kill it", true, false), MB_NO);
  ASSERT_EQ(t.fe().boxes.size(), 1u);
  EXPECT_EQ(t.fe().boxes[0], "Kill it?");
  t.queue("y");
  EXPECT_EQ(ask_question(0, "Kill it", true, false), MB_YES);
  EXPECT_EQ(t.fe().boxes.size(), 1u);
}

TEST(EchoQuestions, ClearingAModifiedBufferAsksFirst) {
  test::TestEditor t;
  t.load("precious|\n");
  t.buffer()->flags |= BF_CHANGED;
  t.buffer()->fileName = "/tmp/precious.txt";
  t.queue("n");
  EXPECT_EQ(buffer_clear(0, t.buffer()), ABORT);
  EXPECT_EQ(t.text(), "precious\n");
  t.queue("y");
  EXPECT_EQ(buffer_clear(0, t.buffer()), TRUE);
  EXPECT_EQ(t.text(), "");
  EXPECT_EQ(t.last_message(), "Buffer modified; kill anyway? (y or n) ");
}

TEST(EchoBell, VisibleBellToggles) {
  test::TestEditor t;
  EXPECT_EQ(toggle_visible_bell(0, 1), TRUE);
  EXPECT_EQ(t.last_message(), "Visible bell is enabled.");
  beep();
  EXPECT_EQ(t.fe().flashes, 1);
  EXPECT_EQ(t.fe().beeps, 0);
  toggle_visible_bell(0, 1);
  EXPECT_EQ(t.last_message(), "Visible bell is disabled.");
  beep();
  EXPECT_EQ(t.fe().beeps, 1);
}

}  // namespace
}  // namespace quern
