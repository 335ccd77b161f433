// The line filters, count-matches and zap-to-char.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "core/kill.h"
#include "core/line.h"
#include "core/undo.h"
#include "edit/cases.h"
#include "search/replace.h"
#include "startup/eval.h"
#include "support/harness.h"
#include "core/buffer_support.h"

namespace quern {
namespace {

using test::TestEditor;

std::string spell(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (!out.empty()) out += ' ';
    if (c == ' ')
      out += "SPC";
    else if (c == '\n')
      out += "C-q C-j";
    else
      out += c;
  }
  return out;
}

std::string command_keys(std::string_view command, std::string_view pattern) {
  return "ESC x " + spell(command) + " RET " + spell(pattern) + " RET";
}

const char* const kSixLines = "|one\ntwo\nthree foo\nfour\nfive foo\nsix";

struct FilterCase {
  const char* before;
  const char* command;
  const char* pattern;
  bool regex;
  const char* after;
  const char* killed;
};

void run_filter_cases(std::initializer_list<FilterCase> cases) {
  for (const auto& c : cases) {
    TestEditor t;
    t.load(c.before);
    t.editor().search.regexOverride = c.regex;
    t.keys(command_keys(c.command, c.pattern));
    EXPECT_EQ(t.state(), c.after) << c.before << " [" << c.command << " " << c.pattern << "]";
    EXPECT_EQ(kill_text(), c.killed) << c.before << " [" << c.command << " " << c.pattern << "]";
  }
}

TEST(Filters, FlushAndKeepLines) {
  run_filter_cases({
      {kSixLines, "flush-lines", "foo", false, "one\ntwo\nfour\n|six\n", "three foo\nfive foo\n"},
      {kSixLines, "keep-lines", "foo", false, "one\nthree foo\nfive foo|\n", "two\nfour\n\nsix"},
      // Only lines after the point's line are looked at.
      {"x f|oo\nfoo\nbar", "flush-lines", "foo", false, "x foo\n|bar\n", "foo\n"},
      {"x f|oo\nfoo\nbar", "keep-lines", "foo", false, "x foo\nfoo|\n", "\nbar"},
      // A match across a line end takes both lines.
      {"|x\nab\ncd\ny", "flush-lines", "b\nc", false, "x\n|y\n", "ab\ncd\n"},
      {"|x\nab\ncd\ny", "keep-lines", "b\nc", false, "x\nab\ncd|\n", "\ny"},
      // The last line of the buffer: its text goes, an empty line stays.
      {"|a\nb foo", "flush-lines", "foo", false, "a\n|\n", "b foo"},
      // Nothing kept: the buffer ends with the point's line.
      {"|a\nb\nc", "keep-lines", "zzz", false, "a|\n", "\nb\nc"},
      // ^$ flushes the empty lines.
      {"|a\n\nb\n\n\nc", "flush-lines", "^$", true, "a\nb\n|c\n", "\n\n\n"},
      // Empty matches end: every line matches.
      {"|a\nb\nc", "flush-lines", "^", true, "a\n|\n", "b\nc"},
      {"|a\nb\nc", "flush-lines", "x*", true, "a\n|\n", "b\nc"},
      {"|a\nb\nc", "keep-lines", "$", true, "a\nb\nc|\n", ""},
  });
}

TEST(Filters, MarkOnARemovedLineGoesToTheNextLine) {
  TestEditor t;
  t.load("|one\ntw^o foo\nthree", '|', '^');
  t.keys(command_keys("flush-lines", "foo"));
  EXPECT_EQ(t.text(), "one\nthree\n");
  // The mark was on the removed line: it goes where the kill was, at the
  // start of the line after.
  EXPECT_EQ(t.window()->markLine, t.buffer()->headerLine->prev);
  EXPECT_EQ(t.window()->markOffset, 0);
}

// Many runs go at once: line numbers the buffer remembered, other windows'
// points and registers on removed lines all follow.
TEST(Filters, LineNumbersAndHoldersFollowManyRuns) {
  TestEditor t;
  std::string text = "|";
  std::vector<std::string> kept;
  for (int i = 0; i < 62; ++i) {
    bool goes = i > 0 && (i % 7 == 3 || i % 7 == 4 || i % 11 == 0);
    std::string line = "line " + std::to_string(i) + (goes ? " foo" : "");
    text += line + "\n";
    if (!goes) kept.push_back(line);
  }
  t.load(text);
  Buffer* bp = t.buffer();
  std::vector<Line*> lines;
  for (Line* lp = bp->headerLine->next; lp != bp->headerLine; lp = lp->next) lines.push_back(lp);
  // Remembered numbers on lines that go, that stay, and past the last run.
  for (int i : {3, 5, 11, 24, 25, 40, 58}) ASSERT_EQ(line_number(bp, lines[static_cast<size_t>(i)]), i + 1);
  t.keys("C-x 2");
  EditorWindow* other = t.editor().text.wheadp->next;
  ASSERT_EQ(other->buffer, bp);
  other->dotLine = lines[24];  // "line 24 foo"
  other->dotOffset = 3;
  auto& regs = t.editor().text.registers;
  regs = std::make_unique<std::array<PointRegister, 10>>();
  (*regs)[1] = PointRegister{bp, lines[45], 2, {}, false};  // "line 45 foo"

  t.keys(command_keys("flush-lines", "foo"));
  std::string expected;
  for (const auto& l : kept) expected += l + "\n";
  ASSERT_EQ(t.text(), expected);
  EXPECT_EQ(line_count(bp), static_cast<int64_t>(kept.size()));
  int64_t n = 1;
  for (Line* lp = bp->headerLine->next; lp != bp->headerLine; lp = lp->next, ++n)
    EXPECT_EQ(line_number(bp, lp), n) << line_string(lp);
  EXPECT_EQ(line_string(other->dotLine), "line 26");
  EXPECT_EQ(other->dotOffset, 0);
  EXPECT_EQ(line_string((*regs)[1].line), "line 47");
  EXPECT_TRUE((*regs)[1].adjusted);
  test::expect_consistent(t, "flush-lines");
  t.keys("C-x u");
  EXPECT_EQ(t.text(), text.substr(1));
}

TEST(Filters, NoLinesAfterThePoint) {
  TestEditor t;
  t.load("a\nb|");
  t.keys("ESC x " + spell("flush-lines") + " RET");
  EXPECT_EQ(t.last_message(), "No lines in buffer.");
  EXPECT_EQ(t.state(), "a\nb|\n");
}

TEST(Filters, RemovedLinesYankBackAndUndoInOneStep) {
  TestEditor t;
  t.load(kSixLines);
  std::string before = t.state();
  t.keys(command_keys("flush-lines", "foo"));
  ASSERT_EQ(t.text(), "one\ntwo\nfour\nsix\n");
  t.keys("C-x u");
  EXPECT_EQ(t.state(), before);
  t.keys(command_keys("keep-lines", "foo"));
  ASSERT_EQ(t.text(), "one\nthree foo\nfive foo\n");
  t.keys("C-x u");
  EXPECT_EQ(t.state(), before);
  // The kill of one run holds every removed line, in order.
  t.keys(command_keys("flush-lines", "o"));
  EXPECT_EQ(t.text(), "one\nsix\n");
  t.keys("C-y");
  EXPECT_EQ(t.text(), "one\ntwo\nthree foo\nfour\nfive foo\nsix\n");
}

TEST(Filters, CountMatches) {
  struct Case {
    const char* before;
    const char* pattern;
    const char* message;
  } cases[] = {
      // Always a regular expression, whatever the switch says.
      {"|a.c abc a-c", "a.c", "'a.c' found 3 times."},
      {"ab |ab ab", "ab", "'ab' found 2 times."},
      {"|one\ntwo\nthree", "^", "'^' found 3 times."},
      {"|one\ntwo\nthree", "$", "'$' found 3 times."},
      {"|ab", "x*", "'x*' found 3 times."},
      // A match and then no second, empty one where it ended.
      {"|xxa", "x*", "'x*' found 2 times."},
      {"|abc", "z", "'z' found 0 times."},
  };
  for (const auto& c : cases) {
    TestEditor t;
    t.load(c.before);
    std::string before = t.state();
    t.keys(command_keys("count-matches", c.pattern));
    EXPECT_EQ(t.last_message(), c.message) << c.before;
    EXPECT_EQ(t.state(), before);
    EXPECT_FALSE(t.editor().search.regexOverride);
  }
}

TEST(Filters, CountsPastSixteenBits) {
  TestEditor t;
  t.load("|" + std::string(70000, 'a') + "\n" + std::string(70000, 'a'));
  t.keys(command_keys("count-matches", "a"));
  EXPECT_EQ(t.last_message(), "'a' found 140000 times.");
}

TEST(Filters, CountMatchesReportsABadExpression) {
  TestEditor t;
  t.load("|abc");
  t.keys(command_keys("count-matches", "a**"));
  EXPECT_EQ(t.last_message(), "regexp(3): nested *?+");
}

TEST(Filters, ZapToChar) {
  test::run_cases({
      {"|abcxdef", "ESC z x", "|^xdef\n"},
      {"ab|cxdxe", "ESC 2 ESC z x", "ab|^xe\n"},
      // Backward: from just after the character found.
      {"abcxdef|", "ESC - ESC z c", "abc|^\n"},
      {"ab|cd", "ESC - ESC z c", "ab|cd\n", 1},
      // A count of 0 kills nothing.
      {"a|bcx", "ESC 0 ESC z x", "a|bcx\n"},
  });
  TestEditor t;
  t.load("|abcxdef");
  t.keys("ESC z x");
  EXPECT_EQ(kill_text(), "abc");
  t.load("a^b|c", '|', '^');
  t.keys("ESC z z");
  EXPECT_EQ(t.state('|', '^'), "a^b|c\n");
  EXPECT_EQ(t.last_message(), "Search failed: \"z\".");
  EXPECT_EQ(t.editor().search.pattern, "");
}

TEST(Filters, ZapToCharFromTheEvaluatorAndAMacro) {
  TestEditor t;
  t.load("|abcxdef");
  EXPECT_EQ(eval_line("zap-to-char x"), TRUE);
  EXPECT_EQ(t.text(), "xdef\n");
  // The character typed while recording is the one the replay uses.
  t.load("|a.b.c.d");
  t.keys("C-x ( ESC z . C-f C-x ) C-x e");
  EXPECT_EQ(t.state(), "..|c.d\n");
}

// flush-lines and keep-lines on random texts against the rule written out
// plainly: which lines stay, what the kill holds, and undo.
TEST(Filters, RandomTextsAgainstTheRule) {
  const char* const patterns[] = {"a", "ab", "B", " ", "bb"};
  uint32_t seed = 99;
  auto next = [&] { return seed = seed * 1103515245 + 12345, (seed >> 8) & 0xFFFF; };
  for (int round = 0; round < 400; ++round) {
    std::vector<std::string> lines(1 + next() % 8);
    for (auto& l : lines)
      for (int i = static_cast<int>(next() % 5); i > 0; --i) l += "aAbB "[next() % 5];
    // (The harness reads a text that ends in a line end as having no empty line after it.)
    if (lines.back().empty()) lines.back() = "b";
    size_t dot = next() % lines.size();
    std::string pattern = patterns[next() % 5];
    int caseCode = static_cast<int>(next() % 2);
    bool flush = next() % 2;
    auto fold = [&](std::string x) {
      if (!caseCode)
        for (char& c : x) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return x;
    };
    std::string loaded, expected, killed;
    size_t lastKept = dot;
    for (size_t i = 0; i < lines.size(); ++i) {
      loaded += (i == dot ? "|" : "") + lines[i] + (i + 1 < lines.size() ? "\n" : "");
      bool matches = fold(lines[i]).find(fold(pattern)) != std::string::npos;
      if (i > dot && matches == flush) {
        killed += lines[i] + "\n";
        continue;
      }
      expected += lines[i] + "\n";
      lastKept = i;
    }
    // What goes at the end of the buffer: flush-lines leaves one empty line,
    // keep-lines takes the line end before it.
    if (lastKept + 1 < lines.size() && lines.size() > dot + 1) {
      if (flush) {
        expected += "\n";
        killed.pop_back();
      } else {
        size_t tail = 0;
        for (size_t i = lastKept + 1; i < lines.size(); ++i) tail += lines[i].size() + 1;
        killed = killed.substr(0, killed.size() - tail) + "\n" + killed.substr(killed.size() - tail, tail - 1);
      }
    }
    std::string where = "[" + loaded + "] " + (flush ? "flush " : "keep ") + pattern + " case " +
                        std::to_string(caseCode);
    TestEditor t;
    t.load(loaded);
    t.editor().search.caseCode = caseCode;
    std::string before = t.text();
    t.keys(command_keys(flush ? "flush-lines" : "keep-lines", pattern));
    if (lines.size() == dot + 1) {
      EXPECT_EQ(t.last_message(), "No lines in buffer.") << where;
      continue;
    }
    EXPECT_EQ(t.text(), expected) << where;
    EXPECT_EQ(kill_text(), killed) << where;
    t.keys("C-x u");
    EXPECT_EQ(t.text(), before) << where;
  }
}

}  // namespace
}  // namespace quern
