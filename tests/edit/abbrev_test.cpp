// Abbreviations: expansion while typing, the commands that change the table,
// the list, and the abbreviation file written and read back.
#include <gtest/gtest.h>

#include <string>

#include "core/buffer.h"
#include "core/editor.h"
#include "core/line.h"
#include "edit/abbrev.h"
#include "edit/cases.h"
#include "edit/modes.h"
#include "files/file_support.h"
#include "startup/eval.h"

namespace quern {
namespace {

using test::run_cases;
using test::TestEditor;

// Setup for run_cases, which calls it after the text is loaded. abbrev_add names no editor and
// works on the current one, so a TestEditor must exist first; the mode is set only on that
// editor's current buffer.
void with_abbrevs(TestEditor& t) {
  abbrev_add("teh", "the", 0);
  abbrev_add("qb", "QuickBrown fox", 0);
  mode_toggle(t.buffer(), FF_DIGIT, 1, "ab");
}

// The table as "abbrev=expansion" pairs, newest first.
std::string table(TestEditor& t) {
  // Each pair ends in ';', the last one too, so an empty table gives "".
  std::string out;
  for (const Abbrev& a : t.editor().abbrevs.table) out += a.abbrev + "=" + a.expansion + ";";
  return out;
}

// The lines form a ring closed by headerLine, which holds no text of its own; the walk starts
// after it and stops on coming back. Lengths come from `used`, so a zero byte would not cut a line
// short.
std::vector<std::string> buffer_lines(Buffer* bp) {
  std::vector<std::string> out;
  for (Line* lp = bp->headerLine->next; lp != bp->headerLine; lp = lp->next)
    out.emplace_back(reinterpret_cast<const char*>(lp->text()), static_cast<size_t>(lp->used));
  return out;
}

// Runs M-x `command` and answers its file prompt (which offers a default
// name) with `path`.
void with_file(TestEditor& t, const std::string& command, const std::string& path) {
  // queue() only stores the keys; the keys("RET") at the end runs the whole lot. C-a C-k empties
  // the prompt of its default name, and the path goes in as typed text, not as key names.
  t.queue(test::spell_commands("M-x " + command + " RET C-a C-k"));
  t.queue_typed(path);
  t.keys("RET");
}

TEST(Abbrev, ExpandsAsWordsAreTyped) {
  // The space that sets off an expansion is swallowed: "x teh" and SPC give "x the" with no blank
  // after it. Only the word that ends at the point counts, so "te|h" looks up "te" and "teh |"
  // looks up nothing; the space then goes in as usual.
  run_cases(
      {
          {"|\n", "t e h SPC", "the|\n"},
          {"x teh|\n", "SPC", "x the|\n"},
          {"qb|\n", "SPC", "QuickBrown fox|\n"},
          // Abbreviations are whole words, compared exactly.
          {"Teh|\n", "SPC", "Teh |\n"},
          {"ateh|\n", "SPC", "ateh |\n"},
          {"teh |\n", "SPC", "teh  |\n"},
          {"te|h\n", "SPC", "te |h\n"},
          {"|\n", "SPC", " |\n"},
      },
      with_abbrevs);
  // With the appending switch on, the space follows the expansion.
  run_cases({{"teh|\n", "M-x toggle-abbrev-insert RET 1 RET SPC", "the |\n"},
             {"tehx|\n", "M-x toggle-abbrev-insert RET 1 RET SPC", "tehx |\n"}},
            with_abbrevs);
  TestEditor t;
  t.keys(test::spell_commands("M-x toggle-abbrev-insert RET 1 RET"));
  EXPECT_EQ(t.last_message(), "Appending expand-abbrev character is enabled.");
}

TEST(Abbrev, FillModeStillWrapsAfterAWord) {
  // Both lines are 11 columns against a fill column of 10. After "ccc" the space reaches fill mode
  // and the line wraps; after "teh" the expansion swallows it, so no wrap happens and the line
  // stays too long.
  run_cases({{"aaa bbb ccc|\n", "SPC", "aaa bbb\nccc |\n"}, {"aaa bbb teh|\n", "SPC", "aaa bbb the|\n"}},
            [](TestEditor& t) {
              // Abbrev mode on top: its space comes first.
              mode_toggle(t.buffer(), FF_DIGIT, 1, "fill");
              with_abbrevs(t);
              t.buffer()->fillColumn = 10;
            });
}

TEST(Abbrev, AddAbbrev) {
  // One editor serves the whole test, so each table check builds on the steps before it. The word
  // before the point becomes the expansion and the prompt asks for its abbreviation.
  TestEditor t;
  t.load("say the|\n");
  t.keys(test::spell_commands("M-x add-abbrev RET t e h RET"));
  EXPECT_EQ(t.last_message(), "Added abbrev 'teh' for 'the'");
  EXPECT_EQ(table(t), "teh=the;");
  EXPECT_EQ(t.state(), "say the|\n");

  // An existing one is replaced only on a yes.
  t.load("thee|\n");
  // The last key answers the question about replacing: n leaves "the" in the table although the
  // point now follows "thee", and y in the next run puts "thee" in.
  t.keys(test::spell_commands("M-x add-abbrev RET t e h RET n"));
  EXPECT_EQ(table(t), "teh=the;");
  t.keys(test::spell_commands("M-x add-abbrev RET t e h RET y"));
  EXPECT_EQ(table(t), "teh=thee;");

  // With an argument the expansion is asked for.
  t.queue(test::spell_commands("C-u M-x add-abbrev RET q q RET"));
  // Typed as text, since the blank belongs to the expansion; in a key string it would only
  // separate two key names.
  t.queue_typed("quite quick");
  t.keys("RET");
  EXPECT_EQ(table(t), "qq=quite quick;teh=thee;");

  // The point is at the start of the second line. The word "one" ends the line above, so the
  // message shows that the search for a word does not go back over a line end.
  t.load("one\n|  two\n");
  t.keys(test::spell_commands("M-x add-abbrev RET x RET"));
  EXPECT_EQ(t.last_message(), "No words before dot.");
  EXPECT_EQ(table(t), "qq=quite quick;teh=thee;");

  // A blank typed literally makes no abbreviation.
  t.load("word|\n");
  t.keys(test::spell_commands("M-x add-abbrev RET a C-q SPC b RET"));
  EXPECT_EQ(t.last_message(), "Invalid abbreviation.");
  EXPECT_EQ(table(t), "qq=quite quick;teh=thee;");

  // The evaluator cannot add one.
  EXPECT_EQ(eval_line("(add-abbrev zz)"), ABORT);
}

TEST(Abbrev, KillAbbrevsCompletesTheName) {
  TestEditor t;
  abbrev_add("teh", "the", 0);
  abbrev_add("hte", "the", 0);
  // Only "teh" starts with t, so TAB completes it and RET removes it. "hte" has the same expansion
  // and must stay: entries are removed by name.
  t.keys(test::spell_commands("M-x kill-abbrevs RET t TAB RET"));
  EXPECT_EQ(table(t), "hte=the;");
  t.keys(test::spell_commands("M-x kill-abbrevs RET x RET"));
  EXPECT_EQ(t.last_message(), "No such abbreviation.");
  EXPECT_EQ(table(t), "hte=the;");
}

// Names are padded to 20 columns after a leading blank. The 20-character name fills its column and
// touches the expansion, while the 24-character one is not cut and gets a single blank after it.
TEST(Abbrev, ListLinesUpTheExpansions) {
  TestEditor t;
  abbrev_add("a", "first", 0);
  abbrev_add("twenty-characters-xx", "second", 0);
  abbrev_add("longer-than-twenty-chars", "third", 0);
  t.keys(test::spell_commands("M-x list-abbrevs RET"));
  Buffer* list = buffer_find("*abbreviations*", false);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(t.buffer(), list);
  std::vector<std::string> expected = {
      " Abbreviation        Expanded Text",
      " ============        =============",
      " longer-than-twenty-chars third",
      " twenty-characters-xxsecond",
      " a                   first",
  };
  EXPECT_EQ(buffer_lines(list), expected);
  // The list is filled by the command itself, so it must not count as changed text, and the user
  // cannot edit it.
  EXPECT_TRUE(list->flags & BF_READONLY);
  EXPECT_FALSE(list->flags & BF_CHANGED);
  t.keys(test::spell_commands("M-x edit-abbrevs RET"));
  EXPECT_EQ(t.last_message(), "This function not available.");
}

TEST(AbbrevFile, WrittenAndReadBackExactly) {
  test::ScratchDir d;
  const std::string path = d / "mine.abr";
  {
    // This editor lives in its own block, so it is gone before the next one reads the file; what
    // the table holds then can only come from the file.
    TestEditor t;
    abbrev_add("a1", "plain", 0);
    abbrev_add("b2", "  blanks\tand tab  ", 0);
    abbrev_add("c3", "8-bit \xe9\xff and \x01 control", 0);
    with_file(t, "write-abbrev-file", path);
    // The file has two lines for each entry, the name and then the expansion, newest first. Blanks
    // at either end, tabs, control bytes and bytes above 0x7F are written as they are.
    EXPECT_EQ(test::get_file(path), "c3\n8-bit \xe9\xff and \x01 control\nb2\n  blanks\tand tab  \na1\nplain\n");
  }
  TestEditor t;
  // An entry made before the read shows that reading adds to the table and does not replace it.
  abbrev_add("zz", "kept", 0);
  with_file(t, "read-abbrev-file", path);
  // Reading adds the newest of the file first, so the order turns round.
  EXPECT_EQ(table(t), "a1=plain;b2=  blanks\tand tab  ;c3=8-bit \xe9\xff and \x01 control;zz=kept;");
  EXPECT_EQ(buffer_find("*abbreviations*", false), nullptr);
  // Writing what was read gives the same pairs again.
  const std::string again = d / "again.abr";
  with_file(t, "write-abbrev-file", again);
  EXPECT_EQ(test::get_file(again), "a1\nplain\nb2\n  blanks\tand tab  \nc3\n8-bit \xe9\xff and \x01 control\nzz\nkept\n");

  // The startup file loads one the same way.
  TestEditor fresh;
  // `fresh` is now the current editor although `t` still exists, so eval_line fills its table.
  // "zz" is missing below because each editor has a table of its own.
  EXPECT_EQ(eval_line("(read-abbrev-file " + path + ")"), TRUE);
  EXPECT_EQ(table(fresh), "a1=plain;b2=  blanks\tand tab  ;c3=8-bit \xe9\xff and \x01 control;");
}

TEST(AbbrevFile, DamagedFilesStopWithAMessage) {
  test::ScratchDir d;
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
    const char* table;  // what was added before the damage
  } cases[] = {
      {"three-lines", "teh\nthe\nodd\n", "Incomplete abbreviation.", "teh=the;"},
      {"no-final-end", "teh\nthe\nodd", "Incomplete abbreviation.", "teh=the;"},
      {"empty", "", "Empty file.", ""},
      {"long-expansion", "teh\nthe\nx\n" + std::string(300, 'e') + "\n", "Abbreviation too long on line 4.",
       "teh=the;"},
      {"long-name", std::string(200, 'n') + "\nx\n", "Abbreviation too long on line 1.", ""},
      {"binary-name", std::string("teh\nthe\na\0b\nx\n", 14), "Invalid abbreviation on line 3.", "teh=the;"},
      {"blank-name", "teh\nthe\na b\nx\n", "Invalid abbreviation on line 3.", "teh=the;"},
      {"empty-name", "\nx\n", "Invalid abbreviation on line 1.", ""},
  };
  for (const Case& c : cases) {
    TestEditor t;
    const std::string path = d / c.name;
    test::put_file(path, c.bytes);
    with_file(t, "read-abbrev-file", path);
    EXPECT_EQ(t.last_message(), c.message) << c.name;
    EXPECT_EQ(table(t), c.table) << c.name;
    // One beep for each file: reading stops at the first bad entry and does not go on to complain
    // about later ones.
    EXPECT_EQ(t.beeps(), 1) << c.name;
  }
  TestEditor t;
  with_file(t, "read-abbrev-file", d / "missing");
  EXPECT_EQ(t.last_message(), "Unable to open abbreviation def file [" + (d / "missing") + "]");
}

TEST(AbbrevFile, WriteFailuresLeaveTheOldFile) {
  test::ScratchDir d;
  const std::string path = d / "mine.abr";
  test::put_file(path, "old\nfile\n");
  TestEditor t;
  // The default file name is built from the home directory, so it is pointed at the scratch
  // directory before the last step writes there.
  t.editor().startup.homeDir = d.dir();
  abbrev_add("teh", "the", 0);
  // Returning true makes that step fail, here the writing of the bytes. The old file must come
  // through whole, so it may not be emptied before the new text is written.
  t.editor().files.writeFault = [](std::string_view, WriteStep s) { return s == WriteStep::Write; };
  with_file(t, "write-abbrev-file", path);
  EXPECT_EQ(t.beeps(), 1);
  EXPECT_EQ(test::get_file(path), "old\nfile\n");
  // With the fault gone, the FALSE below comes from the evaluator's refusal and not from a failed
  // write.
  t.editor().files.writeFault = nullptr;
  // The evaluator cannot write one.
  EXPECT_EQ(eval_line("(write-abbrev-file " + path + ")"), FALSE);
  EXPECT_EQ(test::get_file(path), "old\nfile\n");
  // The default name is in the home directory.
  t.keys(test::spell_commands("M-x write-abbrev-file RET RET"));
  EXPECT_EQ(test::get_file(d / "Quern.abr"), "teh\nthe\n");
}

// Called by name, the command needs no space to set it off. A word that is not in the table leaves
// the text alone, and without a beep, since the cases expect none by default.
TEST(Abbrev, ExpandByName) {
  run_cases({{"teh|\n", "M-x expand-abbrev RET", "the|\n"}, {"tex|\n", "M-x expand-abbrev RET", "tex|\n"}},
            with_abbrevs);
}

}  // namespace
}  // namespace quern
