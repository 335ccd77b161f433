// Showing a buffer in another window: the window a pop-up goes into, list
// buffers shown for the length of one command, and putting the view of the
// current window back once such a pop-up is gone.
#include <algorithm>

#include "core/buffer.h"
#include "core/line.h"
#include "display/window.h"
#include "display/window_lines.h"

namespace quern {

EditorWindow* other_window_for_popup(bool force) {
  TextState& t = ed().text;
  if ((force || count_windows() < 2) && split_window_vertically(FF_RAND, 1) != TRUE) return nullptr;
  for (EditorWindow* wp = t.wheadp; wp; wp = wp->next)
    if (wp != t.curwp) return wp;
  return nullptr;
}

EditorWindow* buffer_display(Buffer* bp, bool force) {
  TextState& t = ed().text;
  EditorWindow* shown = nullptr;
  bp->windowCount = 0;
  for (EditorWindow* wp = t.wheadp; wp; wp = wp->next) {
    if (wp->buffer != bp) continue;
    ++bp->windowCount;
    if (!shown) shown = wp;
  }
  if (!force && shown) {
    shown->flags |= WF_FORCE | WF_HARD;
    return shown;
  }
  EditorWindow* wp = other_window_for_popup(force);
  if (!wp || buffer_show(bp, wp, WF_HARD) != TRUE) return nullptr;
  return wp;
}

EditorWindow* popup_buffer(Buffer* bp, bool splitIfSingle, bool markInternal) {
  TextState& t = ed().text;
  EditorWindow* cur = t.curwp;
  int row = window_row_of(cur, cur->dotLine);
  cur->restoreRow = row < 0 ? 0 : row + 1;
  cur->restoreLine = row < 0 ? nullptr : cur->topLine;

  // Only the only window is split: with two or more, the list takes another
  // window (or the one that shows it already).
  const bool single = count_windows() < 2;
  EditorWindow* wp = buffer_display(bp, splitIfSingle && single);
  if (!wp) return nullptr;
  if (single && count_windows() > 1) {
    wp->popup = true;
    ++t.popupWindows;
  }
  if (markInternal) {
    bp->flags |= BF_TEMPORARY;
    ++t.popupBuffers;
  }
  wp->dotLine = bp->headerLine->next;
  wp->dotOffset = 0;
  wp->flags |= WF_HARD;
  return wp;
}

int view_buffer_show(Buffer* bp, EditorWindow** out) {
  TextState& t = ed().text;
  Line* first = bp->headerLine->next;
  bp->lockFlags |= LOCK_VIEW;
  bp->dotLine = first;
  bp->dotOffset = 0;
  EditorWindow* shown = nullptr;
  for (EditorWindow* wp = t.wheadp; wp; wp = wp->next) {
    if (wp->buffer != bp) continue;
    wp->topLine = wp->dotLine = first;
    wp->dotOffset = 0;
    wp->flags |= WF_HARD;
    if (!shown) {
      shown = wp;
      wp->popup = false;
    } else if (!wp->popup) {
      // One window is enough: the others go after the command.
      wp->popup = true;
      ++t.popupWindows;
    }
  }
  // Help texts take each other's windows rather than splitting again.
  for (EditorWindow* wp = t.wheadp; wp && !shown; wp = wp->next) {
    if (!(wp->buffer->lockFlags & LOCK_VIEW)) continue;
    wp->popup = false;
    buffer_show(bp, wp, WF_FORCE | WF_HARD | WF_MODE);
    if (wp == t.curwp) t.curbp = bp;
    shown = wp;
  }
  if (!shown) {
    shown = buffer_display(bp, count_windows() < 2);
    if (shown) shown->popup = false;
  }
  if (out) *out = shown;
  return shown ? TRUE : FALSE;
}

void window_restore_view(EditorWindow* wp) {
  if (wp->restoreRow <= 0) return;
  Line* top = wp->restoreLine;
  const int r = std::min(wp->restoreRow - 1, wp->rows - 1);
  wp->restoreRow = 0;
  wp->restoreLine = nullptr;
  Buffer* bp = wp->buffer;
  // The window may show another buffer by now; a line of that one is no view.
  if (!top || r < 0 || (top != bp->headerLine && line_number(bp, top) == 0)) return;
  if (window_row_of(wp, wp->dotLine) == r) return;
  wp->topLine = top;
  wp->dotLine = lines_down(bp, top, r);
  wp->dotOffset = 0;
  wp->flags |= WF_HARD;
}

}  // namespace quern
