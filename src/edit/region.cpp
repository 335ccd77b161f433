// The region record, killing and copying the region, and pending delete.
#include "edit/region.h"

#include "core/buffer.h"
#include "core/editor.h"
#include "core/kill.h"
#include "core/line.h"
#include "core/undo.h"
#include "display/display.h"
#include "minibuffer/echo.h"

namespace quern {

// Finds the text between point and mark, puts its two ends in order, and deletes, kills or copies
// it. The deleting functions move the point to the region's start and pass its size to
// line_delete, while copying walks the lines and leaves the text alone. Whether the last command
// was a kill decides if the kill buffer is started anew.
int get_region(Region& r, bool quiet) {
  TextState& t = ed().text;
  EditorWindow* wp = t.curwp;
  Line* header = t.curbp->headerLine;
  if (!wp->markLine) {
    if (!quiet) echo_message("No mark in this window");
    return FALSE;
  }
  Line* dot = wp->dotLine;
  int32_t doto = wp->dotOffset;
  Line* mark = wp->markLine;
  int32_t marko = wp->markOffset;
  if (dot == mark) {
    r = {dot, std::min(doto, marko), dot, std::max(doto, marko), static_cast<int64_t>(doto > marko ? doto - marko : marko - doto), 1};
    return TRUE;
  }
  // Walk both ways from the point, a line at a time each, until one meets the mark.
  Line* fwd = dot;
  int64_t fsize = static_cast<int64_t>(dot->used) - doto + 1;  // to the start of the next line
  int64_t flines = 1;
  Line* bwd = dot;
  int64_t bsize = doto;  // from the start of the point's line
  int64_t blines = 1;
  for (;;) {
    bool moved = false;
    if (fwd != header) {
      fwd = fwd->next;
      ++flines;
      moved = true;
      if (fwd == mark) {
        // From offset 2 of a 5-character line to offset 3 of the next: 4 up to the next line's
        // start, plus 3, is 7 over 2 lines.
        r = {dot, doto, mark, marko, fsize + marko, flines};
        return TRUE;
      }
      fsize += static_cast<int64_t>(fwd->used) + 1;
    }
    if (bwd->prev != header && bwd->prev != bwd) {
      bwd = bwd->prev;
      ++blines;
      moved = true;
      bsize += static_cast<int64_t>(bwd->used) + 1;
      if (bwd == mark) {
        // bsize already holds the mark's whole line, so the part before the mark is taken off
        // again.
        r = {mark, marko, dot, doto, bsize - marko, blines};
        return TRUE;
      }
    }
    // Both walks have reached an end of the buffer without meeting the mark.
    if (!moved) break;
  }
  if (!quiet) echo_message("Bug! lost mark");
  return FALSE;
}

// Asks quietly, so the check shows no message. A region of size 0 counts as due too.
bool pending_delete_due() {
  Region r;
  return ed().text.pendingDelete && (ed().display.selectWord & SELECT_KEYBOARD) && get_region(r, true) == TRUE;
}

int pending_delete() {
  TextState& t = ed().text;
  if (!pending_delete_due()) return TRUE;
  Region r;
  get_region(r, true);
  // Comes before the size test, so an empty selection is ended as well.
  selection_end();
  if (r.size == 0) return TRUE;
  // Set up before the point moves to the region's start.
  UndoStartPoint start;
  EditorWindow* wp = t.curwp;
  wp->dotLine = r.first;
  wp->dotOffset = r.firstOffset;
  // Not CF_KILL: replacing a selection must not make the next kill join an
  // older one.
  ed().dispatch.thisFlags |= CF_CHANGE | CF_REGION;
  int status = line_delete(r.size, KILL_NONE, true);
  if (status == TRUE) start.record();
  return status;
}

int delete_region(bool asKill) {
  TextState& t = ed().text;
  DispatchState& d = ed().dispatch;
  if (!buffer_may_change(t.curbp)) return FALSE;
  UndoStartPoint start;
  Region r;
  if (get_region(r) != TRUE) return FALSE;
  t.curwp->dotLine = r.first;
  t.curwp->dotOffset = r.firstOffset;
  // A kill right after another kill adds to the same kill buffer.
  if (asKill && !(d.lastFlags & CF_KILL)) kill_start();
  d.thisFlags |= (asKill ? CF_KILL : 0) | CF_CHANGE | CF_REGION;
  int status = line_delete(r.size, asKill ? KILL_FORWARD : KILL_NONE, true);
  if (status == TRUE) start.record();
  return status;
}

int kill_region(int flags, int n) { return delete_region(true); }

int copy_region_as_kill(int flags, int n) {
  DispatchState& d = ed().dispatch;
  Region r;
  if (get_region(r) != TRUE) return FALSE;
  if (!(d.lastFlags & CF_KILL)) kill_start();
  d.thisFlags |= CF_KILL | CF_CHANGE;
  for (Line* lp = r.first;; lp = lp->next) {
    int32_t from = lp == r.first ? r.firstOffset : 0;
    // On a single-line region both offsets apply; lines in between are taken whole.
    int32_t to = lp == r.last ? r.lastOffset : lp->used;
    int status = kill_insert_bytes(lp->text() + from, to - from, KILL_FORWARD);
    // The last line gets no newline, as the region stops inside it or at its end.
    if (status == TRUE && lp != r.last) status = kill_insert_char('\n', KILL_FORWARD);
    if (status != TRUE) {
      echo_clear();
      return status;
    }
    if (lp == r.last) break;
  }
  echo_message("Region copied.");
  d.thisFlags |= CF_REGION;
  return TRUE;
}

}  // namespace quern
