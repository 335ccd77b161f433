// Small steps over a window's lines shared by the window and scrolling
// commands: walking a line pointer, finding the row a line is shown on.
#pragma once
#include "core/editor.h"

namespace quern {

// `lp` moved down `n` lines, stopping at the buffer's last line (a header
// stays where it is: an empty buffer has nowhere to go).
inline Line* lines_down(const Buffer* bp, Line* lp, int n) {
  Line* header = bp->headerLine;
  while (n-- > 0 && lp != header && lp->next != header) lp = lp->next;
  return lp;
}

// `lp` moved up `n` lines, stopping at the buffer's first line.
inline Line* lines_up(const Buffer* bp, Line* lp, int n) {
  Line* header = bp->headerLine;
  while (n-- > 0 && lp->prev != header) lp = lp->prev;
  return lp;
}

// The window row (0 = top) on which `lp` is shown, or -1 when the window
// does not show it.
inline int window_row_of(const EditorWindow* wp, const Line* lp) {
  Line* header = wp->buffer->headerLine;
  Line* at = wp->topLine;
  for (int i = 0; i < wp->rows; ++i) {
    if (at == lp) return i;
    if (at == header) return -1;
    at = at->next;
  }
  return -1;
}

inline int count_windows() {
  int n = 0;
  for (EditorWindow* wp = ed().text.wheadp; wp; wp = wp->next) ++n;
  return n;
}

inline EditorWindow* last_window() {
  EditorWindow* wp = ed().text.wheadp;
  while (wp && wp->next) wp = wp->next;
  return wp;
}

inline EditorWindow* window_before(const EditorWindow* wp) {
  EditorWindow* prev = nullptr;
  for (EditorWindow* at = ed().text.wheadp; at && at != wp; at = at->next) prev = at;
  return prev;
}

// Makes `wp` the current window and its buffer the current buffer.
inline void make_current(EditorWindow* wp) {
  ed().text.curwp = wp;
  ed().text.curbp = wp->buffer;
}

}  // namespace quern
