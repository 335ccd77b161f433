// Vertical scrolling and placing the dot or the view: pages, single lines,
// the other window, recentering and the cursor-to commands.
#include "display/scroll.h"

#include <algorithm>

#include "core/editor.h"
#include "dispatch/command_table.h"
#include "display/display.h"
#include "display/window_lines.h"
#include "minibuffer/echo.h"

namespace quern {
namespace {

// Two lines of a page stay in sight across a page scroll.
int page(const EditorWindow* wp) { return wp->rows >= 3 ? wp->rows - 2 : 1; }

// The dot goes to the top line; yarrow users keep their column.
void dot_to_top(EditorWindow* wp) {
  wp->dotLine = wp->topLine;
  wp->dotOffset = ed().dispatch.yarrow ? std::min(wp->dotOffset, wp->dotLine->used) : 0;
}

// The first offset of `lp` whose display column reaches `goal`, or its end.
int32_t offset_at_column(const Line* lp, int64_t goal) {
  int64_t col = 0;
  int32_t off = 0;
  while (off < lp->used && col < goal) {
    col += char_width(lp, off, col);
    off = char_next(lp, off);
  }
  return off;
}

// Moves the dot down `n` lines keeping its display column; past the last
// line it stops at that line's end.
void dot_down_keeping_column(EditorWindow* wp, int n) {
  Buffer* bp = wp->buffer;
  Line* header = bp->headerLine;
  const int64_t goal = display_column(wp->dotLine, wp->dotOffset);
  Line* lp = wp->dotLine;
  for (int i = 0; i < n && lp != header; ++i) {
    if (lp->next == header) {
      wp->dotLine = lp;
      wp->dotOffset = lp->used;
      return;
    }
    lp = lp->next;
  }
  wp->dotLine = lp;
  wp->dotOffset = offset_at_column(lp, goal);
}

// beginning-of-buffer is a motion command: run it from the table once it is
// there (it also sets the mark); until then only the dot moves.
int go_to_beginning(int flags) {
  CommandFn bob = command_by_name("beginning-of-buffer");
  if (bob && bob != cmd_not_available) return bob(flags, 1);
  EditorWindow* wp = ed().text.curwp;
  wp->dotLine = wp->buffer->headerLine->next;
  wp->dotOffset = 0;
  wp->flags |= WF_HARD;
  return TRUE;
}

// Scrolls the current window by `lines` (forward when positive). Without
// FF_RAND, a page scroll that moved the view takes the dot along.
int scroll_by(int flags, int lines) {
  EditorWindow* wp = ed().text.curwp;
  Buffer* bp = wp->buffer;
  Line* header = bp->headerLine;
  Line* old = wp->topLine;
  if (lines >= 0) {
    if (old == header || old->next == header) echo_message("End of buffer.");
    wp->topLine = lines_down(bp, old, lines);
  } else {
    if (old == header->next) {
      echo_message("Beginning of buffer.");
      return go_to_beginning(flags);
    }
    wp->topLine = lines_up(bp, old, -lines);
  }
  wp->flags |= WF_HARD;
  if (((flags & FF_RAND) || wp->topLine == old) && window_row_of(wp, wp->dotLine) >= 0) return TRUE;
  dot_to_top(wp);
  if (lines < 0) dot_down_keeping_column(wp, wp->rows - 1);
  return TRUE;
}

// The line `n` lines below the window's top line, stopping at the last line.
Line* line_below_top(const EditorWindow* wp, int n) { return lines_down(wp->buffer, wp->topLine, n); }

// The dot goes to `lp`, at the same offset as far as the line is long.
void put_dot(EditorWindow* wp, Line* lp, int32_t offset) {
  wp->dotLine = lp;
  wp->dotOffset = std::min(offset, lp->used);
  wp->flags |= WF_MOVE;
}

// Asks redisplay to put the dot line on a row of the current window: 0 the
// middle, n > 0 the n-th row from the top, n < 0 the n-th from the bottom.
int reframe_at(int row) {
  EditorWindow* wp = ed().text.curwp;
  const int rows = std::max(wp->rows, 1);
  wp->reframeRow = std::clamp(row, -rows, rows);
  wp->flags |= WF_FORCE;
  set_screen_garbaged();
  return TRUE;
}

}  // namespace

int scroll_up(int flags, int n) {
  return scroll_by(flags, (flags & FF_ARG) ? clamp_arg(n) : page(ed().text.curwp));
}

int scroll_down(int flags, int n) {
  return scroll_by(flags, (flags & FF_ARG) ? clamp_arg(-static_cast<long long>(n)) : -page(ed().text.curwp));
}

int scroll_one_line_up(int flags, int n) { return scroll_by(flags | FF_RAND, (flags & FF_ARG) ? clamp_arg(n) : 1); }

int scroll_one_line_down(int flags, int n) {
  return scroll_by(flags | FF_RAND, (flags & FF_ARG) ? clamp_arg(-static_cast<long long>(n)) : -1);
}

int scroll_other_window(int flags, int n) {
  TextState& t = ed().text;
  EditorWindow* home = t.curwp;
  if (count_windows() < 2) {
    echo_message("No other window");
    return FALSE;
  }
  make_current(home->next ? home->next : t.wheadp);
  int status = scroll_up(flags, n);
  make_current(home);
  return status;
}

int recenter(int flags, int n) {
  if (!(flags & FF_ARG)) return reframe_at(0);
  // A count from the top is a row number counted from 0.
  return reframe_at(n >= 0 ? clamp_arg(static_cast<long long>(n) + 1) : n);
}

int line_to_top(int flags, int n) { return reframe_at(1); }

int line_to_bottom(int flags, int n) { return reframe_at(-1); }

int cursor_to_top(int flags, int n) {
  EditorWindow* wp = ed().text.curwp;
  put_dot(wp, wp->topLine, wp->dotOffset);
  mark_windows(WF_HARD);
  return TRUE;
}

int cursor_to_bottom(int flags, int n) {
  EditorWindow* wp = ed().text.curwp;
  put_dot(wp, line_below_top(wp, wp->rows - 1), wp->dotOffset);
  return TRUE;
}

int cursor_to_center(int flags, int n) {
  EditorWindow* wp = ed().text.curwp;
  put_dot(wp, line_below_top(wp, wp->rows / 2), 0);
  return TRUE;
}

int toggle_smooth_scroll(int flags, int n) {
  DisplayState& ds = ed().display;
  ds.smoothScroll = !ds.smoothScroll;
  return TRUE;
}

void smooth_scroll_follow(int flags, bool forward) {
  EditorWindow* wp = ed().text.curwp;
  wp->flags |= WF_MOVE;
  if (!ed().display.smoothScroll || (flags & FF_RAND)) return;
  Buffer* bp = wp->buffer;
  Line* const dot = wp->dotLine;
  const int32_t offset = wp->dotOffset;
  DisplayState& ds = ed().display;
  while (window_row_of(wp, dot) < 0) {
    Line* old = wp->topLine;
    wp->topLine = forward ? lines_down(bp, old, 1) : lines_up(bp, old, 1);
    if (wp->topLine == old) break;  // the dot lies the other way: redisplay reframes
    wp->flags |= WF_HARD;
    if (window_row_of(wp, dot) >= 0) break;  // the command loop draws the last step
    // Redisplay would reframe around a dot out of sight, so each step is
    // drawn with the dot parked on the edge it comes in from, and without
    // scrolling sideways to that parked column.
    wp->dotLine = forward ? lines_down(bp, wp->topLine, wp->rows - 1) : wp->topLine;
    wp->dotOffset = 0;
    const bool sideways = ds.horizontalScroll;
    ds.horizontalScroll = false;
    update();
    ds.horizontalScroll = sideways;
    wp->dotLine = dot;
    wp->dotOffset = offset;
  }
}

}  // namespace quern
