/*
 * Drives the prompt reader from queued keys and checks the answer, the status it returns and what
 * it leaves on the screen. The early tests call the reader directly with the keys already waiting,
 * and go from plain editing through completion of commands and buffers to prepared answers and
 * defaults. The later ones also go through the command loop, where completion windows are cleaned
 * up and keys held back by the prompt are run. Where a test must act while the prompt waits, it
 * hangs a callback on the idle hook.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "core/buffer.h"
#include "minibuffer/prompt.h"
#include "files/file_support.h"
#include "support/harness.h"

namespace quern {
namespace {

// For an aborted prompt the answer field is not compared, only the status.
struct PromptCase {
  const char* keys;
  const char* answer;
  int status;
};

// The keys go into the queue before the read, which returns only when they have ended the prompt.
// Without flags for completion the text is taken as typed.
int ask(test::TestEditor& t, const char* keys, std::string& answer, int size = 64, int flags = 0) {
  t.queue(keys);
  return read_string_completing("Answer: ", answer, size, flags | PROMPT_FRESH_LINE | PROMPT_CURSOR_HOME);
}

// C-w deletes back to the start of a word: "one two" keeps "one " with its blank, but "one-" goes
// as a whole. C-u deletes only what is before the cursor, so "abc" with the cursor before c leaves
// "c". A quoted line feed is one character to Backspace, and Backspace at the start does nothing.
TEST(Prompt, EditingKeys) {
  const PromptCase cases[] = {
      {"a b c RET", "abc", PROMPT_ANSWERED},
      {"RET", "", PROMPT_EMPTY},
      {"a b C-g", "", PROMPT_ABORTED},
      {"a b c C-a x RET", "xabc", PROMPT_ANSWERED},
      {"a b c C-b C-b C-d RET", "ac", PROMPT_ANSWERED},
      {"a b c C-b DEL RET", "ac", PROMPT_ANSWERED},
      {"a b c C-a C-f C-k RET", "a", PROMPT_ANSWERED},
      {"a b c C-b C-u RET", "c", PROMPT_ANSWERED},
      {"o n e SPC t w o C-w RET", "one ", PROMPT_ANSWERED},
      {"o n e - C-w RET", "", PROMPT_EMPTY},
      {"C-q C-j C-e Backspace RET", "", PROMPT_EMPTY},
      {"a b C-a Backspace RET", "ab", PROMPT_ANSWERED},
      {"x Home y End z RET", "yxz", PROMPT_ANSWERED},
  };
  for (const auto& c : cases) {
    test::TestEditor t;
    // The old text shows that an empty answer is really stored, not just left alone.
    std::string answer = "unchanged";
    EXPECT_EQ(ask(t, c.keys, answer), c.status) << c.keys;
    if (c.status != PROMPT_ABORTED) EXPECT_EQ(answer, c.answer) << c.keys;
    EXPECT_FALSE(t.editor().dispatch.promptActive);
  }
}

// With size 5 there is room for 5 - 2 = 3 characters. Each of d, e and f is dropped with a beep,
// and the prompt goes on to accept "abc".
TEST(Prompt, AnswerHoldsAtMostSizeMinusTwo) {
  test::TestEditor t;
  std::string answer;
  EXPECT_EQ(ask(t, "a b c d e f RET", answer, 5), PROMPT_ANSWERED);
  EXPECT_EQ(answer, "abc");
  EXPECT_EQ(t.beeps(), 3);
}

// Enter completes as well as Tab: "univ" fits one command, so RET alone answers with the full
// name.
TEST(Prompt, CommandNameCompletion) {
  const PromptCase cases[] = {
      {"s w TAB RET", "switch-to-buffer", PROMPT_ANSWERED},
      {"t o g g l e - v TAB RET", "toggle-visible-bell", PROMPT_ANSWERED},
      {"u n i v RET", "universal-argument", PROMPT_ANSWERED},
  };
  for (const auto& c : cases) {
    test::TestEditor t;
    std::string answer;
    EXPECT_EQ(ask(t, c.keys, answer, 128, COMPLETE_COMMAND), c.status) << c.keys;
    EXPECT_EQ(answer, c.answer) << c.keys;
  }
}

TEST(Prompt, SpaceCompletesOneWordAtATime) {
  test::TestEditor t;
  std::string answer;
  EXPECT_EQ(ask(t, "s w SPC C-g", answer, 128, COMPLETE_COMMAND), PROMPT_ABORTED);
  // Space added only the rest of the first word and its hyphen. The C-g that ended the prompt is
  // shown after it.
  EXPECT_EQ(t.echo(), "Answer: switch-^G");
}

// Several commands begin with "set-f", so Enter does not end the prompt and a C-g has to follow.
// The list buffer can still be inspected because the reader was called directly, with no command
// whose end would remove it.
TEST(Prompt, AmbiguousEnterKeepsThePromptOpenAndListsTheNames) {
  test::TestEditor t;
  std::string answer;
  EXPECT_EQ(ask(t, "s e t - f RET C-g", answer, 128, COMPLETE_COMMAND), PROMPT_ABORTED);
  auto& m = t.messages();
  EXPECT_NE(std::find(m.begin(), m.end(), " [Ambiguous]"), m.end());
  Buffer* list = nullptr;
  for (Buffer* bp = t.editor().text.bheadp; bp; bp = bp->next)
    if (bp->name == "*completions*") list = bp;
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->flags & BF_TEMPORARY);
  // Two lines stand above the names, so the first match is the third line after the header.
  std::string third(reinterpret_cast<const char*>(list->headerLine->next->next->next->text()),
                    static_cast<size_t>(list->headerLine->next->next->next->used));
  EXPECT_EQ(third.rfind("set-fg-color", 0), 0u) << third;
}

TEST(Prompt, NoMatchSaysSo) {
  test::TestEditor t;
  std::string answer;
  EXPECT_EQ(ask(t, "q q q TAB C-g", answer, 128, COMPLETE_COMMAND), PROMPT_ABORTED);
  auto& m = t.messages();
  EXPECT_NE(std::find(m.begin(), m.end(), "[No Match!]"), m.end());
}

TEST(Prompt, BufferNameCompletion) {
  test::TestEditor t;
  buffer_find("notes.txt", true);
  buffer_find("notes.md", true);
  std::string answer;
  // The two names share "notes.", and Tab goes no further. Enter then accepts that text although
  // no buffer has the name, where an ambiguous command name would be refused.
  EXPECT_EQ(ask(t, "n TAB RET", answer, 64, COMPLETE_BUFFER), PROMPT_ANSWERED);
  EXPECT_EQ(answer, "notes.");
  EXPECT_EQ(ask(t, "n SPC RET", answer, 64, COMPLETE_BUFFER), PROMPT_ANSWERED);
  EXPECT_EQ(answer, "notes.") << "Space stops after the first non-word character";
  EXPECT_EQ(ask(t, "* s TAB RET", answer, 64, COMPLETE_BUFFER), PROMPT_ANSWERED);
  EXPECT_EQ(answer, "*scratch*");
}

TEST(Prompt, LongPromptScrollsToKeepTheCursorInView) {
  test::TestEditor t(10, 60);
  std::string answer;
  // Prompt and answer need 40 + 30 = 70 columns on a screen of 60. With 29 columns scrolled off,
  // 11 of the p's remain, and the 30 x's after them end at column 41.
  for (int i = 0; i < 30; ++i) t.queue("x");
  t.queue("RET");
  std::string prompt(40, 'p');
  EXPECT_EQ(read_string(prompt, answer, 128), PROMPT_ANSWERED);
  // The line jumped when the cursor reached the last column (59): from then
  // on it shows from 59 - 60 / 2 = 29, so the cursor stands at column 41.
  EXPECT_EQ(t.fe().grid[9].substr(0, 41), std::string(11, 'p') + std::string(30, 'x'));
  EXPECT_EQ(t.fe().caretCol, 41);
}

// Once both answers are used, one empty answer follows and then the list starts over. The empty
// one still counts as answered, while a bare RET typed by the user gives PROMPT_EMPTY. At size 4
// only 4 - 2 = 2 characters of "second" fit.
TEST(Prompt, QueuedAnswersAreTakenWithoutKeys) {
  test::TestEditor t;
  answers_begin({"first", "second"});
  std::string a;
  EXPECT_EQ(read_string("One: ", a, 64), PROMPT_ANSWERED);
  EXPECT_EQ(a, "first");
  EXPECT_EQ(read_string("Two: ", a, 4), PROMPT_ANSWERED);
  EXPECT_EQ(a, "se") << "cut to what the prompt holds";
  EXPECT_EQ(read_string("Three: ", a, 64), PROMPT_ANSWERED);
  EXPECT_EQ(a, "");
  EXPECT_EQ(read_string("Four: ", a, 64), PROMPT_ANSWERED);
  EXPECT_EQ(a, "first");
  answers_end();
  EXPECT_FALSE(t.fe().starved);
}

// The flag places the cursor: false puts it after the default, so x is appended, and true puts it
// before. The third prompt starts empty because the second used the default up.
TEST(Prompt, DefaultAnswerIsUsedOnce) {
  test::TestEditor t;
  std::string a;
  set_prompt_default("dflt", false);
  EXPECT_EQ(ask(t, "x RET", a), PROMPT_ANSWERED);
  EXPECT_EQ(a, "dfltx");
  set_prompt_default("dflt", true);
  EXPECT_EQ(ask(t, "x RET", a), PROMPT_ANSWERED);
  EXPECT_EQ(a, "xdflt");
  EXPECT_EQ(ask(t, "x RET", a), PROMPT_ANSWERED);
  EXPECT_EQ(a, "x");
}

TEST(Prompt, FileNamePromptTurnsBackQuotesIntoBlanks) {
  test::TestEditor t;
  std::string a;
  EXPECT_EQ(ask(t, "m y ` f RET", a), PROMPT_ANSWERED);
  EXPECT_EQ(a, "my`f") << "only file names take a back-quote for a blank";
  t.queue("m y ` f i l e . t x t RET");
  EXPECT_EQ(read_string_completing("File: ", a, 64, COMPLETE_FILE | PROMPT_FRESH_LINE), PROMPT_ANSWERED);
  EXPECT_EQ(a, "my file.txt");
}

}  // namespace
}  // namespace quern

namespace quern {
namespace {

int window_count(test::TestEditor& t) {
  int n = 0;
  for (EditorWindow* wp = t.editor().text.wheadp; wp; wp = wp->next) ++n;
  return n;
}

// This time the prompt runs inside a command, whose end must remove both the list's window and its
// buffer. The ambiguous "set-f" keeps the prompt open, so the idle callback can count the windows
// while the list is up.
TEST(Prompt, TheCompletionListGoesAwayAfterTheCommand) {
  test::TestEditor t;
  int windowsDuring = 0;
  t.fe().onIdle = [&] {
    // Called when the prompt waits: the list is up now.
    if (windowsDuring == 0) {
      // The count doubles as a guard: it is no longer 0 afterwards, so C-g is queued just once and
      // a later idle call adds no keys.
      windowsDuring = window_count(t);
      t.queue("C-g");
    }
  };
  t.queue("M-x");
  t.queue_typed("set-f\r");
  t.run_until_idle();
  EXPECT_EQ(windowsDuring, 2);
  EXPECT_EQ(window_count(t), 1);
  EXPECT_EQ(buffer_find("*completions*", false), nullptr);
  EXPECT_EQ(t.editor().text.curbp->name, "*scratch*");
}

}  // namespace
}  // namespace quern

namespace quern {
namespace {

// Space completes over files and directories: "alph" fits only alpha.txt, while "al" fits all
// three names and stops at their common "alp". Tab sees just the directory alpine and adds the
// slash.
TEST(Prompt, FileNamesCompleteAtThePrompt) {
  test::TestEditor t;
  test::ScratchDir scratch;
  std::string dir = scratch.dir();
  for (const char* name : {"/alpha.txt", "/alps.txt"}) std::fclose(std::fopen((dir + name).c_str(), "w"));
  std::string answer;
  mkdir((dir + "/alpine").c_str(), 0700);
  t.queue_typed(dir + "/alph \r");
  EXPECT_EQ(read_string_completing("File: ", answer, 512, COMPLETE_FILE | PROMPT_FRESH_LINE), PROMPT_ANSWERED);
  EXPECT_EQ(answer, dir + "/alpha.txt");
  t.queue_typed(dir + "/al\t\r");
  EXPECT_EQ(read_string_completing("File: ", answer, 512, COMPLETE_FILE | PROMPT_FRESH_LINE), PROMPT_ANSWERED);
  EXPECT_EQ(answer, dir + "/alpine/") << "Tab lists directories only";
  t.queue_typed(dir + "/al \r");
  EXPECT_EQ(read_string_completing("File: ", answer, 512, COMPLETE_FILE | PROMPT_FRESH_LINE), PROMPT_ANSWERED);
  EXPECT_EQ(answer, dir + "/alp") << "the shared part of the names";
  // rmdir removes only empty directories, so the entries have to go before the scratch directory
  // itself.
  rmdir((dir + "/alpine").c_str());
  for (const char* name : {"/alpha.txt", "/alps.txt"}) std::remove((dir + name).c_str());
  rmdir(dir.c_str());
}

}  // namespace
}  // namespace quern

namespace quern {
namespace {

// ESC and the key after it make one Meta key, which runs after the prompt
// together with any keys typed ahead; the prompt goes on reading what is
// typed next.
TEST(Prompt, EscapeAndAKeyRunAfterThePrompt) {
  // The final cursor tells the order. In the first case end-of-line runs before ESC <, so the
  // cursor ends at the start of the text; the other way round it would stand at the end of the
  // line. The second case mirrors this with beginning-of-line and ESC >.
  struct Case {
    const char* before;  // typed at the prompt, ending in ESC and a key
    const char* after;   // typed once the prompt waits again
    const char* result;
  } cases[] = {
      {"M-x e n d ESC <", "- o f - l i n e RET", "|one two three\n"},
      {"M-x b e g ESC >", "i n n i n g - o f - l i n e RET", "one two three|\n"},
  };
  for (const auto& c : cases) {
    test::TestEditor t;
    t.load("one two| three\n");
    // Feeds the rest of the command name once and then unhooks itself, so the next time the queue
    // runs dry no more keys are added.
    t.fe().onIdle = [&] {
      t.queue(c.after);
      t.fe().onIdle = nullptr;
    };
    t.keys(c.before);
    EXPECT_EQ(t.state(), c.result) << c.before;
    EXPECT_EQ(t.beeps(), 0) << c.before;
  }
}

}  // namespace
}  // namespace quern
