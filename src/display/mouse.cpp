// %-mouse: clicks move the dot, drags select and copy, a mode line dragged
// resizes its window, double clicks select a word.
#include "display/mouse.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/buffer_list.h"
#include "core/charclass.h"
#include "core/editor.h"
#include "core/status.h"
#include "dispatch/binding.h"
#include "dispatch/keymap.h"
#include "display/display.h"
#include "display/scroll.h"
#include "display/window.h"
#include "display/window_lines.h"
#include "edit/clipboard.h"
#include "edit/motion.h"
#include "edit/region.h"
#include "files/dired.h"
#include "frontend/input_queue.h"
#include "frontend/popup_menu.h"
#include "minibuffer/echo.h"
#include "minibuffer/enable.h"

namespace quern {
namespace {

constexpr const char* DRAG_HINT = "Left-drag for select/copy; Shift left-drag for select/kill.";

MouseState& ms() { return ed().mouse; }

// The next word of the queued event: keys up to a blank. Empty when the
// queue runs out first.
std::string take_word() {
  std::string word;
  for (int k; (k = take_key()) >= 0;) {
    if (k == ' ') return word;
    if (k < 0x20 || k > 0x7E || word.size() >= 16) return {};
    word += static_cast<char>(k);
  }
  return {};
}

// Row -1 is a move above the grid (a drag leaving it at the top).
bool take_cell(int& row, int& col) {
  const std::string cell = take_word();
  return std::sscanf(cell.c_str(), "%d,%d", &row, &col) == 2 && row >= -1 && col >= 0;
}

bool has_cell(const std::string& event) { return event != "ma" && event != "mt"; }

// The window whose text rows (or, with `modeLine`, whose mode line) hold `row`.
EditorWindow* window_at(int row, bool& modeLine) {
  for (EditorWindow* wp = ed().text.wheadp; wp; wp = wp->next) {
    if (row >= wp->topRow && row < wp->topRow + wp->rows) {
      modeLine = false;
      return wp;
    }
    if (row == wp->topRow + wp->rows) {
      modeLine = true;
      return wp;
    }
  }
  return nullptr;
}

// Puts the dot of `wp` on the cell; rows past the buffer's end go to its
// last line, columns past a line's end to that end.
void move_dot_to(EditorWindow* wp, int row, int col) {
  row = std::clamp(row - wp->topRow, 0, std::max(0, wp->rows - 1));
  Line* header = wp->buffer->headerLine;
  Line* lp = wp->topLine;
  for (int i = 0; i < row && lp != header && lp->next != header; ++i) lp = lp->next;
  if (lp == header) lp = header->prev == header ? header : header->prev;
  wp->dotLine = lp;
  wp->dotOffset = lp == header ? 0 : offset_for_column(lp, wp->leftColumn + static_cast<int64_t>(col));
  wp->flags |= WF_MOVE;
}

bool is_list_buffer(const Buffer* bp) { return (bp->flags & BF_TEMPORARY) != 0; }

int button_down(const std::string& event, int row, int col) {
  MouseState& m = ms();
  if (selection_active()) selection_end();
  bool modeLine = false;
  EditorWindow* wp = window_at(row, modeLine);
  if (!wp) return FALSE;
  m.reset_drag();
  m.dragging = true;
  m.window = wp;
  m.startRow = m.lastRow = row;
  m.startCol = m.lastCol = col;
  m.shiftDrag = event == "sl";
  if (modeLine) {
    m.modeLineDrag = true;
    return TRUE;
  }
  make_current(wp);
  move_dot_to(wp, row, col);
  if (!is_list_buffer(wp->buffer)) echo_message(DRAG_HINT);
  return TRUE;
}

int drag_mode_line(int row) {
  MouseState& m = ms();
  const int delta = row - m.lastRow;
  if (delta == 0) return TRUE;
  if (!m.window->next) {
    echo_message("Impossible change.");
    return FALSE;
  }
  EditorWindow* was = ed().text.curwp;
  make_current(m.window);
  const int status = delta > 0 ? enlarge_window(FF_RAND, delta) : shrink_window(FF_RAND, -delta);
  if (status == TRUE) m.lastRow = row;
  make_current(was);
  return status;
}

int drag_move(int row, int col) {
  MouseState& m = ms();
  if (!m.dragging) return FALSE;
  if (m.modeLineDrag) return drag_mode_line(row);
  EditorWindow* wp = m.window;
  // Above or below the window's text the window scrolls on the front end's
  // ticks ("mt") until the pointer comes back or the button is released.
  const int direction = row < wp->topRow ? -1 : row >= wp->topRow + wp->rows ? 1 : 0;
  if (direction != m.autoScroll) m.autoTicks = 0;
  m.lastCol = col;
  m.autoScroll = direction;
  // Outside the drag's window the dot stays; the selection ends at its edge.
  if (wp != ed().text.curwp || direction != 0) return TRUE;
  if (!m.markSet) {
    set_mark_command(FF_RAND, 1);
    m.markSet = true;
  }
  move_dot_to(wp, row, col);
  m.moved = true;
  selection_start(SELECT_DRAG);
  return TRUE;
}

int drag_end(bool aborted, int row, int col, bool withCell) {
  MouseState& m = ms();
  if (!m.dragging) return TRUE;
  if (aborted) ed().fe().beep();
  const bool modeLineDrag = m.modeLineDrag;
  EditorWindow* wp = m.window;
  const bool shift = m.shiftDrag;
  int status = TRUE;
  if (modeLineDrag && withCell && !aborted) {
    status = drag_mode_line(row);
  } else if (!modeLineDrag) {
    bool modeLine = false;
    EditorWindow* at = withCell ? window_at(row, modeLine) : wp;
    if (at != wp) {
      echo_message("Different window.");
    } else {
      if (withCell && wp == ed().text.curwp && row >= wp->topRow && row < wp->topRow + wp->rows &&
          (row != m.startRow || col != m.startCol)) {
        if (!m.markSet) set_mark_command(FF_RAND, 1);
        move_dot_to(wp, row, col);
        m.moved = true;
      }
      // A drag that came back to where it started (or past a line's end)
      // has no region to copy.
      const EditorWindow* cw = ed().text.curwp;
      const bool empty = cw->markLine == cw->dotLine && cw->markOffset == cw->dotOffset;
      if (m.moved && !aborted && !empty) {
        const bool clip = ed().edit.clipboardActive;
        if (shift)
          status = clip ? kill_region_to_clipboard(FF_RAND, 1) : kill_region(FF_RAND, 1);
        else
          status = clip ? copy_region_to_clipboard(FF_RAND, 1) : copy_region_as_kill(FF_RAND, 1);
        if (shift) selection_end();
      }
    }
  }
  m.reset_drag();
  return status;
}

// One auto-scroll tick: a line a tick for seven ticks, then one more line
// on each tick, never a whole window.
int auto_scroll_tick() {
  MouseState& m = ms();
  EditorWindow* wp = m.window;
  if (!m.dragging || m.modeLineDrag || m.autoScroll == 0 || wp != ed().text.curwp) return TRUE;
  ++m.autoTicks;
  int step = m.autoTicks <= 7 ? 1 : m.autoTicks - 6;
  if (step >= wp->rows) step = std::max(1, wp->rows - 1);
  if (!m.markSet) {
    set_mark_command(FF_RAND, 1);
    m.markSet = true;
  }
  const int status = m.autoScroll < 0 ? scroll_one_line_down(FF_RAND | FF_ARG, step)
                                   : scroll_one_line_up(FF_RAND | FF_ARG, step);
  // The selection follows to the edge the pointer left by.
  move_dot_to(wp, m.autoScroll < 0 ? wp->topRow : wp->topRow + wp->rows - 1, m.lastCol);
  m.moved = true;
  selection_start(SELECT_DRAG);
  return status;
}

int double_click(int row, int col) {
  bool modeLine = false;
  EditorWindow* wp = window_at(row, modeLine);
  if (!wp) return FALSE;
  make_current(wp);
  if (modeLine) return delete_other_windows(FF_RAND, 1);
  move_dot_to(wp, row, col);
  if (uses_dired_keys(wp->buffer)) return dired_find_file(0, 1);
  if (ms().doubleClickSelectsWord) {
    // The mark at the start of the word under the dot, the dot past its end.
    const Line* lp = wp->dotLine;
    if (lp == wp->buffer->headerLine) return FALSE;
    int32_t start = wp->dotOffset, end = wp->dotOffset;
    while (start > 0 && is_word(lp->get(start - 1))) --start;
    while (end < lp->used && is_word(lp->get(end))) ++end;
    wp->dotOffset = start;
    set_mark_command(FF_RAND, 1);
    wp->dotOffset = end;
    wp->flags |= WF_MOVE;
    return TRUE;
  }
  echo_message("Mouse setting mark...");
  return set_mark_command(0, 1);
}

int right_click(int row, int col) {
  if (!ms().pastesToDot && !ed().dispatch.promptActive) {
    bool modeLine = false;
    EditorWindow* wp = window_at(row, modeLine);
    if (wp && !modeLine) {
      make_current(wp);
      move_dot_to(wp, row, col);
    }
  }
  const int status = run_command_by_name("yank-from-clipboard", FF_MENU, 1);
  return status < 0 ? FALSE : status;
}

}  // namespace

int percent_mouse(int flags, int n) {
  const std::string event = take_word();
  int row = 0, col = 0;
  const bool withCell = has_cell(event) && take_cell(row, col);
  if (event.empty() || (has_cell(event) && !withCell)) return TRUE;
  const bool ending = event == "lu" || event == "ma" || event == "mt";
  if (!ending && ed().dispatch.macroDefining) {
    echo_message("Not inside macro definition.");
    return FALSE;
  }
  if (ed().dispatch.promptActive && !ending) return TRUE;
  // The popup menu takes the plain click of its button.
  const PopupButton popup = popup_state().button;
  if ((event == "l" && popup == PopupButton::Left) || (event == "r" && popup == PopupButton::Right)) {
    if (selection_active()) selection_end();
    return popup_menu(FF_RAND, 1);
  }
  if (event == "l" || event == "sl" || event == "cl") return button_down(event, row, col);
  if (event == "mv") return drag_move(row, col);
  if (event == "lu") return drag_end(false, row, col, true);
  if (event == "ma") return drag_end(true, row, col, false);
  if (event == "dl") return double_click(row, col);
  if (event == "r" || event == "cr") return right_click(row, col);
  if (event == "mt") return auto_scroll_tick();
  return TRUE;
}

int set_doubleclick(int flags, int n) {
  return ask_enable("Double click selects word %sabled.", ms().doubleClickSelectsWord);
}

int toggle_mouse_paste_where(int flags, int n) {
  MouseState& m = ms();
  m.pastesToDot = !m.pastesToDot;
  echo_message("Mouse pastes to %s", {m.pastesToDot ? "dot." : "x,y position."});
  return TRUE;
}

}  // namespace quern
