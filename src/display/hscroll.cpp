// Horizontal scrolling: moving the left column of the current window, and
// the switch that turns horizontal scrolling on and off.
#include <algorithm>
#include <climits>
#include <string>

#include "core/editor.h"
#include "display/display.h"
#include "display/scroll.h"
#include "minibuffer/echo.h"
#include "minibuffer/enable.h"
#include "minibuffer/prompt.h"

namespace quern {
namespace {

// Moves the left column of the current window `n` columns (negative: the
// other way) or, with a digit argument, to column n.
int scroll_columns(int flags, int n, bool left) {
  DisplayState& ds = ed().display;
  EditorWindow* wp = ed().text.curwp;
  if (!ds.horizontalScroll) return FALSE;
  if (flags == 0) {
    // Typed by hand: warn when redisplay will scroll straight back to the dot.
    int64_t dot = display_column(wp->dotLine, wp->dotOffset);
    if (left ? dot <= wp->leftColumn : ds.cursorWindowColumn >= ds.cols - 2) beep();
  }
  int status = TRUE;
  if (flags & FF_DIGIT) {
    int col = std::max(n, 0);
    if (col != wp->leftColumn) {
      wp->leftColumn = col;
      wp->flags |= WF_HSCROLL;
    }
  } else {
    if (n < 0) {
      left = !left;
      n = clamp_arg(-static_cast<long long>(n));
    }
    for (int i = 0; i < n; ++i) {
      if (left) {
        if (wp->leftColumn == INT_MAX) break;
        ++wp->leftColumn;
      } else {
        if (wp->leftColumn == 0) {
          status = FALSE;
          break;
        }
        --wp->leftColumn;
      }
      wp->flags |= WF_HSCROLL;
    }
  }
  mark_windows(WF_HARD);
  if (!(flags & (FF_DIGIT | FF_RAND))) update();
  return status;
}

}  // namespace

int scroll_left(int flags, int n) { return scroll_columns(flags, n, true); }

int scroll_right(int flags, int n) { return scroll_columns(flags, n, false); }

int set_horizontal_scroll(int flags, int n) {
  DisplayState& ds = ed().display;
  bool on = ds.horizontalScroll;
  int status = ask_enable("Horizontal scrolling is %sabled.", on);
  if (status != TRUE) return status;
  ds.horizontalScroll = on;
  if (!on) {
    // Nothing could bring a scrolled window back to its left edge.
    for (EditorWindow* wp = ed().text.wheadp; wp; wp = wp->next) {
      if (wp->leftColumn != 0) wp->flags |= WF_HSCROLL;
      wp->leftColumn = 0;
    }
    mark_windows(WF_HARD);
  }
  return TRUE;
}

}  // namespace quern
