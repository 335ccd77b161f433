// The undo commands: undo, the threshold, and flushing histories.
#include <string>

#include "core/buffer.h"
#include "core/buffer_text.h"
#include "core/editor.h"
#include "core/undo.h"
#include "display/window.h"
#include "edit/answer.h"
#include "minibuffer/echo.h"

namespace quern {
namespace {

// What the threshold means, shown while it is asked for; the pop-up goes
// again after the command.
void show_threshold_help() {
  static constexpr const char* kLines[] = {
      "Undo Threshold",
      "",
      "Each buffer has an undo history-stack. Each edit",
      "causes an entry to be pushed on the undo stack.",
      "Executing 'undo' pops the undo stack once.",
      "",
      "Setting depth to 0 (zero) disables undo.",
      "Setting depth to integer N allows N commands",
      "to be sequentially, then undone.",
  };
  Buffer* info = list_buffer("*info*");
  if (!info) return;
  for (const char* line : kLines)
    if (!buffer_append_line(info, line)) break;
  popup_buffer(info, true, true);
}

}  // namespace

int undo(int flags, int n) {
  TextState& t = ed().text;
  Buffer* bp = t.curbp;
  if (!buffer_may_change(bp)) return FALSE;
  if (ed().dispatch.macroDefining || ed().echo.answersFromQueue || ed().macro.playing) {
    echo_message("Not inside macro definition.");
    return FALSE;
  }
  const UndoRecord* top = undo_top(bp);
  if (!top) {
    echo_message("Undo stack is empty.");
    return FALSE;
  }
  // The serial was just read from the top record, so exactly one record is popped, even out of a
  // group, and the text stays as it is.
  if (flags & UNDO_DROP) {
    undo_drop_if_top(top->serial);
    return TRUE;
  }
  // A step takes back a whole group of records. A zero or negative argument undoes nothing and
  // gives FALSE.
  return undo_steps((flags & FF_ARG) ? n : 1, true);
}

int undo_high_threshold(int flags, int n) {
  UndoState& u = ed().undo;
  int status = TRUE;
  // An argument must be positive: 0 or less leaves the threshold alone and returns FALSE, so undo
  // can be turned off only by answering 0 at the prompt.
  if (flags & FF_ARG) {
    if (n > 0)
      u.threshold = n;
    else
      status = FALSE;
  } else {
    if (!(flags & FF_EVAL)) show_threshold_help();
    for (;;) {
      std::string answer;
      status = answer_read("Undo depth (current %ld): ", 32, answer, {static_cast<long long>(u.threshold)});
      if (status != TRUE) return status;
      int64_t value = 0;
      if (answer_number(answer, value) && value >= 0 && value <= 999999) {
        u.threshold = value;
        break;
      }
      beep();
      // A rejected answer sets the maximum, which the next prompt shows as current; under FF_EVAL
      // it is kept without asking again.
      u.threshold = 999999;
      if (flags & FF_EVAL) break;
    }
  }
  // The limits are cached, so they must be marked stale before pruning. A threshold of 100 gives
  // 125 records and a budget of 128000 bytes; 0 makes the prune discard every listed buffer's
  // history.
  u.limitsKnown = false;
  undo_prune(nullptr);
  if (u.threshold > 0)
    echo_message("Undo threshold is %ld", {static_cast<long long>(u.threshold)});
  else
    echo_message("UNDO is disabled!");
  return status;
}

int buffer_flush_undo(int flags, int n) {
  for (Buffer* bp = ed().text.bheadp; bp; bp = bp->next) {
    if (!undo_top(bp)) continue;
    int answer = ask_y_or_n("Clear undo history for " + bp->name);
    // Histories cleared earlier in the loop stay cleared after an abort.
    if (answer == 2) {
      echo_clear();
      return ABORT;
    }
    if (answer == 1) undo_discard(bp, false);
  }
  echo_clear();
  return TRUE;
}

int toggle_flush_undo(int flags, int n) {
  UndoState& u = ed().undo;
  // Read by undo_mark_saved: when on, a save discards the history instead of starting a new
  // generation.
  u.flushOnSave = !u.flushOnSave;
  echo_message("Flush undo on save %sabled.", {u.flushOnSave ? "en" : "dis"});
  return TRUE;
}

}  // namespace quern
