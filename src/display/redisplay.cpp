// The update entry point and the window pass: reframing, rebuilding the rows
// that changed, horizontal scrolling to keep the dot visible, the row
// attributes, the output, and the scroll-bar values.
#include <algorithm>
#include <climits>

#include "core/line.h"
#include "display/display.h"
#include "display/screen.h"

namespace quern {
namespace {

DisplayState& dsp() { return ed().display; }

// The next pointer is read after f returns, so f must not free or unlink the window it is given.
template <typename F>
void for_each_window(F f) {
  for (EditorWindow* wp = ed().text.wheadp; wp; wp = wp->next) f(wp);
}

// Whether the dot line lies within the rows the window shows from its top line.
bool dot_visible(const EditorWindow* wp) {
  Line* header = wp->buffer->headerLine;
  Line* lp = wp->topLine;
  for (int i = 0; i < wp->rows; ++i) {
    // The dot is compared before the header test, so a dot on the header line, past the last text
    // line, still counts as visible.
    if (lp == wp->dotLine) return true;
    if (lp == header) return false;
    lp = lp->next;
  }
  return false;
}

// Puts the dot line on the row the window asks for (reframeRow).
void reframe(EditorWindow* wp) {
  // A positive request counts rows from the top starting at 1, a negative one from the bottom, and
  // 0 means the middle. In a window of 20 rows, 3 gives n = 2, -1 gives 19 and 0 gives 10;
  // requests beyond the window are clamped, so 30 gives 19 and -25 gives 0.
  int n = wp->reframeRow;
  if (n > 0)
    n = std::min(n - 1, wp->rows - 1);
  else if (n < 0)
    n = std::max(wp->rows + n, 0);
  else
    n = wp->rows / 2;
  Line* header = wp->buffer->headerLine;
  Line* lp = wp->dotLine;
  // The walk back stops at the buffer's first line, so a dot near the start lands higher than the
  // row asked for.
  for (int i = 0; i < n && lp->prev != header; ++i) lp = lp->prev;
  wp->topLine = lp;
  // window_text reads the flags after this call, so a reframe turns even a single-line edit into a
  // rebuild of all rows.
  wp->flags |= WF_HARD;
}

void rebuild_dot_row(EditorWindow* wp) {
  Line* header = wp->buffer->headerLine;
  Line* lp = wp->topLine;
  for (int i = 0; i < wp->rows; ++i) {
    if (lp == wp->dotLine) {
      build_line_row(wp->topRow + i, wp, lp == header ? nullptr : lp);
      return;
    }
    if (lp == header) return;
    lp = lp->next;
  }
}

void rebuild_all_rows(EditorWindow* wp) {
  Line* header = wp->buffer->headerLine;
  Line* lp = wp->topLine;
  for (int i = 0; i < wp->rows; ++i) {
    build_line_row(wp->topRow + i, wp, lp == header ? nullptr : lp);
    // Lines form a ring through the header; staying on it leaves the remaining rows blank instead
    // of starting again at the first line.
    if (lp != header) lp = lp->next;
  }
}

void window_text(EditorWindow* wp) {
  if ((wp->flags & WF_FORCE) || wp->rows < 1 || !dot_visible(wp)) reframe(wp);
  // The mode flag is masked out so that a pending mode line does not spoil the exact match below.
  // Only a lone WF_EDIT may rebuild just the dot's row; a plain WF_MOVE with the dot still visible
  // rebuilds nothing.
  int f = wp->flags & ~WF_MODE;
  if (f == WF_EDIT)
    rebuild_dot_row(wp);
  else if (f & (WF_EDIT | WF_HARD | WF_HSCROLL))
    rebuild_all_rows(wp);
  // A horizontal scroll is still needed by the attribute pass and the output.
  wp->flags &= WF_HSCROLL;
  wp->reframeRow = 0;
}

// Row flags and colours of every window's rows; also finds the dot's row.
void row_attributes() {
  DisplayState& ds = dsp();
  EditorWindow* curwp = ed().text.curwp;
  const int n = screen_text_rows();
  for_each_window([&](EditorWindow* wp) {
    bool whole = ds.garbaged || (wp->flags & WF_HSCROLL);
    Line* header = wp->buffer->headerLine;
    Line* lp = wp->topLine;
    bool dotFound = false;
    // The window's top row stands in until the loop finds the dot line.
    if (wp == curwp) ds.dotRow = wp->topRow;
    for (int i = 0; i < wp->rows; ++i) {
      int r = wp->topRow + i;
      // Once lp reaches the header it stays there, so a dot on the header would match every row
      // left. dotFound keeps the first: with three lines shown from row 0, the dot row is 3, not
      // the window's last row.
      if (wp == curwp && lp == wp->dotLine && !dotFound) {
        ds.dotRow = r;
        dotFound = true;
      }
      if (r >= 0 && r < n) {
        ScreenRow& row = ds.vscreen[static_cast<size_t>(r)];
        row.line = lp == header ? nullptr : lp;
        row.leftColumn = wp->leftColumn;
        int colour = line_colour(row.line);
        if (colour != row.colour) {
          recolour_row(row, colour);
          if (ds.showTouched) row.flags |= ROW_CHANGED | ROW_BUILT;
        }
        if (whole) row.flags |= ROW_WHOLE;
        if (wp == curwp) row.flags |= ROW_CURRENT;
      }
      if (lp != header) lp = lp->next;
    }
    // The mode line sits just below the text rows: a window at row 0 with 10 rows has it on row
    // 10.
    int m = wp->topRow + wp->rows;
    if (whole && m >= 0 && m < n) ds.vscreen[static_cast<size_t>(m)].flags |= ROW_CHANGED | ROW_WHOLE;
  });
}

void output() {
  DisplayState& ds = dsp();
  const int n = screen_text_rows();
  bool hscrolled = false;
  for_each_window([&](EditorWindow* wp) { hscrolled |= (wp->flags & WF_HSCROLL) != 0; });
  if (ds.garbaged || hscrolled) {
    if (ds.garbaged) erase_rows(0, n - 1);
    for (int r = 0; r < n; ++r) {
      const ScreenRow& row = ds.vscreen[static_cast<size_t>(r)];
      if (row.flags & ROW_WHOLE) {
        draw_row(r, ds.blankRow);
        // copy_row records the row as what is now on the glass and clears ROW_CHANGED; later draws
        // compare against that copy.
        copy_row(r);
      } else if (!ds.garbaged && (row.flags & ROW_CHANGED)) {
        // Rows of windows that did not scroll are drawn now rather than one update late.
        draw_row(r, ds.pscreen[static_cast<size_t>(r)]);
        copy_row(r);
      }
    }
    ds.garbaged = false;
    clear_window_flags(WF_HSCROLL);
  } else {
    for (int r = 0; r < n; ++r) {
      if (ds.vscreen[static_cast<size_t>(r)].flags & ROW_CHANGED) {
        draw_row(r, ds.pscreen[static_cast<size_t>(r)]);
        copy_row(r);
      }
    }
  }
  // Drawing rows moves the cursor, so the dot's position is set last and then handed to the front
  // end as the caret.
  move_cursor(ds.dotRow, static_cast<int>(std::clamp<int64_t>(ds.cursorWindowColumn, INT_MIN, INT_MAX)));
  flush();
  ed().fe().place_caret(ds.cursorRow, ds.cursorCol);
  ed().fe().flush();
}

void scroll_bar_values() {
  DisplayState& ds = dsp();
  TextState& t = ed().text;
  EditorWindow* wp = t.curwp;
  if (ds.showCurrentPosition && wp) {
    int64_t total = std::max<int64_t>(line_count(wp->buffer), 1);
    int64_t line = line_number(wp->buffer, wp->dotLine);
    if (total < 100)
      ds.vbar = {1, total, line};
    else
      ds.vbar = {1, 100, static_cast<int64_t>(static_cast<double>(line) / static_cast<double>(total) * 100.0)};
  }
  if (!wp || wp->dotLine == wp->buffer->headerLine) {
    ds.hbar = {1, 100, 0};
    return;
  }
  int64_t len = wp->dotLine->used;
  if (len < 100)
    ds.hbar = {1, len, wp->leftColumn};
  else
    ds.hbar = {1, 100, static_cast<int64_t>(static_cast<double>(wp->leftColumn) / static_cast<double>(len) * 100.0)};
}

// No command should leave a point inside a character; should one do so all
// the same, the point goes to the end of that character.
void align_points() {
  if (!text_utf8()) return;
  for_each_window([](EditorWindow* wp) {
    Line* lp = wp->dotLine;
    // Offset 0 and the line's end are already character boundaries. This return skips one window,
    // not the rest.
    if (!lp || wp->dotOffset <= 0 || wp->dotOffset >= lp->used) return;
    int32_t off = char_align(lp, wp->dotOffset, true);
    if (off == wp->dotOffset) return;
    wp->dotOffset = off;
    wp->flags |= WF_MOVE;
  });
}

}  // namespace

void mark_windows(int flags) {
  // WF_MODE is added whatever is passed, so mark_windows(0) asks for every mode line to be
  // rebuilt.
  for_each_window([&](EditorWindow* wp) { wp->flags |= flags | WF_MODE; });
}

void clear_window_flags(int flags) {
  for_each_window([&](EditorWindow* wp) { wp->flags &= ~flags; });
}

void update_windows(int pass) {
  DisplayState& ds = dsp();
  TextState& t = ed().text;
  if (!t.curwp) return;
  // Opening the screen marks it garbaged, so this must come before the test that forces all
  // windows to rebuild.
  if (!screen_ready()) screen_open();
  if (ds.garbaged) mark_windows(WF_HARD | WF_MODE);
  for (ScreenRow& row : ds.vscreen) {
    // Rows that no window text claims, such as mode lines, must not keep an old line pointer,
    // because draw_row looks at the line's flags.
    row.line = nullptr;
    row.leftColumn = 0;
    row.flags &= static_cast<uint8_t>(~(ROW_WHOLE | ROW_CURRENT));
  }

  EditorWindow* cw = t.curwp;
  // At most one scroll each way is ever needed, so the loop ends.
  for (int round = 0;; ++round) {
    for_each_window([&](EditorWindow* wp) {
      if ((pass & PASS_MODE) && (wp->flags & (WF_MODE | WF_RESIZED))) {
        bool resized = wp->flags & WF_RESIZED;
        modeline_build(wp, wp == cw, resized);
      }
      if ((pass & PASS_TEXT) && wp->flags) window_text(wp);
    });

    int64_t col = display_column(cw->dotLine, cw->dotOffset);
    if (ds.horizontalScroll && round < 2) {
      int64_t left = cw->leftColumn;
      int64_t wanted = left;
      // With 80 columns and left column 0, a dot at column 100 gives 22, which puts it at window
      // column 78. A dot left of the view becomes the left column itself.
      if (col < left)
        wanted = col;
      else if (col - left >= ds.cols - 1)
        wanted = std::max<int64_t>(col - ds.cols + 2, 0);
      if (wanted != left) {
        cw->leftColumn = static_cast<int>(std::min<int64_t>(wanted, INT_MAX));
        cw->flags |= WF_HSCROLL | WF_MODE;
        // The scroll needs both the text and the mode line redone, even if the caller asked for
        // only one pass.
        pass = PASS_TEXT | PASS_MODE;
        continue;
      }
    }
    ds.cursorWindowColumn = col - cw->leftColumn;
    break;
  }

  // Attributes come after the scroll loop because they use the final top lines and left columns,
  // and output needs the dot row and row flags they set.
  row_attributes();
  output();
}

void update_changed_windows() {
  if (!ed().text.curwp) return;
  bool changed = !screen_ready() || dsp().garbaged;
  for_each_window([&](EditorWindow* wp) { changed |= wp->flags != 0; });
  if (!changed) return;
  update_windows(PASS_TEXT);
  mark_windows(0);
  update_windows(PASS_MODE);
  // Drawn now: the next key read redraws only what changes after this.
  clear_window_flags(WF_MODE | WF_RESIZED);
}

void update() {
  TextState& t = ed().text;
  DisplayState& ds = dsp();
  if (!t.curwp) return;
  if (!screen_ready()) screen_open();
  align_points();
  bool shown = false;
  if (ds.selectWord & (SELECT_KEYBOARD | SELECT_MATCH)) {
    if (t.curwp != ds.selWindow || t.curbp != ds.selBuffer || (ed().dispatch.thisFlags & CF_CHANGE)) {
      selection_end();
    } else {
      selection_refresh(SELECTION_SHOW);
      shown = true;
    }
  }
  if (!shown) {
    update_windows(PASS_TEXT);
    // The text pass clears WF_MODE on the windows it handles, so it is set again before the mode
    // line pass.
    mark_windows(0);
    update_windows(PASS_MODE);
  }
  // This runs last because the passes above may change the left column it reports.
  scroll_bar_values();
}

}  // namespace quern
