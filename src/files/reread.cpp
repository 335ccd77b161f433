// Reading buffers again when their files changed on disk.
#include "files/reread.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/buffer.h"
#include "core/editor.h"
#include "core/line.h"
#include "display/display.h"
#include "edit/motion.h"
#include "files/filename.h"
#include "files/filestamp.h"
#include "files/visit.h"
#include "minibuffer/echo.h"
#include "minibuffer/enable.h"

namespace quern {
namespace {

// The point of `bp`: that of a window showing it, else the one it keeps.
Line* buffer_point(Buffer* bp) {
  for (EditorWindow* wp = ed().text.wheadp; wp; wp = wp->next)
    if (wp->buffer == bp) return wp->dotLine;
  return bp->dotLine;
}

bool point_on_last_line(Buffer* bp) {
  Line* dot = buffer_point(bp);
  return dot == bp->headerLine || dot == bp->headerLine->prev;
}

// The buffer follows the file's write permission. A buffer read only in part
// stays read-only, so that it cannot be saved over the whole file.
void follow_read_only(Buffer* bp) {
  struct stat st {};
  if (::stat(bp->fileName.c_str(), &st) != 0) return;
  if (::access(bp->fileName.c_str(), W_OK) != 0)
    bp->flags |= BF_READONLY;
  else if (!(bp->stateFlags & BF_PARTIAL))
    bp->flags &= static_cast<uint8_t>(~BF_READONLY);
  mark_windows(WF_MODE);
}

void point_to_end() {
  EditorWindow* wp = ed().text.curwp;
  Buffer* bp = wp->buffer;
  Line* last = bp->headerLine->prev;
  wp->dotLine = last;
  wp->dotOffset = last == bp->headerLine ? 0 : last->used;
  wp->flags |= WF_MOVE;
}

// '%' in a name read as a message format would be taken for a directive.
std::string format_safe(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '%') out += '%';
    out += c;
  }
  return out;
}

}  // namespace

bool check_before_edit(Buffer* bp) {
  if (!ed().files.checkTimestamps || !file_changed_on_disk(bp)) return false;
  beep();
  int answer = ask_yes_or_no("File changed on disk! Reread file");
  if (answer == 1) {
    reread_buffer(bp, FF_MENU, false);
    return true;
  }
  if (answer == 2) return true;  // aborted: no edit, and the question comes again
  store_file_time(bp->fileName, bp);
  echo_message("Timestamp synced.");
  return false;
}

int reread_buffer(Buffer* bp, int flags, bool followEnd) {
  TextState& t = ed().text;
  int status = show_buffer_here(bp);
  if (status != TRUE) return status;
  int64_t line = line_number(bp, t.curwp->dotLine);
  if ((bp->flags & BF_CHANGED) && !bp->fileName.empty() &&
      ask_question(flags, format_message("Buffer '%s' modified, re-read", {bp->name}), false, false) != MB_YES)
    return FALSE;
  bool wasReadOnly = bp->flags & BF_READONLY;
  const std::string path = bp->fileName;
  // Already asked: the read step does not ask again. Until the file's text
  // is in, the buffer still counts as changed.
  const uint8_t changed = bp->flags & (BF_CHANGED | BF_EDITED);
  bp->flags &= static_cast<uint8_t>(~(BF_CHANGED | BF_EDITED));
  status = read_step(bp, path, flags, false);
  if (status != TRUE) bp->flags |= changed;
  if (status == ABORT) return status;
  store_file_time(path, bp);
  if (is_read_only_file(path)) bp->flags |= BF_READONLY;
  if (followEnd)
    point_to_end();
  else if (line > 0)
    goto_line_number(line);
  mark_windows(WF_MODE);
  if (wasReadOnly && !(bp->flags & BF_READONLY) && ask_yes_or_no("File not readonly; set readonly") == 1)
    bp->flags |= BF_READONLY;
  return status;
}

int reread_changed(bool autoOnly) {
  TextState& t = ed().text;
  Buffer* before = t.curbp;
  int count = 0;
  int status = TRUE;
  bool endedEarly = false;
  bool shown = false;
  for (Buffer* bp = t.bheadp; bp; bp = bp->next) {
    if (autoOnly && !(bp->stateFlags & BF_AUTOREREAD)) continue;
    if (bp->fileName.empty() || (bp->flags & BF_TEMPORARY)) continue;
    echo_message("Timestamp check: %s", {bp->fileName});
    shown = true;
    follow_read_only(bp);
    if (!file_changed_on_disk(bp)) continue;
    echo_message("Updating %s", {bp->fileName});
    int one = reread_buffer(bp, FF_MENU, autoOnly && point_on_last_line(bp));
    if (one == ABORT) {
      status = ABORT;
      endedEarly = true;
      break;
    }
    if (one != TRUE) {
      if (ask_yes_or_no("Keep re-reading buffers") != 1) {
        status = FALSE;
        endedEarly = true;
        break;
      }
      continue;
    }
    if (is_read_only_file(bp->fileName)) bp->flags |= BF_READONLY;
    ++count;
  }
  if (!endedEarly && t.curbp != before) show_buffer_here(before);
  // Messages of the walk go; one that was there before a walk that had
  // nothing to look at stays.
  if (shown) echo_clear();
  return autoOnly ? count : status;
}

int reread_file(int flags, int n) {
  Buffer* cur = ed().text.curbp;
  std::string path;
  if ((flags & FF_MENU) && !cur->fileName.empty()) {
    // From a menu or the check before an edit: the buffer's own file, unasked.
    path = cur->fileName;
  } else {
    int status = ask_file_name("Reread file: ", cur->fileName, path);
    if (status != TRUE) return status;
  }
  if (!not_a_directory(path)) return FALSE;
  Buffer* bp = find_file_buffer(path);
  if (!bp) {
    echo_message("Failed to find buffer %s!", {path});
    return FALSE;
  }
  return reread_buffer(bp, flags, false);
}

int reread_all_changed_files(int flags, int n) { return reread_changed(false); }

int toggle_check_file_timestamp(int flags, int n) {
  bool& on = ed().files.checkTimestamps;
  on = !on;
  echo_message("Timestamp checking is %sabled during editting.", {on ? "en" : "dis"});
  return TRUE;
}

int set_reread(int flags, int n) {
  Buffer* bp = ed().text.curbp;
  bool on = bp->stateFlags & BF_AUTOREREAD;
  int status = ask_enable("Auto Reread for " + format_safe(bp->name) + " is %sabled.", on);
  if (status != TRUE) return status;
  if (on)
    bp->stateFlags |= BF_AUTOREREAD;
  else
    bp->stateFlags &= static_cast<uint8_t>(~BF_AUTOREREAD);
  return TRUE;
}

}  // namespace quern
