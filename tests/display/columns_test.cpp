// Columns of long lines: the 8-bytes-at-a-time measure must give what
// adding up char_width one character at a time gives, and a row scrolled far
// into a long line must show the same cells.
#include <gtest/gtest.h>

#include <string>

#include "core/line.h"
#include "display/charset.h"
#include "display/display.h"
#include "display/screen.h"
#include "support/harness.h"

namespace quern {
namespace {

int64_t column_one_by_one(const Line* lp, int32_t offset) {
  int64_t col = 0;
  for (int32_t i = 0; i < offset && i < lp->used; i = char_next(lp, i)) col += char_width(lp, i, col);
  return col;
}

std::string mixed_line(size_t n, uint32_t seed) {
  std::string s;
  // Control bytes, stray bytes, accented and wide characters, and a
  // combining mark that joins the letter before it.
  const char* special[] = {"\t", "\x01", "\x1f", "\x7f", "\x80", "\xff", " ", "\x1b",
                           "\xC3\xA9", "\xE6\xBC\xA2", "\xCC\x81"};
  while (s.size() < n) {
    seed = seed * 1103515245 + 12345;
    uint32_t r = (seed >> 16) % 100;
    if (r < std::size(special))
      s += special[r];
    else
      s += static_cast<char>('a' + r % 26);
  }
  s.resize(n);
  return s;
}

TEST(Columns, LongLinesMeasureAsCharacterByCharacter) {
  test::TestEditor t;
  for (Charset set : {Charset::Latin1, Charset::Utf8})
  for (int tab : {8, 3, 1}) {
    charset_use(set);
    t.editor().display.tabWidth = tab;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
      std::string text = mixed_line(3000, seed);
      if (seed == 1) text = std::string(2999, 'x') + "\t";  // plain runs, then a tab at the very end
      Line* lp = line_alloc(static_cast<int64_t>(text.size()));
      std::copy(text.begin(), text.end(), lp->text());
      for (int32_t off : {0, 1, 7, 8, 9, 63, 64, 65, 1000, 2999, 3000, 5000})
        ASSERT_EQ(display_column(lp, off), column_one_by_one(lp, off)) << "utf8 " << (set == Charset::Utf8) << " tab " << tab << " seed " << seed << " at " << off;
      line_dispose(lp);
    }
  }
}

std::string row_text(const ScreenRow& row, size_t n) {
  std::string out;
  for (size_t i = 0; i < n && i < row.cells.size(); ++i) out += row.cells[i].view();
  return out;
}

TEST(Columns, ARowFarIntoALongLineShowsItsCells) {
  test::TestEditor t(10, 20);
  std::string text = std::string(1000, 'a') + "\tb\x01" "cdef" + std::string(50, 'z');
  t.load(text + "|\n");
  t.keys("C-l");  // the screen is open
  EditorWindow* wp = t.window();
  wp->leftColumn = 1000;
  build_line_row(0, wp, t.buffer()->headerLine->next);
  EXPECT_EQ(row_text(t.editor().display.vscreen[0], 14), "        b^Acde");
  wp->leftColumn = 1010;  // the left half of ^A is cut off
  build_line_row(0, wp, t.buffer()->headerLine->next);
  EXPECT_EQ(row_text(t.editor().display.vscreen[0], 6), "Acdefz");
}

}  // namespace
}  // namespace quern
