// Killing buffers: the replacement every window gets, and the two commands.
#include <string>

#include "core/buffer.h"
#include "core/buffer_commands.h"
#include "core/editor.h"
#include "files/visit.h"
#include "minibuffer/echo.h"
#include "minibuffer/prompt.h"

namespace quern {
namespace {

constexpr int NAME_ANSWER_SIZE = 512;
constexpr int SHOW_FLAGS = WF_FORCE | WF_HARD | WF_MODE;

// What the windows of a killed buffer show instead: the buffer they showed
// before, else the first buffer a user works in (the buffer list counts),
// else "*scratch*". Null when there is none to give; the reason is shown.
Buffer* replacement_for(Buffer* bp) {
  TextState& t = ed().text;
  if (bp->altBuffer && bp->altBuffer != bp) return bp->altBuffer;
  Buffer* found = nullptr;
  for (Buffer* b = t.bheadp; b && !found; b = b->next) {
    // A temporary buffer goes itself after the command: it is passed over.
    if (b == bp || (b->flags & BF_TEMPORARY)) continue;
    if (b->name == BUFFER_LIST_NAME || !(b->stateFlags & BF_INTERNAL)) found = b;
  }
  if (!found) {
    if (bp->name == SCRATCH_NAME) {
      for (EditorWindow* wp = t.wheadp; wp; wp = wp->next)
        if (wp->buffer == bp) wp->flags |= WF_HARD;
      echo_message("Can't delete buffer.");
      return nullptr;
    }
    found = buffer_find(SCRATCH_NAME, true);
    if (!found) {
      echo_message("Can't create %s", {SCRATCH_NAME});
      return nullptr;
    }
  }
  // Switching there offers no default that is gone.
  if (!found->altBuffer || found->altBuffer == bp) found->altBuffer = found;
  return found;
}

// Every window of `bp` shows `rep`; when `bp` was current, `rep` becomes
// current in the last window that showed `bp`.
void replace_in_windows(Buffer* bp, Buffer* rep) {
  TextState& t = ed().text;
  const bool wasCurrent = t.curbp == bp;
  Buffer* keptAlt = rep->altBuffer;
  EditorWindow* lastShowing = nullptr;
  for (EditorWindow* wp = t.wheadp; wp; wp = wp->next) {
    if (wp->buffer != bp) continue;
    buffer_show(rep, wp, SHOW_FLAGS);
    rep->altBuffer = keptAlt;
    lastShowing = wp;
  }
  if (!wasCurrent) return;
  t.curwp = lastShowing ? lastShowing : t.wheadp;
  buffer_show(rep, t.curwp, SHOW_FLAGS);
  rep->altBuffer = keptAlt;
  t.curbp = rep;
}

}  // namespace

int buffer_kill(Buffer* bp, int flags) {
  int status = buffer_clear(flags, bp);
  // Kept on the user's answer: nothing failed. A lock is a failure.
  if (status == ABORT) return TRUE;
  if (status != TRUE) return status;
  Buffer* rep = replacement_for(bp);
  if (!rep) return FALSE;
  replace_in_windows(bp, rep);
  // Also removes the buffer's incremental copy and rewrites the journal.
  buffer_remove(bp);
  // A failed read reports itself; the kill is done all the same.
  read_deferred_file(ed().text.curbp);
  ed().dispatch.thisFlags |= CF_BUFLIST;
  return TRUE;
}

int kill_buffer(int flags, int n) {
  TextState& t = ed().text;
  Buffer* bp = t.curbp;
  if (flags & FF_MENU) {
    if (ask_question(flags, format_message("Kill buffer '%s'", {bp->name}), false, false) != MB_YES) return ABORT;
    return buffer_kill(bp, flags);
  }
  std::string answer;
  int status = read_string_completing("Kill buffer: (default %s) ", answer, NAME_ANSWER_SIZE, COMPLETE_BUFFER,
                                      {bp->name});
  if (status == PROMPT_ABORTED) return ABORT;
  // An empty queued answer (macro, evaluator) takes the default as well.
  if (!answer.empty()) bp = buffer_find(answer, false);
  if (!bp) {
    echo_message("No such buffer.");
    return FALSE;
  }
  return buffer_kill(bp, flags);
}

int kill_current_buffer(int flags, int n) { return buffer_kill(ed().text.curbp, flags); }

}  // namespace quern
