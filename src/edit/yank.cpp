// yank, yank-pop and set-kill-ring.
#include "edit/yank.h"

#include <algorithm>
#include <string>

#include "core/buffer.h"
#include "core/editor.h"
#include "core/kill.h"
#include "core/line.h"
#include "core/undo.h"
#include "edit/answer.h"
#include "edit/region.h"
#include "minibuffer/echo.h"

namespace quern {

// Any selection handled by pending_delete goes first, inside the same undo group as the insertion;
// the line count from kill_copy_out then drives the undo record, the scrolling and the message.
int yank(int flags, int n) {
  TextState& t = ed().text;
  Buffer* bp = t.curbp;
  EditorWindow* wp = t.curwp;
  if (!buffer_may_change(bp)) return FALSE;
  UndoGroup group;
  if (pending_delete() != TRUE) return FALSE;
  // With an empty kill, undo_begin is not called, so there is no record to complete or discard
  // below.
  bool recording = kill_length() > 0 && undo_begin();
  int64_t lines = 0;
  int status = kill_copy_out(1, &lines);
  if (recording) {
    if (status == TRUE)
      undo_add(nullptr, lines);
    else
      undo_discard(bp, true);
  }
  if (status == TRUE) {
    if (flags & FF_ARG) {
      // The point before the text, the mark after it.
      std::swap(wp->dotLine, wp->markLine);
      std::swap(wp->dotOffset, wp->markOffset);
      wp->flags |= WF_MOVE;
    } else if (wp->topLine == wp->dotLine) {
      // Keep the yanked text in view.
      Line* top = wp->topLine;
      // The point ended on the window's top line, so the text before it is out of view. Three
      // yanked lines move the top back three, or fewer if the buffer's first line comes sooner.
      for (int64_t i = 0; i < lines && top->prev != bp->headerLine; ++i) top = top->prev;
      wp->topLine = top;
      wp->flags |= WF_HARD;
    }
  }
  // CF_YANK is what yank_pop looks for in lastFlags, so a pop can follow a yank or another pop.
  ed().dispatch.thisFlags |= CF_YANK | CF_CHANGE | CF_REGION;
  if (status == TRUE) {
    if (lines > 0)
      echo_message("Yanked %ld lines", {static_cast<long long>(lines)});
    else
      echo_message("Yanked chars..");
  }
  return status;
}

int yank_pop(int flags, int n) {
  DispatchState& d = ed().dispatch;
  // The previous yank is taken out through undo, so popping cannot work without it.
  if (ed().undo.threshold <= 0) {
    echo_message("Yank-pop needs undo enabled (meta-x %s)", {"undo-high-threshold"});
    return FALSE;
  }
  if (!(d.lastFlags & CF_YANK)) {
    if (d.yarrow) {
      echo_message("Previous command was not a yank");
      return FALSE;
    }
    return yank(flags | FF_RAND, n);
  }
  Buffer* bp = ed().text.curbp;
  if (!buffer_may_change(bp)) return FALSE;
  if (d.macroDefining || ed().echo.answersFromQueue || ed().macro.playing) {
    echo_message("Not inside macro definition.");
    return FALSE;
  }
  // Take out the text of the previous yank (its own record only: a
  // selection it replaced stays replaced), then yank the next older kill in
  // the same undo group.
  const UndoRecord* top = undo_top(bp);
  // Read before undo_steps runs, so that it is the group of the yank being replaced; 0 if there is
  // no record.
  int64_t tag = top ? top->group : 0;
  int status = undo_steps(1, false);
  if (status != TRUE) {
    beep();
    return status;
  }
  if (!kill_rotate()) {
    echo_message("Internal error - no yanks in ring buffer!??");
    return FALSE;
  }
  UndoGroup group(tag);
  // Flags of 0 leave out the FF_ARG swap, so the point is not exchanged with the mark.
  return yank(0, 1);
}

int set_kill_ring(int flags, int n) {
  KillState& k = ed().kill;
  int64_t value = n;
  if (!(flags & FF_ARG)) {
    std::string answer;
    int status = answer_read("Kill Ring max (%d):", 32, answer, {k.maximum});
    if (status != TRUE) return status;
    if (!answer_number(answer, value)) return FALSE;
  }
  int status = TRUE;
  // Out-of-range sizes are clamped and still stored, but FALSE is returned: 1 becomes 2, 25
  // becomes 20.
  if (value <= 1 || value > 20) {
    value = value <= 1 ? 2 : 20;
    status = FALSE;
  }
  k.maximum = static_cast<int>(value);
  echo_message("Kill Ring max set to %d ", {k.maximum});
  return status;
}

}  // namespace quern
