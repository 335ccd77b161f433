// Centring lines between the left edge and the fill column.
#include "edit/center.h"

#include "core/buffer.h"
#include "core/editor.h"
#include "core/line.h"
#include "core/undo.h"
#include "display/display.h"

namespace quern {
namespace {

bool is_blank(uint8_t c) { return c == ' ' || c == '\t'; }

}  // namespace

int center_point_line() {
  EditorWindow* wp = ed().text.curwp;
  Line* lp = wp->dotLine;
  if (lp->used == 0) return TRUE;
  undo_begin();
  // Trailing blanks go first, so that the length used for centring below counts the text alone.
  int32_t end = lp->used;
  int32_t from = end;
  while (from > 0 && is_blank(lp->get(from - 1))) --from;
  if (from < end) {
    wp->dotOffset = from;
    if (line_delete(end - from, KILL_NONE, false) != TRUE) return FALSE;
  }
  lp = wp->dotLine;
  int32_t lead = 0;
  while (lead < lp->used && is_blank(lp->get(lead))) ++lead;
  wp->dotOffset = 0;
  if (lead > 0 && line_delete(lead, KILL_NONE, false) != TRUE) return FALSE;
  // Half of the free room goes in front. With a fill column of 70 and 20 bytes of text, room is 50
  // and 25 spaces are inserted. A room of 1 would halve to nothing, and text as long as the fill
  // column or longer stays at the left edge.
  int64_t room = static_cast<int64_t>(ed().text.curbp->fillColumn) - wp->dotLine->used;
  if (room > 1 && line_insert_chars(room / 2, ' ') != TRUE) return FALSE;
  return TRUE;
}

int center_line(int flags, int n) {
  Buffer* bp = ed().text.curbp;
  if (!buffer_may_change(bp)) return FALSE;
  EditorWindow* wp = ed().text.curwp;
  UndoGroup group(!(flags & FF_RAND));
  int status = TRUE;
  for (int i = 0; i < n && status == TRUE; ++i) {
    status = center_point_line();
    // The header line ends the circular list and holds no text, so the point stays on the last
    // line.
    if (wp->dotLine->next == bp->headerLine) break;
    wp->dotLine = wp->dotLine->next;
    wp->dotOffset = 0;
  }
  wp->flags |= WF_MOVE;
  mark_windows(WF_HARD);
  return status;
}

}  // namespace quern
