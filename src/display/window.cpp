// The window commands: splitting, deleting, resizing and switching editor
// windows, and fitting the layout to a new grid size.
#include "display/window.h"

#include <algorithm>
#include <new>

#include "display/display.h"
#include "display/screen.h"
#include "display/window_lines.h"
#include "minibuffer/echo.h"

namespace quern {
namespace {

constexpr int WF_NEW_SHAPE = WF_HARD | WF_MODE | WF_RESIZED;

// Rows of the grid, echo row included.
int grid_rows() { return screen_ready() ? ed().display.rows : ed().fe().rows(); }

// A window stops showing its buffer: the last one to do so leaves its
// positions with the buffer, so that showing the buffer again finds them.
void release_buffer(EditorWindow* wp) {
  Buffer* bp = wp->buffer;
  if (--bp->windowCount > 0) return;
  bp->dotLine = wp->dotLine;
  bp->dotOffset = wp->dotOffset;
  bp->markLine = wp->markLine;
  bp->markOffset = wp->markOffset;
  bp->leftColumn = wp->leftColumn;
}

void unlink_window(EditorWindow* wp) {
  TextState& t = ed().text;
  if (EditorWindow* prev = window_before(wp))
    prev->next = wp->next;
  else
    t.wheadp = wp->next;
  wp->next = nullptr;
}

// Moves n rows from the current window's partner (the window below, or above
// for the bottom window) to the current window; n < 0 moves them the other
// way. The text of both windows stays where it was on the screen. Unless
// `checked` is false (a window being deleted gives away all it has), each
// window keeps at least one row.
int move_rows(int n, bool checked) {
  EditorWindow* wp = ed().text.curwp;
  if (!wp->next && wp == ed().text.wheadp) {
    echo_message("Only 1 window.");
    return FALSE;
  }
  EditorWindow* partner = wp->next ? wp->next : window_before(wp);
  const bool below = partner == wp->next;
  if (checked && (n >= 0 ? n >= partner->rows : -n >= wp->rows)) {
    echo_message("Impossible change.");
    return FALSE;
  }
  if (n >= 0) {
    if (below) {
      partner->topLine = lines_down(partner->buffer, partner->topLine, n);
      partner->topRow += n;
    } else {
      wp->topLine = lines_up(wp->buffer, wp->topLine, n);
      wp->topRow -= n;
    }
  } else {
    if (below) {
      partner->topLine = lines_up(partner->buffer, partner->topLine, -n);
      partner->topRow += n;
    } else {
      wp->topLine = lines_down(wp->buffer, wp->topLine, -n);
      wp->topRow -= n;
    }
  }
  wp->rows += n;
  partner->rows -= n;
  wp->flags |= WF_NEW_SHAPE;
  partner->flags |= WF_NEW_SHAPE;
  return TRUE;
}

int switch_window(EditorWindow* wp) {
  if (count_windows() < 2) {
    echo_message("Only 1 window.");
    return FALSE;
  }
  make_current(wp);
  wp->dotOffset = std::min(wp->dotOffset, wp->dotLine->used);
  wp->markOffset = wp->markLine ? std::min(wp->markOffset, wp->markLine->used) : 0;
  return TRUE;
}

bool layout_fits(int rows) {
  EditorWindow* last = last_window();
  return last && rows >= last->topRow + 3;
}

int report_unusable() {
  // A resize while the box is up must not stack a second box on it.
  if (!ed().echo.modalBoxUp) message_box("Display unusable, please resize", false);
  return FALSE;
}

// The bottom window absorbs the whole change of height.
void lay_out(int rows, int cols) {
  EditorWindow* last = last_window();
  last->rows = rows - last->topRow - 2;
  last->flags |= WF_NEW_SHAPE;
  if (!ed().dispatch.promptActive && ed().text.startupFinished)
    echo_message("New size %d by %d", {rows, cols});
  set_screen_garbaged();
  echo_garbage();
}

}  // namespace

int split_window_vertically(int flags, int n) {
  TextState& t = ed().text;
  EditorWindow* wp = t.curwp;
  const int rows = wp->rows;
  if (rows <= 2) {
    echo_message("Cannot split a %d line window", {rows});
    return FALSE;
  }
  auto* nw = new (std::nothrow) EditorWindow;
  if (!nw) {
    echo_message("Can't get %ld bytes.", {static_cast<long>(sizeof(EditorWindow))});
    return FALSE;
  }
  Buffer* bp = wp->buffer;
  ++bp->windowCount;
  nw->buffer = bp;
  nw->dotLine = wp->dotLine;
  nw->dotOffset = wp->dotOffset;
  nw->markLine = wp->markLine;
  nw->markOffset = wp->markOffset;
  nw->leftColumn = wp->leftColumn;

  const int upper = (rows - 1) / 2;
  const int lower = rows - upper - 1;  // one row goes to the new mode line
  const int k = window_row_of(wp, wp->dotLine);
  if (upper < k) {
    // The dot is in the lower part: the new window goes above and the
    // current one keeps the dot in the lower part.
    if (EditorWindow* prev = window_before(wp))
      prev->next = nw;
    else
      t.wheadp = nw;
    nw->next = wp;
    nw->topRow = wp->topRow;
    nw->rows = upper;
    wp->topRow += upper + 1;
    wp->rows = lower;
    wp->topLine = lines_down(bp, wp->topLine, upper + 1);
  } else {
    nw->next = wp->next;
    wp->next = nw;
    nw->topRow = wp->topRow + upper + 1;
    nw->rows = lower;
    wp->rows = upper;
    // A dot on the row that becomes the mode line stays in sight one line down.
    if (k == upper && wp->topLine != bp->headerLine) wp->topLine = wp->topLine->next;
  }
  nw->topLine = wp->topLine;
  wp->flags |= WF_NEW_SHAPE;
  nw->flags |= WF_NEW_SHAPE;
  return TRUE;
}

int delete_window(int flags, int n) {
  TextState& t = ed().text;
  EditorWindow* wp = t.curwp;
  int kept = 0;  // windows that stay after the command's pop-ups are gone
  for (EditorWindow* w = t.wheadp; w; w = w->next)
    if (!w->popup) ++kept;
  // The last window is never deleted, pop-up or not.
  if (count_windows() < 2 || (!wp->popup && kept < 2)) {
    echo_message("Only 1 window.");
    return FALSE;
  }
  move_rows(-(wp->rows + 1), false);
  release_buffer(wp);
  EditorWindow* next = wp->next;
  unlink_window(wp);
  make_current(next ? next : t.wheadp);
  mark_windows(WF_RESIZED);
  delete wp;
  return TRUE;
}

int delete_other_windows(int flags, int n) {
  TextState& t = ed().text;
  EditorWindow* keep = t.curwp;
  for (EditorWindow* wp = t.wheadp; wp;) {
    EditorWindow* next = wp->next;
    if (wp != keep) {
      release_buffer(wp);
      delete wp;
    }
    wp = next;
  }
  t.wheadp = keep;
  keep->next = nullptr;
  // Its text stays on the same screen rows; the rows above fill with the
  // lines before it.
  keep->topLine = lines_up(keep->buffer, keep->topLine, keep->topRow);
  keep->topRow = 0;
  keep->rows = std::max(grid_rows() - 2, 1);
  // The only window cannot be taken away as a pop-up.
  keep->popup = false;
  keep->flags |= WF_HARD | WF_MODE;
  return TRUE;
}

int enlarge_window(int flags, int n) { return move_rows(clamp_arg(n), true); }

int shrink_window(int flags, int n) { return move_rows(clamp_arg(-static_cast<long long>(n)), true); }

int other_window(int flags, int n) {
  TextState& t = ed().text;
  return switch_window(t.curwp->next ? t.curwp->next : t.wheadp);
}

int previous_window(int flags, int n) {
  TextState& t = ed().text;
  EditorWindow* prev = window_before(t.curwp);
  return switch_window(prev ? prev : last_window());
}

int redraw_display(int flags, int n) {
  DisplayState& ds = ed().display;
  int rows = 0;
  int cols = 0;
  screen_wanted_size(rows, cols);
  if (!layout_fits(rows)) return report_unusable();
  if (!screen_ready())
    screen_open();
  else if (rows != ds.rows || cols != ds.cols)
    screen_resize();
  lay_out(ds.rows, ds.cols);
  return TRUE;
}

int screen_relayout() {
  if (!screen_ready() || !ed().text.wheadp) return FALSE;
  DisplayState& ds = ed().display;
  if (!layout_fits(ds.rows)) return report_unusable();
  lay_out(ds.rows, ds.cols);
  return TRUE;
}

}  // namespace quern
