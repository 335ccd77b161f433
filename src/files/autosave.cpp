// The autosave pass, its timer and its settings.
#include "files/autosave.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/editor.h"
#include "display/display.h"
#include "files/incremental.h"
#include "files/journal.h"
#include "files/reread.h"
#include "minibuffer/echo.h"
#include "minibuffer/enable.h"
#include "minibuffer/prompt.h"

namespace quern {
namespace {

constexpr int TICKS_PER_SECOND = 10;
constexpr long long INTERVAL_SECONDS_MAX = 3276;

// Buffers with changes that no copy holds yet. Lists and other temporary or
// internal buffers are left out, and so is an unnamed buffer without changes.
bool wants_autosave(const Buffer* bp) {
  if (!(bp->flags & BF_EDITED) || !(bp->flags & BF_CHANGED)) return false;
  if (bp->flags & BF_TEMPORARY) return false;
  if (bp->stateFlags & BF_INTERNAL) return false;
  return !(bp->lockFlags & LOCK_NOAUTOSAVE);
}

class PassRunning {
 public:
  PassRunning() { ed().files.autosaveRunning = true; }
  ~PassRunning() { ed().files.autosaveRunning = false; }
  PassRunning(const PassRunning&) = delete;
  PassRunning& operator=(const PassRunning&) = delete;
};

// Whether the buffer's copy may be written now: it has a name, and no copy a
// crashed run left newer than the file is in the way.
bool ready_to_write(Buffer* bp, bool quiet) {
  if (bp->incName.empty()) set_incremental_name(bp);
  if (bp->incName.empty()) {
    bp->flags &= static_cast<uint8_t>(~BF_EDITED);
    return false;
  }
  if (incremental_is_foreign(bp)) {
    // A crashed run's copy is newer than the file: it stays until the user
    // recovered it or saved the buffer. The changes stay marked as not
    // autosaved, so the mode line tells.
    if (!quiet) echo_message("Incremental save file found; consider recover-file...");
    return false;
  }
  return true;
}

// Writes one buffer's copy; false when it could not be written.
bool save_one(Buffer* bp, bool quiet) {
  if (!write_incremental(bp)) {
    // The old copy is still whole; the changes stay marked, to be tried again.
    if (!quiet) echo_message("Unable to write %s", {bp->incName});
    return false;
  }
  bp->flags &= static_cast<uint8_t>(~BF_EDITED);
  if (!quiet) echo_message("Wrote %s", {bp->incName});
  return true;
}

void redisplay_after_pass(bool quiet) {
  mark_windows(WF_MODE);
  if (quiet || ed().display.rows == 0) return;
  update();
  echo_redraw();
}

}  // namespace

bool autosave_quiet() {
  const DispatchState& d = ed().dispatch;
  const EchoState& e = ed().echo;
  return d.promptActive || d.isearchRunning || e.modalBoxUp || e.answersFromQueue || ed().macro.playing;
}

int autosave(bool forced) {
  FileState& f = ed().files;
  if (f.autosaveRunning) return 0;
  bool quiet = autosave_quiet() || ed().echo.exiting;
  if (!f.autosaveOn && !forced) {
    if (!quiet) echo_message("Autosave disabled.");
    return 0;
  }
  PassRunning running;
  // Files that follow their disk copies are read again first; never in the
  // middle of a command that waits for an answer.
  if (!quiet && !forced) reread_changed(true);
  std::vector<Buffer*> todo;
  for (Buffer* bp = ed().text.bheadp; bp; bp = bp->next) {
    if (!wants_autosave(bp)) continue;
    if (bp->fileName.empty()) {
      bp->fileName = unnamed_buffer_file_name(bp);
      bp->incName.clear();
    }
    if (ready_to_write(bp, quiet)) todo.push_back(bp);
  }
  if (todo.empty()) return 0;
  if (!quiet) echo_message("Autosaving...");
  // The journal names a copy before the copy is first written: a crash in
  // between leaves a name without a copy, never a copy without a name.
  std::vector<Buffer*> first;
  for (Buffer* bp : todo) {
    if (bp->stateFlags & BF_INCFILE) continue;
    bp->stateFlags |= BF_INCFILE;
    first.push_back(bp);
  }
  if (!first.empty()) write_journal();
  int written = 0;
  bool unlisted = false;
  for (Buffer* bp : todo) {
    if (save_one(bp, quiet)) {
      ++written;
    } else if (std::find(first.begin(), first.end(), bp) != first.end()) {
      bp->stateFlags &= static_cast<uint8_t>(~BF_INCFILE);
      unlisted = true;
    }
  }
  if (unlisted) write_journal();
  return written;
}

void autosave_tick() {
  FileState& f = ed().files;
  if (f.autosaveRunning) return;
  // The focus went away: at once. Otherwise once the interval has gone by.
  bool due = f.focusPassPending || ++f.idleTicks > f.autosaveTicks;
  if (!due) return;
  f.focusPassPending = false;
  f.idleTicks = 0;
  bool quiet = autosave_quiet();
  autosave(false);
  redisplay_after_pass(quiet);
}

void autosave_focus_lost() {
  if (ed().files.autosaveOnLoseFocus) ed().files.focusPassPending = true;
}

int set_autosave_inc(int flags, int n) {
  FileState& f = ed().files;
  long long seconds = f.autosaveOn ? f.autosaveTicks / TICKS_PER_SECOND : 0;
  if (flags & FF_ARG) {
    // A count sets the interval, so that "set-autosave-inc 30" in the
    // startup file does what it says.
    seconds = n;
  } else {
    std::string answer;
    int status = read_string("Autosave set to ~%d secs: ", answer, 8, {seconds});
    if (status == PROMPT_ABORTED) return ABORT;
    char* end = nullptr;
    long long value = status == PROMPT_ANSWERED ? std::strtoll(answer.c_str(), &end, 10) : 0;
    // Anything but a number keeps the interval as it was.
    if (status == PROMPT_ANSWERED && end != answer.c_str()) seconds = value;
  }
  if (seconds > INTERVAL_SECONDS_MAX) {
    echo_message("Number is too large for this CPU architecture!");
    return FALSE;
  }
  if (seconds > 0) {
    f.autosaveTicks = static_cast<int>(seconds) * TICKS_PER_SECOND;
    f.autosaveOn = true;
    echo_message("Done.");
  } else {
    f.autosaveOn = false;
    echo_message("Autosave disabled.");
  }
  return TRUE;
}

int disable_autosave_on_buffer(int flags, int n) {
  Buffer* bp = ed().text.curbp;
  bool enabled = !(bp->lockFlags & LOCK_NOAUTOSAVE);
  if (flags & FF_ARG) {
    enabled = !enabled;
    echo_message("Autosave-buffer %sabled.", {enabled ? "en" : "dis"});
  } else {
    int status = ask_enable("Autosave-buffer %sabled.", enabled);
    if (status != TRUE) return status;
  }
  if (enabled)
    bp->lockFlags &= static_cast<uint8_t>(~LOCK_NOAUTOSAVE);
  else
    bp->lockFlags |= LOCK_NOAUTOSAVE;
  return TRUE;
}

int set_autosave_on_lose_focus(int flags, int n) {
  return ask_enable("Save files on lose-focus %sabled.", ed().files.autosaveOnLoseFocus);
}

}  // namespace quern
