// The search commands on a buffer: plain and regular-expression searches in
// both directions, search-again, the case code, the switches and the match
// highlight.
#include <gtest/gtest.h>

#include <algorithm>

#include "display/display.h"
#include "edit/cases.h"
#include "search/regex.h"
#include "search/search.h"
#include "search/search_commands.h"
#include "startup/eval.h"
#include "support/harness.h"

namespace quern {
namespace {

using test::KeysCase;
using test::TestEditor;

// Each row: text with the point, the keys, the text after (the mark is
// placed only when the highlight is on, which these rows leave off).
TEST(Search, PlainSearchesMoveThePoint) {
  test::run_cases({
      // Case code 0 finds any case; the point lands after the match.
      {"|x ABC y", "M-s a b c RET", "x ABC| y\n"},
      {"|x aBc y", "M-s a b c RET", "x aBc| y\n"},
      // At the very start of a match the search finds that match.
      {"x |abc abc", "M-s a b c RET", "x abc| abc\n"},
      // A pattern with a line end matches across it.
      {"|one\ntwo\nthree", "M-s e C-q C-j t w RET", "one\ntw|o\nthree\n"},
      {"|one\ntwo\nthree", "M-s o C-q C-j t h RET", "one\ntwo\nth|ree\n"},
      {"|end", "M-s d C-q C-j RET", "|end\n", 1},
      // Backward: the point lands on the start of the match before it.
      {"abc abc x|", "M-r a b c RET", "abc |abc x\n"},
      {"abc ab|c", "M-r a b c RET", "|abc abc\n"},
      {"one\ntwo\nth|ree", "M-r o C-q C-j t RET", "one\ntw|o\nthree\n"},
      // A failed search leaves the point alone.
      {"|abc", "M-s z RET", "|abc\n", 1},
  });
}

TEST(Search, CaseCodeOneMatchesExactly) {
  TestEditor t;
  t.load("|x ABC abc");
  t.editor().search.caseCode = 1;
  t.keys("M-s a b c RET");
  EXPECT_EQ(t.state(), "x ABC abc|\n");
  t.load("|x ABC aBc");
  t.keys("M-s a b c RET");
  EXPECT_EQ(t.state(), "|x ABC aBc\n");
  EXPECT_EQ(t.last_message(), "Search failed: \"abc\".");
}

TEST(Search, PromptShowsRegexPrefixAndCaseNote) {
  struct Case {
    bool regex;
    int caseCode;
    const char* keys;
    const char* prompt;
  } cases[] = {
      {false, 0, "M-s", "Search Forward:"},
      {false, 1, "M-s", "Search Forward (casemode):"},
      {false, 2, "M-r", "Search Backward (casemode):"},
      {true, 1, "M-s", "Regex Search Forward:"},
  };
  for (const auto& c : cases) {
    TestEditor t;
    t.load("|abc");
    t.editor().search.regexOverride = c.regex;
    t.editor().search.caseCode = c.caseCode;
    t.queue(c.keys);
    std::string asked;
    t.fe().onIdle = [&] {
      if (!asked.empty()) return;
      asked = t.echo();
      test::queue_keys("C-g");
    };
    t.run_until_idle();
    EXPECT_EQ(asked.substr(0, std::string(c.prompt).size()), c.prompt) << c.keys;
  }
}

TEST(Search, SearchAgainRepeatsTheLastDirection) {
  TestEditor t;
  t.load("|ab ab ab ab");
  t.keys("M-a");
  EXPECT_EQ(t.last_message(), "No last search");
  t.keys("M-s a b RET M-a");
  EXPECT_EQ(t.state(), "ab ab| ab ab\n");
  t.keys("M-r a b RET M-a");
  EXPECT_EQ(t.state(), "|ab ab ab ab\n");
  t.keys("M-a");
  EXPECT_EQ(t.last_message(), "Search failed: \"ab\".");
}

TEST(Search, RegexSearches) {
  test::run_cases({
      {"|foo bar_12 x", "ESC x r e g e x - s e a r c h - f o r w a r d RET [ a - z ] + _ [ 0 - 9 ] + RET",
       "foo bar_12| x\n"},
      // ^ only at the start of a line, also from the middle of one.
      {"a|b\nbc\nxb", "ESC x r e g e x - s e a r c h - f o r w a r d RET ^ b RET", "ab\nb|c\nxb\n"},
      // An empty match at the point: the point stays, and the search succeeds.
      {"|bca", "ESC x r e g e x - s e a r c h - f o r w a r d RET a * RET", "|bca\n"},
      // [ \t]*$ finds the trailing blanks, or the empty end of a line.
      {"|ab  \ncd", "ESC x r e g e x - s e a r c h - f o r w a r d RET [ SPC TAB ] * $ RET", "ab  |\ncd\n"},
      // Backward: the last non-empty match that starts before the point.
      {"x1 x22 x3|", "ESC x r e g e x - s e a r c h - b a c k w a r d RET x [ 0 - 9 ] + RET", "x1 x22 |x3\n"},
      {"x1\nx22 |", "ESC x r e g e x - s e a r c h - b a c k w a r d RET x [ 0 - 9 ] + RET", "x1\n|x22 \n"},
  });
}

TEST(Search, RegexErrorsShowTheEngineMessage) {
  struct Case {
    const char* pattern;
    const char* message;
  } cases[] = {
      {"(((((((((((a)))))))))))", "regexp(3): too many ()"},
      {"a**", "regexp(3): nested *?+"},
      {"*a", "regexp(3): ?+* follows nothing"},
      {"a\\", "regexp(3): trailing \\"},
      {"[z-a]", "regexp(3): invalid [] range"},
  };
  for (const auto& c : cases) {
    TestEditor t;
    t.load("|abc");
    t.editor().search.pattern = c.pattern;
    t.editor().search.regexOverride = true;
    EXPECT_EQ(search_forward(FF_RAND, 1), FALSE) << c.pattern;
    EXPECT_EQ(t.last_message(), c.message);
    EXPECT_EQ(t.state(), "|abc\n");
  }
}

TEST(Search, SamePatternCompilesOnce) {
  TestEditor t;
  t.load("|a1 a2 a3");
  SearchState& s = t.editor().search;
  s.pattern = "a[0-9]";
  s.regexOverride = true;
  ASSERT_EQ(search_forward(FF_RAND, 1), TRUE);
  ASSERT_EQ(search_forward(FF_RAND, 1), TRUE);
  EXPECT_EQ(s.compiles, 1);
  s.pattern = "a3";
  ASSERT_EQ(search_forward(FF_RAND, 1), TRUE);
  EXPECT_EQ(s.compiles, 2);
  EXPECT_EQ(t.state(), "a1 a2 a3|\n");
}

TEST(Search, RegexOverrideIsRestoredAfterRegexCommands) {
  TestEditor t;
  t.load("|a.c abc");
  t.keys("ESC x r e g e x - s e a r c h - f o r w a r d RET a . c RET");
  EXPECT_EQ(t.state(), "a.c| abc\n");
  EXPECT_FALSE(t.editor().search.regexOverride);
  // search-again is a plain search: "a.c" does not match "abc".
  t.keys("M-a");
  EXPECT_EQ(t.state(), "a.c| abc\n");
  t.keys("ESC x r e g e x - s e a r c h - a g a i n RET");
  EXPECT_EQ(t.state(), "a.c abc|\n");
}

TEST(Search, SetCaseAsksUntilTheAnswerIsACode) {
  TestEditor t;
  t.load("|abc");
  t.keys("ESC x s e t - c a s e RET 2 RET 1 0 RET");
  EXPECT_EQ(t.editor().search.caseCode, 2);
  EXPECT_EQ(t.beeps(), 1);
  t.keys("ESC x s e t - c a s e RET 1 1 RET");
  EXPECT_EQ(t.editor().search.caseCode, 3);
  t.keys("ESC x s e t - c a s e RET C-g");
  EXPECT_EQ(t.editor().search.caseCode, 3);
  EXPECT_NE(std::find(t.messages().begin(), t.messages().end(), "Quit."), t.messages().end());
}

TEST(Search, SetCaseFromTheEvaluatorFailsOnABadAnswer) {
  TestEditor t;
  t.load("|abc");
  EXPECT_EQ(eval_line("(set-case \"2\")"), FALSE);
  EXPECT_EQ(t.editor().search.caseCode, 0);
  EXPECT_EQ(eval_line("(set-case \"01\")"), TRUE);
  EXPECT_EQ(t.editor().search.caseCode, 1);
}

TEST(Search, Switches) {
  struct Case {
    const char* command;
    bool SearchState::*flag;
    const char* on;
  } cases[] = {
      {"regex-set-mode", &SearchState::regexOverride, "REGEX search override enabled."},
      {"set-search-highlight", &SearchState::visualMatch, "Visual search match enabled."},
      {"set-search-all-buffers", &SearchState::allBuffers, "Search all open buffers enabled."},
      {"set-find-after-replace", &SearchState::findAfterReplace, "Replace does Find Next enabled"},
      {"set-isearch-wrap", &SearchState::isearchWrap, "I-Search wraps enabled."},
  };
  for (const auto& c : cases) {
    TestEditor t;
    t.editor().search.*c.flag = false;
    std::string name;
    for (const char* p = c.command; *p; ++p) name += std::string(1, *p) + " ";
    t.keys("ESC x " + name + "RET 1 RET");
    EXPECT_TRUE(t.editor().search.*c.flag) << c.command;
    EXPECT_EQ(t.last_message(), c.on);
    EXPECT_EQ(eval_line("(" + std::string(c.command) + " \"0\")"), TRUE) << c.command;
    EXPECT_FALSE(t.editor().search.*c.flag) << c.command;
  }
}

TEST(Search, HighlightSelectsTheMatch) {
  TestEditor t;
  t.load("|one two three");
  t.editor().search.visualMatch = true;
  t.keys("M-s t w o RET");
  EXPECT_EQ(t.state('|', '^'), "one ^two| three\n");
  EXPECT_TRUE(t.editor().display.selectWord & SELECT_MATCH);
  // Backward: the point at the start, the mark at the end.
  t.keys("C-e M-r o n e RET");
  EXPECT_EQ(t.state('|', '^'), "|one^ two three\n");
}

TEST(Search, HighlightIsOffByDefault) {
  TestEditor t;
  t.load("|one two");
  t.keys("M-s t w o RET");
  EXPECT_EQ(t.editor().display.selectWord, 0);
  EXPECT_EQ(t.window()->markLine, nullptr);
}

}  // namespace
}  // namespace quern
