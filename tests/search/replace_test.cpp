// Query replace and replace-string: the answers, the case rule, patterns and
// replacements with line ends, empty matches, the other buffers, undo of a
// whole run, and what the positions in the text do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/buffer.h"
#include "core/buffer_text.h"
#include "core/kill.h"
#include "core/line.h"
#include "core/undo.h"
#include "display/display.h"
#include "edit/cases.h"
#include "search/replace.h"
#include "search/search.h"
#include "startup/eval.h"
#include "support/harness.h"

namespace quern {
namespace {

using test::TestEditor;

// Key names that type `text`: a blank is SPC, a line end C-q C-j.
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

// M-x COMMAND RET PATTERN RET REPLACEMENT RET, then `answers`.
std::string replace_keys(std::string_view command, std::string_view pattern, std::string_view replacement,
                         std::string_view answers = "") {
  std::string keys = "ESC x " + spell(command) + " RET " + spell(pattern) + " RET ";
  if (!replacement.empty()) keys += spell(replacement) + " ";
  keys += "RET";
  if (!answers.empty()) keys += " " + std::string(answers);
  return keys;
}

struct ReplaceCase {
  const char* before;
  const char* command;
  const char* pattern;
  const char* replacement;
  const char* answers;
  int caseCode;
  const char* after;
};

void run_replace_cases(std::initializer_list<ReplaceCase> cases, bool regex = false) {
  for (const auto& c : cases) {
    TestEditor t;
    t.load(c.before);
    t.editor().search.caseCode = c.caseCode;
    t.editor().search.regexOverride = regex;
    t.keys(replace_keys(c.command, c.pattern, c.replacement, c.answers));
    EXPECT_EQ(t.state(), c.after) << c.before << " [" << c.command << " " << c.pattern << " -> " << c.replacement
                                  << " " << c.answers << "]";
  }
}

TEST(Replace, CaseRuleAndAnswers) {
  run_replace_cases({
      // Case code 0: the replacement follows the case of each match.
      {"|Foo foo FOO", "query-replace", "foo", "bar", "y y y", 0, "Bar bar BAR|\n"},
      {"|Foo foo FOO", "query-replace", "foo", "bar", "!", 0, "Bar bar BAR|\n"},
      {"|Foo foo FOO", "replace-string", "foo", "bar", "", 0, "Bar bar BAR|\n"},
      // Exact replacement (case code 2 or 3).
      {"|Foo foo FOO", "query-replace", "foo", "bar", "SPC SPC SPC", 2, "bar bar bar|\n"},
      {"|Foo foo FOO", "replace-string", "foo", "bar", "", 2, "bar bar bar|\n"},
      {"|Foo foo FOO", "replace-string", "foo", "bar", "", 3, "Foo bar| FOO\n"},
      // The second capital may lie after a one-letter match, as for line_replace.
      {"|AB ab", "replace-string", "a", "xy", "", 0, "XYB xy|b\n"},
      // n skips, . replaces one and stops, ESC stops without replacing.
      {"|foo foo foo", "query-replace", "foo", "bar", "n y ESC", 0, "foo bar foo|\n"},
      {"|foo foo foo", "query-replace", "foo", "bar", "DEL .", 0, "foo bar| foo\n"},
      {"|foo foo foo", "query-replace", "foo", "bar", "y !", 0, "bar bar bar|\n"},
      {"|foo foo foo", "query-replace", "foo", "bar", "C-h C-h C-h", 0, "foo foo foo|\n"},
      // Only from the point on.
      {"foo |foo", "replace-string", "foo", "bar", "", 0, "foo bar|\n"},
      // An empty replacement deletes each match.
      {"|a-b-c\n-d", "replace-string", "-", "", "", 0, "abc\n|d\n"},
      // A pattern with a line end joins lines; a replacement with one splits them.
      {"|one;\ntwo;\nthree", "replace-string", ";\n", " ", "", 0, "one two |three\n"},
      {"|one;\ntwo;\nthree", "query-replace", ";\n", " ", "y n", 0, "one two;\n|three\n"},
      {"|a,b,c", "replace-string", ",", "\n", "", 0, "a\nb\n|c\n"},
      {"|ab\nab", "replace-string", "b\na", "\n-\n", "", 0, "a\n-\n|b\n"},
  });
}

TEST(Replace, RegexReplacementIsLiteral) {
  run_replace_cases(
      {
          {"|ab aab", "query-replace", "(a+)b", "<\\1>", "!", 0, "<\\1> <\\1>|\n"},
          {"|x_12 y z_3", "replace-string", "[a-z]+_[0-9]+", "ID", "", 0, "ID y ID|\n"},
          // The case rule holds for regular expressions too.
          {"|Ab_1 CD_2", "replace-string", "[A-Za-z]+_[0-9]", "id", "", 0, "Id ID|\n"},
      },
      true);
  // regex-query-replace turns the override on for its run only.
  TestEditor t;
  t.load("|a1 b22");
  t.keys(replace_keys("regex-query-replace", "[0-9]+", "#", "!"));
  EXPECT_EQ(t.state(), "a# b#|\n");
  EXPECT_FALSE(t.editor().search.regexOverride);
}

TEST(Replace, EmptyMatchesEnd) {
  run_replace_cases(
      {
          {"|ab\ncd", "replace-string", "^", ">", "", 0, ">ab\n>|cd\n"},
          {"|ab\ncd", "replace-string", "$", ";", "", 0, "ab;\ncd;|\n"},
          // x* matches empty between characters, but not a second time
          // where a match just ended.
          {"|axxb", "replace-string", "x*", "-", "", 0, "-a-b-|\n"},
          {"|ab", "query-replace", "x*", "-", "y n y", 0, "-ab-|\n"},
          {"|xxa", "query-replace", "x*", "-", "y y", 0, "-a-|\n"},
      },
      true);
}

TEST(Replace, AnyOtherKeyShowsTheAnswers) {
  TestEditor t;
  t.load("|foo");
  t.keys(replace_keys("query-replace", "foo", "bar", "q y"));
  EXPECT_EQ(t.state(), "bar|\n");
  const auto& m = t.messages();
  EXPECT_NE(std::find(m.begin(), m.end(), "<SP> Replace, [.] Rep-end, <DEL> Don't, [!] Repl-rest <ESC> Quit"), m.end());
  EXPECT_NE(std::find(m.begin(), m.end(), "Query replacing 'foo' with 'bar'..."), m.end());
}

TEST(Replace, CountsAndTotals) {
  TestEditor t;
  t.editor().search.allBuffers = false;
  t.load("|foo foo\nfoo");
  t.keys(replace_keys("query-replace", "foo", "bar", "y n ."));
  EXPECT_EQ(t.state(), "bar foo\nbar|\n") << testing::PrintToString(t.messages());
  const auto& m = t.messages();
  ASSERT_GE(m.size(), 2u);
  EXPECT_EQ(m[m.size() - 2], "(2 replacements done)");
  EXPECT_EQ(m.back(), "Total replacements :2");
  t.keys(replace_keys("replace-string", "zzz", "y"));
  EXPECT_EQ(t.messages()[t.messages().size() - 2], "(No replacements done)");
  t.keys("ESC < " + replace_keys("replace-string", "foo", "x"));
  EXPECT_EQ(t.messages()[t.messages().size() - 2], "(1 replacement done)");
  EXPECT_EQ(t.text(), "bar x\nbar\n");
}

TEST(Replace, CountsPastSixteenBits) {
  TestEditor t;
  t.load("|" + std::string(70000, 'a') + "\n" + std::string(70000, 'a'));
  t.keys(replace_keys("replace-string", "a", "bc"));
  EXPECT_EQ(t.messages()[t.messages().size() - 2], "(140000 replacements done)");
  EXPECT_EQ(t.buffer()->headerLine->next->used, 140000);
}

TEST(Replace, WholeRunIsOneUndoStep) {
  TestEditor t;
  std::string text;
  for (int i = 0; i < 2000; ++i)
    text += "line " + std::to_string(i) + " with some words around foo and more words after foo to pad it\n";
  t.load("|" + text);
  std::string before = t.text();
  t.keys(replace_keys("replace-string", "foo", "window"));
  EXPECT_NE(t.text(), before);
  // The record holds the replaced bytes (3 a match) and a few more a match,
  // not copies of the 2000 lines it changed (about 150 KB).
  const UndoRecord* r = undo_top(t.buffer());
  ASSERT_NE(r, nullptr);
  EXPECT_LT(r->size, 2000 * 2 * 12);
  t.keys("C-x u");
  EXPECT_EQ(t.text(), before);
  EXPECT_EQ(t.state(), "|" + before);
  EXPECT_EQ(undo_top(t.buffer()), nullptr);
}

TEST(Replace, UndoOfQueryAnswersAndRestIsOneStep) {
  TestEditor t;
  t.load("|a.b.c\nd.e\nf");
  t.keys(replace_keys("query-replace", ".", "\n", "y n !"));
  EXPECT_EQ(t.text(), "a\nb.c\nd\ne\nf\n");
  t.keys("C-x u");
  EXPECT_EQ(t.state(), "|a.b.c\nd.e\nf\n");
}

TEST(Replace, UndoOfJoinsAndSplits) {
  struct Case {
    const char* before;
    const char* pattern;
    const char* replacement;
    const char* after;
  } cases[] = {
      {"|a\nb\nc\nd", "\n", "", "abc|d\n"},
      {"|a;\nb;\nc", ";\n", "\n\n", "a\n\nb\n\n|c\n"},
      {"|x\n\ny\n\n\nz", "\n\n", "\n", "x\ny\n|\nz\n"},
      {"|12\n34", "2\n3", "-", "1-|4\n"},
  };
  for (const auto& c : cases) {
    TestEditor t;
    t.load(c.before);
    std::string before = t.state();
    t.keys(replace_keys("replace-string", c.pattern, c.replacement));
    EXPECT_EQ(t.state(), c.after) << c.before;
    t.keys("C-x u");
    EXPECT_EQ(t.state(), before) << c.before;
  }
}

TEST(Replace, PositionsFollowTheirText) {
  TestEditor t;
  t.load("|foo x foo y^ foo", '|', '^');
  // The mark sits after "y", which moves left by two per "foo" before it.
  t.keys(replace_keys("replace-string", "foo", "f"));
  EXPECT_EQ(t.state('|', '^'), "f x f y^ f|\n");
  // A mark inside a match goes to the start of its replacement.
  t.load("|ab fo^o", '|', '^');
  t.keys(replace_keys("replace-string", "foo", "long text"));
  EXPECT_EQ(t.state('|', '^'), "ab ^long text|\n");
  // Across joined and split lines.
  t.load("|a\nb^c\nd", '|', '^');
  t.keys(replace_keys("replace-string", "\n", "-"));
  EXPECT_EQ(t.state('|', '^'), "a-b^c-|d\n");
  t.load("|a-b^c-d", '|', '^');
  t.keys(replace_keys("replace-string", "-", "\n"));
  EXPECT_EQ(t.state('|', '^'), "a\nb^c\n|d\n");
}

TEST(Replace, OtherWindowPointOnAGrownLineFollows) {
  TestEditor t;
  t.load("|ab ab ab\nend");
  t.keys("C-x 2");
  // The other window's point after the last "ab" on the first line.
  EditorWindow* other = t.window()->next ? t.window()->next : t.editor().text.wheadp;
  ASSERT_NE(other, t.window());
  other->dotLine = t.buffer()->headerLine->next;
  other->dotOffset = 8;
  t.keys(replace_keys("replace-string", "ab", "a much longer text"));
  EXPECT_EQ(other->dotLine, t.buffer()->headerLine->next);
  EXPECT_EQ(other->dotOffset, other->dotLine->used);
}

TEST(Replace, KeyboardSelectionIsNotDeletedByAReplacement) {
  TestEditor t;
  t.load("|ab foo");
  t.editor().text.pendingDelete = true;
  t.keys("ESC x " + spell("set-mark-select") + " RET");
  ASSERT_TRUE(t.editor().display.selectWord & SELECT_KEYBOARD);
  t.keys(replace_keys("query-replace", "foo", "longer", "y"));
  EXPECT_EQ(t.text(), "ab longer\n");
}

TEST(Replace, FromAnotherCommand) {
  TestEditor t;
  t.load("|foo foo foo");
  SearchState& s = t.editor().search;
  s.pattern = "foo";
  s.replacement = "x";
  EXPECT_EQ(replace_string(FF_RAND, 1), TRUE);
  EXPECT_EQ(t.state(), "x| foo foo\n");
  EXPECT_EQ(t.last_message(), "Total replacements :1");
  EXPECT_EQ(replace_string(FF_RAND, -1), TRUE);
  EXPECT_EQ(t.state(), "x x x|\n");
  s.pattern.clear();
  EXPECT_EQ(replace_string(FF_RAND, -1), FALSE);
  EXPECT_EQ(t.last_message(), "Search failed: \"no search string\".");
}

TEST(Replace, ReplaceStringByKeyStartsWithEmptyStrings) {
  TestEditor t;
  t.load("|abc");
  t.editor().search.pattern = "old";
  t.editor().search.replacement = "older";
  t.keys("ESC x " + spell("replace-string") + " RET C-g");
  EXPECT_EQ(t.editor().search.pattern, "");
  EXPECT_EQ(t.editor().search.replacement, "");
}

TEST(Replace, QueryRefusedWhileRecordingAMacro) {
  TestEditor t;
  t.load("|foo");
  t.keys("C-x ( ESC % C-x )");
  EXPECT_EQ(t.state(), "|foo\n");
  const auto& m = t.messages();
  EXPECT_NE(std::find(m.begin(), m.end(), "Can't query replace in macro!"), m.end());
}

TEST(Replace, ReadOnlyBufferIsRefused) {
  TestEditor t;
  t.load("|foo foo");
  t.buffer()->flags |= BF_READONLY;
  for (const char* command : {"replace-string", "query-replace"}) {
    t.keys(replace_keys(command, "foo", "bar", "y"));
    EXPECT_EQ(t.text(), "foo foo\n") << command;
  }
}

TEST(Replace, GoesOnInOtherBuffers) {
  TestEditor t;
  t.load("|foo");
  Buffer* current = t.buffer();
  for (const char* name : {"one", "two"}) {
    Buffer* bp = buffer_find(name, true);
    Line* lp = line_alloc(7);
    std::memcpy(lp->text(), "foo foo", 7);
    line_link_before(bp, bp->headerLine, lp);
    bp->dotLine = lp;
  }
  // The others in the order of the buffer list.
  std::vector<Buffer*> others;
  for (Buffer* bp = t.editor().text.bheadp; bp; bp = bp->next)
    if (bp != current) others.push_back(bp);
  ASSERT_EQ(others.size(), 2u);
  t.keys(replace_keys("replace-string", "foo", "bar", "y n"));
  EXPECT_EQ(t.buffer(), others[0]);
  EXPECT_EQ(line_string(current->headerLine->next), "bar");
  EXPECT_EQ(line_string(others[0]->headerLine->next), "bar bar");
  EXPECT_EQ(line_string(others[1]->headerLine->next), "foo foo");
  EXPECT_EQ(t.last_message(), "Total replacements :3");
  const auto& m = t.messages();
  EXPECT_NE(std::find(m.begin(), m.end(), "Next Buffer (" + others[0]->name + "), [y] Goto [n] Skip, <Ctrl-g> Quit "),
            m.end());
  for (Buffer* bp = t.editor().text.bheadp; bp; bp = bp->next) EXPECT_FALSE(bp->stateFlags & BF_QRVISITED);

  // With the switch off no other buffer is asked about.
  auto questions = [&] {
    return std::count_if(m.begin(), m.end(), [](const std::string& s) { return s.rfind("Next Buffer", 0) == 0; });
  };
  auto asked = questions();
  t.editor().search.allBuffers = false;
  t.keys("ESC < " + replace_keys("replace-string", "bar", "x"));
  EXPECT_EQ(questions(), asked);
  EXPECT_EQ(t.last_message(), "Total replacements :2");
  // ! at a buffer question replaces in every further buffer without asking.
  t.editor().search.allBuffers = true;
  t.keys(replace_keys("replace-string", "o", "0", "!"));
  EXPECT_EQ(line_string(others[1]->headerLine->next), "f00 f00");
  EXPECT_EQ(questions(), asked + 1);
}

TEST(Replace, EvaluatorStaysInTheCurrentBuffer) {
  TestEditor t;
  t.load("|foo foo");
  Buffer* other = buffer_find("other", true);
  Line* lp = line_alloc(3);
  std::memcpy(lp->text(), "foo", 3);
  line_link_before(other, other->headerLine, lp);
  EXPECT_EQ(eval_line("replace-string foo bar"), TRUE);
  EXPECT_EQ(t.text(), "bar bar\n");
  EXPECT_EQ(line_string(other->headerLine->next), "foo");
}

TEST(Replace, CtrlGStopsALongRunWithTheTextWhole) {
  TestEditor t;
  std::string text;
  for (int i = 0; i < 50; ++i) text += "foo foo\n";
  t.load("|" + text);
  t.editor().text.startupFinished = true;
  t.editor().text.yieldRate = 0;  // yield at every line
  t.keys(replace_keys("replace-string", "foo", "bar", "C-g"));
  std::string after = t.text();
  // Some lines were done, whole, and the rest not touched.
  size_t done = after.find("foo");
  ASSERT_NE(done, std::string::npos);
  EXPECT_GT(done, 0u);
  EXPECT_EQ(after.substr(0, done).find("foo"), std::string::npos);
  EXPECT_EQ(after.substr(done), text.substr(done));
  EXPECT_EQ(after.substr(done - 8, 8), "bar bar\n");
  t.keys("C-x u");
  EXPECT_EQ(t.text(), text);
}

TEST(Replace, LongLineWithManyMatches) {
  TestEditor t;
  std::string line;
  for (int i = 0; i < 100000; ++i) line += "ab_1 ";
  t.load("|" + line);
  t.editor().search.regexOverride = true;
  t.keys(replace_keys("replace-string", "[a-z]+_[0-9]+", "ID"));
  std::string want;
  for (int i = 0; i < 100000; ++i) want += "ID ";
  EXPECT_EQ(t.text(), want + "\n");
  t.keys("C-x u");
  EXPECT_EQ(t.text(), line + "\n");
}

TEST(Replace, StringSearchReplaceAsksAtEachMatch) {
  TestEditor t;
  t.load("|a a");
  t.keys(replace_keys("string-search-replace", "a", "b", "n y"));
  EXPECT_EQ(t.state(), "a b|\n");
}

// The replace-everything pass rewrites whole lines; answering y at every
// match replaces one match at a time with line_replace. On random texts,
// patterns and replacements both give the same text and point, and undo
// brings the text back.
TEST(Replace, WholeLinePassAgreesWithOneAtATime) {
  const char* const plain[] = {"a", "ab", "Ab", "b\na", "\n", "a\n", "\n\n", " "};
  const char* const regex[] = {"a*", "^", "$", "a+b", "b*$", "^a*", "[ab]", "A|b\\n"};
  const char* const replacements[] = {"", "x", "XY", "\n", "y\nz", "aa"};
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245 + 12345, (seed >> 8) & 0xFFFF; };
  for (int round = 0; round < 300; ++round) {
    std::string text;
    int n = static_cast<int>(next() % 30);
    for (int i = 0; i < n; ++i) text += "aAbB \n"[next() % 6];
    bool isRegex = next() % 2;
    std::string pattern = isRegex ? regex[next() % 8] : plain[next() % 8];
    std::string replacement = replacements[next() % 6];
    int caseCode = static_cast<int>(next() % 4);
    int start = static_cast<int>(next() % (text.size() + 1));
    std::string loaded = text.substr(0, start) + "|" + text.substr(start);
    std::string where = "[" + loaded + "] " + pattern + " -> " + replacement + " case " + std::to_string(caseCode) +
                        (isRegex ? " regex" : "");

    // One editor at a time: the newest one is the current editor.
    std::string wholeState;
    long long count = 0;
    {
      TestEditor whole;
      whole.load(loaded);
      whole.editor().search.regexOverride = isRegex;
      whole.editor().search.caseCode = caseCode;
      std::string before = whole.state();
      whole.keys(replace_keys("replace-string", pattern, replacement));
      const auto& m = whole.messages();
      ASSERT_GE(m.size(), 2u) << where;
      std::string counted = m[m.size() - 2];
      count = counted == "(No replacements done)" ? 0 : std::atoll(counted.c_str() + 1);
      wholeState = whole.state();
      whole.keys("C-x u");
      if (count > 0) EXPECT_EQ(whole.state(), before) << where;
    }
    TestEditor single;
    single.load(loaded);
    single.editor().search.regexOverride = isRegex;
    single.editor().search.caseCode = caseCode;
    std::string answers;
    for (long long i = 0; i < count; ++i) answers += i ? " y" : "y";
    single.keys(replace_keys("query-replace", pattern, replacement, answers));
    EXPECT_EQ(single.state(), wholeState) << where;
    EXPECT_EQ(single.last_message(), "Total replacements :" + std::to_string(count)) << where;
  }
}

}  // namespace
}  // namespace quern
