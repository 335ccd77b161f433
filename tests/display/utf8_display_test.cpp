// UTF-8 text on the screen: the character set decision, decoding, the steps
// from character to character, and the exact cells of rows.
#include <gtest/gtest.h>
#include <locale.h>
#include <wchar.h>

#include <string>
#include <vector>

#include "display/charset.h"
#include "display/display.h"
#include "display/display_support.h"
#include "display/utf8.h"
#include "minibuffer/echo.h"
#include "support/harness.h"

namespace quern {
namespace {

using test::rtrim;
using test::show;
using test::TestEditor;

// A row's cells: each cell's text, the right half of a wide character as
// '~' (no test text holds '~'), trailing blanks dropped.
std::string cell_row(TestEditor& t, int row) {
  std::string out;
  for (const Cell& c : t.fe().cells(row)) out += c.is_covered() ? "~" : std::string(c.view());
  // A blank in the last column is lost here, so tests that care about the full width check the
  // number of cells too.
  return rtrim(out);
}

// The colour codes of the first `n` cells of a row, one digit each.
std::string colour_row(TestEditor& t, int row, int n) {
  std::string out;
  // Adding the code to '0' gives one digit for codes 0 to 9.
  for (int c = 0; c < n; ++c) out += static_cast<char>('0' + t.fe().colors[static_cast<size_t>(row)][static_cast<size_t>(c)]);
  return out;
}

TEST(Charset, DecidedByQncharsetElseByTheLocale) {
  struct Case {
    // Null means unset, and then the codeset alone decides. A recognised name wins over the
    // codeset, whatever its case and with or without the hyphen.
    const char* qncharset;
    // The locale's name for its encoding. Of the names here only UTF-8 gives Utf8, and plain ASCII
    // falls to Latin1.
    const char* codeset;
    Charset want;
  } cases[] = {
      {nullptr, "UTF-8", Charset::Utf8},
      {nullptr, "ANSI_X3.4-1968", Charset::Latin1},
      {nullptr, "ISO-8859-1", Charset::Latin1},
      {"", "UTF-8", Charset::Utf8},
      {"latin-1", "UTF-8", Charset::Latin1},
      {"LATIN1", "UTF-8", Charset::Latin1},
      {"iso-8859-1", "UTF-8", Charset::Latin1},
      {"utf-8", "ANSI_X3.4-1968", Charset::Utf8},
      {"UTF8", "ISO-8859-1", Charset::Utf8},
      {"koi8-r", "UTF-8", Charset::Utf8},  // a name it does not know leaves the locale's choice
      {"koi8-r", "ISO-8859-1", Charset::Latin1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(charset_decide(c.qncharset, c.codeset), c.want) << (c.qncharset ? c.qncharset : "(unset)") << " " << c.codeset;
}

TEST(Utf8, DecodesValidSequencesAndRefusesTheRest) {
  struct Case {
    std::string bytes;
    // The number of bytes used, or 0 when the bytes are refused.
    int len;
    // For C3 A9 the payload bits are 3 and 0x29, so the value is 3 * 64 + 41 = 0xE9. C0 AF would
    // give 0x2F in the same way, but a '/' must be written in one byte, so it is refused.
    char32_t cp;
  } cases[] = {
      {"a", 1, 'a'},
      {"\xc3\xa9", 2, 0xE9},
      {"\xe2\x82\xac", 3, 0x20AC},
      {"\xf0\x9f\x98\x80", 4, 0x1F600},
      {"\xf4\x8f\xbf\xbf", 4, 0x10FFFF},
      {"\xef\xbb\xbf", 3, 0xFEFF},
      {"\x80", 0, 0},                  // a stray continuation byte
      {"\xe2\x82", 0, 0},              // cut short
      {"\xe2\x28\xac", 0, 0},          // a continuation missing
      {"\xc0\xaf", 0, 0},              // overlong '/'
      {"\xc1\xbf", 0, 0},
      {"\xe0\x80\xaf", 0, 0},          // overlong in three bytes
      {"\xf0\x80\x80\xaf", 0, 0},      // and in four
      {"\xed\xa0\x80", 0, 0},          // a surrogate
      {"\xf4\x90\x80\x80", 0, 0},      // past U+10FFFF
      {"\xf5\x80\x80\x80", 0, 0},
      {"\xff", 0, 0},
  };
  for (const Case& c : cases) {
    char32_t cp = 0;
    EXPECT_EQ(utf8_decode(c.bytes, 0, cp), c.len) << testing::PrintToString(c.bytes);
    // A refused sequence has no code point to compare or to encode again.
    if (c.len > 0) {
      EXPECT_EQ(cp, c.cp);
      std::string again;
      utf8_append(again, cp);
      EXPECT_EQ(again, c.bytes) << "encoding gives the bytes back";
    }
  }
}

TEST(Utf8, CellWidthOfCodePoints) {
  struct Case {
    char32_t cp;
    // 0 is a mark that joins the character before it. -1 is a character with no width of its own,
    // which the screen shows in an escaped form.
    int width;
  } cases[] = {
      {'a', 1},     {0xE9, 1},    {0x20AC, 1},  {0x4E00, 2},   {0xFF01, 2}, {0x1F600, 2},
      {0x301, 0},   {0x200D, 0},  {0x85, -1},   {0x9B, -1},    {0x200B, -1}, {0x202E, -1},
      {0xFEFF, -1}, {0x2066, -1}, {0x7F, -1},   {0x10FFFF, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(codepoint_width(c.cp), c.width) << std::hex << static_cast<unsigned>(c.cp);

  // The blocks answered without asking the library agree with it.
  locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  // The table above has been checked by now, so a system without this locale skips only the
  // comparison with the library.
  if (!loc) GTEST_SKIP() << "no C.UTF-8 locale to compare with";
  // wcwidth answers according to the thread's current locale, so the UTF-8 one has to be installed
  // while it is asked.
  locale_t old = uselocale(loc);
  const std::pair<char32_t, char32_t> blocks[] = {{0xA0, 0x36F}, {0x4E00, 0x9FFF}, {0xAC00, 0xD7A3}};
  for (auto [from, to] : blocks) {
    for (char32_t cp = from; cp <= to; ++cp) {
      int library = wcwidth(static_cast<wchar_t>(cp));
      // The thread's own locale is put back for our function, so that its answer cannot come from
      // the locale installed for the library.
      uselocale(old);
      int ours = codepoint_width(cp);
      uselocale(loc);
      ASSERT_EQ(ours, library) << std::hex << static_cast<unsigned>(cp);
    }
  }
  // The old locale must be back before freelocale, since a locale still in use by the thread may
  // not be freed.
  uselocale(old);
  freelocale(loc);
}

// One line of text with the characters marked off by '|': the steps forward
// and back must land exactly on the marks, and the widths must be these.
struct StepCase {
  const char* what;
  std::vector<std::string> chars;
  // One width for each entry of chars, as the loop below uses the same index for both.
  std::vector<int> widths;
};

TEST(Utf8, StepsAndWidthsCharacterByCharacter) {
  const StepCase cases[] = {
      {"ASCII", {"a", "b", "c"}, {1, 1, 1}},
      {"two, three and four bytes", {"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "x"}, {1, 1, 2, 1}},
      {"wide CJK", {"\xe6\xbc\xa2", "\xe5\xad\x97", "!"}, {2, 2, 1}},
      {"e and a combining acute are one", {"e\xcc\x81", "x"}, {1, 1}},
      {"two marks join too", {"a\xcc\x81\xcc\xa3", "b"}, {1, 1}},
      {"a mark at the start stands alone", {"\xcc\x81", "a"}, {1, 1}},
      {"a mark after a tab stands alone", {"\t", "\xcc\x81\xcc\x82", "a"}, {8, 1, 1}},
      {"a mark after a stray byte stands alone", {"\xff", "\xcc\x81"}, {4, 1}},
      {"stray bytes one by one", {"\xff", "\x80", "\xe2", "\x82", "z"}, {4, 4, 4, 4, 1}},
      {"overlong and surrogate bytes one by one", {"\xc0", "\xaf", "\xed", "\xa0", "\x80"}, {4, 4, 4, 4, 4}},
      {"a continuation after a whole character", {"\xc3\xa9", "\xa9"}, {1, 4}},
      {"controls", {"\x01", "\x7f", "\x1b"}, {2, 2, 2}},
      {"hidden and C1 characters as escapes", {"\xe2\x80\x8b", "\xc2\x85", "\xef\xbb\xbf", "\xe2\x80\xae"}, {6, 6, 6, 6}},
      {"wide after combining", {"e\xcc\x81", "\xe6\xbc\xa2"}, {1, 2}},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestEditor t;
    // Chosen again for each editor, because a TestEditor without this call shows its text as
    // Latin-1.
    charset_use(Charset::Utf8);
    std::string text;
    // Holds the start of each character and the end of the text, one entry more than chars. "e"
    // with an acute and then "x" gives 0, 3, 4.
    std::vector<int32_t> starts{0};
    for (const std::string& ch : c.chars) {
      text += ch;
      starts.push_back(static_cast<int32_t>(text.size()));
    }
    t.load(text + "|");
    Line* lp = t.window()->dotLine;
    // The column reached so far is handed to char_width, as the width of a tab depends on where it
    // starts.
    int64_t col = 0;
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
      EXPECT_EQ(char_next(lp, starts[i]), starts[i + 1]) << "next from " << starts[i];
      EXPECT_EQ(char_prev(lp, starts[i + 1]), starts[i]) << "back from " << starts[i + 1];
      EXPECT_EQ(char_width(lp, starts[i], col), c.widths[i]) << "width at " << starts[i];
      EXPECT_EQ(display_column(lp, starts[i]), col);
      col += c.widths[i];
      // Inside a character the alignment finds its ends.
      for (int32_t in = starts[i] + 1; in < starts[i + 1]; ++in) {
        EXPECT_EQ(char_align(lp, in, false), starts[i]) << "inside at " << in;
        EXPECT_EQ(char_align(lp, in, true), starts[i + 1]) << "inside at " << in;
      }
      // An offset already on a boundary stays there, even when asked to go forward.
      EXPECT_EQ(char_align(lp, starts[i], true), starts[i]);
    }
  }
}

TEST(Utf8, EveryByteStringStepsBackTheWayItStepsForward) {
  TestEditor t;
  charset_use(Charset::Utf8);
  // Pseudo-random bytes biased towards UTF-8 lead and continuation bytes.
  uint32_t seed = 7;
  // The seed is fixed, so each run tests the same 200 strings and a failure can be repeated.
  for (int round = 0; round < 200; ++round) {
    std::string text;
    for (int i = 0; i < 40; ++i) {
      seed = seed * 1103515245 + 12345;
      // Takes bits 16 to 23, because the low bits of such a generator repeat after a few steps.
      const uint8_t pick = static_cast<uint8_t>(seed >> 16);
      static const uint8_t kinds[] = {'a', '\t', 0x01, 0x80, 0xA9, 0xBF, 0xC3, 0xCC, 0x81, 0xE2, 0x82, 0xAC, 0xE6, 0xF0, 0x9F, 0xFF};
      // A pick below 0x80 chooses from the 16 kinds, and a higher one is used as the byte itself,
      // so both well-formed and broken sequences turn up.
      text += static_cast<char>(pick < 0x80 ? kinds[pick % 16] : pick);
    }
    if (text.find('|') != std::string::npos) continue;
    t.load(text + "|");
    Line* lp = t.window()->dotLine;
    std::vector<int32_t> starts;
    // Records the starts going forward. The loop ends only because char_next moves ahead from each
    // offset before the end.
    for (int32_t off = 0; off < lp->used; off = char_next(lp, off)) starts.push_back(off);
    int32_t off = lp->used;
    // Going back from the end must meet the same starts in reverse order. Each step begins where
    // the last one landed, so the first mismatch ends the test.
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
      off = char_prev(lp, off);
      ASSERT_EQ(off, *it) << testing::PrintToString(text);
    }
  }
}

struct ScreenCase {
  const char* what;
  std::string line;  // one line; '|' marks the point
  // The column of the text shown at the window's left edge.
  int left;
  std::string cells;  // cell_row of row 0
};

TEST(Utf8Screen, RowsHoldExactCells) {
  // Some literals are split, as in "a\xff" "b", because a hex escape takes in each hex digit that
  // follows it. In the case cut on the left, the first wide character covers columns 0 and 1. From
  // left column 1 only its right half would show, so that cell is blank and the next character
  // fills the two cells after it.
  const ScreenCase cases[] = {
      {"accents and the euro", "caf\xc3\xa9 na\xc3\xafve \xe2\x82\xac" "5|", 0, "caf\xc3\xa9 na\xc3\xafve \xe2\x82\xac" "5"},
      {"wide characters take two cells", "\xe6\xbc\xa2\xe5\xad\x97!|", 0, "\xe6\xbc\xa2~\xe5\xad\x97~!"},
      {"e and combining acute in one cell", "e\xcc\x81x|", 0, "e\xcc\x81x"},
      {"a stray byte as an escape", "a\xff" "b|", 0, "a\\xFFb"},
      {"a cut sequence byte by byte", "\xe2\x82|", 0, "\\xE2\\x82"},
      {"a hidden character as an escape", "a\xe2\x80\x8b" "b|", 0, "a\\u200Bb"},
      {"a lone mark on a blank", "\xcc\x81" "a|", 0, " \xcc\x81" "a"},
      {"a wide character cut by the right edge is a blank", "abcdefghijklmnopqrs\xe6\xbc\xa2|", 0, "abcdefghijklmnopqrs"},
      {"one that fits exactly stays", "abcdefghijklmnopqr\xe6\xbc\xa2|", 0, "abcdefghijklmnopqr\xe6\xbc\xa2~"},
      {"a wide character cut by the left column is a blank", "\xe6\xbc\xa2\xe5\xad\x97|", 1, " \xe5\xad\x97~"},
      {"scrolled past a wide character", "\xe6\xbc\xa2\xe5\xad\x97|", 2, "\xe5\xad\x97~"},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestEditor t(6, 20);
    charset_use(Charset::Utf8);
    // With the switch on, redisplay could pick another left column to suit the point, and the
    // column under test would be lost.
    t.editor().display.horizontalScroll = false;
    t.load(c.line);
    t.window()->leftColumn = c.left;
    show(t);
    EXPECT_EQ(cell_row(t, 0), c.cells);
    // Trailing blanks are dropped from the string above, so the row's full width is checked here.
    EXPECT_EQ(t.fe().cells(0).size(), 20u);
  }
}

TEST(Utf8Screen, EscapesAndControlsAreInTheControlColour) {
  TestEditor t(6, 20);
  charset_use(Charset::Utf8);
  t.load("a\xff" "b\x01" "c|");
  show(t);
  EXPECT_EQ(cell_row(t, 0), "a\\xFFb^Ac");
  // One digit for each cell: a is 0, the four cells of \xFF are 5555, b is 0, ^A is 55 and c is 0.
  EXPECT_EQ(colour_row(t, 0, 9), "055550550");
}

TEST(Utf8Screen, LatinOneShowsEveryByteAsOneCharacter) {
  TestEditor t(6, 20);
  t.load("caf\xc3\xa9 \xff|");
  show(t);
  // The front end's cells hold UTF-8 even for Latin-1 text, so each byte from 0x80 up comes back
  // as two: C3 as C3 83, A9 as C2 A9 and FF as C3 BF.
  EXPECT_EQ(cell_row(t, 0), "caf\xc3\x83\xc2\xa9 \xc3\xbf");
  // Seven bytes are seven characters of one cell each.
  EXPECT_EQ(t.fe().caretCol, 7);
}

TEST(Utf8Screen, CaretAndHorizontalScrollCountCells) {
  TestEditor t(6, 20);
  charset_use(Charset::Utf8);
  // Twelve wide characters: 24 cells, more than the window's 20.
  std::string wide;
  for (int i = 0; i < 12; ++i) wide += "\xe6\xbc\xa2";
  t.load(wide + "|");
  show(t);
  // The point at cell 24 scrolls the window to column 24 - 20 + 2 = 6.
  EXPECT_EQ(t.window()->leftColumn, 6);
  // The point at cell 24 less the left column 6.
  EXPECT_EQ(t.fe().caretCol, 18);
  // Columns 6 to 23 hold 18 cells, which are nine whole wide characters. The left edge falls
  // between two characters, so none is cut.
  EXPECT_EQ(cell_row(t, 0), std::string("\xe6\xbc\xa2~") + "\xe6\xbc\xa2~\xe6\xbc\xa2~\xe6\xbc\xa2~\xe6\xbc\xa2~\xe6\xbc\xa2~\xe6\xbc\xa2~\xe6\xbc\xa2~\xe6\xbc\xa2~");
  t.keys("C-a");
  update();
  EXPECT_EQ(t.window()->leftColumn, 0);
  t.keys("C-f C-f C-f");
  update();
  // Three characters forward at two cells each.
  EXPECT_EQ(t.fe().caretCol, 6);
}

TEST(Utf8Screen, ModeLineColumnAndNamesCountCells) {
  TestEditor t(6, 60);
  charset_use(Charset::Utf8);
  t.editor().display.showLineNumber = true;
  t.load("\xe6\xbc\xa2\xe5\xad\x97" "e\xcc\x81|x\n");
  t.buffer()->name = "d\xc3\xa9j\xc3\xa0";
  show(t);
  const std::string mode = t.fe().grid[4];
  // Five dashes and then the name, which is four characters but six bytes, as substr counts bytes.
  EXPECT_EQ(mode.substr(0, 5 + 6), "-----d\xc3\xa9j\xc3\xa0") << mode;
  // The cells before the point are 2 + 2 + 1 = 5, and the column shown counts from 1.
  EXPECT_NE(mode.find("   1, 6 "), std::string::npos) << "column 6: two wide characters and one accented" << mode;
  EXPECT_EQ(t.fe().cells(4).size(), 60u);
}

TEST(Utf8Screen, WhatCursorPositionTellsCodePointsAndBytes) {
  struct Case {
    std::string text;
    // The point is a byte offset with its percentage of the text: after "a" and before a
    // three-byte character it is 1 of 4 bytes, so 1(25). A point at the end of the line is on its
    // line feed, reported as LFD. The column counts from 1.
    std::string said;
  } cases[] = {
      {"|\xc3\xa9", "Char: \xc3\xa9 (U+00E9, bytes C3 A9)  point=0(0) line=1  row=0  col=1"},
      {"a|\xe6\xbc\xa2", "Char: \xe6\xbc\xa2 (U+6F22, bytes E6 BC A2)  point=1(25) line=1  row=0  col=2"},
      {"|e\xcc\x81", "Char: e\xcc\x81 (U+0065 U+0301, bytes 65 CC 81)  point=0(0) line=1  row=0  col=1"},
      {"|\xff", "Char: \\xFF (not UTF-8, byte FF)  point=0(0) line=1  row=0  col=1"},
      {"|\xe2\x80\x8b", "Char: U+200B (U+200B, bytes E2 80 8B)  point=0(0) line=1  row=0  col=1"},
      {"|\x01", "Char: C-a (U+0001, bytes 01)  point=0(0) line=1  row=0  col=1"},
      {"\xc3\xa9|", "Char: LFD (U+000A, bytes 0A)  point=2(100) line=1  row=0  col=2"},
  };
  for (const Case& c : cases) {
    TestEditor t;
    charset_use(Charset::Utf8);
    t.load(c.text);
    t.keys("C-x =");
    EXPECT_EQ(t.last_message(), c.said);
  }
  // Latin-1 keeps the octal form.
  TestEditor t;
  t.load("|\xe9");
  t.keys("C-x =");
  // 0xE9 is 351 in octal, and neither a code point nor a list of bytes is given.
  EXPECT_EQ(t.last_message(), "Char: 0351 (0351)  point=0(0) line=1  row=0  col=1");
}

TEST(Utf8Screen, EchoLinePlacesTheCaretInCells) {
  TestEditor t(6, 40);
  charset_use(Charset::Utf8);
  // The last argument is the caret as a byte offset. Bytes 0 to 4 are a, b and the three of the
  // wide character, which fill four cells.
  echo_prompt_line("ab\xe6\xbc\xa2" "c\xff", 0, 5);
  EXPECT_EQ(cell_row(t, 5), "ab\xe6\xbc\xa2~c\\xFF");
  EXPECT_EQ(t.fe().caretCol, 4) << "after the wide character";
  // Scrolled by three columns: the wide character is cut, and a blank.
  echo_prompt_line("ab\xe6\xbc\xa2" "cd", 3, 6);
  EXPECT_EQ(cell_row(t, 5), " cd");
  EXPECT_EQ(t.fe().caretCol, 2);
}

TEST(Utf8Screen, OverwritingHalfAWideCharacterBlanksTheOtherHalf) {
  HeadlessFrontEnd fe(2, 6);
  // A wide character is a pair of cells: the first holds its text and the second is marked as
  // covered by it.
  const Cell wide[] = {[] {
                         Cell c('x', COLOR_TEXT);
                         // Replaces the placeholder letter by the encoded character, and len must
                         // match the number of bytes written.
                         c.len = static_cast<uint8_t>(utf8_encode(0x6F22, c.text));
                         return c;
                       }(),
                       Cell::covered(COLOR_TEXT)};
  fe.draw_cells(0, 1, wide);
  EXPECT_EQ(fe.grid[0], " \xe6\xbc\xa2   ");
  const Cell x[] = {Cell('x', COLOR_TEXT)};
  // Column 2 is the covered half. The left half at column 1 cannot stand alone and must turn
  // blank.
  fe.draw_cells(0, 2, x);
  EXPECT_EQ(fe.grid[0], "  x   ");
  // Draws the pair again, so that this time its left half can be overwritten and the covered half
  // at column 2 has to turn blank.
  fe.draw_cells(0, 1, wide);
  fe.draw_cells(0, 1, x);
  EXPECT_EQ(fe.grid[0], " x    ");
}

}  // namespace
}  // namespace quern
