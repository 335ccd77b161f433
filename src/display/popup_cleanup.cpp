// After each command: the pop-up windows and temporary buffers it made go
// away, and the current window gets its view back.
#include "core/buffer.h"
#include "core/buffer_commands.h"
#include "display/window.h"
#include "minibuffer/echo.h"

namespace quern {
namespace {

void make_current(EditorWindow* wp) {
  ed().text.curwp = wp;
  ed().text.curbp = wp->buffer;
}

// Deletes the first pop-up window showing `bp` (any buffer when null).
bool delete_popup_showing(Buffer* bp) {
  for (EditorWindow* wp = ed().text.wheadp; wp; wp = wp->next) {
    if (!wp->popup || (bp && wp->buffer != bp)) continue;
    make_current(wp);
    echo_message("Clearing buffer %s", {wp->buffer->name});
    if (!bp) buffer_show(wp->buffer, wp, WF_FORCE | WF_HARD | WF_MODE);
    if (delete_window(FF_RAND, 1) != TRUE) wp->popup = false;  // never the last window
    return true;
  }
  return false;
}

// Kills the first temporary buffer after `from` (from the head when null);
// false when there is none left to try. A buffer that could not be killed
// is passed over, so the walk always ends.
bool kill_next_temporary(Buffer*& from) {
  for (Buffer* bp = from ? from->next : ed().text.bheadp; bp; bp = bp->next) {
    if (!(bp->flags & BF_TEMPORARY)) continue;
    while (delete_popup_showing(bp)) {
    }
    // A generated list is never worth a question about unsaved changes.
    bp->flags &= static_cast<uint8_t>(~BF_CHANGED);
    // Killed (no question can keep it now): start again from the head.
    from = buffer_kill(bp, 0) == TRUE ? nullptr : bp;
    return true;
  }
  return false;
}

}  // namespace

void popup_cleanup() {
  TextState& t = ed().text;
  if (t.popupWindows == 0 && t.popupBuffers == 0) return;
  std::string current = t.curbp->name;
  Buffer* from = nullptr;
  while (kill_next_temporary(from)) {
  }
  if (Buffer* bp = buffer_find(current, false)) {
    if (t.curwp->buffer != bp) buffer_show(bp, t.curwp, WF_FORCE | WF_HARD | WF_MODE);
    t.curbp = t.curwp->buffer;
  } else {
    t.curbp = t.curwp->buffer;
  }
  while (delete_popup_showing(nullptr)) {
  }
  buffer_show(t.curbp, t.curwp, WF_FORCE | WF_HARD | WF_MODE);
  t.popupWindows = 0;
  t.popupBuffers = 0;
  window_restore_view(t.curwp);
}

}  // namespace quern
