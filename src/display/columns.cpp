// Display columns of the characters of a line. A byte of 0x80 and above is
// one column (shown as its Latin-1 character); a UTF-8 mode would change only
// char_width, char_next and char_cell.
#include <algorithm>

#include "display/display.h"

namespace quern {

int char_width(const Line* lp, int32_t offset, int64_t col) {
  uint8_t c = lp->get(offset);
  if (c == '\t') {
    int tab = std::max(1, ed().display.tabWidth);
    return tab - static_cast<int>(col % tab);
  }
  return c < 0x20 ? 2 : 1;
}

int32_t char_next(const Line* lp, int32_t offset) { return offset + 1; }

char char_cell(const Line* lp, int32_t offset, int i) {
  uint8_t c = lp->get(offset);
  if (c == '\t') return ' ';
  if (c < 0x20) return i == 0 ? '^' : static_cast<char>(c ^ 0x40);
  return static_cast<char>(c);
}

int64_t display_column(const Line* lp, int32_t offset) {
  int32_t end = std::min(offset, lp->used);
  int64_t col = 0;
  for (int32_t i = 0; i < end; i = char_next(lp, i)) col += char_width(lp, i, col);
  return col;
}

}  // namespace quern
