// Ending the editor: modified buffers are offered for saving first, and
// leaving with unsaved changes is only ever done after the user said so.
#include "startup/quit.h"

#include "core/editor.h"
#include "external/job.h"
#include "files/save.h"
#include "minibuffer/echo.h"

namespace quern {
namespace {

bool any_buffer_needs_saving() {
  for (Buffer* bp = ed().text.bheadp; bp; bp = bp->next)
    if (buffer_needs_saving(bp)) return true;
  return false;
}

int quit_after(int answer) {
  if (answer == MB_YES) {
    ed().dispatch.quitFlag = 1;
    return TRUE;
  }
  return answer == MB_CANCEL ? ABORT : FALSE;
}

}  // namespace

bool buffer_needs_saving(const Buffer* bp) {
  if (!(bp->flags & BF_CHANGED) || (bp->flags & BF_TEMPORARY)) return false;
  return !bp->fileName.empty() || ed().text.queryOnAllChanged;
}

int save_buffers_kill_velm(int flags, int n) {
  if (job_running()) {
    beep();
    if (ask_question(flags, "Background job not completed, really exit", true, false) != MB_YES) return FALSE;
  }
  if (flags & FF_ARG) {
    // With an argument everything is saved without questions.
    if (save_all_buffers(flags, n) != TRUE &&
        ask_question(flags | FF_MENU, "Errors during buffer save, really exit", false, false) != MB_YES)
      return FALSE;
    ed().dispatch.quitFlag = 1;
    return TRUE;
  }
  SaveSomeResult saved = save_some_buffers_asking(flags, false);
  if (saved.status == ABORT) return ABORT;
  if (!saved.declined || !any_buffer_needs_saving()) {
    ed().dispatch.quitFlag = 1;
    return TRUE;
  }
  return quit_after(ask_question(flags, "Some modified buffers exist, really exit", true, false));
}

int kill_velm(int flags, int n) {
  if (!any_buffer_needs_saving()) {
    ed().dispatch.quitFlag = 1;
    return TRUE;
  }
  return quit_after(ask_question(flags, "Really kill", true, false));
}

}  // namespace quern
