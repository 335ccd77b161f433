// Newlines, deleting characters, blanks and lines, killing lines, and
// transposing characters.
#include "edit/insdel.h"

#include <algorithm>

#include "core/buffer.h"
#include "core/editor.h"
#include "core/kill.h"
#include "core/line.h"
#include "core/undo.h"
#include "dispatch/command_table.h"
#include "display/display.h"
#include "edit/answer.h"
#include "edit/motion.h"
#include "edit/region.h"
#include "minibuffer/echo.h"

namespace quern {
namespace {

EditorWindow* win() { return ed().text.curwp; }
Buffer* buf() { return ed().text.curbp; }

bool is_blank(uint8_t c) { return c == ' ' || c == '\t'; }

// A line of no bytes counts as blank, since the loop then finds nothing to reject.
bool blank_line(const Line* lp) {
  for (int32_t i = 0; i < lp->used; ++i)
    if (!is_blank(lp->get(i))) return false;
  return true;
}

// Also true when `offset` is the end of the line. kill_line relies on this to take the line end
// when the point is already there.
bool only_blanks_from(const Line* lp, int32_t offset) {
  for (int32_t i = offset; i < lp->used; ++i)
    if (!is_blank(lp->get(i))) return false;
  return true;
}

// The kill protocol: consecutive kill commands build one kill.

void mark_all_windows(int flags) {
  for (EditorWindow* wp = ed().text.wheadp; wp; wp = wp->next) wp->flags |= flags;
}

// Notes `delta` more lines in the open undo record; a failure ends recording.
void note_lines(bool& recording, int64_t delta) {
  // `recording` is the caller's own flag, so after one failed undo_add the later calls in the same
  // command do nothing.
  if (recording && !undo_add(nullptr, delta)) recording = false;
}

}  // namespace

void kill_protocol() {
  DispatchState& d = ed().dispatch;
  if (!(d.lastFlags & CF_KILL)) kill_start();
  d.thisFlags |= CF_KILL | CF_CHANGE;
}

bool has_mode(const Buffer* bp, MapIndex which) {
  KeyMaps& maps = ed().dispatch.maps;
  // Without this check the index below would reach into an empty table.
  if (maps.table.empty()) return false;
  // Modes are counted from 1, so the last one sits at index modeCount itself.
  for (int i = 1; i <= bp->modeCount; ++i)
    if (bp->modes[i] == &maps.table[which]) return true;
  return false;
}

namespace {

// Bytes the `n` characters after the point take, a line end counting as one
// character of one byte. `shortOf` when the buffer ends before n of them.
int64_t bytes_ahead(int n, bool& shortOf) {
  // Only local copies of the point move here. With the point before a two-byte character that ends
  // its line, n = 2 gives 2 + 1 = 3 bytes and leaves `lp` on the next line.
  EditorWindow* wp = win();
  Line* header = buf()->headerLine;
  Line* lp = wp->dotLine;
  int32_t off = wp->dotOffset;
  int64_t bytes = 0;
  shortOf = false;
  for (; n > 0; --n) {
    if (lp != header && off < lp->used) {
      int32_t next = char_next(lp, off);
      bytes += next - off;
      off = next;
    } else if (lp == header || lp->next == header) {
      shortOf = true;
      break;
    } else {
      ++bytes;
      lp = lp->next;
      off = 0;
    }
  }
  return bytes;
}

// Bytes from the point forward to (`lp`, `off`), line ends counting one.
int64_t bytes_to(Line* lp, int32_t off) {
  // The target must lie at or after the point. From offset 3 of a 5-byte line to offset 2 of the
  // next line is 5 - 3 + 1 = 3, then 2 more, so 5 bytes.
  EditorWindow* wp = win();
  int64_t bytes = 0;
  Line* at = wp->dotLine;
  int32_t from = wp->dotOffset;
  Line* header = buf()->headerLine;
  while (at != lp && at != header) {
    bytes += at->used - from + 1;
    at = at->next;
    from = 0;
  }
  return bytes + off - from;
}

}  // namespace

int insert_indentation(int64_t col) {
  if (col <= 0) return TRUE;
  int64_t tabs = 0;
  if (ed().edit.useTabs) {
    // The width is a divisor, so it is kept at 1 or more. Column 10 with width 4 gives two tabs
    // and two spaces, which is right only when the point starts at column 0.
    int tab = std::max(1, ed().display.tabWidth);
    tabs = col / tab;
    col %= tab;
  }
  if (tabs > 0 && line_insert_chars(tabs, '\t') != TRUE) return FALSE;
  return line_insert_chars(col, ' ');
}

int newline(int flags, int n) {
  if (!buffer_may_change(buf()) || n < 0) return FALSE;
  // Returns before pending_delete, so a count of zero leaves a selection alone.
  if (n == 0) return TRUE;
  // With FF_RAND neither a group nor a record is opened here; undo is then up to the caller.
  UndoGroup group(!(flags & FF_RAND));
  if (pending_delete() != TRUE) return FALSE;
  bool recording = !(flags & FF_RAND) && undo_begin();
  int status = TRUE;
  for (int i = 0; i < n && status == TRUE; ++i) {
    status = line_newline();
    if (status == TRUE) note_lines(recording, 1);
  }
  return status;
}

int open_line(int flags, int n) {
  int status = newline(flags, n);
  // Each line end counts as one character, so going back n characters puts the point where it was
  // before the n new lines.
  if (status == TRUE) backward_char(FF_RAND, n);
  return status;
}

int newline_and_indent(int flags, int n) {
  Buffer* bp = buf();
  if (has_mode(bp, MAP_FILL)) return command_by_name("insert-newline-with-wrap")(flags, n);
  if (n < 0 || !buffer_may_change(bp)) return FALSE;
  if (n == 0) return TRUE;
  UndoGroup group(!(flags & FF_RAND));
  bool recording = !(flags & FF_RAND) && undo_begin();
  EditorWindow* wp = win();
  int status = TRUE;
  for (int i = 0; i < n && status == TRUE; ++i) {
    Line* lp = wp->dotLine;
    int64_t col = 0;
    // At the start of a line `col` stays 0: the text pushed down keeps its own indentation and
    // gets none added.
    if (wp->dotOffset > 0) {
      int32_t first = 0;
      while (first < lp->used && is_blank(lp->get(first))) ++first;
      // A line of blanks alone has no first character to line up with, so it passes on no
      // indentation.
      if (first < lp->used) col = display_column(lp, first);
      // C indentation: a line opening a block indents the next one a level.
      if (ed().display.cIndent) {
        // The search starts at the point, not at the line's end, and skips blanks. With text at
        // column 4, tab width 8 and '{' last before the point, the new line is indented to 4 + 8 =
        // 12.
        int32_t last = wp->dotOffset;
        while (last > 0 && is_blank(lp->get(last - 1))) --last;
        if (last > 0 && lp->get(last - 1) == '{') col += std::max(1, ed().display.tabWidth);
      }
    }
    // Blanks left at the end of the line are dropped.
    if (lp != bp->headerLine && wp->dotOffset < lp->used && only_blanks_from(lp, wp->dotOffset))
      line_delete(lp->used - wp->dotOffset, KILL_NONE, false);
    status = line_newline();
    if (status != TRUE) break;
    note_lines(recording, 1);
    status = insert_indentation(col);
  }
  return status;
}

int delete_char(int flags, int n) {
  if (!buffer_may_change(buf())) return FALSE;
  // Negating as long long keeps the smallest int from overflowing before clamp_arg brings it back
  // into range. FF_ARG stays in the flags, so a counted delete still kills in the other direction.
  if (n < 0) return delete_backward_char(flags | FF_RAND, clamp_arg(-static_cast<long long>(n)));
  int mode = KILL_NONE;
  if (flags & FF_ARG) {
    kill_protocol();
    mode = KILL_FORWARD;
  }
  // Whole characters: a count is of characters, not bytes. When the buffer
  // ends sooner, what there is goes and the delete fails at the end.
  bool shortOf = false;
  int64_t bytes = bytes_ahead(n, shortOf);
  return line_delete(bytes + (shortOf ? 1 : 0), mode, true);
}

int delete_backward_char(int flags, int n) {
  if (!buffer_may_change(buf())) return FALSE;
  if (n < 0) return delete_char(flags | FF_RAND, clamp_arg(-static_cast<long long>(n)));
  // With a selection to replace, the selection is what goes.
  if (pending_delete_due()) return pending_delete();
  int mode = KILL_NONE;
  if (flags & FF_ARG) {
    kill_protocol();
    mode = KILL_BACKWARD;
  }
  EditorWindow* wp = win();
  // The old point is kept because backward_char moves the real one. bytes_to then measures forward
  // from the new point to this spot, and the text is deleted forward.
  Line* endLine = wp->dotLine;
  int32_t endOffset = wp->dotOffset;
  int status = backward_char(FF_RAND, n);
  if (status != TRUE) return status;
  return line_delete(bytes_to(endLine, endOffset), mode, true);
}

int delete_horizontal_space(int flags, int n) {
  if (!(flags & FF_RAND) && !buffer_may_change(buf())) return FALSE;
  EditorWindow* wp = win();
  Line* lp = wp->dotLine;
  int32_t from = wp->dotOffset;
  int32_t to = wp->dotOffset;
  while (from > 0 && is_blank(lp->get(from - 1))) --from;
  while (to < lp->used && is_blank(lp->get(to))) ++to;
  // Blanks on both sides go in one forward delete, so the point must first move to their start. In
  // "a    b" with the point amid the four blanks, `from` is 1, `to` is 5 and 4 bytes go.
  wp->dotOffset = from;
  if (to == from) return TRUE;
  return line_delete(to - from, KILL_NONE, !(flags & FF_RAND));
}

int just_one_space(int flags, int n) {
  if (!buffer_may_change(buf())) return FALSE;
  // delete_indentation passes this flag because it has already opened the group and the record
  // that these changes belong to.
  bool held = flags & FF_UNDO_HELD;
  UndoGroup group(!held);
  EditorWindow* wp = win();
  Line* header = buf()->headerLine;
  int count = std::max(n, 1);
  int status = TRUE;
  for (int i = 0; i < count; ++i) {
    if (!held) undo_begin();
    status = delete_horizontal_space(FF_RAND, 1);
    if (status == TRUE) status = line_insert_chars(1, ' ');
    // The last round stops here, so the point stays after its space and does not move on to
    // another line.
    if (status != TRUE || i + 1 == count) break;
    Line* lp = wp->dotLine;
    if (lp == header || lp->next == header) break;
    // Later rounds work at the start of the following line: its leading blanks become one space,
    // and a line without any gains one.
    wp->dotLine = lp->next;
    wp->dotOffset = 0;
    mark_all_windows(WF_HARD | WF_MODE);
  }
  return status;
}

int delete_blank_lines(int flags, int n) {
  Buffer* bp = buf();
  if (!buffer_may_change(bp)) return FALSE;
  EditorWindow* wp = win();
  Line* header = bp->headerLine;
  Line* d = wp->dotLine;
  if (d == header) return TRUE;
  // t: the line the blank lines to delete follow.
  Line* t = d;
  bool moved = false;
  if (blank_line(d)) {
    while (t->prev != header && blank_line(t->prev)) t = t->prev;
    // A run that starts the buffer has no line before it, so `t` stays on the run's first line,
    // which the count below then skips.
    if (t->prev != header) t = t->prev;
    moved = t != d;
  }
  int64_t k = 0;
  int64_t count = 0;
  Line* after = t->next;
  for (; after != header && blank_line(after); after = after->next) {
    ++k;
    count += static_cast<int64_t>(after->used) + 1;
  }
  // Inside a run one blank line stays, unless the point is on its last line.
  // A run that starts the buffer keeps its first line anyway.
  if (moved && d != after->prev && !blank_line(t)) {
    --k;
    count -= static_cast<int64_t>(after->prev->used) + 1;
  }
  if (k == 0) return TRUE;
  // Created before the point is moved for the delete, and recorded once the delete is done.
  UndoStartPoint start;
  if (after != header) {
    wp->dotLine = t->next;
    wp->dotOffset = 0;
  } else {
    // The run ends the buffer: remove it from the end of t, line ends and all.
    wp->dotLine = t;
    wp->dotOffset = t->used;
  }
  int status = line_delete(count, KILL_NONE, true);
  start.record();
  return status;
}

int delete_indentation(int flags, int n) {
  if (n <= 0) return TRUE;
  Buffer* bp = buf();
  if (!buffer_may_change(bp)) return FALSE;
  EditorWindow* wp = win();
  Line* header = bp->headerLine;
  UndoGroup group;
  UndoStartPoint start;
  int status = TRUE;
  for (int i = 0; i < n && status == TRUE; ++i) {
    Line* l = wp->dotLine;
    // The first line has nothing above to join, so a count that is too large ends quietly with
    // TRUE.
    if (l == header || l->prev == header) break;
    Line* p = l->prev;
    // Below an empty line the join adds no space, and the lower line keeps its indentation.
    bool emptyAbove = p->used == 0;
    wp->dotLine = p;
    wp->dotOffset = p->used;
    bool recording = undo_begin();
    if (!emptyAbove) {
      int32_t end = p->used;
      while (end > 0 && is_blank(p->get(end - 1))) --end;
      if (end < p->used) {
        wp->dotOffset = end;
        line_delete(p->used - end, KILL_NONE, false);
      }
      // This space and the lower line's indentation meet after the join, and just_one_space
      // reduces them to one: "foo  " over "   bar" becomes "foo bar".
      status = line_insert_chars(1, ' ');
      if (status != TRUE) break;
    }
    // Taken from the window again, so that the line pointer held from before the edits is not
    // relied on.
    p = wp->dotLine;
    // The lower line is noted while it is still a line of its own. The -1 after the join balances
    // the 1 given here.
    if (recording && !undo_add(p->next, 1)) recording = false;
    line_changed(WF_HARD);
    status = line_join_next();
    if (status != TRUE) break;
    note_lines(recording, -1);
    if (!emptyAbove) status = just_one_space(FF_RAND | FF_UNDO_HELD, 1);
    wp->flags |= WF_HARD;
  }
  start.record();
  return status;
}

int kill_line(int flags, int n) {
  Buffer* bp = buf();
  if (!(flags & FF_RAND) && !buffer_may_change(bp)) return FALSE;
  EditorWindow* wp = win();
  Line* header = bp->headerLine;
  UndoStartPoint start;
  bool keep = !(flags & FF_NOKILL);
  if (keep) kill_protocol();

  Line* lp = wp->dotLine;
  int64_t count;
  if (!(flags & FF_ARG)) {
    count = lp->used - wp->dotOffset;
    // With the point after "abc" in "abc  ", the count is 2 + 1 = 3, so the next line is pulled
    // up. If other text follows the point, the line end stays.
    if (only_blanks_from(lp, wp->dotOffset)) count += 1;
  } else if (n > 0) {
    // Whole lines with their line ends; the last line of the buffer has
    // none that could go.
    count = lp->used - wp->dotOffset;
    for (int i = 0; i < n && lp != header && lp->next != header; ++i) {
      count += 1;
      lp = lp->next;
      // The line reached last gives no text, only the end of the one before it. From offset 2 of
      // "hello", with "abc" next, n = 2 counts 3 + 1 + 3 + 1 = 8.
      if (i + 1 < n) count += lp->used;
    }
  } else {
    // Zero takes just the text before the point, and -n also takes n whole lines above. The point
    // moves to the start of that stretch, which is why even this case is a forward kill.
    count = wp->dotOffset;
    for (int i = 0; i < -n && lp->prev != header; ++i) {
      lp = lp->prev;
      count += static_cast<int64_t>(lp->used) + 1;
    }
    wp->dotLine = lp;
    wp->dotOffset = 0;
  }
  int status = line_delete(count, keep ? KILL_FORWARD : KILL_NONE, !(flags & FF_RAND));
  if (!(flags & FF_RAND)) start.record();
  return status;
}

int delete_line(int flags, int n) {
  // The arguments are ignored: one line goes each time, and without FF_RAND kill_line still checks
  // that the buffer may change.
  win()->dotOffset = 0;
  return kill_line(FF_ARG | FF_NOKILL, 1);
}

int kill_whole_line(int flags, int n) {
  win()->dotOffset = 0;
  // The count passes through, so from offset 0 a negative one takes the lines above and leaves the
  // current one.
  return kill_line(FF_ARG | (flags & FF_RAND), n);
}

int transpose_chars(int flags, int n) {
  Buffer* bp = buf();
  if (!buffer_may_change(bp)) return FALSE;
  EditorWindow* wp = win();
  Line* lp = wp->dotLine;
  if (lp == bp->headerLine) return FALSE;
  // Offsets are of whole characters: the two swapped may differ in length.
  int32_t d = wp->dotOffset;
  int32_t u = lp->used;
  // `s` is the boundary between the two characters to swap, the start of the second one.
  int32_t s = d;
  if (ed().edit.tolbyTwiddle) {
    if (d == 0) return FALSE;
    // Here the pair is the two characters before the point, instead of the ones on either side of
    // it.
    s = char_prev(lp, d);
  }
  bool advance = false;
  if (s == u) {
    // At the end of the line the last two characters swap and the point stays: "abc" becomes
    // "acb". A line with fewer than two characters fails.
    s = char_prev(lp, u);
    if (s <= 0) return FALSE;
  } else {
    if (s == 0) return FALSE;
    advance = true;
  }
  const int32_t first = char_prev(lp, s);
  const int32_t end = char_next(lp, s);
  UndoGroup group(!(flags & FF_RAND));
  if (!(flags & FF_RAND)) undo_begin();
  // The point steps past the next character: "abcd" with the point at 2 becomes "acbd" with the
  // point at 3.
  if (advance) wp->dotOffset = d < u ? char_next(lp, d) : u;
  line_changed(WF_EDIT);
  // Rotating the stretch swaps two characters of different byte lengths in place, and the line's
  // length does not change.
  std::rotate(lp->text() + first, lp->text() + s, lp->text() + end);
  lp->flags = static_cast<uint8_t>((lp->flags & ~LINE_SELECTED) | LINE_TOUCHED);
  return TRUE;
}

int tolby_twiddle(int flags, int n) {
  // The setting is shared editor state, so it is on only for this one call; left on, it would
  // change plain transpose_chars as well.
  ed().edit.tolbyTwiddle = true;
  int status = transpose_chars(flags, n);
  ed().edit.tolbyTwiddle = false;
  return status;
}

int set_pending_delete(int flags, int n) {
  return answer_enable("'Pending Delete 'is %sabled.", ed().text.pendingDelete);
}

}  // namespace quern
