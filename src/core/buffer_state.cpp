// Commands that switch a buffer's states: read-only, changed, the file's
// write permission; and the one that names its file.
#include "core/buffer_state.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/buffer.h"
#include "core/editor.h"
#include "core/status.h"
#include "core/undo.h"
#include "display/display.h"
#include "files/incremental.h"
#include "minibuffer/echo.h"

namespace quern {

int toggle_read_only(int flags, int n) {
  Buffer* bp = ed().text.curbp;
  if (bp->lockFlags & LOCK_JOB) {
    echo_message("Buffer locked by thread.");
    return FALSE;
  }
  // Generated lists carry this flag, so their read-only state cannot be switched by hand.
  if (bp->stateFlags & BF_INTERNAL) {
    echo_message("Can't change state of buffer.");
    return FALSE;
  }
  bp->flags ^= BF_READONLY;
  ed().dispatch.thisFlags |= CF_STATE;
  return TRUE;
}

int toggle_file_read_only(int flags, int n) {
  Buffer* bp = ed().text.curbp;
  struct stat st {};
  const char* path = bp->fileName.c_str();
  // The order matters: stat runs only for a named file, and st is read only after stat succeeded.
  // Directories and devices are refused.
  bool ok = !bp->fileName.empty() && stat(path, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    // Only the owner's write bit flips: 0644 becomes 0444, and 0444 becomes 0644.
    mode_t mode = (st.st_mode & S_IWUSR) ? st.st_mode & ~S_IWUSR : st.st_mode | S_IWUSR;
    // st_mode also holds the file type; the mask leaves just the permission bits for chmod.
    ok = chmod(path, mode & 07777) == 0;
  }
  if (!ok) {
    echo_message("Can't change readonly state on file.");
    return FALSE;
  }
  // The buffer follows what this process may really do, not the bit just set: root can still write
  // a 0444 file, so its buffer stays writable.
  if (access(path, W_OK) == 0)
    bp->flags &= static_cast<uint8_t>(~BF_READONLY);
  else
    bp->flags |= BF_READONLY;
  ed().dispatch.thisFlags |= CF_STATE;
  mark_windows(WF_MODE);
  return TRUE;
}

int toggle_modified_state(int flags, int n) {
  Buffer* bp = ed().text.curbp;
  if (!buffer_may_change(bp)) return FALSE;
  for (Line* lp = bp->headerLine->next; lp != bp->headerLine; lp = lp->next)
    lp->flags &= static_cast<uint8_t>(~LINE_TOUCHED);
  // With FF_RAND the caller sets the state through n, 0 meaning unchanged; otherwise the present
  // state is flipped.
  bool changed = (flags & FF_RAND) ? n != 0 : !(bp->flags & BF_CHANGED);
  if (changed) {
    bp->flags |= BF_CHANGED | BF_EDITED;
  } else {
    bp->flags &= static_cast<uint8_t>(~(BF_CHANGED | BF_EDITED));
    // Nothing is left to recover: this run's copy goes with its journal line.
    autosave_forget_buffer(bp);
    undo_discard(bp, false);
  }
  mark_windows(WF_HARD);
  ed().dispatch.thisFlags |= CF_STATE;
  return TRUE;
}

int show_filename(int flags, int n) {
  echo_message("Filename: %s", {ed().text.curbp->fileName});
  return TRUE;
}

}  // namespace quern
