// Keys that do more than insert their character (a closing bracket that
// shows its match, a space that expands an abbreviation or breaks the line)
// do the same when a keyboard macro plays them back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/editor.h"
#include "dispatch/command_table.h"
#include "dispatch/command_table.h"
#include "edit/abbrev.h"
#include "edit/cases.h"
#include "edit/modes.h"
#include "files/file_support.h"
#include "support/harness.h"

namespace quern {
namespace {

using test::TestEditor;

void c_mode(TestEditor& t) { mode_toggle(t.buffer(), FF_DIGIT, 1, "C"); }

void c_indenting(TestEditor& t) {
  c_mode(t);
  t.editor().display.cIndent = true;
}

void abbrevs(TestEditor& t) {
  abbrev_add("teh", "the", 0);
  mode_toggle(t.buffer(), FF_DIGIT, 1, "ab");
  t.editor().abbrevs.appendChar = true;
}

void filling(TestEditor& t) {
  mode_toggle(t.buffer(), FF_DIGIT, 1, "fill");
  t.buffer()->fillColumn = 10;
}

struct Case {
  void (*setup)(TestEditor&);
  const char* before;
  const char* recorded;  // the keys of the macro
  const char* between;   // keys between the recording and the playback
  const char* after;     // what recording and playing gives
  int beeps;
};

// A macro played back does what typing its keys again does: the oracle is
// the same keys typed twice.
TEST(MacroTyping, PlaybackDoesWhatTypingDid) {
  const Case cases[] = {
      // The replayed bracket has no partner: it beeps, as typing it would.
      {c_mode, "(a|\n", ")", "", "(a))|\n", 1},
      {c_mode, "(a|\n", "C-u 2 )", "", "(a))))|\n", 3},
      // Typing goes on after the bracket: its own text line stays the key.
      {c_mode, "((a|\n", ") x y", "", "((a)xy)xy|\n", 0},
      // A closing brace is indented to its opening line's column.
      {c_indenting, "  if (a) {\n    if (b) {\n      y;\n      |\n      \n", "}", "C-n C-e",
       "  if (a) {\n    if (b) {\n      y;\n    }\n  }|\n", 0},
      // The space expands an abbreviation.
      {abbrevs, "|\n", "t e h SPC", "", "the the |\n", 0},
      // The space past the fill column breaks the line.
      {filling, "aaa bbb ccc|\n", "SPC x x x", "C-e SPC y y y", "aaa bbb\nccc xxx\nyyy xxx|\n", 0},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.before) + " [" + c.recorded + "]";
    TestEditor played;
    played.load(c.before);
    c.setup(played);
    played.keys(std::string("C-x ( ") + c.recorded + " C-x )" + (*c.between ? " " : "") + c.between + " C-x e");
    EXPECT_EQ(played.state(), c.after) << label;
    EXPECT_EQ(played.beeps(), c.beeps) << label;

    TestEditor typed;
    typed.load(c.before);
    c.setup(typed);
    typed.keys(std::string(c.recorded) + (*c.between ? " " : "") + c.between + " " + c.recorded);
    EXPECT_EQ(typed.state(), played.state()) << label;
    EXPECT_EQ(typed.beeps(), played.beeps()) << label;
  }
}

// The bracket's command has no name of its own: the macro file names it by
// the name its key binding uses, and it loads back as that command.
TEST(MacroTyping, ABracketMacroIsSavedAndLoadedAsTheBracketCommand) {
  TestEditor t;
  t.load("(a|\n");
  c_mode(t);
  t.keys("C-x ( ) C-x )");
  auto answer = [&t](const char* command, const std::string& text) {
    t.queue("M-x");
    t.queue_typed(std::string(command) + "\r");
    t.queue("C-a C-k");
    t.type(text + "\r");
  };
  answer("name-last-kbd-macro", "close");
  test::ScratchDir dir;
  const std::string path = dir / "brackets.mac";
  answer("save-kbd-macros", path);
  EXPECT_EQ(test::get_file(path), "##!close\n2\n~c-closing-bracket\n1\n1\n) \n");
  t.editor().macro.named.clear();
  answer("load-kbd-macros", path);
  EXPECT_EQ(t.last_message(), "Loaded 1 macros.");
  const int beeps = t.beeps();
  answer("pop-and-execute-kbd-macro", "close");
  EXPECT_EQ(t.state(), "(a))|\n");
  EXPECT_EQ(t.beeps(), beeps + 1) << "no partner for the second bracket";

  // The runner of queued commands never comes from a file.
  test::put_file(path, "##!q\n2\n~extended-key-runner\n0\n");
  t.editor().macro.named.clear();
  answer("load-kbd-macros", path);
  ASSERT_EQ(t.editor().macro.named.size(), 1u);
  EXPECT_NE(t.editor().macro.named[0].entries[0].command, nullptr);
  EXPECT_EQ(t.editor().macro.named[0].entries[0].command, command_by_name("keyboard-quit"));
}

}  // namespace
}  // namespace quern
