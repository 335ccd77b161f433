// Saving: save-buffer and its relatives, write-file and write-region.
#include "files/save.h"

#include <string>

#include "core/buffer.h"
#include "core/editor.h"
#include "core/undo.h"
#include "files/backup.h"
#include "files/filename.h"
#include "files/filestamp.h"
#include "files/filewrite.h"
#include "files/incremental.h"
#include "files/stale_temps.h"
#include "files/visit.h"
#include "minibuffer/echo.h"
#include "minibuffer/prompt.h"
#include "startup/quit.h"

namespace quern {
namespace {

// What every successful save of the whole buffer leaves behind.
void after_save(Buffer* bp) {
  store_file_time(bp->fileName, bp);
  // Clearing BF_BACKUP means that save_buffer_to_file makes no further backup of this buffer until
  // something sets the flag again. The cast is there because ~ widens the flags to int.
  bp->flags &= static_cast<uint8_t>(~(BF_CHANGED | BF_EDITED | BF_BACKUP));
  // The file holds everything now: this run's copy goes, and its journal line.
  autosave_forget_buffer(bp);
  remove_stale_temps(bp->fileName);
  undo_mark_saved(bp);
  ed().dispatch.thisFlags |= CF_STATE;
  for (EditorWindow* wp = ed().text.wheadp; wp; wp = wp->next) {
    if (wp->buffer == bp) wp->flags |= WF_MODE;
    // Touched lines are shown in their own colour: they all went back to normal.
    if (ed().display.showTouched) wp->flags |= WF_HARD;
  }
}

// Turns a question's answer into a command status. Whatever is neither yes nor cancel, a plain no
// included, becomes FALSE.
int status_of_answer(int answer) { return answer == MB_YES ? TRUE : (answer == MB_CANCEL ? ABORT : FALSE); }

// Does the work of write-file, write-region and write_unnamed, always on the current buffer. A
// whole write makes the buffer adopt the path and marks it saved; a region write changes neither
// its name nor its changed flag.
int write_common(int flags, bool region) {
  Buffer* bp = ed().text.curbp;
  if (bp->lockFlags & LOCK_JOB) {
    echo_message("Buffer locked by thread.");
    return FALSE;
  }
  std::string path;
  // FF_RAND reuses the buffer's own name without a prompt and also skips the read-only question
  // below. For a buffer without a name it skips only that question, which is how write_unnamed
  // still gets its prompt.
  if ((flags & FF_RAND) && !bp->fileName.empty()) {
    path = bp->fileName;
  } else {
    std::string start = bp->fileName.empty() ? current_directory_prefix() : bp->fileName;
    int status = ask_file_name("Write file: ", start, path);
    if (status != TRUE) return status;
  }
  if (!not_a_directory(path)) return FALSE;
  if (!(flags & FF_RAND) && (bp->flags & BF_READONLY)) {
    if (ask_question(flags, "Buffer is marked read-only, continue", false, false) != MB_YES) return FALSE;
    // Writing a region leaves the buffer as it is.
    if (!region) bp->flags &= static_cast<uint8_t>(~BF_READONLY);
  }
  // A whole write gives this buffer the path as its name, so another buffer holding the same file
  // would leave two buffers on one file. A region write adopts no name and needs no such check.
  if (!region) {
    Buffer* other = find_file_buffer(path);
    if (other && other != bp &&
        ask_question(flags, format_message("'%s' already loaded! Continue", {path}), false, false) != MB_YES) {
      echo_message("Quit.");
      // TRUE is returned although nothing was written. A caller that must know the difference has
      // to look at BF_CHANGED, as write_unnamed does.
      return TRUE;
    }
  }
  if (file_exists(path) && !same_file(bp->fileName, path) &&
      ask_question(flags, "File exists; overwrite", false, false) != MB_YES) {
    echo_message("Quit.");
    return TRUE;
  }
  if (region) {
    TextRange range;
    if (!current_region(range)) return FALSE;
    return write_buffer_to_file(path, bp, &range, false);
  }
  // The buffer is renamed only after the write succeeded, so a failed write leaves it attached to
  // its former file and still marked as changed.
  if (write_buffer_to_file(path, bp, nullptr, true) != TRUE) return FALSE;
  // This must come before after_save, which uses bp->fileName for the file time and for clearing
  // stale temporary files.
  if (path != bp->fileName) {
    bp->fileName = path;
    bp->name = make_buffer_name(path, bp);
  }
  after_save(bp);
  return TRUE;
}

// Saves a buffer that has no file name by asking for one, as write-file
// does, with the buffer shown in the current window meanwhile.
int write_unnamed(Buffer* bp, int flags) {
  TextState& t = ed().text;
  Buffer* before = t.curbp;
  // write_common takes its buffer from curbp, so bp has to be current before the call.
  if (show_buffer_here(bp) != TRUE) return FALSE;
  int status = write_common(flags | FF_RAND, false);
  if (status == TRUE && (bp->flags & BF_CHANGED)) status = FALSE;  // answered "Quit."
  // The former buffer comes back whatever the status was, a cancelled prompt included.
  show_buffer_here(before);
  return status;
}

}  // namespace

int save_buffer_to_file(Buffer* bp, int flags) {
  if (file_changed_on_disk(bp) && ask_yes_or_no("File exists; overwrite") != 1) return FALSE;
  if (!(bp->flags & BF_CHANGED)) {
    echo_message("(No changes need to be saved)");
    return TRUE;
  }
  if (bp->fileName.empty()) {
    echo_message("No file name for %s, use %s", {bp->name, "write-file"});
    return FALSE;
  }
  if (is_read_only_file(bp->fileName)) {
    echo_message("File is read-only; can't save to file.");
    return FALSE;
  }
  // The refusals above come first, so a refused save makes no backup. If the user declines to go
  // on, or the write below fails, BF_BACKUP is left set here and the next save tries a backup
  // again.
  if (ed().files.makeBackups && (bp->flags & BF_BACKUP) && make_backup(bp->fileName) == BackupResult::Failed) {
    int status = status_of_answer(ask_question(flags, "Backup error, save anyway", false, true));
    if (status != TRUE) return status;
  }
  if (write_buffer_to_file(bp->fileName, bp, nullptr, true) != TRUE) return FALSE;
  after_save(bp);
  return TRUE;
}

// A no moves on to the next buffer, while a cancel or a failed save ends the walk; buffers saved
// before that stay saved. With the answers yes, no, cancel for three buffers, the result is asked
// 3, declined true and status ABORT.
SaveSomeResult save_some_buffers_asking(int flags, bool interactive) {
  SaveSomeResult r;
  for (Buffer* bp = ed().text.bheadp; bp; bp = bp->next) {
    if (!buffer_needs_saving(bp)) continue;
    ++r.asked;
    std::string question = bp->fileName.empty() ? format_message("Buffer %s has no file name, save", {bp->name})
                                                : format_message("Save file %s", {bp->fileName});
    int answer = ask_question(flags, question, true, false);
    if (answer == MB_NO) {
      r.declined = true;
      continue;
    }
    int status = answer != MB_YES ? ABORT
                 : bp->fileName.empty() ? write_unnamed(bp, flags)
                                        : save_buffer_to_file(bp, flags);
    if (status != TRUE) {
      r.status = ABORT;
      return r;
    }
  }
  if (r.asked == 0 && interactive) echo_message("(No files need saving)");
  return r;
}

int save_buffer(int flags, int n) { return save_buffer_to_file(ed().text.curbp, flags); }

int write_file(int flags, int n) { return write_common(flags, false); }

int write_region(int flags, int n) { return write_common(flags, true); }

int save_some_buffers(int flags, int n) { return save_some_buffers_asking(flags, true).status; }

// Unlike save_some_buffers_asking, this goes on after a failure or a cancel, so one bad buffer
// does not keep the others from being saved. The result is FALSE if at least one failed.
int save_all_buffers(int flags, int n) {
  bool failed = false;
  int needed = 0;
  for (Buffer* bp = ed().text.bheadp; bp; bp = bp->next) {
    if (!(bp->flags & BF_CHANGED) || (bp->flags & BF_TEMPORARY)) continue;
    int status;
    if (!bp->fileName.empty()) {
      ++needed;
      status = save_buffer_to_file(bp, flags);
    } else if (ed().text.queryOnAllChanged) {
      ++needed;
      status = write_unnamed(bp, flags);
    } else {
      echo_message("Skipping [%s]", {bp->name});
      // A skipped buffer counts as a failure. With one named buffer saved and one unnamed buffer
      // skipped, the command still ends with FALSE.
      failed = true;
      continue;
    }
    if (status != TRUE) {
      failed = true;
      // Let the message be read, unless the user types on (not while
      // start-up runs commands: nobody is watching the screen yet).
      if (ed().text.startupFinished && !input_pending()) ed().fe().wait_input(200);
    }
  }
  if (failed) {
    echo_message("Unable to write all buffers.");
    return FALSE;
  }
  if (needed == 0) echo_message("(No files need saving)");
  return TRUE;
}

int query_save_buffers(int flags, int n) {
  bool& on = ed().text.queryOnAllChanged;
  std::string answer;
  int status = read_string("Query on all changed buffers %sabled. (1 to enable, 0 to disable): ", answer, 3,
                           {on ? "en" : "dis"});
  if (status != PROMPT_ANSWERED) return status == PROMPT_ABORTED ? ABORT : FALSE;
  // `on` is a reference, so this changes the editor's setting itself. Only an answer starting with
  // 1 enables it; anything else disables it.
  on = answer[0] == '1';
  echo_message("Query on all changed buffers %sabled.", {on ? "en" : "dis"});
  return TRUE;
}

}  // namespace quern
