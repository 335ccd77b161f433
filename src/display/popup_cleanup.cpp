// After each command: the pop-up windows and temporary buffers it made go
// away, and the current window gets its view back.
#include "core/buffer.h"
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

// What an ordinary window that showed a temporary buffer shows instead: the
// buffer it showed before, else the first buffer a user works in.
Buffer* replacement_for(Buffer* bp) {
  if (bp->altBuffer && bp->altBuffer != bp) return bp->altBuffer;
  for (Buffer* other = ed().text.bheadp; other; other = other->next)
    if (other != bp && !(other->flags & BF_TEMPORARY) &&
        (other->name == "*Buffer List*" || !(other->stateFlags & BF_INTERNAL)))
      return other;
  return buffer_find("*scratch*", true);
}

// Gives every window that still shows `bp` another buffer; false when there
// is none to give.
bool replace_in_windows(Buffer* bp) {
  Buffer* other = nullptr;
  for (EditorWindow* wp = ed().text.wheadp; wp; wp = wp->next) {
    if (wp->buffer != bp) continue;
    if (!other) other = replacement_for(bp);
    if (!other || other == bp) return false;
    Buffer* keptAlt = other->altBuffer;
    buffer_show(other, wp, WF_FORCE | WF_HARD | WF_MODE);
    other->altBuffer = keptAlt;
  }
  return true;
}

}  // namespace

void popup_cleanup() {
  TextState& t = ed().text;
  if (t.popupWindows == 0 && t.popupBuffers == 0) return;
  std::string current = t.curbp->name;
  for (bool again = true; again;) {
    again = false;
    for (Buffer* bp = t.bheadp; bp; bp = bp->next) {
      if (!(bp->flags & BF_TEMPORARY)) continue;
      while (delete_popup_showing(bp)) {
      }
      // An ordinary window that shows it gets its own buffer back.
      if (!replace_in_windows(bp)) continue;
      buffer_remove(bp);
      again = true;
      break;
    }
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
