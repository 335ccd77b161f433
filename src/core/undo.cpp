// The undo stacks: recording copies of lines before edits, pruning to the
// threshold, and putting the copies back.
#include "core/undo.h"

#include <algorithm>
#include <cstring>

#include "core/alloc.h"
#include "core/buffer.h"
#include "core/line.h"
#include "core/line_find.h"
#include "minibuffer/echo.h"

namespace quern {
namespace {

UndoState& us() { return ed().undo; }

bool undo_off(const Buffer* bp) { return us().threshold < 1 || (bp->flags & BF_TEMPORARY); }

void free_record(UndoRecord* r) {
  delete r->change;
  Line* c = r->firstCopy;
  while (c) {
    Line* next = c->next;
    line_dispose(c);
    c = next;
  }
  mem_free(r);
}

void free_chain(UndoRecord* r) {
  while (r) {
    UndoRecord* next = r->next;
    free_record(r);
    r = next;
  }
}

// The stack of a buffer; one left by a freed buffer at the same address is
// thrown away.
UndoStack& stack_of(Buffer* bp) {
  UndoStack& s = us().stacks[bp];
  if (s.header != bp->headerLine) {
    free_chain(s.top);
    s = UndoStack{};
    s.header = bp->headerLine;
  }
  return s;
}

void compute_limits() {
  UndoState& u = us();
  if (u.limitsKnown) return;
  int64_t t = std::max<int64_t>(u.threshold, 0);
  u.maxRecords = t + std::max<int64_t>(t / 4, 10);
  u.byteBudget = t * 1280;
  u.byteTrigger = t * 1280 + 640;
  u.limitsKnown = true;
}

// A copy of `lp` sized exactly, with its flags; the header line (a point
// past the last line) is copied as a marker.
Line* copy_line(Buffer* bp, Line* lp) {
  if (lp == bp->headerLine) {
    Line* marker = line_alloc(0);
    if (marker) marker->used = -1;
    return marker;
  }
  Line* c = line_alloc(lp->used);
  if (!c) return nullptr;
  std::memcpy(c->text(), lp->text(), static_cast<size_t>(lp->used));
  c->flags = lp->flags;
  return c;
}

void pop_top(UndoStack& s) {
  UndoRecord* r = s.top;
  s.top = r->next;
  s.count -= 1;
  s.bytes -= r->size;
  free_record(r);
}

void prune_one(Buffer* bp) {
  UndoState& u = us();
  if (u.threshold <= 0) {
    undo_discard(bp, false);
    return;
  }
  compute_limits();
  UndoStack& s = stack_of(bp);
  if (!(s.count >= u.maxRecords || (s.count > 1 && s.bytes > u.byteTrigger))) return;

  // Walk from the newest record counting steps as undo takes them (a run
  // of records with one non-zero group is one step) and summing sizes. The
  // first record with T complete steps before it, or at which the sum
  // reaches the byte budget, is the last one looked at: its whole step is
  // kept and everything older goes.
  UndoRecord* keepLast = nullptr;  // the oldest record kept
  int64_t steps = 0;
  int64_t bytes = 0;
  for (UndoRecord* r = s.top; r; r = r->next) {
    bytes += r->size;
    bool endsStep = r->group == 0 || !r->next || r->next->group != r->group;
    if (steps >= u.threshold || bytes >= u.byteBudget) {
      keepLast = r;
      while (!endsStep) {
        keepLast = keepLast->next;
        endsStep = !keepLast->next || keepLast->next->group != keepLast->group;
      }
      break;
    }
    if (endsStep) steps += 1;
  }
  UndoRecord* doomed = keepLast ? keepLast->next : nullptr;
  if (!doomed) return;
  keepLast->next = nullptr;
  int64_t freed = 0;
  bool shown = false;
  while (doomed) {
    UndoRecord* next = doomed->next;
    s.count -= 1;
    s.bytes -= doomed->size;
    free_record(doomed);
    doomed = next;
    // A long prune says so; a record or two at each edit does not.
    if (++freed % 10 == 0) {
      echo_message(shown ? "Working..." : "Pruning undo...");
      shown = true;
    }
  }
  if (shown) echo_clear();
}

int64_t next_serial() { return ++us().lastSerial; }

// Puts one record's copies back in place of its stretch.
int replay(Buffer* bp, UndoRecord* r) {
  if (r->change) {
    line_changed(WF_HARD);
    int status = r->change->replay(bp);
    for (EditorWindow* wp = ed().text.wheadp; wp; wp = wp->next) wp->flags |= WF_HARD | WF_MODE;
    return status;
  }
  Line* header = bp->headerLine;
  Line* lp = line_at(bp, r->lineNumber);
  if (!lp) return ABORT;
  line_changed(WF_HARD);
  for (int64_t i = 0; i < r->lineCount && lp != header; ++i) {
    Line* next = lp->next;
    // Number the following line from this one first, so that unlinking
    // never has to search for it.
    if (next != header) line_number(bp, next);
    line_free_in(bp, lp);
    lp = next;
  }
  for (Line* c = r->firstCopy; c; c = c->next) {
    if (c->used < 0) continue;
    Line* nl = line_alloc_spare(c->used);
    if (!nl) {
      echo_message("Undo: strinsert failed!");
      return FALSE;
    }
    std::memcpy(nl->text(), c->text(), static_cast<size_t>(c->used));
    nl->flags = static_cast<uint8_t>(c->flags & LINE_TOUCHED);
    line_link_before(bp, lp, nl);
  }
  for (EditorWindow* wp = ed().text.wheadp; wp; wp = wp->next) wp->flags |= WF_HARD | WF_MODE;
  return TRUE;
}

// Point and mark of the current window from a record, clamped to the text.
void restore_positions(Buffer* bp, const UndoRecord* r) {
  EditorWindow* wp = ed().text.curwp;
  wp->markLine = nullptr;
  wp->markOffset = 0;
  if (r->markLine >= 1) {
    if (Line* ml = line_at(bp, std::min(r->markLine, line_count(bp) + 1))) {
      wp->markLine = ml;
      wp->markOffset = std::clamp<int32_t>(r->markOffset, 0, ml->used);
    }
  }
  Line* pl = line_at(bp, std::clamp<int64_t>(r->startLine, 1, line_count(bp) + 1));
  if (pl) {
    wp->dotLine = pl;
    wp->dotOffset = std::clamp<int32_t>(r->pointOffset, 0, pl->used);
  }
  wp->flags |= WF_MOVE;
}

// Only the changed and edited bits come back; a record from before the last
// save always leaves the buffer changed, since the file now differs from it.
void restore_flags(Buffer* bp, const UndoStack& s, const UndoRecord* r) {
  constexpr uint8_t kept = BF_CHANGED | BF_EDITED;
  uint8_t was = bp->flags;
  uint8_t flags = static_cast<uint8_t>((bp->flags & ~kept) | (r->savedFlags & kept));
  if (r->generation != s.generation) flags |= BF_CHANGED | BF_EDITED;
  bp->flags = flags;
  if ((was ^ flags) & BF_CHANGED) ed().dispatch.thisFlags |= CF_STATE;
}

}  // namespace

UndoState::~UndoState() {
  for (auto& [bp, s] : stacks) free_chain(s.top);
}

void undo_release_all() {
  for (auto& [bp, s] : us().stacks) {
    for (UndoRecord* r = s.top; r;) {
      UndoRecord* next = r->next;
      delete r->change;  // the line copies go with the line store
      mem_free(r);
      r = next;
    }
  }
  us().stacks.clear();
}

namespace {

// A new record for the current buffer with the point and mark of the current
// window; null (and the history reset) when memory ran out.
UndoRecord* new_record() {
  TextState& t = ed().text;
  Buffer* bp = t.curbp;
  EditorWindow* wp = t.curwp;
  prune_one(bp);
  auto* r = static_cast<UndoRecord*>(mem_calloc(1, sizeof(UndoRecord)));
  if (!r) {
    echo_message("Can't get %ld bytes.", {static_cast<long long>(sizeof(UndoRecord))});
    undo_discard(bp, true);
    return nullptr;
  }
  r->lineNumber = r->startLine = line_number(bp, wp->dotLine);
  r->pointOffset = wp->dotOffset;
  r->markLine = wp->markLine ? line_number(bp, wp->markLine) : -1;
  r->markOffset = wp->markOffset;
  r->savedFlags = bp->flags;
  return r;
}

void push_record(UndoRecord* r) {
  Buffer* bp = ed().text.curbp;
  r->serial = next_serial();
  r->group = us().openGroup;
  UndoStack& s = stack_of(bp);
  r->generation = s.generation;
  r->next = s.top;
  s.top = r;
  s.count += 1;
  s.bytes += r->size;
  ed().dispatch.thisFlags |= CF_REGION | CF_CHANGE;
}

}  // namespace

bool undo_begin() {
  TextState& t = ed().text;
  Buffer* bp = t.curbp;
  if (undo_off(bp)) return false;
  UndoRecord* r = new_record();
  if (!r) return false;
  r->lineCount = 1;
  Line* copy = copy_line(bp, t.curwp->dotLine);
  if (!copy) {
    mem_free(r);
    undo_discard(bp, true);
    return false;
  }
  copy->next = nullptr;
  r->firstCopy = r->lastCopy = copy;
  r->size = copy->size;
  push_record(r);
  return true;
}

bool undo_begin_change(UndoChange* change) {
  Buffer* bp = ed().text.curbp;
  UndoRecord* r = undo_off(bp) ? nullptr : new_record();
  if (!r) {
    delete change;
    return false;
  }
  r->change = change;
  r->size = change->bytes();
  push_record(r);
  return true;
}

bool undo_change_update(const UndoChange* change) {
  Buffer* bp = ed().text.curbp;
  if (!change || undo_off(bp)) return false;
  UndoStack& s = stack_of(bp);
  for (UndoRecord* r = s.top; r; r = r->next) {
    if (r->change != change) continue;
    int64_t now = change->bytes();
    s.bytes += now - r->size;
    r->size = now;
    return true;
  }
  return false;
}

bool undo_add(Line* lp, int64_t delta) {
  Buffer* bp = ed().text.curbp;
  if (undo_off(bp)) return false;
  UndoStack& s = stack_of(bp);
  UndoRecord* r = s.top;
  // A record that puts itself back takes no line copies.
  if (!r || r->change) return false;
  r->lineCount += delta;
  if (!lp) return true;
  int64_t k = delta < 0 ? -delta : delta;
  for (int64_t i = 0; i < k && lp != bp->headerLine; ++i, lp = lp->next) {
    Line* c = copy_line(bp, lp);
    if (!c) {
      undo_discard(bp, true);
      return false;
    }
    c->next = nullptr;
    r->lastCopy->next = c;
    r->lastCopy = c;
    r->size += c->size;
    s.bytes += c->size;
  }
  return true;
}

void undo_discard(Buffer* bp, bool message) {
  auto it = us().stacks.find(bp);
  if (it == us().stacks.end()) return;
  UndoStack& s = it->second;
  if (message && s.top && s.header == bp->headerLine)
    echo_message("Resource Error! Undo stack reset for buffer '%s'.", {bp->name});
  free_chain(s.top);
  uint64_t generation = s.header == bp->headerLine ? s.generation : 0;
  s = UndoStack{};
  s.header = bp->headerLine;
  s.generation = generation;
}

void undo_set_start(int64_t line, int32_t offset) {
  Buffer* bp = ed().text.curbp;
  if (undo_off(bp)) return;
  UndoRecord* r = stack_of(bp).top;
  if (!r) return;
  // Every record of the command: the oldest is put back last and leaves the point.
  int64_t group = r->group;
  for (; r; r = r->next) {
    r->startLine = line;
    r->pointOffset = offset;
    if (group == 0 || !r->next || r->next->group != group) break;
  }
}

void undo_set_group(int64_t tag) {
  Buffer* bp = ed().text.curbp;
  if (undo_off(bp)) return;
  if (UndoRecord* r = stack_of(bp).top) r->group = tag;
}

void undo_set_line_count(int64_t count) {
  Buffer* bp = ed().text.curbp;
  if (undo_off(bp)) return;
  if (UndoRecord* r = stack_of(bp).top) r->lineCount = count;
}

void undo_prune(Buffer* bp) {
  if (bp) {
    prune_one(bp);
    return;
  }
  for (Buffer* b = ed().text.bheadp; b; b = b->next) prune_one(b);
}

void undo_mark_saved(Buffer* bp) {
  if (us().flushOnSave) {
    undo_discard(bp, false);
    return;
  }
  stack_of(bp).generation += 1;
}

const UndoRecord* undo_top(Buffer* bp) {
  auto it = us().stacks.find(bp);
  if (it == us().stacks.end() || it->second.header != bp->headerLine) return nullptr;
  return it->second.top;
}

int64_t undo_record_count(Buffer* bp) {
  auto it = us().stacks.find(bp);
  if (it == us().stacks.end() || it->second.header != bp->headerLine) return 0;
  return it->second.count;
}

void undo_drop_if_top(int64_t serial) {
  Buffer* bp = ed().text.curbp;
  UndoStack& s = stack_of(bp);
  if (s.top && s.top->serial == serial) pop_top(s);
}

int undo_steps(int steps, bool wholeGroups) {
  Buffer* bp = ed().text.curbp;
  UndoStack& s = stack_of(bp);
  int done = 0;
  for (int step = 0; step < steps; ++step) {
    if (!s.top) {
      echo_message("Undo stack is empty.");
      break;
    }
    int64_t group = s.top->group;
    do {
      UndoRecord* r = s.top;
      int status = replay(bp, r);
      if (status == ABORT) {
        echo_message("Undo: internal error!");
        return ABORT;
      }
      if (status != TRUE) {
        beep();
        undo_discard(bp, true);
        return FALSE;
      }
      restore_flags(bp, s, r);
      restore_positions(bp, r);
      pop_top(s);
      ++done;
    } while (wholeGroups && group != 0 && s.top && s.top->group == group);
  }
  ed().dispatch.thisFlags |= CF_SWITCH | CF_CHANGE;
  return done > 0 ? TRUE : FALSE;
}

UndoGroup::UndoGroup(bool open) {
  if (open && us().openGroup == 0) {
    us().openGroup = next_serial();
    owner_ = true;
  }
}

UndoGroup::UndoGroup(int64_t tag) {
  if (us().openGroup == 0) {
    us().openGroup = tag != 0 ? tag : next_serial();
    owner_ = true;
  }
}

UndoGroup::~UndoGroup() {
  if (owner_) us().openGroup = 0;
}

UndoStartPoint::UndoStartPoint() {
  TextState& t = ed().text;
  line_ = line_number(t.curbp, t.curwp->dotLine);
  offset_ = t.curwp->dotOffset;
  const UndoRecord* r = undo_top(t.curbp);
  serial_ = r ? r->serial : 0;
}

void UndoStartPoint::record() {
  const UndoRecord* r = undo_top(ed().text.curbp);
  if (r && r->serial != serial_) undo_set_start(line_, offset_);
}

}  // namespace quern
