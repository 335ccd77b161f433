// Words: motion, case, kills and transposition as keys-in, text-out tables.
#include <gtest/gtest.h>

#include "display/charset.h"
#include "edit/cases.h"

namespace quern {
namespace {

using test::run_cases;

TEST(Words, Motion) {
  run_cases({
      {"|don't stop\n", "M-f", "don't| stop\n"},
      {"|  a.b  c\n", "M-f M-f", "  a.b|  c\n"},
      {"one tw|o\nthree\n", "M-f", "one two|\nthree\n"},
      {"one two|\nthree\n", "M-f", "one two\nthree|\n"},
      {"one two\nthr|ee\n", "M-b", "one two\n|three\n"},
      {"one two\n|three\n", "M-b", "one |two\nthree\n"},
      {"a b c|\n", "M-3 M-b", "|a b c\n"},
      {"a b c|\n", "C-u - 2 M-f", "a |b c\n"},
      {"|x y\n", "M-b", "|x y\n", 1},  // at the start: fails without moving
      {"x y|\n", "M-9 M-f", "x y|\n"},  // the end of the buffer stops it, no failure
  });
}

TEST(Words, Case) {
  run_cases({
      {"|hELLO world\n", "M-c", "Hello| world\n"},
      {"|1st\n", "M-c", "1st|\n"},
      {"|abc d\x82" "f\n", "M-2 M-u", "ABC D\x82" "F|\n"},  // accented bytes keep their case
      {"|ABC Def\n", "M-2 M-l", "abc def|\n"},
      {"|abc\n", "M-- M-u", "|abc\n", 1},
      {"^one two\nthr|ee\n", "C-x C-u", "^ONE TWO\nTHR|ee\n"},
      {"^ONE Two|\n", "C-x C-l", "^one two|\n"},
  });
}

TEST(Words, KillsJoinInReadingOrder) {
  run_cases({
      {"|alpha beta gamma\n", "M-d M-d C-y", "^alpha beta| gamma\n"},
      {"alpha beta gamma|\n", "M-DEL C-y", "alpha beta ^gamma|\n"},
      {"alpha beta gamma|\n", "M-DEL M-DEL C-e C-y", "alpha ^beta gamma|\n"},
      {"alpha beta gamma|\n", "MBackspace M-DEL C-e C-y", "alpha ^beta gamma|\n"},
      {"alpha beta gamma|\n", "M-DEL C-b M-DEL C-e C-y", "alpha  ^beta|\n"},  // a motion between: a new kill
  });
}

TEST(Words, Transpose) {
  run_cases({
      {"one| two\n", "M-t", "two one|\n"},
      {"o|ne two\n", "M-t", "two one|\n"},
      {"hi there| you\n", "M-t", "hi you there|\n"},
      {"one|\ntwo\n", "M-t", "two\none|\n"},
      {"|only\n", "M-t", "|only\n", 1},
  });
  // One undo step brings both words back.
  test::TestEditor t;
  t.load("one| two\n");
  t.keys("M-t C-x u");
  EXPECT_EQ(t.text(), "one two\n");
}

// In UTF-8 text a letter beyond ASCII is one character of its word, while
// punctuation, symbols and bytes that are no UTF-8 end words.
TEST(Words, Utf8LettersBelongToWords) {
  run_cases(
      {
          {"|caf\xc3\xa9 ol\xc3\xa9\n", "M-f", "caf\xc3\xa9| ol\xc3\xa9\n"},
          {"caf\xc3\xa9 ol\xc3\xa9|\n", "M-b", "caf\xc3\xa9 |ol\xc3\xa9\n"},
          {"|\xe6\xbc\xa2\xe5\xad\x97\xe2\x80\x94x\n", "M-f", "\xe6\xbc\xa2\xe5\xad\x97|\xe2\x80\x94x\n"},
          {"|\xc2\xab" "ab\xc2\xbb cd\n", "M-f", "\xc2\xab" "ab|\xc2\xbb cd\n"},
          {"|ab\xff" "cd\n", "M-f", "ab|\xff" "cd\n"},
          {"|e\xcc\x81t\xc3\xa9 x\n", "M-d", "| x\n"},
          {"|caf\xc3\xa9 x\n", "M-u", "CAF\xc3\xa9| x\n"},  // only A-Z and a-z change case
      },
      [](test::TestEditor&) { charset_use(Charset::Utf8); });
}

}  // namespace
}  // namespace quern
