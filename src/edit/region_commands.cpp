// Commands over the lines of the region: copying it to another buffer,
// prefixing, shifting, sorting, stripping, counting and showing it.
#include "edit/region_commands.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "core/buffer.h"
#include "core/charclass.h"
#include "core/editor.h"
#include "core/line.h"
#include "core/line_find.h"
#include "core/undo.h"
#include "display/display.h"
#include "edit/center.h"
#include "edit/insdel.h"
#include "minibuffer/echo.h"
#include "minibuffer/prompt.h"

namespace quern {
namespace {

EditorWindow* win() { return ed().text.curwp; }
Buffer* buf() { return ed().text.curbp; }

bool is_blank(uint8_t c) { return c == ' ' || c == '\t'; }

}  // namespace

int for_region_lines(bool skipEmptyEnd, bool editsAtStart, const std::function<int(Line*)>& op) {
  Buffer* bp = buf();
  if (!buffer_may_change(bp)) return FALSE;
  Region r;
  if (get_region(r) != TRUE) return FALSE;
  EditorWindow* wp = win();
  struct Held {
    Line* line;
    int32_t offset;
  } dot{wp->dotLine, wp->dotOffset}, mark{wp->markLine, wp->markOffset};
  int64_t count = r.lines;
  if (skipEmptyEnd && count > 1 && r.lastOffset == 0) --count;
  UndoGroup group;
  UndoStartPoint start;
  int status = TRUE;
  Line* lp = r.first;
  for (int64_t i = 0; i < count && lp != bp->headerLine; ++i) {
    Line* next = lp->next;
    wp->dotLine = lp;
    wp->dotOffset = 0;
    int32_t before = lp->used;
    status = op(lp);
    // The line may have moved to a bigger place; the window's point followed it.
    Line* now = wp->dotLine;
    for (Held* h : {&dot, &mark}) {
      if (h->line != lp) continue;
      h->line = now;
      // The start of a line stays the start.
      int32_t off = editsAtStart && h->offset > 0 ? h->offset + (now->used - before) : h->offset;
      h->offset = std::clamp(off, 0, now->used);
    }
    if (status != TRUE) break;
    lp = now->next == next ? next : now->next;
  }
  start.record();
  wp->dotLine = dot.line;
  wp->dotOffset = dot.offset;
  wp->markLine = mark.line;
  wp->markOffset = mark.offset;
  wp->flags |= WF_MOVE;
  mark_windows(WF_HARD);
  return status;
}

namespace {

int64_t indentation_columns(const Line* lp, int32_t& end) {
  int tab = std::max(1, ed().display.tabWidth);
  int64_t col = 0;
  end = 0;
  while (end < lp->used && is_blank(lp->get(end))) {
    col = lp->get(end) == '\t' ? (col / tab + 1) * tab : col + 1;
    ++end;
  }
  return col;
}

// Sets the indentation of the point's line to `columns`.
int set_indentation(Line* lp, int64_t columns) {
  int32_t end;
  indentation_columns(lp, end);
  undo_begin();  // with undo off the edit goes ahead all the same
  win()->dotOffset = 0;
  if (end > 0 && line_delete(end, KILL_NONE, false) != TRUE) return FALSE;
  return insert_indentation(columns);
}

int shift_region(int n) {
  if (n == 0) {
    echo_message("Impossible change.");
    return FALSE;
  }
  return for_region_lines(true, true, [n](Line* lp) {
    int32_t end;
    int64_t col = indentation_columns(lp, end);
    if (end == lp->used) return TRUE;  // a blank line stays as it is
    return set_indentation(lp, std::max<int64_t>(0, col + n));
  });
}

// Shows `target` in the current window for the length of `work`, then puts
// the window back as it was.
int in_buffer(Buffer* target, const std::function<int()>& work) {
  TextState& t = ed().text;
  EditorWindow* wp = t.curwp;
  Buffer* before = t.curbp;
  Line* top = wp->topLine;
  Buffer* alt = before->altBuffer;
  if (target == before) {
    // Appending to the buffer itself: the point and mark stay where they were.
    int64_t dot = line_number(before, wp->dotLine), mark = wp->markLine ? line_number(before, wp->markLine) : 0;
    int32_t dotOffset = wp->dotOffset, markOffset = wp->markOffset;
    int status = work();
    wp->dotLine = line_at(before, dot);
    wp->dotOffset = std::min(dotOffset, wp->dotLine->used);
    if (mark > 0) {
      wp->markLine = line_at(before, mark);
      wp->markOffset = std::min(markOffset, wp->markLine->used);
    }
    wp->flags |= WF_MOVE | WF_HARD;
    return status;
  }
  if (buffer_show(target, wp, WF_HARD) != TRUE) {
    echo_message("Append/Copy-to-buffer broken!");
    return FALSE;
  }
  t.curbp = target;
  int status = work();
  for (EditorWindow* w = t.wheadp; w; w = w->next)
    if (w->buffer == target) w->flags |= WF_MODE | WF_HARD;
  buffer_show(before, wp, WF_HARD);
  t.curbp = before;
  before->altBuffer = alt;
  wp->topLine = top;
  return status;
}

// Inserts `text` at the end of the current buffer as one undo step.
int insert_at_end(const std::string& text) {
  Buffer* bp = buf();
  EditorWindow* wp = win();
  Line* last = bp->headerLine->prev;
  wp->dotLine = last;
  wp->dotOffset = last->used;
  UndoGroup group;
  bool recording = undo_begin();
  int64_t lines = 0;
  size_t at = 0;
  while (at <= text.size()) {
    size_t nl = text.find('\n', at);
    size_t end = nl == std::string::npos ? text.size() : nl;
    if (end > at && line_insert_text(std::string_view(text).substr(at, end - at)) != TRUE) return FALSE;
    if (nl == std::string::npos) break;
    if (line_newline() != TRUE) return FALSE;
    ++lines;
    at = nl + 1;
  }
  if (recording) undo_add(nullptr, lines);
  return TRUE;
}

int to_buffer(const char* prompt, bool replace) {
  Region r;
  std::string name;
  int status = read_string_completing(prompt, name, 510, COMPLETE_BUFFER | PROMPT_FRESH_LINE | PROMPT_CURSOR_HOME);
  if (status == PROMPT_ABORTED) return ABORT;
  if (status != PROMPT_ANSWERED) return FALSE;
  Buffer* target = buffer_find(name, true);
  if (!target) {
    echo_message("Could not create buffer.");
    return FALSE;
  }
  if (replace && target == buf()) {
    echo_message("Not to self");
    return FALSE;
  }
  if (!buffer_may_change(target)) return FALSE;
  if (get_region(r) != TRUE) return FALSE;
  // Taken before anything changes: the target may be this very buffer.
  std::string text = region_text(r);
  return in_buffer(target, [&] {
    UndoGroup group;
    if (replace) {
      target->flags &= static_cast<uint8_t>(~BF_CHANGED);
      // The old text stays undoable: one record holds every line.
      EditorWindow* wp = win();
      wp->dotLine = target->headerLine->next;
      wp->dotOffset = 0;
      int64_t old = line_count(target);
      if (old > 0 && undo_begin() && old > 1) undo_add(wp->dotLine->next, old - 1);
      Region all{target->headerLine->next, 0, target->headerLine->prev, target->headerLine->prev->used, 0, old};
      std::string gone = old > 0 ? region_text(all) : std::string();
      if (!gone.empty() || old > 1) {
        wp->dotLine = target->headerLine->next;
        wp->dotOffset = 0;
        if (line_delete(static_cast<int64_t>(gone.size()), KILL_NONE, false) != TRUE) return FALSE;
      }
      if (old > 0) undo_set_line_count(1);
    }
    return insert_at_end(text);
  });
}

}  // namespace

std::string region_text(const Region& r) {
  std::string out;
  Line* lp = r.first;
  int32_t from = r.firstOffset;
  for (;;) {
    int32_t to = lp == r.last ? r.lastOffset : lp->used;
    out.append(reinterpret_cast<const char*>(lp->text()) + from, static_cast<size_t>(std::max(0, to - from)));
    if (lp == r.last) break;
    out += '\n';
    lp = lp->next;
    from = 0;
  }
  return out;
}

int append_region_to_buffer(int flags, int n) { return to_buffer("Append to buffer: ", false); }

int copy_region_to_buffer(int flags, int n) { return to_buffer("Copy to buffer: ", true); }

int prefix_region(int flags, int n) {
  if (!buffer_may_change(buf())) return FALSE;
  Region r;
  if (get_region(r) != TRUE) return FALSE;
  std::string prefix = buf()->hasFillPrefix ? buf()->fillPrefix : std::string();
  if (prefix.empty()) {
    int status = read_string("Prefix string: ", prefix, 126);
    if (status != PROMPT_ANSWERED || prefix.empty()) {
      echo_message("No prefix set.");
      return FALSE;
    }
  }
  return for_region_lines(false, true, [&](Line*) {
    undo_begin();
    return line_insert_text(prefix);
  });
}

int shift_region_right(int flags, int n) { return shift_region(n); }

int center_region(int flags, int n) {
  return for_region_lines(false, true, [](Line*) { return center_point_line(); });
}

int shift_region_left(int flags, int n) { return shift_region(n == -32767 ? 32767 : -n); }

int strip_trailing_blanks_in_region(int flags, int n) {
  return for_region_lines(false, false, [](Line* lp) {
    int32_t end = lp->used;
    int32_t from = end;
    while (from > 0 && is_blank(lp->get(from - 1))) --from;
    if (from == end) return TRUE;
    win()->dotOffset = from;
    return line_delete(end - from, KILL_NONE, true);
  });
}

int sort_region_lines(int flags, int n) {
  Buffer* bp = buf();
  if (!buffer_may_change(bp)) return FALSE;
  Region r;
  if (get_region(r) != TRUE) return FALSE;
  if (r.first == r.last) {
    echo_message("Nothing to sort.");
    return FALSE;
  }
  if (selection_active()) selection_end();
  echo_message("Sorting...");
  EditorWindow* wp = win();
  // A region ending at the start of a line leaves that line out, as shifting
  // does: otherwise marking whole lines up to the end of the buffer would
  // sort the empty line after the final newline to the top.
  Line* last = r.lastOffset == 0 ? r.last->prev : r.last;
  if (last == r.first) {
    echo_message("Nothing to sort.");
    return FALSE;
  }
  std::vector<Line*> lines;
  lines.reserve(static_cast<size_t>(r.lines));
  for (Line* lp = r.first;; lp = lp->next) {
    lines.push_back(lp);
    if (lp == last) break;
  }
  // One record holds every line as it was.
  UndoGroup group;
  wp->dotLine = r.first;
  wp->dotOffset = 0;
  if (undo_begin() && lines.size() > 1) undo_add(r.first->next, static_cast<int64_t>(lines.size()) - 1);
  undo_set_line_count(static_cast<int64_t>(lines.size()));
  // Byte order, a prefix before its extensions, equal lines in their order.
  std::stable_sort(lines.begin(), lines.end(), [](const Line* a, const Line* b) {
    int c = std::memcmp(a->text(), b->text(), static_cast<size_t>(std::min(a->used, b->used)));
    return c != 0 ? c < 0 : a->used < b->used;
  });
  // Relink in the new order where the region was; the line objects move, so
  // every holder of a line keeps its line.
  Line* before = r.first->prev;
  Line* after = last->next;
  Line* prev = before;
  for (Line* lp : lines) {
    prev->next = lp;
    lp->prev = prev;
    lp->flags |= LINE_TOUCHED;
    prev = lp;
  }
  prev->next = after;
  after->prev = prev;
  // The remembered line numbers may name moved lines now.
  bp->lines.anchors = {};
  bp->lines.nextSlot = 0;
  bp->flags |= BF_CHANGED | BF_EDITED;
  wp->markLine = lines.back();
  wp->markOffset = lines.back()->used;
  wp->dotLine = lines.front();
  wp->dotOffset = 0;
  wp->flags |= WF_HARD | WF_MOVE;
  mark_windows(WF_HARD);
  echo_message("Sorted %ld lines.", {static_cast<long long>(lines.size())});
  return TRUE;
}

int count_region_words(int flags, int n) {
  Region r;
  if (get_region(r) != TRUE) return FALSE;
  int64_t words = 0;
  bool inWord = false;
  Line* lp = r.first;
  int32_t from = r.firstOffset;
  for (;;) {
    int32_t to = lp == r.last ? r.lastOffset : lp->used;
    for (int32_t i = from; i < to; ++i) {
      bool w = is_word(lp->get(i));
      if (w && !inWord) ++words;
      inWord = w;
    }
    if (lp == r.last) break;
    inWord = false;  // a line end is not a word character
    lp = lp->next;
    from = 0;
  }
  if (!(flags & FF_RAND))
    echo_message("Counted %ld words in %ld lines.", {static_cast<long long>(words), static_cast<long long>(r.lines)});
  return TRUE;
}

int show_region(int flags, int n) {
  if (ed().display.selectWord & SELECT_KEYBOARD) {
    echo_message("Already visible.");
    return FALSE;
  }
  selection_start(SELECT_KEYBOARD);
  echo_message("Keyboard extend possible...");
  return TRUE;
}

}  // namespace quern
