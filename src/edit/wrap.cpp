// Wrapping while typing in the fill modes: a word that passes the fill column
// moves to a new line.
#include <algorithm>

#include "core/buffer.h"
#include "core/editor.h"
#include "core/line.h"
#include "core/undo.h"
#include "dispatch/loop.h"
#include "display/display.h"
#include "edit/fill.h"
#include "edit/insdel.h"

namespace quern {
namespace {

bool is_blank(uint8_t c) { return c == ' ' || c == '\t'; }

int64_t indentation_column(const Line* lp) {
  int32_t i = 0;
  while (i < lp->used && is_blank(lp->get(i))) ++i;
  return display_column(lp, i);
}

// Breaks the point's line at the last blank before the fill column when the
// point has passed it. The point keeps its distance from the line's end.
// A line with no blank to break at stays as it is.
int wrap_point_line(int64_t indentCol, bool indentMode) {
  Buffer* bp = ed().text.curbp;
  EditorWindow* wp = ed().text.curwp;
  Line* lp = wp->dotLine;
  const int64_t fill = bp->fillColumn;
  if (display_column(lp, wp->dotOffset) < fill || lp->used == 0) return TRUE;
  int32_t cand = 0;
  int64_t col = 0;
  while (cand < wp->dotOffset && cand < lp->used && !(is_blank(lp->get(cand)) && col >= fill)) {
    col += char_width(lp, cand, col);
    cand = char_next(lp, cand);
  }
  cand = std::min(cand, lp->used - 1);
  while (cand > 0 && !(is_blank(lp->get(cand)) && cand < fill)) --cand;
  int32_t nonBlank = 0;
  while (nonBlank < cand && is_blank(lp->get(nonBlank))) ++nonBlank;
  if (nonBlank >= cand) return TRUE;  // no place to break
  int32_t fromEnd = lp->used - wp->dotOffset;
  int32_t from = cand, to = cand;
  while (from > 0 && is_blank(lp->get(from - 1))) --from;
  while (to < lp->used && is_blank(lp->get(to))) ++to;
  bool recording = undo_begin();
  wp->dotOffset = from;
  if (line_delete(to - from, KILL_NONE, false) != TRUE) return FALSE;
  if (line_newline() != TRUE) return FALSE;
  if (recording) undo_add(nullptr, 1);
  wp->leftColumn = 0;
  if (indentMode && insert_indentation(indentCol) != TRUE) return FALSE;
  wp->dotOffset = std::max(0, wp->dotLine->used - fromEnd);
  wp->flags |= WF_MOVE;
  return TRUE;
}

}  // namespace

int insert_with_wrap(int flags, int n) {
  Buffer* bp = ed().text.curbp;
  EditorWindow* wp = ed().text.curwp;
  if (!(flags & FF_RAND) && !buffer_may_change(bp)) return FALSE;
  if (display_column(wp->dotLine, wp->dotOffset) < bp->fillColumn) return self_insert_command(flags, n);
  if (n < 0) return FALSE;
  bool indentMode = has_mode(bp, MAP_INDENT);
  int64_t indentCol = indentation_column(wp->dotLine);
  UndoGroup group;
  // The typed character goes in first, so it is never lost; then the line
  // breaks before the word that passed the fill column.
  if (n > 0) {
    if (!undo_begin()) undo_discard(bp, false);
    int status = self_insert_command(flags | FF_RAND, n);
    if (status != TRUE) return status;
  }
  return wrap_point_line(indentCol, indentMode);
}

int insert_newline_with_wrap(int flags, int n) {
  Buffer* bp = ed().text.curbp;
  EditorWindow* wp = ed().text.curwp;
  if (!buffer_may_change(bp) || n < 0) return FALSE;
  bool indentMode = has_mode(bp, MAP_INDENT);
  UndoGroup group;
  int status = wrap_point_line(indentation_column(wp->dotLine), indentMode);
  if (status != TRUE) return status;
  for (int i = 0; i < n && status == TRUE; ++i) {
    int64_t col = indentation_column(wp->dotLine);
    status = newline(0, 1);
    if (status == TRUE && indentMode) {
      delete_horizontal_space(FF_RAND, 1);
      status = insert_indentation(col);
    }
  }
  return status;
}

}  // namespace quern
