// Rectangles: the display columns between the point and the mark, over the
// lines of the region. The saved rectangle is one text per row, padded with
// spaces to the rectangle's width.
#include "edit/rectangle.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/buffer.h"
#include "core/editor.h"
#include "core/line.h"
#include "core/line_find.h"
#include "core/undo.h"
#include "dispatch/keys.h"
#include "dispatch/macro.h"
#include "display/display.h"
#include "edit/motion.h"
#include "edit/region.h"
#include "minibuffer/echo.h"
#include "minibuffer/prompt.h"

namespace quern {
namespace {

// Maps the display columns between point and mark to byte offsets on each line of the region, then
// copies, blanks, removes or inserts text there. get_rect measures the rectangle, span finds its
// offsets on one line, and rect_op runs the edits in a single loop. Copying and killing leave
// their rows in the editor state, where yank_rectangle reads them. Edits act at the window's
// point, so the loops move the point to a line before changing it.
struct Rect {
  Line* first = nullptr;
  int64_t lines = 0;
  int64_t left = 0;   // first column inside
  int64_t width = 0;  // columns inside
};

EditorWindow* win() { return ed().text.curwp; }
Buffer* buf() { return ed().text.curbp; }

// The edges are sorted by column, whichever end comes first in the text: a point at column 12 and
// a mark at column 4 give left 4 and width 8.
int get_rect(Rect& rect) {
  Region r;
  if (get_region(r) != TRUE) return FALSE;
  EditorWindow* wp = win();
  int64_t a = display_column(wp->dotLine, wp->dotOffset);
  int64_t b = display_column(wp->markLine, wp->markOffset);
  rect = {r.first, r.lines, std::min(a, b), std::max(a, b) - std::min(a, b)};
  return TRUE;
}

// The offsets of the rectangle's columns on `lp`.
void span(const Line* lp, const Rect& rect, int32_t& from, int32_t& to) {
  from = offset_for_column(lp, rect.left);
  to = offset_for_column(lp, rect.left + rect.width);
}

std::string row_of(const Line* lp, const Rect& rect) {
  int32_t from, to;
  span(lp, rect, from, to);
  std::string row(reinterpret_cast<const char*>(lp->text()) + from, static_cast<size_t>(to - from));
  row.resize(static_cast<size_t>(rect.width), ' ');
  return row;
}

enum class Op { Clear, Copy, Delete, Kill, Open, String };

// Pads `lp` (the point's line) with spaces up to column `col`.
int pad_to(Line* lp, int64_t col) {
  int64_t have = display_column(lp, lp->used);
  win()->dotOffset = lp->used;
  return have < col ? line_insert_chars(col - have, ' ') : TRUE;
}

// Kill is a copy of the rows followed by the same deletion as Delete. Copy returns before the undo
// and edit part; `text` matters to String only.
int rect_op(Op op, const std::string& text = {}) {
  Buffer* bp = buf();
  // Copying leaves the text alone, so it skips this check.
  if (op != Op::Copy && !buffer_may_change(bp)) return FALSE;
  Rect rect;
  if (get_rect(rect) != TRUE) return FALSE;
  if (op == Op::Copy || op == Op::Kill) {
    ed().edit.rectangleRows.clear();
    // The number of rows saved so far doubles as the loop counter.
    for (Line* lp = rect.first; static_cast<int64_t>(ed().edit.rectangleRows.size()) < rect.lines; lp = lp->next)
      ed().edit.rectangleRows.push_back(row_of(lp, rect));
    if (op == Op::Copy) {
      ed().dispatch.thisFlags |= CF_CHANGE | CF_REGION;
      return TRUE;
    }
  }
  // A rectangle of no columns leaves the text alone.
  if (rect.width == 0 && (op == Op::Clear || op == Op::Delete || op == Op::Kill)) return TRUE;
  EditorWindow* wp = win();
  // Kept as a number because an edit can replace the Line object that rect.first points to.
  int64_t firstNumber = line_number(bp, rect.first);
  UndoGroup group;
  UndoStartPoint start;
  Line* lp = rect.first;
  int status = TRUE;
  // An edit may move the line to a bigger place; the window's point follows
  // it, so the next line is taken from there.
  for (int64_t i = 0; i < rect.lines && status == TRUE; ++i, lp = wp->dotLine->next) {
    wp->dotLine = lp;
    wp->dotOffset = 0;
    undo_begin();
    int32_t from, to;
    span(lp, rect, from, to);
    switch (op) {
      case Op::Clear:
        // Blanks are written in place and tabs are kept, so the columns right of the rectangle do
        // not shift.
        for (int32_t k = from; k < to; ++k)
          if (lp->get(k) != '\t') lp->text()[k] = ' ';
        if (to > from) {
          // No line_insert or line_delete call is made here, so the line and buffer are marked as
          // changed by hand.
          lp->flags |= LINE_TOUCHED;
          bp->flags |= BF_CHANGED | BF_EDITED;
          line_changed(WF_HARD);
        }
        break;
      case Op::Delete:
      case Op::Kill:
        wp->dotOffset = from;
        if (to > from) status = line_delete(to - from, KILL_NONE, false);
        break;
      case Op::Open:
      // String does not replace the rectangle's columns: the text goes in at the left edge and
      // pushes them right.
      case Op::String: {
        // A line ending at column 3 with the left edge at 8 first gets 5 spaces, so that the
        // insertion starts in the right column.
        if (display_column(lp, lp->used) < rect.left) {
          status = pad_to(lp, rect.left);
          from = lp->used;
        }
        wp->dotOffset = from;
        if (status == TRUE) {
          // With a width of 0 nothing is inserted, though short lines have already been padded to
          // the left edge.
          if (op == Op::Open)
            status = rect.width > 0 ? line_insert_chars(rect.width, ' ') : TRUE;
          else
            status = text.empty() ? TRUE : line_insert_text(text);
        }
        break;
      }
      case Op::Copy:
        break;
    }
  }
  start.record();
  // The first line is looked up afresh, and the point goes to the rectangle's former right edge by
  // column, since byte offsets may have changed.
  Line* back = line_at(bp, firstNumber);
  wp->dotLine = back;
  wp->dotOffset = offset_for_column(back, rect.left + rect.width);
  wp->flags |= WF_MOVE;
  mark_windows(WF_HARD);
  return status;
}

}  // namespace

int clear_rectangle(int flags, int n) { return rect_op(Op::Clear); }
int copy_rectangle(int flags, int n) { return rect_op(Op::Copy); }
int delete_rectangle(int flags, int n) { return rect_op(Op::Delete); }
int kill_rectangle(int flags, int n) { return rect_op(Op::Kill); }
int open_rectangle(int flags, int n) { return rect_op(Op::Open); }

int string_rectangle(int flags, int n) {
  // Asked before the prompt, so nobody types a string for a buffer that refuses changes.
  if (!buffer_may_change(buf())) return FALSE;
  std::string text;
  int status = read_string("string:", text, 126);
  // Only an abort stops the command; an empty answer goes on and merely pads short lines.
  if (status == PROMPT_ABORTED) return ABORT;
  ed().edit.rectangleString = text;
  return rect_op(Op::String, text);
}

// Each saved row goes one line further down at the same column. The rows are kept, so they can be
// yanked again.
int yank_rectangle(int flags, int n) {
  Buffer* bp = buf();
  if (!buffer_may_change(bp)) return FALSE;
  const std::vector<std::string>& rows = ed().edit.rectangleRows;
  if (rows.empty()) return FALSE;
  EditorWindow* wp = win();
  // Taken before the first insertion, which moves the point.
  int64_t column = display_column(wp->dotLine, wp->dotOffset);
  UndoGroup group;
  UndoStartPoint start;
  undo_begin();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (line_insert_text(rows[i]) != TRUE) return FALSE;
    if (i + 1 == rows.size()) break;
    Line* next = wp->dotLine->next;
    // The header line follows the last text line in the ring, so meeting it means there is no line
    // below.
    if (next == bp->headerLine) {
      // At the end of the buffer a new line is made for the next row.
      wp->dotOffset = wp->dotLine->used;
      if (line_newline() != TRUE) return FALSE;
      // The new line is added to the undo record already open, while an existing line gets a
      // record of its own below.
      undo_add(nullptr, 1);
      next = wp->dotLine;
    } else {
      wp->dotLine = next;
      wp->dotOffset = 0;
      undo_begin();
    }
    wp->dotLine = next;
    // With the point at column 5, a new empty line gets 5 spaces before its row goes in.
    if (display_column(next, next->used) < column && pad_to(next, column) != TRUE) return FALSE;
    wp->dotOffset = offset_for_column(wp->dotLine, column);
  }
  start.record();
  wp->flags |= WF_MOVE;
  mark_windows(WF_HARD);
  return TRUE;
}

// Asks again until a key matches a choice. Capitals count as small letters; Ctrl-G, 2 and 0 leave
// with FALSE.
int rectangle(int flags, int n) {
  struct Choice {
    int key;
    int (*command)(int, int);
  };
  static constexpr Choice kChoices[] = {
      {'c', copy_rectangle}, {'d', delete_rectangle}, {'k', kill_rectangle},
      {'o', open_rectangle}, {'s', string_rectangle}, {'y', yank_rectangle},
  };
  for (;;) {
    int key = ask_char("Rectangle c d k o s y: ", 0, 0xFF, false);
    if (key == CTRL('G') || key == 2 || key == 0) return FALSE;
    if (key >= 'A' && key <= 'Z') key += 'a' - 'A';
    for (const Choice& c : kChoices) {
      if (c.key != key) continue;
      // Called before the command runs, with the chosen command rather than this menu.
      macro_replace_last(c.command);
      return c.command(flags, n);
    }
  }
}

}  // namespace quern
