// Paragraphs and filling as keys-in, text-out tables.
#include <gtest/gtest.h>

#include <string>

#include "core/editor.h"
#include "core/undo.h"
#include "edit/cases.h"
#include "frontend/input_queue.h"
#include "dispatch/keys.h"
#include "core/line.h"

namespace quern {
namespace {

using test::KeysCase;
using test::run_cases;

// Returns a setup for run_cases. The column is captured by value because the lambda runs after
// this call has returned; the buffer is looked up only then, in the new editor of each case.
auto fill_column(int col) {
  return [col](test::TestEditor& t) { t.editor().text.curbp->fillColumn = col; };
}

// The flag is set along with the text because it alone says whether a prefix is in force. The
// lambda keeps only the pointer, so `prefix` must outlive it; the callers pass literals.
auto with_prefix(int col, const char* prefix) {
  return [=](test::TestEditor& t) {
    Buffer* bp = t.editor().text.curbp;
    bp->fillColumn = col;
    bp->fillPrefix = prefix;
    bp->hasFillPrefix = true;
  };
}

// modeCount is the index of the topmost mode, so it is raised before the store and slot 0 is left
// alone. A mode added later lies above the earlier ones.
void add_mode(test::TestEditor& t, MapIndex which) {
  Buffer* bp = t.editor().text.curbp;
  bp->modes[++bp->modeCount] = &t.editor().dispatch.maps.table[which];
}

// A blank line ends a paragraph, and forward motion stops on that line while backward motion stops
// on the first line of text. A negative argument turns the direction round.
TEST(Paragraphs, Motion) {
  run_cases({
      {"|one\ntwo\n\nthree\n", "M-]", "one\ntwo\n|\nthree\n"},
      {"|one\ntwo\n\nthree\n", "M-] M-]", "one\ntwo\n\nthree|\n"},  // the end of the buffer
      {"one\n\nthr|ee\n", "M-] M-]", "one\n\nthree|\n"},
      {"one\ntwo\n\nthr|ee\n", "M-[", "one\ntwo\n\n|three\n"},
      {"one\ntwo\n\nthr|ee\n", "M-2 M-[", "|one\ntwo\n\nthree\n"},
      {"|one\n", "M-[", "|one\n"},  // the start of the buffer
      {"a\n  b\nc|\n", "M-[", "a\n|  b\nc\n"},  // a line starting with a blank starts one
      {"a|\n  b\nc\n", "M-]", "a\n|  b\nc\n"},
      {"one\ntw|o\n\nthree\n", "C-u - 1 M-]", "|one\ntwo\n\nthree\n"},
      {"|one\ntwo\n\nthree\n", "Control-End", "one\ntwo\n|\nthree\n"},
      {"one\ntwo\n\nthr|ee\n", "Control-Home", "one\ntwo\n\n|three\n"},
  });
  // A line equal to the fill prefix ends a paragraph.
  run_cases({{"|> a\n> b\n>\n> c\n", "M-]", "> a\n> b\n|>\n> c\n"}}, with_prefix(72, ">"));
}

// The kill takes the whole paragraph although the point is in its middle, with its last line end
// but not the blank line after it. The yank puts both lines back.
TEST(Paragraphs, Kill) {
  run_cases({
      {"one\ntw|o\n\nthree\n", "M-x kill-paragraph RET", "|^\nthree\n"},
      {"one\ntw|o\n\nthree\n", "M-x kill-paragraph RET C-y", "^one\ntwo\n|\nthree\n"},
  });
}

TEST(Fill, Paragraph) {
  // With a fill column of 20, "aaa bbb ccc ddd eee" is 19 columns and " fff" would make 23, so the
  // line breaks there. The point ends after the last paragraph filled; from the blank line below a
  // paragraph, M-q fills the one above.
  run_cases({
                {"|aaa bbb ccc ddd eee fff ggg hhh iii jjj kkk lll mmm\n", "M-q",
                 "aaa bbb ccc ddd eee\nfff ggg hhh iii jjj\nkkk lll mmm|\n"},
                {"aaa\nbb|b\nccc\n\nddd\neee\n", "M-q", "aaa bbb ccc|\n\nddd\neee\n"},
                {"  aaa bbb ccc ddd eee fff\n|\n", "M-q", "  aaa bbb ccc ddd\neee fff|\n\n"},
                // A word longer than the fill column stands on its own line.
                {"|a bbbbbbbbbbbbbbbbbbbbbbbb c\n", "M-q", "a\nbbbbbbbbbbbbbbbbbbbbbbbb\nc|\n"},
                {"|bbbbbbbbbbbbbbbbbbbbbbbb c d\n", "M-q", "bbbbbbbbbbbbbbbbbbbbbbbb\nc d|\n"},
                {"|a\nb\n\nc\nd\n", "C-u 2 M-q", "a b\n\nc d|\n"},
            },
            fill_column(20));
}

TEST(Fill, SentenceEnds) {
  // A line end after a full stop becomes two blanks when lines are joined, but a single blank
  // already inside a line stays single. With the switch at 0, two blanks shrink to one.
  run_cases({
                {"|One two.  Three four.\n", "M-q", "One two.  Three four.|\n"},
                {"|One two. Three four.\n", "M-q", "One two. Three four.|\n"},
                {"|One two.\nThree.\n", "M-q", "One two.  Three.|\n"},
                {"|aaaa bbb.  cc dd\n", "C-u 1 0 C-x f M-q", "aaaa bbb.\ncc dd|\n"},  // no space left at the break
                {"|One two.  Three four.\n", "M-x toggle-doublespace-on-fill RET 0 RET M-q",
                 "One two. Three four.|\n"},
            },
            fill_column(72));
}

TEST(Fill, Prefix) {
  // The prefix counts towards the fill column: "> ccc ddd" is 9 columns, so "eee" no longer fits
  // in 10. Lines without the prefix are given it, and a line of nothing but the prefix ends the
  // paragraph.
  run_cases({
                {"|> aaa bbb\n> ccc ddd eee\n", "M-q", "> aaa bbb\n> ccc ddd\n> eee|\n"},
                {"|aaa bbb ccc\n", "M-q", "> aaa bbb\n> ccc|\n"},
                {"|> aaa\n> bbb\n> \n> ccc\n", "M-q", "> aaa bbb|\n> \n> ccc\n"},
            },
            with_prefix(10, "> "));
  test::TestEditor t;
  t.load("> |x\n");
  // The prefix is the text from the start of the line to the point, here "> ". At the start of the
  // line that text is empty, which takes the prefix away.
  t.keys(test::spell_commands("M-x set-fill-prefix RET"));
  EXPECT_EQ(t.editor().text.curbp->fillPrefix, "> ");
  EXPECT_EQ(t.last_message(), "Prefix: '> ' ");
  t.keys(test::spell_commands("C-a M-x set-fill-prefix RET"));
  EXPECT_FALSE(t.editor().text.curbp->hasFillPrefix);
  EXPECT_EQ(t.last_message(), "Prefix: '> ' ");  // removed without a word
}

TEST(Fill, Modes) {
  // Indent mode: new lines take the first line's indentation, the prefix
  // without its blanks.
  run_cases({{"|  aaa bbb ccc ddd\n", "M-q", "  aaa bbb\n  ccc ddd|\n"}}, [](test::TestEditor& t) {
    // The indentation counts too: "  aaa bbb" is 9 columns of the 10, so "ccc" starts a new line
    // with the same two blanks.
    t.editor().text.curbp->fillColumn = 10;
    add_mode(t, MAP_INDENT);
  });
  // Modified fill: a line starting with '.' ends the paragraph being filled.
  run_cases({{"|aaa\nbbb\n.ccc\nddd\n", "M-q", "aaa bbb|\n.ccc\nddd\n"}}, [](test::TestEditor& t) {
    add_mode(t, MAP_MODIFIED_FILL);
  });
  // The same text without the mode, for contrast: the '.' means nothing and all four lines are
  // joined.
  run_cases({{"|aaa\nbbb\n.ccc\nddd\n", "M-q", "aaa bbb .ccc ddd|\n"}});
}

TEST(Fill, RegionCommands) {
  // fill-region fills each paragraph and keeps the blank line between them;
  // fill-region-as-paragraph drops it and makes one paragraph of the region. The line "x" before
  // the region is not pulled in.
  run_cases({
                {"^a\nb\n\nc\nd|\n", "M-x fill-region RET", "^a b\n\nc d|\n"},
                {"x\n^a\nb\n\nc\nd|\n", "M-x fill-region-as-paragraph RET", "x\n^a b c d|\n"},
                {"|a\nb\n", "M-x fill-region RET", "|a\nb\n", 1},  // no mark
            },
            fill_column(72));
}

TEST(Fill, PreserveDot) {
  // With the switch on, the point keeps its column as far as the line allows: column 13 is past
  // the end of "aaa bbb", so it stops at 7, while column 1 in "b|bb" stays column 1 in "a|aa". The
  // last case widens the fill column to 72 so that both lines join.
  run_cases({
                {"aaa bbb ccc d|dd\n", "M-q", "aaa bbb\nccc ddd|\n"},
                {"aaa bbb ccc d|dd\n", "M-x set-fill-position RET 1 RET M-q", "aaa bbb|\nccc ddd\n"},
                {"aaa\nb|bb\n", "M-x set-fill-position RET 1 RET C-u 7 2 C-x f M-q", "a|aa bbb\n"},
            },
            fill_column(8));
}

TEST(Fill, UndoIsOneStep) {
  // The text has lines that must be joined and one that must be split, so a fill makes several
  // changes. One undo has to take back all of them, and also both paragraphs filled with an
  // argument of 2.
  const char* text = "aaa bbb\nccc\nddd eee fff\nggg\n\nzzz\n";
  test::TestEditor t;
  t.load(text);
  t.editor().text.curbp->fillColumn = 8;
  t.keys("M-< M-q");
  EXPECT_EQ(t.text(), "aaa bbb\nccc ddd\neee fff\nggg\n\nzzz\n");
  t.keys("C-x u");
  EXPECT_EQ(t.text(), text);
  t.keys("M-< C-u 2 M-q C-x u");
  EXPECT_EQ(t.text(), text);
}

TEST(Fill, WordTooLongChangesNothing) {
  // The long word has text before and after it and a second line to join, so a fill that gave up
  // halfway would show in the comparison.
  std::string text = "a " + std::string(1100, 'w') + " b\nc\n";
  test::TestEditor t;
  t.load(text.c_str());
  t.keys("M-q");
  EXPECT_EQ(t.text(), text);
  EXPECT_EQ(t.last_message(), "Word too long!");
}

TEST(Fill, SetFillColumn) {
  struct Row {
    const char* keys;
    int col;
  } rows[] = {{"C-u 5 0 0 C-x f", 180}, {"C-u 0 C-x f", 1}, {"C-x f 3 0 RET", 30}, {"C-x f RET", 72}};
  // An argument outside the range is pulled to the nearest end: 500 becomes 180 and 0 becomes 1.
  // Without an argument the command asks, and an empty answer gives 72.
  for (const Row& r : rows) {
    test::TestEditor t;
    t.load("|x\n");
    t.keys(test::spell_commands(r.keys));
    EXPECT_EQ(t.editor().text.curbp->fillColumn, r.col) << r.keys;
  }
  test::TestEditor t;
  t.load("|x\n");
  t.keys("C-u 5 0 0 C-x f");
  EXPECT_EQ(t.last_message(), "Fill column set to 180");
}

TEST(Fill, WrapWhileTyping) {
  // The break goes to the last blank that leaves the line within 10 columns: "aaaa bbbb cc" is 12
  // wide and is cut after "bbbb", at 9. The blank at the break is dropped, and the point stays at
  // its place in the word that moves down.
  auto fillMode = [](test::TestEditor& t) {
    t.editor().text.curbp->fillColumn = 10;
    add_mode(t, MAP_FILL);
  };
  run_cases({
                {"aaaa|\n", "SPC b", "aaaa b|\n"},
                {"aaaa bbbb cc|\n", "SPC", "aaaa bbbb\ncc |\n"},
                {"aaaa bbbb c|c\n", "SPC", "aaaa bbbb\nc |c\n"},
                {"aaaa bbbb cc|\n", "C-m", "aaaa bbbb\ncc\n|\n"},
                {"aaaa bbbb cc|\n", "C-j", "aaaa bbbb\ncc\n|\n"},
                {"aaaaaaaaaaaa|\n", "SPC", "aaaaaaaaaaaa |\n"},  // no place to break
                {"aaaa bbbb cc|\n", "SPC C-x u", "aaaa bbbb cc|\n"},  // a prefix key in a mode
            },
            fillMode);
  // The wrap and the typed space go back in one undo step.
  test::TestEditor t;
  t.load("aaaa bbbb cc|\n");
  fillMode(t);
  t.keys("SPC");
  // The wrap must have happened before the undo, or getting the old text back would prove nothing
  // about the line break.
  ASSERT_EQ(t.text(), "aaaa bbbb\ncc \n");
  undo_steps(1, true);
  EXPECT_EQ(t.state(), "aaaa bbbb cc|\n");
  auto indentFill = [&](test::TestEditor& t) {
    fillMode(t);
    add_mode(t, MAP_INDENT);
  };
  run_cases({{"  aa bbbb cc|\n", "SPC", "  aa bbbb\n  cc |\n"}}, indentFill);
}

TEST(Fill, LongFillsShowProgressAndStopOnCG) {
  test::TestEditor t;
  t.load("^aaa\nbbb\nccc\n\nddd\neee\n\nfff\nggg\n|", '|', '^');
  // These settings let the fill look for input while it works, so onIdle is called between
  // paragraphs and can queue the C-g in time.
  t.editor().text.startupFinished = true;
  t.editor().text.yieldRate = 0;
  // C-g arrives once the first paragraph is filled.
  bool typed = false;
  t.fe().onIdle = [&] {
    Line* first = t.buffer()->headerLine->next;
    // "aaa bbb ccc" is 11 bytes and the first line starts with 3, so 11 means the first paragraph
    // is done. `typed` keeps later calls from queueing a second C-g.
    if (!typed && first->used == 11) {
      queue_key(CTRL('G'));
      typed = true;
    }
  };
  t.keys(test::spell_commands("M-x fill-region RET"));
  EXPECT_TRUE(typed);
  // C-g stops the fill between paragraphs: the first stays filled and the other two are untouched,
  // none of them half done.
  EXPECT_EQ(t.text(), "aaa bbb ccc\n\nddd\neee\n\nfff\nggg\n");
  EXPECT_EQ(t.last_message(), "Quit.");
  bool working = false;
  for (const std::string& m : t.messages()) working = working || m == "Working...";
  EXPECT_TRUE(working);
  // What was filled goes back in one step.
  t.keys("C-x u");
  EXPECT_EQ(t.text(), "aaa\nbbb\nccc\n\nddd\neee\n\nfff\nggg\n");

  // Left alone, the same fill does every paragraph.
  t.fe().onIdle = nullptr;
  t.load("^aaa\nbbb\nccc\n\nddd\neee\n\nfff\nggg\n|", '|', '^');
  t.keys(test::spell_commands("M-x fill-region RET"));
  EXPECT_EQ(t.text(), "aaa bbb ccc\n\nddd eee\n\nfff ggg\n");
}

}  // namespace
}  // namespace quern
