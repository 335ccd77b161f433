// Line numbers without recounting from the top: the buffer keeps its line count
// and the numbers of a few recently asked lines (anchors). Linking and
// unlinking adjust the anchors, so asking for the number of the line being
// edited costs nothing, and any other line costs a walk from the nearest
// anchor or end of the buffer.
#include <vector>

#include "core/line.h"

namespace quern {
namespace {

void remember(Buffer* bp, Line* lp, int64_t number) {
  LineIndex& ix = bp->lines;
  for (auto& a : ix.anchors)
    if (a.line == lp) {
      a.number = number;
      return;
    }
  // An empty slot first; otherwise the oldest remembered line makes room.
  for (auto& a : ix.anchors)
    if (!a.line) {
      a = {lp, number};
      return;
    }
  ix.anchors[ix.nextSlot] = {lp, number};
  ix.nextSlot = (ix.nextSlot + 1) % LineIndex::ANCHORS;
}

}  // namespace

void line_remember(Buffer* bp, Line* lp, int64_t number) { remember(bp, lp, number); }

namespace {

struct Cursor {
  Line* line;
  int64_t number;
  bool forward;
};

}  // namespace

int64_t line_number(Buffer* bp, Line* lp) {
  Line* header = bp->headerLine;
  LineIndex& ix = bp->lines;
  if (lp == header) return ix.count + 1;
  for (const auto& a : ix.anchors)
    if (a.line == lp) return a.number;
  if (lp == header->next) return 1;
  if (lp == header->prev) return ix.count;

  // Walk outwards from every anchor and from both ends at once; the first
  // walker to reach the line tells its number.
  Cursor cursors[2 * LineIndex::ANCHORS + 2];
  int active = 0;
  cursors[active++] = {header->next, 1, true};
  cursors[active++] = {header->prev, ix.count, false};
  for (const auto& a : ix.anchors) {
    if (!a.line) continue;
    cursors[active++] = {a.line->next, a.number + 1, true};
    cursors[active++] = {a.line->prev, a.number - 1, false};
  }
  while (active > 0) {
    for (int i = 0; i < active;) {
      Cursor& c = cursors[i];
      if (c.line == lp) {
        remember(bp, lp, c.number);
        return c.number;
      }
      if (!c.line || c.line == header) {
        cursors[i] = cursors[--active];
        continue;
      }
      if (c.forward) {
        c.line = c.line->next;
        ++c.number;
      } else {
        c.line = c.line->prev;
        --c.number;
      }
      ++i;
    }
  }
  return 0;  // not a line of this buffer
}

namespace {

// After a line was linked in as line `number`, every anchor at or below it moves down.
void shift_anchors(Buffer* bp, int64_t from, int64_t delta) {
  for (auto& a : bp->lines.anchors)
    if (a.line && a.number >= from) a.number += delta;
}

}  // namespace

void line_link_after(Buffer* bp, Line* at, Line* lp) {
  int64_t n = at == bp->headerLine ? 0 : line_number(bp, at);
  shift_anchors(bp, n + 1, 1);
  lp->prev = at;
  lp->next = at->next;
  at->next->prev = lp;
  at->next = lp;
  ++bp->lines.count;
  if (n > 0) remember(bp, lp, n + 1);
}

void line_link_before(Buffer* bp, Line* at, Line* lp) {
  line_link_after(bp, at->prev, lp);
}

void line_link_chain_before(Buffer* bp, Line* at, Line* first, Line* last, int64_t count) {
  Line* before = at->prev;
  int64_t n = before == bp->headerLine ? 0 : line_number(bp, before);
  shift_anchors(bp, n + 1, count);
  first->prev = before;
  last->next = at;
  before->next = first;
  at->prev = last;
  bp->lines.count += count;
}

void line_unlink(Buffer* bp, Line* lp) {
  int64_t n = line_number(bp, lp);
  if (n > 0) shift_anchors(bp, n + 1, -1);
  // The following line takes the number of the one going away, so the
  // anchor stays where edits are happening (long deletes unlink in a row).
  bool nextKnown = false;
  for (const auto& a : bp->lines.anchors) nextKnown = nextKnown || a.line == lp->next;
  for (auto& a : bp->lines.anchors)
    if (a.line == lp) a = (n > 0 && !nextKnown && lp->next != bp->headerLine) ? LineIndex::Anchor{lp->next, n} : LineIndex::Anchor{};
  lp->prev->next = lp->next;
  lp->next->prev = lp->prev;
  --bp->lines.count;
}

// The line `replacement` takes the place of `old` in the list: same number.
void lineindex_replaced(Buffer* bp, Line* old, Line* replacement) {
  for (auto& a : bp->lines.anchors)
    if (a.line == old) a.line = replacement;
}

}  // namespace quern
