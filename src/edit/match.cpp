// Bracket matching and balanced expressions.
#include "edit/match.h"

#include <algorithm>
#include <cstring>

#include "core/charclass.h"
#include "core/editor.h"
#include "dispatch/loop.h"
#include "display/display.h"
#include "edit/tabs.h"
#include "files/busy.h"
#include "frontend/input_queue.h"
#include "minibuffer/echo.h"
#include "startup/timer.h"

namespace quern {
namespace {

constexpr char BRACKETS[] = "()[]{}<>";  // opener, closer
constexpr size_t MATCH_TEXT_MAX = 127;   // what the "Matches %s" text holds
constexpr int BLINK_TICKS = 2;

bool is_opener(int c) {
  const char* p = c ? std::strchr(BRACKETS, c) : nullptr;
  return p && (p - BRACKETS) % 2 == 0;
}
bool is_closer(int c) {
  const char* p = c ? std::strchr(BRACKETS, c) : nullptr;
  return p && (p - BRACKETS) % 2 == 1;
}
int partner(int c) {
  const char* p = std::strchr(BRACKETS, c);
  return (p - BRACKETS) % 2 == 0 ? p[1] : p[-1];
}

Buffer* buf() { return ed().text.curbp; }
EditorWindow* win() { return ed().text.curwp; }

// The character at a spot; a line end reads as a newline.
int char_at(const TextSpot& s) { return s.offset < s.line->used ? s.line->get(s.offset) : '\n'; }

// One step over the text, line ends included; false at the buffer's edge.
bool step_back(TextSpot& s) {
  if (s.offset > 0) {
    s.offset = std::min(s.offset - 1, s.line->used);
    return true;
  }
  Line* prev = s.line->prev;
  if (prev == buf()->headerLine) return false;
  s.line = prev;
  s.offset = prev->used;
  return true;
}

bool step_forward(TextSpot& s) {
  if (s.line == buf()->headerLine) return false;
  if (s.offset < s.line->used) {
    ++s.offset;
    return true;
  }
  s.line = s.line->next;
  s.offset = 0;
  return s.line != buf()->headerLine;
}

TextSpot dot() { return {win()->dotLine, win()->dotOffset}; }

void set_dot(const TextSpot& s) {
  EditorWindow* wp = win();
  wp->dotLine = s.line;
  wp->dotOffset = std::min(s.offset, s.line->used);
  wp->flags |= WF_MOVE;
}

// The last key of the running command.
int typed_key() {
  DispatchState& d = ed().dispatch;
  return d.keySeqCount > 0 ? d.keySeq[d.keySeqCount - 1] & 0xFF : 0;
}

// Waits two timer ticks or until a key arrives; the key stays queued.
void blink_pause() {
  ed().fe().wait_input(0);
  if (input_pending() || ed().macro.playing || ed().startup.virtualClock) return;
  const int64_t deadline = clock_ms() + BLINK_TICKS * TICK_MS_FOCUSED;
  for (int64_t left = deadline - clock_ms(); left > 0 && !input_pending(); left = deadline - clock_ms())
    if (!ed().fe().wait_input(static_cast<int>(left))) break;
}

// Shows a found match: the cursor goes there for a moment when it is on the
// screen above the point's line (or when asked for explicitly), otherwise
// the echo line shows the matched line.
void show_match(const TextSpot& m, bool explicitAsk) {
  EditorWindow* wp = win();
  bool above = false;
  int rows = 0;
  for (Line* lp = wp->topLine; lp != wp->dotLine && lp != buf()->headerLine && rows <= wp->rows;
       lp = lp->next, ++rows)
    if (lp == m.line) above = true;
  if (!above && !explicitAsk) {
    echo_message("Matches %s", {matched_line_text(m.line)});
    return;
  }
  TextSpot back = dot();
  set_dot(m);
  update();
  blink_pause();
  set_dot(back);
}

// Characters that make a word of an expression.
bool sexp_word(int c) {
  return (char_class(c) & (CC_UPPER | CC_LOWER | CC_DIGIT)) || c == '_' || c == '\\' || (c >= 0x80 && is_word(c));
}
// A bracket without its partner: the walk stops and the point stays.
constexpr int UNMATCHED = 3;

// One expression forward from `s`; false at the buffer's end.
int sexp_forward(TextSpot& s) {
  for (;;) {
    if (s.line == buf()->headerLine) return FALSE;
    int c = char_at(s);
    if (is_opener(c)) {
      TextSpot m;
      int status = find_match(s, c, true, m);
      if (status != TRUE) return status == FALSE ? UNMATCHED : status;
      s = m;
      step_forward(s);
      return TRUE;
    }
    if (sexp_word(c)) {
      while (s.line != buf()->headerLine && sexp_word(char_at(s)) && step_forward(s)) {
      }
      return TRUE;
    }
    if (!step_forward(s)) return FALSE;
  }
}

// One expression back, leaving `s` on the character before it. False at the
// buffer's start, where `s` stays on the first character.
int sexp_backward(TextSpot& s) {
  for (;;) {
    int c = char_at(s);
    if (is_closer(c)) {
      TextSpot m;
      int status = find_match(s, c, true, m);
      if (status != TRUE) return status == FALSE ? UNMATCHED : status;
      s = m;
      return step_back(s) ? TRUE : FALSE;
    }
    if (sexp_word(c)) {
      while (sexp_word(char_at(s)))
        if (!step_back(s)) return FALSE;
      return TRUE;
    }
    if (!step_back(s)) return FALSE;
  }
}

int move_sexp(int n, bool forward) {
  if (n < 0) {
    n = -n;
    forward = !forward;
  }
  TextSpot s = dot();
  if (!forward) {
    if (s.line == buf()->headerLine) s = {buf()->headerLine->prev, buf()->headerLine->prev->used};
    if (s.line == buf()->headerLine || !step_back(s)) return TRUE;
  }
  for (int i = 0; i < n; ++i) {
    int status = forward ? sexp_forward(s) : sexp_backward(s);
    if (status == ABORT) return ABORT;
    if (status == UNMATCHED) return FALSE;
    if (status == FALSE && !forward) {
      set_dot(s);
      return TRUE;
    }
    if (status == FALSE) {
      // The end of the buffer ends the walk there.
      Line* last = buf()->headerLine->prev;
      if (last != buf()->headerLine && s.line == buf()->headerLine) s = {last, last->used};
      set_dot(s);
      return TRUE;
    }
  }
  if (!forward) step_forward(s);
  set_dot(s);
  return TRUE;
}

}  // namespace

int find_match(TextSpot from, int c, bool explicitChar, TextSpot& found) {
  int target = c;
  bool forward = false;
  if (is_closer(c)) {
    target = partner(c);
  } else if (explicitChar && is_opener(c)) {
    target = partner(c);
    forward = true;
  }
  TextSpot s = from;
  int depth = 0;
  BusyYield yield;
  for (;;) {
    if (!(forward ? step_forward(s) : step_back(s))) return FALSE;
    int ch = char_at(s);
    if (ch == target) {
      if (depth == 0) {
        found = s;
        return TRUE;
      }
      --depth;
    } else if (ch == c) {
      ++depth;
    }
    if (yield.step()) return ABORT;
  }
}

std::string matched_line_text(const Line* lp) {
  std::string out;
  for (int32_t i = 0; i < lp->used && out.size() < MATCH_TEXT_MAX; ++i) {
    uint8_t c = lp->get(i);
    if (c == '\t') {
      do out += ' ';
      while (out.size() % 8 != 0 && out.size() < MATCH_TEXT_MAX);
    } else if (c < 0x20 || c == 0x7F) {
      out += '^';
      out += static_cast<char>(c ^ 0x40);
    } else {
      out += static_cast<char>(c);
    }
  }
  if (out.size() > MATCH_TEXT_MAX) out.resize(MATCH_TEXT_MAX);
  return out;
}

int blink_match(int flags, int n) {
  TextSpot here = dot();
  if (here.line == buf()->headerLine || (here.line->used == 0 && here.offset == 0)) return FALSE;
  TextSpot m;
  int status = find_match(here, char_at(here), true, m);
  if (status == TRUE) show_match(m, true);
  return status;
}

int goto_match(int flags, int n) {
  TextSpot here = dot();
  if (here.line == buf()->headerLine) return FALSE;
  TextSpot m;
  int status = find_match(here, char_at(here), true, m);
  if (status == TRUE) set_dot(m);
  return status;
}

int forward_sexp(int flags, int n) { return move_sexp(n, true); }

int backward_sexp(int flags, int n) { return move_sexp(n, false); }

int c_closing_bracket(int flags, int n) {
  if (flags & FF_RAND) return FALSE;
  int key = typed_key();
  for (int i = 0; i < n; ++i) {
    int status = self_insert_command(flags, 1);
    if (status != TRUE) return status;
    if (key == '}' && ed().display.cIndent) {
      status = c_indent_closing_brace();
      if (status != TRUE) return status;
    }
    TextSpot from = dot();
    from.offset = std::max(0, from.offset - 1);  // on the bracket just typed
    TextSpot m;
    status = find_match(from, key, false, m);
    if (status == ABORT) return ABORT;
    if (status == TRUE)
      show_match(m, false);
    else
      beep();
  }
  return TRUE;
}

}  // namespace quern
