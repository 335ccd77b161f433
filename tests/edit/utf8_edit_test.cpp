// Moving, deleting, transposing and typing over whole UTF-8 characters, and
// typed characters in Latin-1.
#include <gtest/gtest.h>

#include <string>

#include "core/editor.h"
#include "core/line.h"
#include "dispatch/keys.h"
#include "display/charset.h"
#include "display/display.h"
#include "edit/cases.h"
#include "edit/motion.h"
#include "frontend/input_queue.h"
#include "frontend/paste.h"

namespace quern {
namespace {

using test::KeysCase;
using test::run_cases;
using test::TestEditor;

// The characters of the tables: two, three and four bytes, a wide one, e with
// a combining acute, a stray byte, a sequence cut short.
#define E_ACUTE "\xc3\xa9"
// Macros rather than constants, so that they join with the literals beside them. Escapes are
// converted before literals are joined, so a letter in the next literal cannot be read as another
// hex digit of the last byte.
#define EURO "\xe2\x82\xac"
#define GRIN "\xf0\x9f\x98\x80"
#define KAN "\xe6\xbc\xa2"
#define JI "\xe5\xad\x97"
#define E_COMB "e\xcc\x81"
#define STRAY "\xff"
// The first two of EURO's three bytes. With the third one missing, moving and deleting take each
// byte by itself.
#define CUT "\xe2\x82"

// The character set is not chosen through the editor passed in; the parameter is there so that
// run_cases can take this as a setup function. A test that never calls it works on Latin-1 text.
void utf8(TestEditor& t) { charset_use(Charset::Utf8); }

// A broken sequence is never skipped as a whole: the stray byte and the 0x80 behind it take one
// step each, as do the two bytes of CUT. The e and its combining mark are two code points but one
// step. A newline also counts as one step in both directions.
TEST(Utf8Motion, ForwardAndBackwardStepOverWholeCharacters) {
  run_cases(
      {
          {"|" E_ACUTE KAN "x\n", "C-f", E_ACUTE "|" KAN "x\n"},
          {"|" E_ACUTE KAN "x\n", "C-f C-f", E_ACUTE KAN "|x\n"},
          {"|" EURO GRIN "x\n", "C-f C-f", EURO GRIN "|x\n"},
          {"|" E_COMB "x\n", "C-f", E_COMB "|x\n"},
          {"|" STRAY "\x80x\n", "C-f", STRAY "|\x80x\n"},
          {"|" CUT "x\n", "C-f C-f", CUT "|x\n"},
          {E_ACUTE "|\nb\n", "C-f", E_ACUTE "\n|b\n"},
          {"|" E_ACUTE KAN GRIN "x\n", "C-u 3 C-f", E_ACUTE KAN GRIN "|x\n"},
          {E_ACUTE KAN "x|\n", "C-b C-b", E_ACUTE "|" KAN "x\n"},
          {"x" E_COMB "|\n", "C-b", "x|" E_COMB "\n"},
          {"x" STRAY "\x80|\n", "C-b", "x" STRAY "|\x80\n"},
          {"a\n" KAN "|\n", "C-b C-b", "a|\n" KAN "\n"},
          {E_ACUTE KAN GRIN "x|\n", "C-u 3 C-b", E_ACUTE "|" KAN GRIN "x\n"},
          {E_ACUTE KAN "|x\n", "M-- 2 C-f", "|" E_ACUTE KAN "x\n"},
      },
      utf8);
}

// The wide characters cover two cells each, so the column behind KAN JI is 4 and a move down to
// "abcdef" lands before the "e". Going past a wide character does not change the goal: from column
// 1 the point lands at 2 on the middle line, yet returns to 1 on the line below. A combining mark
// takes no cell, so two E_COMB end at column 2.
TEST(Utf8Motion, LinesKeepTheGoalColumnInCells) {
  run_cases(
      {
          {"ab|cd\n" KAN JI "x\nabcd\n", "C-n", "abcd\n" KAN "|" JI "x\nabcd\n"},
          {"ab|cd\n" KAN JI "x\nabcd\n", "C-n C-n", "abcd\n" KAN JI "x\nab|cd\n"},
          // A column inside a wide character goes past it.
          {"a|bcd\n" KAN JI "\n", "C-n", "abcd\n" KAN "|" JI "\n"},
          {"a|bcd\n" KAN JI "\nabcd\n", "C-n C-n", "abcd\n" KAN JI "\na|bcd\n"},
          {KAN JI "|x\nabcdef\n" KAN JI "x\n", "C-n", KAN JI "x\nabcd|ef\n" KAN JI "x\n"},
          {KAN JI "|x\nabcdef\n" KAN JI "x\n", "C-n C-n", KAN JI "x\nabcdef\n" KAN JI "|x\n"},
          {"abc\n" E_COMB E_COMB "|x\n", "C-p", "ab|c\n" E_COMB E_COMB "x\n"},
          {"ab|c\n" E_COMB E_COMB "x\n", "C-n", "abc\n" E_COMB E_COMB "|x\n"},
      },
      utf8);
}

// Deleting follows the same steps as moving, so C-d on CUT takes one byte and leaves 0x82, and DEL
// after a complete character plus a loose 0xa9 takes only the loose byte. C-u 5 with two
// characters left still deletes both before it fails. The buffer's last newline is not deleted,
// though one between two lines is. A negative argument turns the direction round.
TEST(Utf8Deleting, WholeCharactersGo) {
  run_cases(
      {
          {"|" E_ACUTE KAN "\n", "C-d", "|" KAN "\n"},
          {"a|" KAN "b\n", "C-d", "a|b\n"},
          {"|" E_COMB "x\n", "C-d", "|x\n"},
          {"|" GRIN "\n", "C-d", "|\n"},
          {"|" CUT "x\n", "C-d", "|\x82x\n"},
          {"|" E_ACUTE KAN "x\n", "C-u 2 C-d", "|x\n"},
          {"|" E_ACUTE "\nx\n", "C-u 2 C-d", "|x\n"},
          {E_ACUTE "|\n", "C-d", E_ACUTE "|\n", 1},
          {"|" E_ACUTE KAN "\n", "C-u 5 C-d", "|\n", 1},
          {E_ACUTE "|x\n", "DEL", "|x\n"},
          {KAN "|\n", "DEL", "|\n"},
          {"x" E_COMB "|\n", "DEL", "x|\n"},
          {E_ACUTE "\xa9|\n", "DEL", E_ACUTE "|\n"},
          {E_ACUTE KAN "|x\n", "C-u 2 DEL", "|x\n"},
          {E_ACUTE "\n|x\n", "DEL", E_ACUTE "|x\n"},
          {"x" KAN "|\n", "M-- C-d", "x|\n"},
          {"x|" KAN "\n", "M-- DEL", "x|\n"},
      },
      utf8);
}

TEST(Utf8Deleting, KillYankAndUndoLeaveThePointBetweenCharacters) {
  TestEditor t;
  utf8(t);
  t.load("a" E_ACUTE KAN "|b\n");
  t.keys("C-u 2 DEL");
  EXPECT_EQ(t.state(), "a|b\n");
  t.keys("C-x u");
  EXPECT_EQ(t.state(), "a|" E_ACUTE KAN "b\n");
  // Undo left the point before the restored text, so two steps forward come first. DEL with a
  // count also keeps what it removes, which is why C-y can bring both characters back.
  t.keys("C-f C-f C-u 2 DEL C-y");
  EXPECT_EQ(t.state(), "a" E_ACUTE KAN "|b\n");
  t.keys("C-a C-k");
  EXPECT_EQ(t.state(), "|\n");
  t.keys("C-y C-b C-b");
  EXPECT_EQ(t.state(), "a" E_ACUTE "|" KAN "b\n");
  // The yank is one change: a single undo empties the line again, although the point has moved
  // into the yanked text.
  t.keys("C-x u");
  EXPECT_EQ(t.state(), "|\n");
}

// Between two characters the ones on either side are swapped and the point ends behind both; at
// the end of a line the last two are swapped. With no character before the point, or only one at
// the line's end, the text stays as it is.
TEST(Utf8Transpose, SwapsWholeCharacters) {
  run_cases(
      {
          {"a|" KAN "b\n", "C-t", KAN "a|b\n"},
          {E_ACUTE KAN "|\n", "C-t", KAN E_ACUTE "|\n"},
          {"x|" E_COMB "\n", "C-t", E_COMB "x|\n"},
          {STRAY "|" E_ACUTE "\n", "C-t", E_ACUTE STRAY "|\n"},
          {GRIN "|" KAN "y\n", "C-t", KAN GRIN "|y\n"},
          {"|" E_ACUTE KAN "\n", "C-t", "|" E_ACUTE KAN "\n", 1},
          {E_ACUTE "|\n", "C-t", E_ACUTE "|\n", 1},
      },
      utf8);
}

TEST(Utf8Typing, ATypedCharacterIsItsBytesInOneStep) {
  TestEditor t;
  utf8(t);
  t.load("ab|\n");
  t.type(E_ACUTE);
  EXPECT_EQ(t.state(), "ab" E_ACUTE "|\n");
  EXPECT_EQ(t.window()->dotLine->used, 4) << "two bytes";
  t.keys("C-x u");
  EXPECT_EQ(t.state(), "ab|\n") << "one undo takes both bytes";
  // The count repeats the character, not its bytes: three times KAN, nine bytes in all.
  t.keys("C-u 3 " KAN);
  EXPECT_EQ(t.state(), "ab" KAN KAN KAN "|\n");
}

TEST(Utf8Typing, AKeyboardMacroRepeatsTypedCharacters) {
  TestEditor t;
  utf8(t);
  t.load("|\n");
  t.keys("C-x (");
  t.type(E_ACUTE KAN);
  t.keys("C-x ) C-x e");
  EXPECT_EQ(t.state(), E_ACUTE KAN E_ACUTE KAN "|\n");
}

// One character replaces one character, whatever their bytes or cells: "a" takes the place of the
// wide KAN, then GRIN that of "x" and "b" that of E_ACUTE. Each of the three is an undo step of
// its own.
TEST(Utf8Typing, OverwriteReplacesWholeCharacters) {
  TestEditor t;
  utf8(t);
  t.load("|" KAN "x" E_ACUTE "\n");
  t.buffer()->flags |= BF_OVERWRITE;
  t.type("a");
  EXPECT_EQ(t.state(), "a|x" E_ACUTE "\n");
  t.type(GRIN "b");
  EXPECT_EQ(t.state(), "a" GRIN "b|\n");
  t.keys("C-x u C-x u C-x u");
  EXPECT_EQ(t.text(), KAN "x" E_ACUTE "\n");
}

TEST(Utf8Typing, QuotedInsertStillInsertsSingleBytes) {
  TestEditor t;
  utf8(t);
  t.load("|\n");
  // The digits are octal: 351 is 3*64 + 5*8 + 1 = 233, the byte 0xe9. By itself that is no
  // complete UTF-8 character, and it is stored all the same.
  t.keys("C-q 3 5 1");
  EXPECT_EQ(t.text(), "\xe9\n") << "one byte, however it shows";
  t.keys("C-q " E_ACUTE);
  EXPECT_EQ(t.text(), "\xe9" E_ACUTE "\n") << "a typed character is a character";
}

TEST(Latin1Typing, CharactersOfLatinOneAreOneByteTheRestIsRefused) {
  TestEditor t;
  t.load("a|\n");
  t.type(E_ACUTE);
  EXPECT_EQ(t.text(), "a\xe9\n");
  t.type(EURO);
  EXPECT_EQ(t.text(), "a\xe9\n") << "nothing stored for what Latin-1 cannot hold";
  EXPECT_EQ(t.last_message(), "U+20AC is not a Latin-1 character.");
  EXPECT_EQ(t.beeps(), 1);
  // Every byte is a character of its own in Latin-1.
  t.load("|\xc3\xa9x\n");
  t.keys("C-f C-d");
  EXPECT_EQ(t.text(), "\xc3x\n");
}

TEST(Utf8Typing, KeyNamesShowTypedCharactersInTheTextsCharacterSet) {
  TestEditor u;
  utf8(u);
  u.load("|\n");
  u.keys("C-x " E_ACUTE);
  EXPECT_EQ(u.last_message(), "No binding on key C-x " E_ACUTE "-");
  TestEditor l;
  l.load("|\n");
  // The same key pressed in Latin-1 text is shown as the single byte 0xe9. EURO has no Latin-1
  // byte, so its code point is written out instead.
  l.keys("C-x " E_ACUTE);
  EXPECT_EQ(l.last_message(), "No binding on key C-x \xe9-");
  l.keys("C-x " EURO);
  EXPECT_EQ(l.last_message(), "No binding on key C-x U+20AC-");
}

TEST(Utf8Typing, PromptsTakeAndStepOverCharacters) {
  TestEditor t;
  utf8(t);
  t.load("|\n");
  t.queue("M-x");
  t.queue_typed("insert-chars\r" KAN E_ACUTE);
  // DEL takes E_ACUTE off the answer, C-b steps before KAN for the "x", and C-e returns to the end
  // for JI. A step of single bytes would leave the "x" inside KAN.
  t.keys("DEL C-b x C-e " JI " RET");
  EXPECT_EQ(t.state(), "x" KAN JI "|\n");
}

TEST(Utf8Paste, APasteIsOneChangeInTheTextsCharacterSet) {
  TestEditor t;
  utf8(t);
  t.load("a|b\n");
  EXPECT_EQ(paste_text(KAN "\n" E_ACUTE, true), TRUE);
  EXPECT_EQ(t.state(), "a" KAN "\n" E_ACUTE "|b\n");
  t.keys("C-x u");
  EXPECT_EQ(t.state(), "a|b\n");

  // paste_text names no editor; from here on it works on the one created last, which is in
  // Latin-1.
  TestEditor l;
  l.load("|\n");
  EXPECT_EQ(paste_text("caf" E_ACUTE, true), TRUE);
  EXPECT_EQ(l.text(), "caf\xe9\n") << "Latin-1 text gets the Latin-1 byte";
  // Refused as a whole: the "5" could be stored, but it is not inserted either.
  EXPECT_EQ(paste_text("5" EURO, true), FALSE);
  EXPECT_EQ(l.text(), "caf\xe9\n");
  EXPECT_EQ(l.last_message(), "U+20AC is not a Latin-1 character.");
}

// A terminal's paste while a prompt reads goes into the answer (its first
// line, without the blanks around it), not into the buffer behind.
TEST(Utf8Paste, APasteWhileAPromptReadsGoesIntoTheAnswer) {
  struct Case {
    bool utf8Text;
    std::string pasted;
    bool fromUtf8;
    std::string inserted;
  } cases[] = {
      {true, "  " KAN "ab\r\nsecond line\n", true, KAN "ab"},
      {false, "caf" E_ACUTE "\nmore", true, "caf\xe9"},
      {false, "caf\xe9 \nmore", false, "caf\xe9"},  // a Latin-1 terminal's bytes
  };
  for (const Case& c : cases) {
    TestEditor t;
    if (c.utf8Text) utf8(t);
    t.load("|\n");
    bool pasted = false;
    // The keys below open the prompt but hold no answer, so the paste has to happen while the
    // editor waits for input. The flag keeps it to a single paste if the hook is called again, and
    // the queued return ends the prompt.
    t.fe().onIdle = [&] {
      if (pasted || !t.editor().dispatch.promptActive) return;
      pasted = true;
      EXPECT_EQ(paste_text(c.pasted, c.fromUtf8), TRUE);
      queue_key('\r');
    };
    t.keys(test::spell_commands("M-x insert-chars RET"));
    // The hook refers to locals of this loop, and pasted goes out of scope before the editor does,
    // so it is removed first.
    t.fe().onIdle = nullptr;
    EXPECT_TRUE(pasted);
    EXPECT_EQ(t.text(), c.inserted + "\n") << c.pasted;
    EXPECT_EQ(t.beeps(), 0) << "the desktop clipboard (empty) was not asked";
  }
}

TEST(Utf8Paste, AMacroDefinedMeanwhileRepeatsThePaste) {
  TestEditor t;
  utf8(t);
  t.load("|\n");
  t.keys("C-x ( x");
  // The paste arrives between two typed keys of the recording, so the replay has to put it, with
  // its line break, between "x" and "y" again.
  EXPECT_EQ(paste_text(KAN "\n" E_ACUTE, true), TRUE);
  t.keys("y C-x ) C-x e");
  EXPECT_EQ(t.text(), "x" KAN "\n" E_ACUTE "yx" KAN "\n" E_ACUTE "y\n");
}

TEST(Utf8Motion, GotoCharCountsCharacters) {
  TestEditor t;
  utf8(t);
  t.load(KAN E_ACUTE "x|\n");
  // Two characters are five bytes here, KAN's three and E_ACUTE's two. The line holds three
  // characters, so position 4 is refused.
  EXPECT_EQ(test::run_command(t, goto_char, FF_DIGIT, 2), TRUE);
  EXPECT_EQ(t.state(), KAN E_ACUTE "|x\n");
  EXPECT_EQ(test::run_command(t, goto_char, FF_DIGIT, 4), FALSE);
  EXPECT_EQ(t.last_message(), "Invalid character position in current line.");
}

TEST(Utf8Motion, APointLeftInsideACharacterGoesToItsEnd) {
  TestEditor t;
  utf8(t);
  t.load("a" KAN "|b\n");
  // As a command that knew nothing of characters might leave it.
  t.window()->dotOffset = 2;
  // KAN fills bytes 1 to 3 and offset 2 lies inside it; the update moves the point on to offset 4.
  update();
  EXPECT_EQ(t.state(), "a" KAN "|b\n");
  // Typing a letter before a lone mark makes one character of the two.
  t.load("|\xcc\x81x\n");
  t.type("e");
  // After the "e" the point is at offset 1, between the letter and its mark, which now form one
  // character; the update carries it past the mark.
  update();
  EXPECT_EQ(t.state(), E_COMB "|x\n");
}

}  // namespace
}  // namespace quern
