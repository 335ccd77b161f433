// Every place outside the line list that holds a line: for code that replaces
// lines wholesale and must move their holders along.
#pragma once
#include "core/editor.h"

namespace quern {

// Every holder of a line (and, for most, an offset): points, marks, window
// tops, the lines a window returns to, registers, bookmarks, the saved points
// of buffers and the remembered region ends. `f(line, offset)`; offset is null
// for holders of a line only.
template <typename F>
void for_each_position(F f) {
  TextState& t = ed().text;
  for (EditorWindow* wp = t.wheadp; wp; wp = wp->next) {
    f(wp->dotLine, &wp->dotOffset);
    f(wp->markLine, &wp->markOffset);
    f(wp->topLine, nullptr);
    f(wp->restoreLine, nullptr);
  }
  for (auto* table : {t.registers.get(), t.bookmarks.get()})
    if (table)
      for (PointRegister& r : *table) f(r.line, &r.offset);
  for (Buffer* bp = t.bheadp; bp; bp = bp->next) {
    f(bp->dotLine, &bp->dotOffset);
    f(bp->markLine, &bp->markOffset);
  }
  f(t.regionFirst, nullptr);
  f(t.regionLast, nullptr);
}

}  // namespace quern
