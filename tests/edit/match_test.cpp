// Bracket matching: jumping to a match, the closing-bracket key of C mode
// with its blink or "Matches" line, and moving over balanced expressions.
#include <gtest/gtest.h>

#include <string>

#include "core/editor.h"
#include "edit/cases.h"
#include "edit/match.h"
#include "edit/modes.h"

namespace quern {
namespace {

using test::KeysCase;
using test::run_cases;
using test::TestEditor;

void c_mode(TestEditor& t) { mode_toggle(t.buffer(), FF_DIGIT, 1, "C"); }

TEST(Match, GotoMatch) {
  run_cases({
      {"|[x [y] z]\n", "M-x goto-match RET", "[x [y] z|]\n"},
      {"[x [y] z|]\n", "M-x goto-match RET", "|[x [y] z]\n"},
      // Across lines, over nested pairs of the same kind.
      {"|(a\n(b)\n)\n", "M-x goto-match RET", "(a\n(b)\n|)\n"},
      {"{\n  {x}\n|}\n", "M-x goto-match RET", "|{\n  {x}\n}\n"},
      // Brackets of another kind do not count, matched or not.
      {"|( ] [ )\n", "M-x goto-match RET", "( ] [ |)\n"},
      {"|<a<b>>\n", "M-x goto-match RET", "<a<b>|>\n"},
      // A bracket inside a string is a bracket like any other.
      {"|(a \")\" b)\n", "M-x goto-match RET", "(a \"|)\" b)\n"},
      // No match: the point stays and the command fails.
      {"|(abc\n", "M-x goto-match RET", "|(abc\n", 1},
      {"(|]\n", "M-x goto-match RET", "(|]\n", 1},
      {"|\n", "M-x blink-match RET", "|\n", 1},
  });
}

TEST(Match, BlinkMatchShowsTheMatchAndComesBack) {
  TestEditor t;
  t.load("(a\nb\nc|)\n");
  int seenRow = -1, seenCol = -1;
  t.fe().onIdle = [&] {
    if (seenRow < 0) seenRow = t.fe().caretRow, seenCol = t.fe().caretCol;
  };
  t.keys(test::spell_commands("M-x blink-match RET"));
  EXPECT_EQ(seenRow, 0);
  EXPECT_EQ(seenCol, 0);
  EXPECT_EQ(t.state(), "(a\nb\nc|)\n");
}

TEST(Match, ClosingBracketInCMode) {
  run_cases(
      {
          // The opener on the same line: the echo line shows the line.
          {"foo(a|\n", ")", "foo(a)|\n"},
          {"x[1|\n", "]", "x[1]|\n"},
          // None: a beep, and the bracket stays typed.
          {"a|\n", ")", "a)|\n", 1},
          {"(|\n", "]", "(]|\n", 1},
          {"(|\n", "C-u 3 )", "()))|\n", 2},
          // '>' is no key of C mode.
          {"<|\n", ">", "<>|\n"},
      },
      c_mode);
  TestEditor t;
  c_mode(t);
  t.load("a\x01(b\tc|\n");
  t.keys(")");
  EXPECT_EQ(t.last_message(), "Matches a^A(b   c)");
}

TEST(Match, ClosingBracketBlinksAnOpenerAboveIt) {
  TestEditor t;
  c_mode(t);
  t.load("if (a &&\n    b|\n");
  int seenRow = -1, seenCol = -1;
  t.fe().onIdle = [&] {
    if (seenRow < 0) seenRow = t.fe().caretRow, seenCol = t.fe().caretCol;
  };
  t.keys(")");
  EXPECT_EQ(seenRow, 0);
  EXPECT_EQ(seenCol, 3);
  EXPECT_EQ(t.state(), "if (a &&\n    b)|\n");
  EXPECT_EQ(t.beeps(), 0);

  // A key typed during the pause ends it and is the next command.
  t.load("(\n|\n");
  t.fe().onIdle = nullptr;
  t.keys(") x");
  EXPECT_EQ(t.state(), "(\n)x|\n");
}

TEST(Match, OpenerOffTheScreenIsShownAsMatches) {
  TestEditor t(12, 80);
  c_mode(t);
  std::string text = "{\tbody\n";
  for (int i = 0; i < 40; ++i) text += "x\n";
  t.load(text + "|\n");
  t.window()->topLine = t.window()->dotLine->prev->prev;
  t.keys("}");
  EXPECT_EQ(t.last_message(), "Matches {       body");

  // A long line is cut to what the message holds.
  std::string longLine(300, 'y');
  longLine += "(|\n";
  t.load(longLine);
  t.keys(")");
  EXPECT_EQ(t.last_message(), "Matches " + std::string(127, 'y'));
}

TEST(Match, ClosingBraceTakesTheIndentationOfItsOpener) {
  run_cases(
      {
          {"  if (x) {\n    y;\n    |\n", "}", "  if (x) {\n    y;\n  }|\n"},
      },
      [](TestEditor& t) {
        c_mode(t);
        t.editor().display.cIndent = true;
      });
  // With C indentation off the brace goes where it is typed.
  run_cases({{"  if (x) {\n    y;\n    |\n", "}", "  if (x) {\n    y;\n    }|\n"}}, c_mode);
}

TEST(Match, CGStopsALongScan) {
  TestEditor t;
  std::string text = "|(\n";
  for (int i = 0; i < 2000; ++i) text += "a\n";
  // Left alone, the walk would reach the closer at the end.
  t.load(text + ")\n");
  t.editor().text.startupFinished = true;
  t.editor().text.yieldRate = 0;
  t.keys(test::spell_commands("M-x goto-match RET C-g"));
  EXPECT_EQ(t.window()->dotLine, t.buffer()->headerLine->next);
  EXPECT_EQ(t.window()->dotOffset, 0);
  EXPECT_EQ(t.last_message(), "Quit.");
}

TEST(Match, CGStopsTheBraceLookingForItsOpener) {
  TestEditor t;
  c_mode(t);
  t.editor().display.cIndent = true;
  t.editor().text.startupFinished = true;
  t.editor().text.yieldRate = 0;
  t.load("{\n    |\n");
  t.keys("} C-g");
  EXPECT_EQ(t.state(), "{\n    }|\n");
  EXPECT_EQ(t.last_message(), "Quit.");
}

TEST(Sexp, ForwardAndBackward) {
  run_cases({
      {"|foo bar\n", "M-x forward-sexp RET", "foo| bar\n"},
      {"|(a (b) c) d\n", "M-x forward-sexp RET", "(a (b) c)| d\n"},
      {"foo |(a\nb) c\n", "M-x forward-sexp RET", "foo (a\nb)| c\n"},
      {"|  , foo_1\\n x\n", "M-x forward-sexp RET", "  , foo_1\\n| x\n"},
      {"|a b c\n", "C-u 2 M-x forward-sexp RET", "a b| c\n"},
      {"|a b\n", "C-u 5 M-x forward-sexp RET", "a b|\n"},  // the end of the buffer ends it
      {"foo bar|\n", "M-x backward-sexp RET", "foo |bar\n"},
      {"x (a (b) c)|\n", "M-x backward-sexp RET", "x |(a (b) c)\n"},
      {"x (a\n b)| y\n", "M-x backward-sexp RET", "x |(a\n b) y\n"},
      {"foo|\n", "M-x backward-sexp RET", "|foo\n"},
      {"(a)|\n", "M-x backward-sexp RET", "|(a)\n"},
      {"a b c|\n", "C-u 2 M-x backward-sexp RET", "a |b c\n"},
      {"|a b c\n", "C-u - 1 M-x backward-sexp RET", "a| b c\n"},
      {"a b| c\n", "C-u - 1 M-x forward-sexp RET", "a |b c\n"},
      // An opener without its closer: no move, a failure.
      {"|(a b\n", "M-x forward-sexp RET", "|(a b\n", 1},
      {"a b)|\n", "M-x backward-sexp RET", "a b)|\n", 1},
  });
}

// A macro plays a typed bracket back as the bracket command, not as text.
TEST(Match, ClosingBracketInAKeyboardMacro) {
  // The replayed bracket looks for its match as a typed one does: here it has none.
  run_cases({{"(a|\n", "C-x ( ) C-x ) C-x e", "(a))|\n", 1}}, c_mode);
}

}  // namespace
}  // namespace quern
