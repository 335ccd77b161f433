// Tabs and indentation as keys-in, text-out tables.
#include <gtest/gtest.h>

#include "core/editor.h"
#include "edit/cases.h"
#include "edit/tabs.h"

namespace quern {
namespace {

using test::run_cases;

// Tab stops are 8 columns apart here. From column 2, soft-tab adds six spaces; from column 8,
// already on a stop, it adds eight more. C-i goes by fours instead, from 2 to 4 and from 4 to 8.
// The last row would look different if the count of 7 were taken as a width.
TEST(Tabs, TabCommands) {
  run_cases({
      {"abcdefgh|\n", "M-x soft-tab RET", "abcdefgh        |\n"},  // always at least one space
      {"ab|c\n", "M-x soft-tab RET", "ab      |c\n"},
      {"ab|\n", "C-i", "ab  |\n"},  // half a tab stop
      {"abcd|\n", "C-i", "abcd    |\n"},
      {"ab|c\n", "M-x hard-tab RET", "ab\t|c\n"},
      {"a|b\n", "C-u 7 M-x align-indented RET", "a    |b\n"},  // the count is not used
  });
}

TEST(Tabs, SetTabStop) {
  struct Row {
    const char* keys;
    int width;
    // The rows sit on both sides of the limits: 2 and 16 are taken, 1 and 17 beep and leave the
    // width at 8.
    int beeps;
  } rows[] = {
      {"C-u 1 M-x set-tab-stop RET", 8, 1},
      {"C-u 1 7 M-x set-tab-stop RET", 8, 1},
      {"C-u 2 M-x set-tab-stop RET", 2, 0},
      {"C-u 1 6 M-x set-tab-stop RET", 16, 0},
      {"M-x set-tab-stop RET 4 RET", 4, 0},
      {"M-x set-tab-stop RET 1 RET 5 RET", 5, 1},  // asks again after a bad value
  };
  // Each row needs its own editor, since the width must start from the default and the beeps from
  // zero.
  for (const Row& r : rows) {
    test::TestEditor t;
    t.load("|x\n");
    t.keys(test::spell_commands(r.keys));
    EXPECT_EQ(t.editor().display.tabWidth, r.width) << r.keys;
    EXPECT_EQ(t.beeps(), r.beeps) << r.keys;
  }
  test::TestEditor t;
  t.load("|x\n");
  t.keys(test::spell_commands("M-x set-tab-stop RET 3 RET"));
  EXPECT_EQ(t.last_message(), "Tabstop 3");
}

TEST(Tabs, UntabifyAndTabify) {
  auto tabs = [](bool useTabs, int width) {
    // Captured by value, because the parameters of the outer lambda are gone by the time run_cases
    // calls the setup.
    return [=](test::TestEditor& t) {
      t.editor().edit.useTabs = useTabs;
      t.editor().display.tabWidth = width;
    };
  };
  // Columns count from the start of the line even when the region starts later: in the third row
  // the tab after "b" begins at column 10, so it becomes six spaces to reach 16.
  run_cases({
                {"^abc\tx\n|", "M-x untabify RET", "^abc     x\n|"},
                {"^\tab\t\tc\n|", "M-x untabify RET", "^        ab" "              c\n|"},
                // Only inside the region: the tab before it stays.
                {"\ta^b\tc|\td\n", "M-x untabify RET", "\ta^b      c|\td\n"},
                {"^        ab      c\n|", "M-x tabify RET", "^\tab\tc\n|"},
                {"^ab  \t  \n|", "M-x tabify RET", "^ab  \t  \n|"},  // trailing blanks stay
                {"^a b\n|", "M-x tabify RET", "^a b\n|"},
            },
            tabs(true, 8));
  // With useTabs off, tabify writes spaces: the text starts at column 10, and the tab after "x"
  // runs from 11 to 16 as five.
  run_cases({{"^\t  x\ty\n|", "M-x tabify RET", "^          x     y\n|"}}, tabs(false, 8));
  run_cases({{"^\tx\n  \ty\n|", "M-x untabify RET", "^    x\n    y\n|"}}, tabs(true, 4));
}

TEST(Tabs, TabifyRoundTripIsOneUndoStep) {
  // The last line mixes two spaces with a tab. Tabify writes it back as a single tab, so only the
  // second undo, which takes back untabify, can restore the original spelling.
  const char* text = "\tint x;\n\t\tif (a)\tb;\n  \tz\n";
  test::TestEditor t;
  t.editor().edit.useTabs = true;
  t.editor().display.tabWidth = 4;
  t.load(text);
  t.keys(test::spell_commands("M-< C-@ M-> M-x untabify RET"));
  EXPECT_EQ(t.text(), "    int x;\n        if (a)  b;\n    z\n");
  t.keys(test::spell_commands("M-x tabify RET"));
  EXPECT_EQ(t.text(), "\tint x;\n\t\tif (a)\tb;\n\tz\n");
  t.keys("C-x u");
  EXPECT_EQ(t.text(), "    int x;\n        if (a)  b;\n    z\n");
  t.keys("C-x u");
  EXPECT_EQ(t.text(), text);
}

TEST(Tabs, UnchangedLineIsNotMarkedChanged) {
  test::TestEditor t;
  t.load("^a b\nc d\n|");
  // Cleared by hand so that only tabify could set it again. The cast is there because ~ yields an
  // int.
  t.editor().text.curbp->flags &= static_cast<uint8_t>(~BF_CHANGED);
  t.keys(test::spell_commands("M-x tabify RET"));
  EXPECT_FALSE(t.editor().text.curbp->flags & BF_CHANGED);
}

TEST(Tabs, CIndentation) {
  auto on = [](test::TestEditor& t) { t.keys(test::spell_commands("M-x c-indent-on RET")); };
  // After an opening brace the new line goes one tab width deeper than the line before, 2 to 10 in
  // the first row, even with blanks behind the brace. Other lines pass on their own indentation.
  run_cases({
                {"  if (x) {|\n", "C-j", "  if (x) {\n          |\n"},
                {"if (x) {  |\n", "C-j", "if (x) {  \n        |\n"},
                {"  x;|\n", "C-j", "  x;\n  |\n"},
            },
            on);
  run_cases({{"  if (x) {|\n", "M-x c-indent-on RET M-x c-indent-off RET C-j", "  if (x) {\n  |\n"}});
}

TEST(Tabs, CIndentationOfClosingBrace) {
  struct Row {
    const char* before;
    const char* after;
  } rows[] = {
      {"  if (x) {\n          y;\n          }|\n", "  if (x) {\n          y;\n  }|\n"},
      {"if (x) {\n  {\n  }\n    }|\n", "if (x) {\n  {\n  }\n}|\n"},  // the inner pair is skipped
      {"  {\n  x; }|\n", "  {\n  x; }|\n"},  // not first on its line
      {"    }|\n", "    }|\n"},                  // no opening brace
  };
  // The function is called directly with the point just behind the brace. It returns TRUE also for
  // the rows where nothing moves. In the second row the inner braces pair off, so the last one
  // takes the indentation of the "if" line, 0.
  for (const Row& r : rows) {
    test::TestEditor t;
    t.load(r.before);
    t.editor().display.cIndent = true;
    EXPECT_EQ(c_indent_closing_brace(), TRUE);
    EXPECT_EQ(t.state(), r.after) << r.before;
  }
  test::TestEditor t;
  t.load("{\n    }|\n");
  c_indent_closing_brace();
  EXPECT_EQ(t.state(), "{\n    }|\n");  // off: left alone
  t.editor().display.cIndent = true;
  c_indent_closing_brace();
  t.keys("C-x u");
  EXPECT_EQ(t.text(), "{\n    }\n");
}

}  // namespace
}  // namespace quern
