// Words: moving over them, changing their case, killing and swapping them,
// and the case commands of the region. A word is a run of word characters of
// the character class table; a line end is never inside a word.
#include "edit/words.h"

#include <string>

#include "core/buffer.h"
#include "core/charclass.h"
#include "core/editor.h"
#include "core/line.h"
#include "core/line_find.h"
#include "core/undo.h"
#include "display/display.h"
#include "display/utf8.h"
#include "edit/insdel.h"
#include "edit/motion.h"
#include "edit/region.h"

namespace quern {
namespace {

EditorWindow* win() { return ed().text.curwp; }
Buffer* buf() { return ed().text.curbp; }

enum class Case { Upper, Lower };

// Changes the letter at `off` of `lp` to `to`; the line is recorded for undo
// the first time one of its letters changes.
void change_case(Line* lp, int32_t off, Case to, Line*& recorded) {
  uint8_t c = lp->get(off);
  bool change = to == Case::Upper ? is_lower(c) : is_upper(c);
  if (!change) return;
  if (recorded != lp) {
    Line* dot = win()->dotLine;
    int32_t dotOffset = win()->dotOffset;
    win()->dotLine = lp;
    undo_begin();
    win()->dotLine = dot;
    win()->dotOffset = dotOffset;
    recorded = lp;
  }
  lp->text()[off] = static_cast<uint8_t>(to == Case::Upper ? c - 32 : c + 32);
  lp->flags |= LINE_TOUCHED;
  line_changed(WF_HARD);
}

// Moves to the next word; false at the end of the buffer.
bool to_next_word() {
  while (!in_word())
    if (forward_char(FF_RAND, 1) != TRUE) return false;
  return true;
}

int case_words(int n, Case first, Case rest) {
  if (n < 0 || !buffer_may_change(buf())) return FALSE;
  UndoGroup group;
  UndoStartPoint start;
  Line* recorded = nullptr;
  for (int i = 0; i < n; ++i) {
    if (!to_next_word()) break;
    bool isFirst = true;
    while (in_word()) {
      change_case(win()->dotLine, win()->dotOffset, isFirst ? first : rest, recorded);
      isFirst = false;
      if (forward_char(FF_RAND, 1) != TRUE) break;
    }
  }
  start.record();
  return TRUE;
}

// The number of characters between two positions, the first not after the
// second; each line end counts one.
int64_t distance(Line* fromLine, int32_t fromOffset, Line* toLine, int32_t toOffset) {
  int64_t count = 0;
  for (Line* lp = fromLine; lp != toLine; lp = lp->next) count += static_cast<int64_t>(lp->used) + 1;
  return count - fromOffset + toOffset;
}

int case_region(Case to) {
  if (!buffer_may_change(buf())) return FALSE;
  Region r;
  int status = get_region(r);
  if (status != TRUE) return status;
  UndoGroup group;
  UndoStartPoint start;
  Line* recorded = nullptr;
  Line* lp = r.first;
  int32_t from = r.firstOffset;
  for (;;) {
    int32_t end = lp == r.last ? r.lastOffset : lp->used;
    for (int32_t i = from; i < end; ++i) change_case(lp, i, to, recorded);
    if (lp == r.last) break;
    lp = lp->next;
    from = 0;
  }
  start.record();
  return TRUE;
}

}  // namespace

bool in_word() {
  const EditorWindow* wp = win();
  if (wp->dotOffset >= wp->dotLine->used || wp->dotLine == buf()->headerLine) return false;
  const Line* lp = wp->dotLine;
  const uint8_t c = lp->get(wp->dotOffset);
  if (c < 0x80 || !text_utf8()) return is_word(c);
  // A character of UTF-8 text beyond ASCII (the point is always at the start
  // of one); a byte that is no UTF-8 belongs to no word.
  char32_t cp;
  const int n = utf8_decode(lp->text() + wp->dotOffset, static_cast<size_t>(lp->used - wp->dotOffset), cp);
  return n > 0 && codepoint_is_word(cp);
}

int forward_word(int flags, int n) {
  if (n < 0) return backward_word(FF_RAND, -n);
  for (int i = 0; i < n; ++i) {
    if (!to_next_word()) return TRUE;
    while (in_word())
      if (forward_char(FF_RAND, 1) != TRUE) return TRUE;
  }
  return TRUE;
}

int backward_word(int flags, int n) {
  if (n < 0) return forward_word(FF_RAND, -n);
  if (backward_char(FF_RAND, 1) != TRUE) return FALSE;
  for (int i = 0; i < n; ++i) {
    while (!in_word())
      if (backward_char(FF_RAND, 1) != TRUE) return TRUE;
    while (in_word())
      if (backward_char(FF_RAND, 1) != TRUE) return TRUE;
  }
  return forward_char(FF_RAND, 1);
}

int upcase_word(int flags, int n) { return case_words(n, Case::Upper, Case::Upper); }
int downcase_word(int flags, int n) { return case_words(n, Case::Lower, Case::Lower); }
int capitalize_word(int flags, int n) { return case_words(n, Case::Upper, Case::Lower); }
int upcase_region(int flags, int n) { return case_region(Case::Upper); }
int downcase_region(int flags, int n) { return case_region(Case::Lower); }

int kill_word(int flags, int n) {
  if (n < 0 || !buffer_may_change(buf())) return FALSE;
  EditorWindow* wp = win();
  Line* line = wp->dotLine;
  int32_t offset = wp->dotOffset;
  forward_word(FF_RAND, n);
  int64_t count = distance(line, offset, wp->dotLine, wp->dotOffset);
  wp->dotLine = line;
  wp->dotOffset = offset;
  kill_protocol();
  return count > 0 ? line_delete(count, KILL_FORWARD, true) : TRUE;
}

int backward_kill_word(int flags, int n) {
  if (n < 0 || !buffer_may_change(buf())) return FALSE;
  EditorWindow* wp = win();
  Line* line = wp->dotLine;
  int32_t offset = wp->dotOffset;
  UndoStartPoint start;
  if (backward_word(FF_RAND, n) != TRUE) {
    wp->dotLine = line;
    wp->dotOffset = offset;
    return FALSE;
  }
  int64_t count = distance(wp->dotLine, wp->dotOffset, line, offset);
  kill_protocol();
  int status = count > 0 ? line_delete(count, KILL_BACKWARD, true) : TRUE;
  start.record();
  return status;
}

int transpose_words(int flags, int n) {
  Buffer* bp = buf();
  if (!buffer_may_change(bp)) return FALSE;
  EditorWindow* wp = win();
  Line* dotLine = wp->dotLine;
  int32_t dotOffset = wp->dotOffset;
  auto restore = [&] {
    wp->dotLine = dotLine;
    wp->dotOffset = dotOffset;
    return FALSE;
  };
  if (backward_word(FF_RAND, 1) != TRUE || !in_word()) return restore();
  Line* l1 = wp->dotLine;
  int32_t s1 = wp->dotOffset;
  forward_word(FF_RAND, 1);
  int32_t e1 = wp->dotOffset;
  forward_word(FF_RAND, 1);
  Line* l2 = wp->dotLine;
  int32_t e2 = wp->dotOffset;
  backward_word(FF_RAND, 1);
  int32_t s2 = wp->dotOffset;
  // Two different words: the second must start after the first ends.
  if (wp->dotLine != l2 || (l2 == l1 && s2 < e1) || e2 <= s2) return restore();
  std::string first(reinterpret_cast<const char*>(l1->text()) + s1, static_cast<size_t>(e1 - s1));
  std::string second(reinterpret_cast<const char*>(l2->text()) + s2, static_cast<size_t>(e2 - s2));
  int64_t n1 = line_number(bp, l1);
  UndoGroup group;
  UndoStartPoint start;
  wp->dotLine = l2;
  wp->dotOffset = s2;
  undo_begin();
  if (line_delete(e2 - s2, KILL_NONE, false) != TRUE || line_insert_text(first) != TRUE) return FALSE;
  Line* l2now = wp->dotLine;
  Line* first1 = line_at(bp, n1);
  wp->dotLine = first1;
  wp->dotOffset = s1;
  if (first1 != l2now) undo_begin();
  if (line_delete(e1 - s1, KILL_NONE, false) != TRUE || line_insert_text(second) != TRUE) return FALSE;
  // The second word's place moved by the change of length when both are on one line.
  int32_t s2now = s2 + (first1 == l2now ? static_cast<int32_t>(second.size()) - (e1 - s1) : 0);
  wp->dotLine = l2now == first1 ? wp->dotLine : l2now;
  wp->dotOffset = s2now;
  start.record();
  forward_word(FF_RAND, 1);
  wp->flags |= WF_MOVE;
  return TRUE;
}

}  // namespace quern
