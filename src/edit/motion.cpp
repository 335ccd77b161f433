// Motion commands and the mark.
#include "edit/motion.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/buffer.h"
#include "core/editor.h"
#include "core/line.h"
#include "core/line_find.h"
#include "core/undo.h"
#include "dispatch/keys.h"
#include "display/charset.h"
#include "display/display.h"
#include "display/scroll.h"
#include "display/utf8.h"
#include "edit/answer.h"
#include "minibuffer/echo.h"

namespace quern {
namespace {

EditorWindow* win() { return ed().text.curwp; }
Buffer* buf() { return ed().text.curbp; }

// Goal column of a vertical move: kept from the previous vertical move, so a
// run of them keeps one column across short lines.
void take_goal() {
  DispatchState& d = ed().dispatch;
  // CF_GOAL in lastFlags means the previous command was a vertical move too. Starting at column
  // 40, crossing a 5-column line and reaching a long one thus returns to column 40, since the
  // short line never becomes the goal.
  if (!(d.lastFlags & CF_GOAL)) ed().edit.goalColumn = display_column(win()->dotLine, win()->dotOffset);
  d.thisFlags |= CF_GOAL;
}

void put_dot(Line* lp, int32_t offset) {
  EditorWindow* wp = win();
  wp->dotLine = lp;
  wp->dotOffset = offset;
  wp->flags |= WF_MOVE;
}

// next-line past the last line (`last`, or the header in an empty buffer)
// with k lines still to go.
int append_lines(int flags, Line* last, int64_t k) {
  Buffer* bp = buf();
  Line* header = bp->headerLine;
  // A call from other code goes to the end of the text and adds no lines.
  if (flags & FF_RAND) return end_of_buffer(FF_RAND, 1);
  bool locked = buffer_check_locked(bp, false);
  if (locked || !ed().edit.autoAppend) {
    // When no lines may be added, the point still goes to the goal column of the last line and the
    // command counts as done.
    put_dot(last, offset_for_column(last, ed().edit.goalColumn));
    KeyMaps& maps = ed().dispatch.maps;
    // The mode is recognized by comparing entry 0 with the address of the buffer list's map; the
    // empty() test keeps the index valid. In a locked buffer list the beep is left out.
    bool bufferList = !maps.table.empty() && bp->modes[0] == &maps.table[MAP_BLIST];
    if (!locked || !bufferList) beep();
    return TRUE;
  }
  UndoGroup group;
  UndoStartPoint start;
  // The record starts past the last line, where the new lines go.
  put_dot(header, 0);
  bool recording = undo_begin();
  line_changed(WF_HARD);
  int64_t added = 0;
  int status = TRUE;
  for (; added < k; ++added) {
    Line* nl = line_alloc_spare(0);
    // Running out of memory keeps the lines linked so far; `added` then holds their number, and
    // that is what the undo record gets.
    if (!nl) {
      status = FALSE;
      break;
    }
    line_link_before(bp, header, nl);
  }
  if (recording && undo_add(nullptr, added)) start.record();
  // This is the last line added. The point must leave the header in any case, so if no line could
  // be allocated it goes back to the old last line.
  put_dot(header->prev, 0);
  return status;
}

// The character at `offset` as what-cursor-position tells it in UTF-8: the
// character itself (a control character by its key name, a byte that is no
// UTF-8 as its escape), and its code points and bytes in hexadecimal.
void describe_char(const Line* lp, int32_t offset, std::string& shown, std::string& code) {
  char hex[8];
  // A line end is not stored in the line's text, so it is described here without reading a byte.
  if (offset >= lp->used) {
    shown = key_name('\n');
    code = "U+000A, bytes 0A";
    return;
  }
  const int32_t end = char_next(lp, offset);
  std::string_view bytes(reinterpret_cast<const char*>(lp->text() + offset), static_cast<size_t>(end - offset));
  std::string points;
  // One step of char_next may span several code points, so each is decoded and listed in turn; a
  // byte that does not decode ends the list.
  for (size_t i = 0; i < bytes.size();) {
    char32_t cp;
    int len = utf8_decode(bytes, i, cp);
    if (len == 0) break;
    if (!points.empty()) points += ' ';
    points += code_point_name(cp);
    i += static_cast<size_t>(len);
  }
  std::string list;
  for (unsigned char b : bytes) {
    // The longest piece is a space, two digits and the terminating null, 4 bytes of the 8. The
    // bytes C3 A9 are listed as "C3 A9".
    std::snprintf(hex, sizeof hex, list.empty() ? "%02X" : " %02X", b);
    list += hex;
  }
  const unsigned char first = static_cast<unsigned char>(bytes[0]);
  // Nothing decoded, so the byte itself is shown: FF appears as \xFF.
  if (points.empty()) {
    shown = "\\x" + list;
    code = "not UTF-8, byte " + list;
    return;
  }
  // Testing the first byte is enough, because in UTF-8 the bytes of a multibyte character are all
  // 0x80 or above.
  if (first < 0x20 || first == 0x7F)
    shown = key_name(first);
  else if (char_cell(lp, offset, 0, 0, COLOR_TEXT).colour == COLOR_CONTROL)
    shown = points;  // a character not shown as itself
  else
    shown = std::string(bytes);
  code = points + ", bytes " + list;
}

}  // namespace

bool keyboard_select_on() { return (ed().display.selectWord & SELECT_KEYBOARD) != 0; }

int32_t offset_for_column(const Line* lp, int64_t goal) {
  int64_t col = 0;
  // The test comes before the width is added, so a goal inside a wide character gives the offset
  // after it: if a tab at column 0 fills 8 columns, goal 4 returns offset 1. A goal of 0 or less
  // returns 0.
  for (int32_t i = 0; i < lp->used; i = char_next(lp, i)) {
    if (col >= goal) return i;
    col += char_width(lp, i, col);
  }
  return lp->used;
}

int forward_char(int flags, int n) {
  // The negation is done in long long because negating the smallest int would overflow.
  if (n < 0) return backward_char(flags, clamp_arg(-static_cast<long long>(n)));
  EditorWindow* wp = win();
  Line* header = buf()->headerLine;
  const bool bytes = !text_utf8();
  while (n > 0) {
    Line* lp = wp->dotLine;
    // In an empty buffer the point is on the header, which holds no text, so it is excluded before
    // the length is looked at.
    if (lp != header && wp->dotOffset < lp->used) {
      if (bytes) {
        // With one byte per character, the rest of the line, or the rest of the count, is taken in
        // one step.
        int32_t step = std::min(n, lp->used - wp->dotOffset);
        wp->dotOffset += step;
        n -= step;
      } else {
        wp->dotOffset = char_next(lp, wp->dotOffset);
        --n;
      }
      continue;
    }
    // No line follows. The point keeps the distance already covered, although the result is FALSE.
    if (lp == header || lp->next == header) {
      if (!(flags & FF_RAND)) echo_message("End of buffer.");
      return FALSE;
    }
    // Crossing a line end uses up one of the count: from the end of a line, n = 2 ends at the
    // second character of the next.
    put_dot(lp->next, 0);
    smooth_scroll_follow(flags, true);
    --n;
  }
  return TRUE;
}

int backward_char(int flags, int n) {
  if (n < 0) return forward_char(flags, clamp_arg(-static_cast<long long>(n)));
  EditorWindow* wp = win();
  Line* header = buf()->headerLine;
  const bool bytes = !text_utf8();
  while (n > 0) {
    if (wp->dotOffset > 0) {
      if (bytes) {
        int32_t step = std::min(n, wp->dotOffset);
        wp->dotOffset -= step;
        n -= step;
      } else {
        wp->dotOffset = char_prev(wp->dotLine, wp->dotOffset);
        --n;
      }
      continue;
    }
    // The lines form a ring through the header, so an empty buffer, whose header is its own
    // neighbour, also stops here.
    Line* prev = wp->dotLine->prev;
    if (prev == header) {
      if (!(flags & FF_RAND)) echo_message("Beginning of buffer.");
      return FALSE;
    }
    put_dot(prev, prev->used);
    smooth_scroll_follow(flags, false);
    --n;
  }
  return TRUE;
}

int beginning_of_line(int flags, int n) {
  win()->dotOffset = 0;
  return TRUE;
}

int end_of_line(int flags, int n) {
  win()->dotOffset = win()->dotLine->used;
  return TRUE;
}

int next_line(int flags, int n) {
  if (n < 0) return previous_line(flags | FF_RAND, clamp_arg(-static_cast<long long>(n)));
  take_goal();
  // Even with nothing to move, the goal has been taken, so a vertical move that follows uses the
  // same column.
  if (n == 0) return TRUE;
  Line* header = buf()->headerLine;
  Line* lp = win()->dotLine;
  int64_t left = n;
  if (lp != header) {
    while (left > 0 && lp->next != header) {
      lp = lp->next;
      --left;
    }
  }
  if (left > 0) return append_lines(flags, lp, left);
  put_dot(lp, offset_for_column(lp, ed().edit.goalColumn));
  smooth_scroll_follow(flags, true);
  return TRUE;
}

int previous_line(int flags, int n) {
  // The added FF_RAND keeps a reversed move from appending lines: past the last line, append_lines
  // then goes to the end of the buffer.
  if (n < 0) return next_line(flags | FF_RAND, clamp_arg(-static_cast<long long>(n)));
  take_goal();
  if (n == 0) return TRUE;
  Line* header = buf()->headerLine;
  Line* lp = win()->dotLine;
  // Stops at the first line without a message; a count that is too large still returns TRUE.
  while (n > 0 && lp->prev != header) {
    lp = lp->prev;
    --n;
  }
  put_dot(lp, offset_for_column(lp, ed().edit.goalColumn));
  smooth_scroll_follow(flags, false);
  return TRUE;
}

int beginning_of_buffer(int flags, int n) {
  // The mark is set before the point moves, so it remembers the starting place and
  // exchange_point_and_mark can go back there.
  if (!(flags & FF_NOMARK)) {
    if (keyboard_select_on())
      set_mark_select(flags, n);
    else
      set_mark_command(flags, n);
  }
  put_dot(buf()->headerLine->next, 0);
  win()->flags |= WF_HARD;
  return TRUE;
}

int end_of_buffer(int flags, int n) {
  if (keyboard_select_on())
    set_mark_select(flags, n);
  else
    set_mark_command(flags, n);
  // The header's `prev` is the last line, or the header itself in an empty buffer.
  Line* last = buf()->headerLine->prev;
  put_dot(last, last->used);
  win()->flags |= WF_HARD;
  return TRUE;
}

void goto_line_number(int64_t k) {
  Buffer* bp = buf();
  int64_t count = line_count(bp);
  int64_t target;
  if (k > 0)
    target = std::min(k, count);
  else
    target = std::max<int64_t>(count + k, 1);
  // An empty buffer has no line to look up, so the point goes on the header.
  Line* lp = count == 0 ? bp->headerLine : line_at(bp, target);
  put_dot(lp, 0);
}

int goto_line(int flags, int n) {
  int64_t k = n;
  if (!(flags & FF_ARG)) {
    std::string answer;
    int status = answer_read("Goto line: ", 30, answer);
    if (status != TRUE) return status;
    if (!answer_number(answer, k)) return FALSE;
  }
  // Zero goes through beginning_of_buffer without FF_NOMARK, so unlike the other line numbers it
  // also sets the mark.
  if (k == 0) return beginning_of_buffer(FF_RAND, 1);
  goto_line_number(k);
  return TRUE;
}

int goto_char(int flags, int n) {
  int64_t v = n;
  if (!(flags & FF_ARG)) {
    std::string answer;
    int status = answer_read("Goto char: ", 30, answer);
    if (status != TRUE) return status;
    if (!answer_number(answer, v)) return FALSE;
  }
  // The limit is checked before v is used to count through the line.
  if (v > LINE_MAX_BYTES || v < -LINE_MAX_BYTES) {
    echo_message("Line is too large for this CPU architecture!");
    return FALSE;
  }
  // The count is of characters, which in UTF-8 may take several bytes each.
  Line* lp = win()->dotLine;
  int32_t offset = 0;
  int64_t chars = 0;
  while (chars < v && offset < lp->used) {
    offset = char_next(lp, offset);
    ++chars;
  }
  if (v < 1 || chars < v) {
    echo_message("Invalid character position in current line.");
    return FALSE;
  }
  win()->dotOffset = offset;
  return TRUE;
}

int back_to_indentation(int flags, int n) {
  EditorWindow* wp = win();
  Line* lp = wp->dotLine;
  int32_t i = 0;
  while (i < lp->used && (lp->get(i) == ' ' || lp->get(i) == '\t')) ++i;
  // A line that is empty or all blanks has no indentation to stop after: the point goes to offset
  // 0 and the result is FALSE.
  if (i == lp->used) {
    wp->dotOffset = 0;
    return FALSE;
  }
  wp->dotOffset = i;
  return TRUE;
}

int set_mark_command(int flags, int n) {
  // A running keyboard selection is ended before its mark is replaced; this command does not start
  // a new one.
  if (keyboard_select_on()) selection_end();
  EditorWindow* wp = win();
  wp->markLine = wp->dotLine;
  wp->markOffset = wp->dotOffset;
  if (!(flags & FF_RAND)) echo_message("Mark set.");
  return TRUE;
}

int set_mark_select(int flags, int n) {
  if (keyboard_select_on()) selection_end();
  EditorWindow* wp = win();
  wp->markLine = wp->dotLine;
  wp->markOffset = wp->dotOffset;
  echo_message("Mark set/keyboard select.");
  // Started once the mark is in place, so the selection begins with mark and point together.
  selection_start(SELECT_KEYBOARD);
  return TRUE;
}

int exchange_point_and_mark(int flags, int n) {
  EditorWindow* wp = win();
  // A null markLine means that no mark was set; swapping would leave the window without a line for
  // its point.
  if (!wp->markLine) {
    echo_message("No mark in this window");
    return FALSE;
  }
  bool selecting = keyboard_select_on();
  // The selection is ended before its two ends change places and started again afterwards, when
  // mark and point have their new positions.
  if (selecting) selection_end();
  std::swap(wp->dotLine, wp->markLine);
  std::swap(wp->dotOffset, wp->markOffset);
  wp->flags |= WF_MOVE;
  if (selecting) selection_start(SELECT_KEYBOARD);
  return TRUE;
}

int mark_whole_buffer(int flags, int n) {
  // The order matters: the mark is set at the end of the text, replacing the one end_of_buffer
  // left at the old point. FF_NOMARK then keeps the move to the top from overwriting it.
  end_of_buffer(FF_RAND, 1);
  set_mark_command(FF_RAND, 1);
  beginning_of_buffer(FF_RAND | FF_NOMARK, 1);
  selection_start(SELECT_KEYBOARD);
  return TRUE;
}

int find_first_change(int flags, int n) {
  // This sets the mark at the old point unless the flags hold FF_NOMARK. If no line is marked as
  // touched, the point stays at the top and the result is FALSE.
  beginning_of_buffer(flags, n);
  Line* header = buf()->headerLine;
  for (Line* lp = win()->dotLine; lp != header; lp = lp->next) {
    if (lp->flags & LINE_TOUCHED) {
      put_dot(lp, 0);
      return TRUE;
    }
  }
  return FALSE;
}

int find_next_change(int flags, int n) {
  EditorWindow* wp = win();
  Line* header = buf()->headerLine;
  Line* lp = wp->dotLine;
  // The search begins on the line below, so repeating the command moves on from a touched line; it
  // does not wrap around to the top.
  if (lp == header || lp->next == header) return FALSE;
  for (lp = lp->next; lp != header; lp = lp->next) {
    if (lp->flags & LINE_TOUCHED) {
      // The offset is kept where the new line is long enough for it.
      put_dot(lp, char_align(lp, std::min(wp->dotOffset, lp->used), false));
      return TRUE;
    }
  }
  return FALSE;
}

int what_cursor_position(int flags, int n) {
  EditorWindow* wp = win();
  Buffer* bp = buf();
  Line* header = bp->headerLine;
  int64_t point = 0;
  int64_t total = 0;
  bool before = true;
  // Each line end counts as one character, except after the last line. With lines "ab" and "cd"
  // and the point at offset 1 of the second, point is 3 + 1 = 4, total is 3 + 2 = 5 and the
  // percentage is 80.
  for (Line* lp = header->next; lp != header; lp = lp->next) {
    if (lp == wp->dotLine) {
      point += wp->dotOffset;
      before = false;
    }
    if (before) point += static_cast<int64_t>(lp->used) + 1;
    total += static_cast<int64_t>(lp->used) + (lp->next != header ? 1 : 0);
  }
  Line* dot = wp->dotLine;
  int c = wp->dotOffset < dot->used ? dot->get(wp->dotOffset) : '\n';
  // An empty buffer has a total of 0 and is reported as 100 percent, which avoids the division by
  // zero.
  int64_t percent = total == 0 ? 100 : point * 100 / total;
  int row = 0;
  Line* lp = wp->topLine;
  for (int i = 0; i < wp->rows && lp; ++i) {
    // Compared with the point before the header test, as in an empty buffer the point is on the
    // header. Rows count from 0 and stay 0 if the line is not found in the window; columns are
    // reported from 1.
    if (lp == dot) {
      row = i;
      break;
    }
    if (lp == header) break;
    lp = lp->next;
  }
  int64_t col = display_column(dot, wp->dotOffset) + 1;
  if (text_utf8()) {
    std::string shown;
    std::string code;
    describe_char(dot, wp->dotOffset, shown, code);
    echo_message("Char: %s (%s)  point=%ld(%d) line=%ld  row=%d  col=%d",
                 {shown, code, static_cast<long long>(point), static_cast<long long>(percent),
                  static_cast<long long>(line_number(bp, dot)), row, static_cast<long long>(col)});
    return TRUE;
  }
  echo_message("Char: %c (0%o)  point=%ld(%d) line=%ld  row=%d  col=%d",
               {c, c, static_cast<long long>(point), static_cast<long long>(percent),
                static_cast<long long>(line_number(bp, dot)), row, static_cast<long long>(col)});
  return TRUE;
}

int what_line(int flags, int n) {
  EditorWindow* wp = win();
  echo_message("Line %ld Col %d ", {static_cast<long long>(line_number(buf(), wp->dotLine)),
                                     static_cast<long long>(display_column(wp->dotLine, wp->dotOffset) + 1)});
  return TRUE;
}

int auto_append(int flags, int n) {
  bool on;
  if (flags & FF_ARG) {
    on = n != 0;
  } else {
    std::string answer;
    int status = answer_read("Auto append lines (0/1)", 3, answer);
    if (status != TRUE) return status;
    // The first character alone decides: "0" turns appending off, other answers turn it on.
    on = answer[0] != '0';
  }
  ed().edit.autoAppend = on;
  echo_message("Auto line append is %sabled.", {on ? "en" : "dis"});
  return TRUE;
}

}  // namespace quern
