// The command loop and the key reader.
#include "dispatch/loop.h"

#include "core/buffer.h"
#include "core/buffer_list.h"
#include "core/charclass.h"
#include "core/editor.h"
#include "core/line.h"
#include "core/undo.h"
#include "edit/region.h"
#include "dispatch/binding.h"
#include "dispatch/macro.h"
#include "display/charset.h"
#include "display/display.h"
#include "display/window.h"
#include "dispatch/keymap.h"
#include "dispatch/keys.h"
#include "external/job.h"
#include "minibuffer/echo.h"
#include "minibuffer/prompt.h"
#include "startup/environment.h"
#include "startup/hints.h"
#include "files/dired.h"
#include "files/reread.h"
#include "startup/launcher_link.h"
#include "startup/startup.h"
#include "startup/timer.h"

namespace quern {
namespace {

constexpr int TIMER_TICK_MS = 100;

DispatchState& dsp() { return ed().dispatch; }

void clear_arg_display() {
  DispatchState& d = dsp();
  if (d.argShown) {
    echo_text(" ");
    d.argShown = false;
  }
}

// Waits for the first key of the next command while the launcher socket is
// open or a background job runs, so that a launcher request or the end of the
// job is served here, between two commands, and never inside a prompt or a
// question. True when one was served; the next pass shows what it did.
bool serve_between_commands() {
  for (;;) {
    const bool launcher = ed().launcher.listenFd >= 0;
    if (!launcher && !job_running()) return false;
    if (input_pending() || dsp().pushedBack) return false;
    if (launcher_request_pending()) return launcher_serve_pending();
    if (job_serve_end()) return true;
    if (!ed().fe().wait_input(TIMER_TICK_MS)) return false;
    if (!input_pending()) timer_tick();
    // The spinner turns while the job runs.
    if (!input_pending() && job_spinner_moved()) update();
  }
}

}  // namespace

int wait_for_key() {
  // The ticks follow the clock, so typing does not hold them back.
  timer_poll();
  while (!input_pending()) {
    if (!ed().fe().wait_input(TIMER_TICK_MS) && !input_pending()) {
      // Scripted input ran out in the middle of a key sequence: cancel it.
      return CTRL('G');
    }
    timer_poll();
  }
  // Keys come only to the window that has the focus.
  focus_changed(true);
  return take_key();
}

int key_read(bool echo) {
  DispatchState& d = dsp();
  if (echo && !d.pushedBack && !d.keyEcho.empty()) {
    echo_message("%s", {d.keyEcho});
    d.echoState = 2;
    d.keyEcho.back() = ' ';
  }
  int key;
  if (d.pushedBack) {
    d.pushedBack = false;
    key = d.pushedKey;
  } else {
    key = wait_for_key();
  }
  if (is_meta_key(key)) {
    key_unread(key & ~KEY_META);
    key = KEY_ESC;
  }
  if (echo && d.keyEcho.size() < KEY_ECHO_MAX) {
    d.keyEcho += key_name(key);
    d.keyEcho += '-';
  }
  return key;
}

void key_unread(int key) {
  DispatchState& d = dsp();
  if (d.pushedBack && key == KEY_ESC && is_char_key(d.pushedKey))
    return;  // a typed character takes no Meta bit; it stays as it is
  if (d.pushedBack && key == KEY_ESC)
    d.pushedKey |= KEY_META;
  else
    d.pushedKey = key;
  d.pushedBack = true;
}

namespace {

KeyMap* top_map() {
  Buffer* bp = ed().text.curbp;
  return bp->modes[bp->modeCount]->map;
}

// Appends a key to the sequence; false when the sequence is full.
bool seq_push(int key) {
  DispatchState& d = dsp();
  if (d.keySeqCount >= KEYSEQ_MAX) return false;
  d.keySeq[d.keySeqCount++] = key;
  return true;
}

void seq_reset(int key) {
  dsp().keySeqCount = 0;
  seq_push(key);
}

int report_too_long() {
  DispatchState& d = dsp();
  d.keySeqCount = 0;
  // The keys typed after a runaway prefix belonged to it: drop them.
  drain_input(true);
  d.pushedBack = false;
  echo_message_quiet("No binding on key %s", {d.keyEcho});
  return FALSE;
}

// Looks a key up; in yarrow mode ESC and C-x announce themselves.
CommandFn lookup(KeyMap* map, int key) {
  DispatchState& d = dsp();
  if (d.yarrow && (key == KEY_ESC || key == CTRL('X'))) {
    echo_text(key == KEY_ESC ? "Esc-" : "C-x-");
    d.argShown = true;
  }
  return map_lookup(map, key);
}

// Follows prefix keys from `map`, reading further keys, until a command.
// Null when the sequence grew too long.
CommandFn resolve(KeyMap* map, CommandFn found) {
  while (!found) {
    map = map_last_prefix(map);
    int key = key_read(true);
    if (!seq_push(key)) return nullptr;
    found = lookup(map, key);
  }
  return found;
}

int run_with(CommandFn cmd, int flags, int n) {
  clear_arg_display();
  return cmd(flags, n);
}

// A command that rescan found stands in the macro for the rescan recorded.
int run_found(CommandFn cmd, int flags, int n) {
  if (cmd != extended_key_runner) macro_replace_last(cmd);
  return run_with(cmd, flags, n);
}

}  // namespace

int execute_key() {
  DispatchState& d = dsp();
  d.keyEcho.clear();
  d.keySeqCount = 0;
  KeyMap* map = top_map();
  int key = key_read(true);
  seq_push(key);
  CommandFn cmd = resolve(map, lookup(map, key));
  if (!cmd) return report_too_long();
  if (cmd != extended_key_runner) macro_record_command(cmd);
  return run_with(cmd, 0, 1);
}

int rescan(int flags, int n) {
  DispatchState& d = dsp();
  if (d.keySeqCount == 0) return FALSE;
  Buffer* bp = ed().text.curbp;
  int m = bp->modeCount;
  for (;;) {
    // An upper-case letter that nothing binds runs its lower-case twin.
    int last = d.keySeq[d.keySeqCount - 1];
    if (last < 0x100 && is_upper(last)) {
      KeyMap* map = bp->modes[m]->map;
      bool resolvedEarlier = false;
      for (int i = 0; i < d.keySeqCount - 1; ++i) {
        if (map_lookup(map, d.keySeq[i])) {
          resolvedEarlier = true;
          break;
        }
        map = map_last_prefix(map);
      }
      if (!resolvedEarlier) {
        CommandFn cmd = resolve(map, map_lookup(map, last + 32));
        if (!cmd) return report_too_long();
        if (cmd != rescan) return run_found(cmd, flags, n);
      }
    }
    if (--m < 0) break;
    KeyMap* map = bp->modes[m]->map;
    CommandFn cmd = nullptr;
    int i = 0;
    for (; i < d.keySeqCount; ++i) {
      cmd = map_lookup(map, d.keySeq[i]);
      if (cmd) break;
      // The last prefix is followed by resolve, from the map that holds it.
      if (i + 1 < d.keySeqCount) map = map_last_prefix(map);
    }
    if (!cmd) {
      // Every key so far was a prefix in this mode: read on.
      cmd = resolve(map, nullptr);
      if (!cmd) return report_too_long();
      i = d.keySeqCount - 1;
    }
    if (cmd == rescan || i < d.keySeqCount - 1) continue;
    return run_found(cmd, flags, n);
  }

  int last = d.keySeq[d.keySeqCount - 1];
  int count = d.keySeqCount;
  d.keySeqCount = 0;
  drain_input(false);
  if (last == KEXTEND || last == KEXTENDMENU) queue_key(last);
  if (count == 1) return TRUE;
  if (!d.isearchRunning && !d.promptActive && !d.macroDefining)
    echo_message_quiet("No binding on key %s", {d.keyEcho});
  return FALSE;
}

namespace {

// Reads the command after a numeric argument, with the rest of its prefix keys.
CommandFn read_argument_command(int key) {
  seq_reset(key);
  KeyMap* map = top_map();
  return resolve(map, map_lookup(map, key));
}

bool is_digit_key(int key) { return key >= '0' && key <= '9'; }

void show_argument(const char* prefix, int value) {
  DispatchState& d = dsp();
  if (!d.yarrow) return;
  echo_message("%s %d", {prefix, value});
  d.argShown = true;
}

void show_argument_text(const char* text) {
  DispatchState& d = dsp();
  if (!d.yarrow) return;
  echo_text(text);
  d.argShown = true;
}

// Reads further digits into `value`; returns the first other key.
int read_digits(int& value, const char* prefix) {
  int key = key_read(true);
  while (is_digit_key(key)) {
    value = clamp_arg(static_cast<long long>(value) * 10 + (key - '0'));
    show_argument(prefix, value);
    key = key_read(true);
  }
  return key;
}

}  // namespace

int universal_argument(int flags, int n) {
  DispatchState& d = dsp();
  int count = (flags & FF_UNIV) ? clamp_arg(static_cast<long long>(n) * 4) : 4;
  show_argument_text("C-u- ");
  d.promptActive = true;
  CommandFn cmd;
  for (;;) {
    int key = key_read(true);
    seq_reset(key);
    if (key == '-') {
      d.promptActive = false;
      return negative_argument(flags | FF_RAND, count);
    }
    if (is_digit_key(key)) {
      d.promptActive = false;
      return digit_argument(flags | FF_RAND, count);
    }
    KeyMap* map = top_map();
    cmd = resolve(map, map_lookup(map, key));
    if (!cmd) {
      d.promptActive = false;
      return report_too_long();
    }
    if (cmd != universal_argument) break;
    count = clamp_arg(static_cast<long long>(count) * 4);
  }
  d.promptActive = false;
  macro_record_argument(count, cmd);
  return run_with(cmd, FF_UNIV, count);
}

int digit_argument(int flags, int n) {
  DispatchState& d = dsp();
  bool fromUniversal = flags & FF_RAND;
  if (!fromUniversal) show_argument_text("M-");
  d.promptActive = true;
  int value = d.keySeqCount > 0 ? d.keySeq[d.keySeqCount - 1] - '0' : 0;
  if (value < 0 || value > 9) value = 0;
  int key = read_digits(value, fromUniversal ? "C-u- " : "M-");
  CommandFn cmd = read_argument_command(key);
  d.promptActive = false;
  if (!cmd) return report_too_long();
  macro_record_argument(value, cmd);
  return run_with(cmd, FF_DIGIT, value);
}

int negative_argument(int flags, int n) {
  DispatchState& d = dsp();
  bool fromUniversal = flags & FF_RAND;
  show_argument_text(fromUniversal ? "C-u- " : "M- -");
  d.promptActive = true;
  int value = 0;
  int key = read_digits(value, fromUniversal ? "C-u- " : "M- -");
  CommandFn cmd = read_argument_command(key);
  d.promptActive = false;
  if (!cmd) return report_too_long();
  int count = value != 0 ? -value : clamp_arg(-static_cast<long long>(n));
  macro_record_argument(count, cmd);
  return run_with(cmd, FF_NEG, count);
}

namespace {

// Puts `bytes` (one character) over the characters at the point, `n` times;
// at the end of the line the rest is inserted. The undo record is open.
int overwrite_chars(const std::string& bytes, int n) {
  TextState& t = ed().text;
  EditorWindow* wp = t.curwp;
  Line* lp = wp->dotLine;
  line_changed(WF_EDIT);
  if (lp == t.curbp->headerLine) return TRUE;
  lp->flags |= LINE_TOUCHED;
  for (; n > 0 && wp->dotOffset < lp->used; --n) {
    const int32_t len = char_next(lp, wp->dotOffset) - wp->dotOffset;
    if (len == static_cast<int32_t>(bytes.size())) {
      std::copy(bytes.begin(), bytes.end(), lp->text() + wp->dotOffset);
      wp->dotOffset += len;
      continue;
    }
    // A character of another length: out with the old, in with the new.
    if (line_delete(len, KILL_NONE, false) != TRUE || line_insert_text(bytes) != TRUE) return FALSE;
    lp = wp->dotLine;
  }
  for (; n > 0; --n)
    if (line_insert_text(bytes) != TRUE) return FALSE;
  return TRUE;
}

}  // namespace

int self_insert_command(int flags, int n) {
  DispatchState& d = dsp();
  TextState& t = ed().text;
  if (!(flags & FF_RAND) && !buffer_may_change(t.curbp)) return FALSE;
  if (n < 0) return FALSE;
  if (n == 0) return TRUE;
  int key = d.keySeqCount > 0 ? d.keySeq[d.keySeqCount - 1] : 0;
  // A typed character goes in whole, as its bytes in the text's character
  // set; one that set cannot hold is refused rather than stored wrongly.
  std::string bytes;
  if (!typed_char_bytes(key, bytes)) {
    echo_message("%s is not a Latin-1 character.", {code_point_name(key_code_point(key))});
    return FALSE;
  }
  if (!(flags & FF_RAND)) macro_record_insert(bytes, n, flags & FF_ARG, d.lastFlags & CF_INSERT);
  d.thisFlags |= CF_INSERT | CF_CHANGE;
  bool recordUndo = !(flags & FF_RAND);
  UndoGroup group(recordUndo);
  if (recordUndo) {
    // Typing over a selection takes it out first, so that the record holds
    // the line as the typing finds it.
    pending_delete();
    if (!undo_begin()) undo_discard(t.curbp, false);
  }
  EditorWindow* wp = t.curwp;
  wp->dotLine->flags &= static_cast<uint8_t>(~LINE_SELECTED);

  if (key == '\n') {
    int status = TRUE;
    for (int i = 0; i < n && status == TRUE; ++i) {
      status = line_newline();
      if (status == TRUE && recordUndo && !undo_add(nullptr, 1)) undo_discard(t.curbp, false);
    }
    return status;
  }
  if (t.curbp->flags & BF_OVERWRITE) return overwrite_chars(bytes, n);
  if (bytes.size() == 1) return line_insert_chars(n, static_cast<uint8_t>(bytes[0]));
  for (int i = 0; i < n; ++i)
    if (line_insert_text(bytes) != TRUE) return FALSE;
  return TRUE;
}

int quoted_insert(int flags, int n) {
  show_argument_text("^");
  int key = key_read(true);
  if (is_queued_command_key(key)) {
    // A queued command is no character: it is taken whole and refused.
    std::string name;
    read_queued_command_name(name);
    return FALSE;
  }
  if (key >= '0' && key <= '7') {
    int value = key - '0';
    for (int i = 0; i < 2; ++i) {
      int next = key_read(true);
      if (next < '0' || next > '7') {
        key_unread(next);
        break;
      }
      value = value * 8 + (next - '0');
    }
    key = value;
  }
  seq_reset(key);
  return self_insert_command(flags, n);
}

int keyboard_quit(int flags, int n) {
  DispatchState& d = dsp();
  if (!d.isearchRunning && selection_active()) {
    selection_end();
    return TRUE;
  }
  return ABORT;
}

namespace {

// Keys fed by the command line end with a RET for the last answer. A
// command that asked nothing more (query-replace answered with "!") leaves
// that RET behind: it closes the fed command and is no newline for the buffer.
void drop_unanswered_return() {
  auto& q = ed().queues.input;
  if (ed().startup.commandFed && q.size() == 1 && q.front() == '\r') q.clear();
}

}  // namespace

void command_loop_pass() {
  DispatchState& d = dsp();
  TextState& t = ed().text;
  d.keyEcho.clear();
  // No key of a command is read yet: what a front end serves while the pass
  // waits below (a menu choice, a toolbar press) sees the loop between commands.
  d.keySeqCount = 0;
  if (d.echoState == 2) echo_clear();
  if (t.curbp != t.curwp->buffer) {
    echo_message("Internal Error! Window/buffer mismatch!");
    t.curbp = t.curwp->buffer;
  }
  // Buffers that follow their files are read again whenever another buffer
  // became current (and on the first pass).
  if (t.curbp != d.lastBuffer) reread_changed(true);
  d.lastBuffer = t.curbp;
  update();
  echo_redraw();
  d.lastFlags = d.thisFlags;
  d.thisFlags = 0;
  // Start-up work goes one step per pass until it has queued keys to run.
  bool starting = !t.startupFinished;
  while (run_startup_step() && !input_pending()) {
  }
  if (starting && t.startupFinished) {
    // The files read while starting are on the screen before the first key.
    update();
    echo_redraw();
  }
  if (serve_between_commands()) {
    d.thisFlags = d.lastFlags;  // the command before the request still counts as the last
    return;
  }
  // Commands fed by the command line take their answers from the keys fed
  // with them, never after a prompt's starting text.
  PromptDefaultsOff noDefaults(ed().startup.commandFed);
  int status = execute_key();
  drop_unanswered_return();
  if (!input_pending()) ed().startup.commandFed = false;
  if (status != TRUE) {
    ++ed().startup.failures;
    if (status == ABORT) echo_message("Quit.");
    beep();
    d.macroDefining = false;
  }
  requeue_put_back();
  popup_cleanup();
  follow_buffer_directory(t.curbp);
  buffer_list_refresh();
  environment_refresh();
}

int main_loop() {
  DispatchState& d = dsp();
  d.thisFlags = 0;
  while (d.quitFlag == 0) command_loop_pass();
  return 0;
}

}  // namespace quern
