// Choosing the buffer a window shows: switching by name, stepping through
// the buffer list, burying; and inserting one buffer into another.
#include <string>

#include "core/buffer.h"
#include "core/buffer_commands.h"
#include "core/editor.h"
#include "core/line.h"
#include "core/undo.h"
#include "display/window.h"
#include "display/window_states.h"
#include "files/busy.h"
#include "files/visit.h"
#include "minibuffer/echo.h"
#include "minibuffer/prompt.h"

namespace quern {
namespace {

constexpr int NAME_ANSWER_SIZE = 512;
constexpr int SHOW_FLAGS = WF_FORCE | WF_HARD | WF_MODE;

Buffer* next_in_ring(Buffer* bp) { return bp->next ? bp->next : ed().text.bheadp; }

// The first suitable buffer after `from`, wrapping; null when the walk
// comes back to `from`.
Buffer* next_suitable(Buffer* from) {
  for (Buffer* b = next_in_ring(from); b != from; b = next_in_ring(b))
    if (buffer_is_suitable(b)) return b;
  return nullptr;
}

// The last suitable buffer before `from`, wrapping from the first to the
// last; null when there is none but `from`.
Buffer* previous_suitable(Buffer* from) {
  Buffer* before = nullptr;
  Buffer* after = nullptr;
  bool passed = false;
  for (Buffer* b = ed().text.bheadp; b; b = b->next) {
    if (b == from) {
      passed = true;
    } else if (buffer_is_suitable(b)) {
      (passed ? after : before) = b;
    }
  }
  return before ? before : after;
}

// What an empty answer to switch-to-buffer takes: the buffer the window
// showed before, else the next buffer a user works in.
Buffer* switch_default() {
  TextState& t = ed().text;
  Buffer* cur = t.curbp;
  if (!cur->altBuffer || (cur->altBuffer->stateFlags & BF_INTERNAL)) {
    Buffer* alt = next_suitable(cur);
    if (!alt) alt = buffer_find(SCRATCH_NAME, false);
    cur->altBuffer = alt ? alt : t.bheadp;
  }
  return cur->altBuffer;
}

int switch_common(bool otherWindow) {
  Buffer* def = switch_default();
  Buffer* cur = ed().text.curbp;
  std::string_view where = otherWindow ? " in other window" : "";
  std::string answer;
  int status = def == cur ? read_string_completing("Switch to buffer%s: ", answer, NAME_ANSWER_SIZE,
                                                   COMPLETE_BUFFER, {where})
                          : read_string_completing("Switch to buffer%s: (default %s) ", answer,
                                                   NAME_ANSWER_SIZE, COMPLETE_BUFFER, {where, def->name});
  if (status == PROMPT_ABORTED) return ABORT;
  // An empty queued answer (macro, evaluator) takes the default as well:
  // no buffer is ever named "".
  Buffer* bp = answer.empty() ? def : buffer_find(answer, true);
  if (!bp) return FALSE;
  if (!otherWindow) return buffer_switch_here(bp);
  return buffer_show_elsewhere(bp);
}

}  // namespace

bool buffer_is_suitable(const Buffer* bp) {
  return !(bp->flags & BF_TEMPORARY) && !(bp->stateFlags & BF_INTERNAL);
}

int buffer_switch_here(Buffer* bp) {
  TextState& t = ed().text;
  if (buffer_show(bp, t.curwp, SHOW_FLAGS) != TRUE) return FALSE;
  t.curbp = bp;
  ed().dispatch.thisFlags |= CF_SWITCH;
  return read_deferred_file(bp) == TRUE ? TRUE : FALSE;
}

int buffer_show_elsewhere(Buffer* bp) {
  TextState& t = ed().text;
  EditorWindow* wp = buffer_display(bp, false);
  if (!wp) return FALSE;
  t.curwp = wp;
  t.curbp = bp;
  ed().dispatch.thisFlags |= CF_SWITCH;
  return read_deferred_file(bp) == TRUE ? TRUE : FALSE;
}

int switch_to_buffer(int flags, int n) { return switch_common(false); }

int switch_to_buffer_other_window(int flags, int n) { return switch_common(true); }

int next_buffer_in_list(int flags, int n) {
  Buffer* bp = next_suitable(ed().text.curbp);
  if (!bp) {
    echo_message("No suitable buffer found.");
    return FALSE;
  }
  return buffer_switch_here(bp);
}

int previous_buffer_in_list(int flags, int n) {
  Buffer* bp = previous_suitable(ed().text.curbp);
  if (!bp) {
    echo_message("No suitable buffer found.");
    return FALSE;
  }
  return buffer_switch_here(bp);
}

int bury_buffer(int flags, int n) {
  TextState& t = ed().text;
  Buffer* buried = t.curbp;
  if (!buried->next) {
    echo_message("%s already last in list.", {buried->name});
    return FALSE;
  }
  // The buffer that takes its place: the first one after it a user works in.
  Buffer* shown = nullptr;
  for (Buffer* b = buried->next; b && !shown; b = b->next)
    if (buffer_is_suitable(b)) shown = b;
  Buffer** link = &t.bheadp;
  while (*link != buried) link = &(*link)->next;
  *link = buried->next;
  Buffer* last = *link;
  while (last->next) last = last->next;
  last->next = buried;
  buried->next = nullptr;
  if (!shown) shown = next_suitable(buried);
  if (!shown) {
    ed().dispatch.thisFlags |= CF_SWITCH;
    return TRUE;
  }
  int status = buffer_switch_here(shown);
  // Switching back should not offer the buffer just put away.
  if (shown->altBuffer == buried) shown->altBuffer = t.bheadp != shown ? t.bheadp : t.bheadp->next;
  return status;
}

int insert_buffer(int flags, int n) {
  // A completion list shown at the prompt must not leave the layout changed.
  LayoutKeeper layout;
  TextState& t = ed().text;
  Buffer* cur = t.curbp;
  Buffer* alt = cur->altBuffer;
  std::string answer;
  int status = alt ? read_string_completing("Insert buffer: (default %s) ", answer, NAME_ANSWER_SIZE,
                                            COMPLETE_BUFFER, {alt->name})
                   : read_string_completing("Insert buffer: ", answer, NAME_ANSWER_SIZE, COMPLETE_BUFFER);
  if (status == PROMPT_ABORTED) return ABORT;
  Buffer* from = answer.empty() ? alt : buffer_find(answer, false);
  if (!from) {
    beep();
    echo_message("No such buffer.");
    return TRUE;
  }
  if (from == cur) {
    echo_message("Cannot insert buffer into self");
    return TRUE;
  }
  if (!buffer_may_change(cur)) {
    beep();
    return TRUE;
  }
  UndoGroup group;
  const bool recording = undo_begin();
  BusyYield busy;
  int64_t breaks = 0;
  status = TRUE;
  Line* header = from->headerLine;
  for (Line* lp = header->next; lp != header && status == TRUE; lp = lp->next) {
    status = line_insert_text(lp->text(), lp->used);
    if (status == TRUE && lp->next != header) {
      status = line_split(lp->next->used);
      ++breaks;
    }
    // C-g stops between lines; what was inserted stays, as one undo step.
    if (status == TRUE && busy.step()) status = ABORT;
  }
  if (status == FALSE) {
    if (recording) undo_discard(cur, true);
    return FALSE;
  }
  if (recording) undo_add(nullptr, breaks);
  if (status == ABORT) return ABORT;
  if (breaks == 1)
    echo_message("[Inserted 1 line]");
  else
    echo_message("[Inserted %ld lines]", {static_cast<long long>(breaks)});
  return TRUE;
}

int simple_buffer_diff(int flags, int n) {
  echo_message("This function not available.");
  return FALSE;
}

}  // namespace quern
