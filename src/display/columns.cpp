// Display columns of the characters of a line (char_width and char_next are
// inline in display.h).
#include <algorithm>

#include "display/display.h"

namespace quern {

char char_cell(const Line* lp, int32_t offset, int i) {
  uint8_t c = lp->get(offset);
  if (c == '\t') return ' ';
  if (c < 0x20) return i == 0 ? '^' : static_cast<char>(c ^ 0x40);
  return static_cast<char>(c);
}

int64_t display_column(const Line* lp, int32_t offset) {
  int32_t end = std::min(offset, lp->used);
  int64_t col = 0;
  int32_t i = 0;
  while (i < end) {
    if (end - i >= 8 && plain_eight(lp, i)) {
      i += 8;
      col += 8;
      continue;
    }
    col += char_width(lp, i, col);
    i = char_next(lp, i);
  }
  return col;
}

}  // namespace quern
