// Incremental search driven by keys: the point follows the typed pattern,
// Backspace and C-g unwind, repeat keys, wrap-around, the prompt heading,
// and the keys that end the search.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dispatch/keys.h"
#include "display/charset.h"
#include "edit/cases.h"
#include "support/harness.h"

namespace quern {
namespace {

using test::TestEditor;

// Feeds key chunks one after the other, each once the editor has used up the
// one before and waits for a key, and records the echo line at each wait.
struct Script {
  Script(TestEditor& t, std::vector<std::string> chunks) : t(t), chunks(std::move(chunks)) {}
  std::vector<std::string> run() {
    std::vector<std::string> prompts;
    size_t next = 1;
    t.fe().onIdle = [&] {
      prompts.push_back(t.echo());
      if (next < chunks.size()) test::queue_keys(chunks[next++].c_str());
    };
    t.keys(chunks[0]);
    t.fe().onIdle = nullptr;
    return prompts;
  }
  TestEditor& t;
  std::vector<std::string> chunks;
};

TEST(Isearch, TypingMovesThePointAndBackspaceReturns) {
  test::run_cases({
      {"|xx fo foo", "C-s f o o ESC", "xx fo foo|\n"},
      {"|xx fo foo", "C-s f o o DEL ESC", "xx fo| foo\n"},
      {"|xx fo foo", "C-s f o o DEL DEL ESC", "xx f|o foo\n"},
      {"|xx fo foo", "C-s f o o DEL DEL DEL ESC", "|xx fo foo\n"},
      // Backward: the point goes to the start of the match.
      {"foo fo xx|", "C-r f o o ESC", "|foo fo xx\n"},
      {"foo fo xx|", "C-r f o ESC", "foo |fo xx\n"},
      // A typed line end matches a line end.
      {"|ab\ncd", "C-s b RET c ESC", "ab\nc|d\n"},
      // Case code 0: the search ignores case.
      {"|xx FOO", "C-s f o o ESC", "xx FOO|\n"},
  });
}

TEST(Isearch, RepeatKeysFindTheNextMatch) {
  test::run_cases({
      {"|ab ab ab", "C-s a b C-s ESC", "ab ab| ab\n"},
      {"|abab", "C-s a b C-s ESC", "abab|\n"},  // the next match may start where this one ends
      {"|ab ab ab", "C-s a b C-s C-s ESC", "ab ab ab|\n"},
      {"|ab ab ab", "C-s a b C-s C-s DEL ESC", "ab ab| ab\n"},
      {"ab ab ab|", "C-r a b C-r ESC", "ab |ab ab\n"},
      {"abab|", "C-r a b C-r ESC", "|abab\n"},
      // Turning round steps over the current match.
      {"|ab ab ab", "C-s a b C-s C-r ESC", "|ab ab ab\n"},
      // A failing repeat without wrap stays put and beeps.
      {"|ab ab", "C-s a b C-s C-s ESC", "ab ab|\n", 1},
  });
}

TEST(Isearch, RepeatAtTheStartUsesThePreviousPattern) {
  TestEditor t;
  t.load("|ab xy ab xy");
  t.keys("C-s x y C-a");
  EXPECT_EQ(t.state(), "|ab xy ab xy\n");
  t.keys("C-s C-s ESC");
  EXPECT_EQ(t.state(), "ab xy| ab xy\n");
  t.keys("C-s C-s ESC");
  EXPECT_EQ(t.state(), "ab xy ab xy|\n");
}

TEST(Isearch, FirstStepStartsAtThePoint) {
  // The first character searches from the point, never from a character
  // before it.
  test::run_cases({
      {"a|ab", "C-s a ESC", "aa|b\n"},
      {"ab|a", "C-r a ESC", "|aba\n"},
  });
}

TEST(Isearch, ControlGInAFailingSearchDropsTheUnmatchedTail) {
  TestEditor t;
  t.load("|fox foo");
  t.editor().search.pattern = "old";
  std::string patternAfterFirst, stateAfterFirst;
  auto prompts = Script(t, {"C-s f o o z q", "C-g", "C-g"}).run();
  ASSERT_GE(prompts.size(), 2u);
  EXPECT_EQ(prompts[0], "Failing I-search: foozq");
  EXPECT_EQ(prompts[1], "I-search: foo");
  // The second C-g returns to the start and brings the old pattern back.
  EXPECT_EQ(t.state(), "|fox foo\n");
  EXPECT_EQ(t.editor().search.pattern, "old");
  EXPECT_EQ(t.last_message(), "Quit.");
}

TEST(Isearch, PromptHeadings) {
  TestEditor t;
  t.load("|ab\nab");
  t.editor().search.caseCode = 1;
  auto prompts = Script(t, {"C-s", "a b C-s C-s", "C-r", "C-a ESC x r e g e x - i s e a r c h - f o r w a r d RET",
                            "*", "C-g", "C-g"})
                     .run();
  ASSERT_GE(prompts.size(), 5u);
  EXPECT_EQ(prompts[0], "I-search (casemode): ");
  EXPECT_EQ(prompts[1], "Failing I-search (casemode): ab");
  EXPECT_EQ(prompts[2], "I-search backward (casemode): ab");
  EXPECT_EQ(prompts[3], "Regex-I-search: ");
  EXPECT_EQ(prompts[4], "Regex-I-search: *");
}

TEST(Isearch, WrapShowsTheWrappedHeading) {
  TestEditor t;
  t.load("ab x ab x|");
  t.editor().search.isearchWrap = true;
  auto prompts = Script(t, {"C-s a b", "C-s", "ESC"}).run();
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[0], "Failing I-search: ab");
  EXPECT_EQ(prompts[1], "I-search(wrapped): ab");
  EXPECT_EQ(t.state(), "ab| x ab x\n");
  // Backward wrap goes to the end.
  t.load("|x ab x ab");
  t.keys("C-r a b C-r ESC");
  EXPECT_EQ(t.state(), "x ab x |ab\n");
}

TEST(Isearch, WithoutWrapAFailingRepeatDoesNothing) {
  TestEditor t;
  t.load("ab x|");
  auto prompts = Script(t, {"C-s a b C-s", "ESC"}).run();
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0], "Failing I-search: ab");
  EXPECT_EQ(t.state(), "ab x|\n");
}

TEST(Isearch, PatternTooLong) {
  TestEditor t;
  t.load("|" + std::string(200, 'a'));
  std::string keys = "C-s";
  for (int i = 0; i < 128; ++i) keys += " a";
  t.keys(keys);
  EXPECT_EQ(t.last_message(), "Pattern too long");
  EXPECT_EQ(t.editor().search.pattern, std::string(127, 'a'));
  EXPECT_FALSE(t.editor().dispatch.isearchRunning);
}

TEST(Isearch, EscapeThenKeyEndsAndRunsTheMetaCommand) {
  TestEditor t;
  t.load("|foo bar");
  t.keys("C-s b ESC f");  // M-f: forward-word, from the match
  EXPECT_EQ(t.state(), "foo bar|\n");
  t.load("|foo bar baz");
  t.keys("C-s b a r ESC >");  // M->: end-of-buffer
  EXPECT_EQ(t.state(), "foo bar baz|\n");
  EXPECT_EQ(t.editor().search.lastSearch, SEARCH_FORWARD);
}

TEST(Isearch, ControlKeysEndTheSearchAndRun) {
  test::run_cases({
      {"|foo bar", "C-s b C-a", "|foo bar\n"},
      {"|foo\nbar", "C-s f C-n", "foo\nb|ar\n"},
      {"|foo bar", "C-s b Right-Arrow", "foo ba|r\n"},
  });
}

TEST(Isearch, ControlWTakesTheWord) {
  TestEditor t;
  t.load("|some_word x some_word");
  t.keys("C-s C-w C-s ESC");
  EXPECT_EQ(t.editor().search.pattern, "some_word");
  EXPECT_EQ(t.state(), "some_word x some_word|\n");
  t.load("ab| !");
  t.keys("C-s C-w ESC");
  EXPECT_EQ(t.last_message(), "End of word.");
}

TEST(Isearch, RegexIsearch) {
  TestEditor t;
  t.load("|x a1 a22 b");
  std::vector<std::string> states;
  t.fe().onIdle = [&] {
    states.push_back(t.state());
    static const char* more[] = {"*", "C-s", "ESC"};
    if (states.size() <= 3) test::queue_keys(more[states.size() - 1]);
  };
  t.keys("ESC x r e g e x - i s e a r c h - f o r w a r d RET a [ 0 - 9 ]");
  t.fe().onIdle = nullptr;
  ASSERT_GE(states.size(), 3u);
  EXPECT_EQ(states[0], "x a1| a22 b\n");
  // * does not move the point: the expression may be incomplete.
  EXPECT_EQ(states[1], "x a1| a22 b\n");
  EXPECT_EQ(states[2], "x a1 a22| b\n");
  EXPECT_EQ(t.state(), "x a1 a22| b\n");
  EXPECT_EQ(t.editor().search.pattern, "a[0-9]*");
  EXPECT_FALSE(t.editor().search.regexOverride);
}

TEST(Isearch, RefusedWhileAMacroIsRecorded) {
  TestEditor t;
  t.load("|foo");
  t.keys("C-x ( C-s");
  EXPECT_EQ(t.last_message(), "Can't isearch in macro");
  EXPECT_EQ(t.state(), "|foo\n");
}

TEST(Isearch, HighlightFollowsTheMatch) {
  TestEditor t;
  t.load("|one two");
  t.editor().search.visualMatch = true;
  t.keys("C-s t w ESC");
  EXPECT_EQ(t.state('|', '^'), "one ^tw|o\n");
}

// A typed character beyond a byte is one step of the search: its bytes go
// into the pattern together and one DEL takes them out again. In Latin-1 a
// character the text cannot hold only beeps.
TEST(Isearch, TypedCharactersBeyondAByte) {
  struct Case {
    Charset set;
    const char* text;
    const char* typed;  // after C-s, as a UTF-8 terminal sends it
    const char* dels;
    const char* after;
    int beeps;
  };
  const Case cases[] = {
      {Charset::Utf8, "|x caf\xc3\xa9 \xe6\xbc\xa2!", "\xc3\xa9 \xe6\xbc\xa2", "", "x caf\xc3\xa9 \xe6\xbc\xa2|!\n", 0},
      {Charset::Utf8, "|x caf\xc3\xa9 \xe6\xbc\xa2!", "\xc3\xa9 \xe6\xbc\xa2", "DEL DEL", "x caf\xc3\xa9| \xe6\xbc\xa2!\n", 0},
      {Charset::Utf8, "|x caf\xc3\xa9 \xe6\xbc\xa2!", "\xe6\xbc\xa2\xc3\xa9", "DEL", "x caf\xc3\xa9 \xe6\xbc\xa2|!\n", 1},
      {Charset::Latin1, "|x caf\xe9!", "\xc3\xa9", "", "x caf\xe9|!\n", 0},
      {Charset::Latin1, "|x caf\xe9!", "f\xe6\xbc\xa2\xc3\xa9", "", "x caf\xe9|!\n", 1},
  };
  for (const Case& c : cases) {
    TestEditor t;
    t.load(c.text);
    charset_use(c.set);
    t.queue("C-s");
    t.queue_typed(c.typed);
    if (*c.dels) t.queue(c.dels);
    t.keys("ESC");
    EXPECT_EQ(t.state(), c.after) << c.typed;
    EXPECT_EQ(t.beeps(), c.beeps) << c.typed;
  }
}

}  // namespace
}  // namespace quern
