// Paragraphs: moving over them, killing them, and the boundary rule that
// filling shares.
#include "edit/paragraph.h"

#include <cstring>

#include "core/buffer.h"
#include "core/charclass.h"
#include "core/editor.h"
#include "core/line.h"
#include "core/undo.h"
#include "edit/region.h"

namespace quern {
namespace {

EditorWindow* win() { return ed().text.curwp; }

bool starts_blank(const Line* lp) { return lp->used > 0 && (lp->get(0) == ' ' || lp->get(0) == '\t'); }

bool is_prefix_line(const Buffer* bp, const Line* lp) {
  const std::string& p = bp->fillPrefix;
  // The whole line must equal the prefix; a line with text after it does not count. The sizes are
  // compared first, so memcmp stays within both.
  return bp->hasFillPrefix && static_cast<size_t>(lp->used) == p.size() &&
         std::memcmp(lp->text(), p.data(), p.size()) == 0;
}

// The character at the point, a line end counting as a non-word character.
bool word_at(const Line* lp, int32_t off) { return off < lp->used && is_word(lp->get(off)); }

void backward_one(Buffer* bp, EditorWindow* wp) {
  Line* first = bp->headerLine->next;
  // Back over what is not a word, to the last word before the point.
  for (;;) {
    // Looks at the character before the point, so a point just after a word stays on that line.
    // With no word before it, the walk ends at the start of the first line.
    if (wp->dotOffset > 0) {
      if (is_word(wp->dotLine->get(wp->dotOffset - 1))) break;
      --wp->dotOffset;
    } else if (wp->dotLine != first) {
      wp->dotLine = wp->dotLine->prev;
      wp->dotOffset = wp->dotLine->used;
    } else {
      break;
    }
  }
  wp->dotOffset = 0;
  for (;;) {
    Line* above = wp->dotLine->prev;
    // Three tests look at the line above, which would separate paragraphs, but the blank test
    // looks at the current line: an indented line begins its own paragraph, so the climb stops on
    // it.
    if (above == bp->headerLine || is_prefix_line(bp, above) || above->used == 0 || starts_blank(wp->dotLine)) break;
    wp->dotLine = above;
  }
}

// False when the end of the buffer was reached.
bool forward_one(Buffer* bp, EditorWindow* wp) {
  Line* last = bp->headerLine->prev;
  wp->dotOffset = 0;
  // Skips empty lines and other text without words, so that starting between two paragraphs moves
  // past the next one.
  while (!word_at(wp->dotLine, wp->dotOffset)) {
    if (wp->dotOffset < wp->dotLine->used) {
      ++wp->dotOffset;
    } else if (wp->dotLine != last) {
      wp->dotLine = wp->dotLine->next;
      wp->dotOffset = 0;
    } else {
      break;
    }
  }
  wp->dotOffset = 0;
  // The search starts below the line with the word, so an indented first line does not end its own
  // paragraph.
  Line* lp = wp->dotLine->next;
  while (lp != bp->headerLine && !paragraph_boundary(bp, lp)) lp = lp->next;
  if (lp == bp->headerLine) {
    wp->dotLine = last;
    wp->dotOffset = last->used;
    return false;
  }
  wp->dotLine = lp;
  return true;
}

}  // namespace

bool paragraph_boundary(const Buffer* bp, const Line* lp) {
  // The length test comes first and keeps get(0) from reading an empty line.
  return lp->used == 0 || starts_blank(lp) || is_prefix_line(bp, lp) ||
         (ed().edit.fillingModified && lp->get(0) == '.');
}

int forward_paragraph(int flags, int n) {
  if (n < 0) return backward_paragraph(flags, n == -32767 ? 32767 : -n);
  Buffer* bp = ed().text.curbp;
  EditorWindow* wp = win();
  // Reaching the end of the buffer stops the count early but is not a failure.
  for (int i = 0; i < n; ++i)
    if (!forward_one(bp, wp)) break;
  wp->flags |= WF_MOVE;
  return TRUE;
}

int backward_paragraph(int flags, int n) {
  if (n < 0) return forward_paragraph(flags, n == -32767 ? 32767 : -n);
  Buffer* bp = ed().text.curbp;
  EditorWindow* wp = win();
  for (int i = 0; i < n; ++i) backward_one(bp, wp);
  wp->flags |= WF_MOVE;
  return TRUE;
}

int kill_paragraph(int flags, int n) {
  Buffer* bp = ed().text.curbp;
  // Checked before point and mark are moved, so a refused kill leaves both where they were.
  if (!buffer_may_change(bp)) return FALSE;
  EditorWindow* wp = win();
  for (int i = 0; i < n; ++i) {
    // Created before the moves below, while the point is still where this round found it, and
    // recorded only after the kill succeeded.
    UndoStartPoint start;
    forward_paragraph(FF_RAND, 1);
    // The mark goes to the end of the paragraph and the point back to its start, which makes the
    // paragraph the region that kill_region removes.
    wp->markLine = wp->dotLine;
    wp->markOffset = wp->dotOffset;
    backward_paragraph(FF_RAND, 1);
    wp->dotOffset = 0;
    int status = kill_region(FF_RAND, 1);
    if (status != TRUE) return status;
    start.record();
  }
  return TRUE;
}

}  // namespace quern
