// Buffer records and the buffer list.
#include "core/buffer.h"

#include <chrono>

#include "core/alloc.h"
#include "core/editor.h"
#include "core/line.h"
#include "core/undo.h"
#include "display/display.h"
#include "files/incremental.h"
#include "files/reread.h"
#include "minibuffer/echo.h"

namespace quern {

// Keeps the linked list of buffers that starts at `bheadp` and the life of the records in it. A
// buffer's lines form a ring closed by a header line, so an empty buffer is a header linked to
// itself. Dot, mark and left column are copied back from a window to its buffer when buffer_show
// puts another one there. To end a buffer, buffer_clear empties it, its windows are given another,
// and buffer_remove then drops the references and frees it.
bool buffer_exists(const Buffer* bp) {
  for (Buffer* b = ed().text.bheadp; b; b = b->next)
    if (b == bp) return true;
  return false;
}

Buffer* buffer_find(std::string_view name, bool create) {
  TextState& t = ed().text;
  for (Buffer* bp = t.bheadp; bp; bp = bp->next)
    if (bp->name == name) return bp;
  if (!create) return nullptr;

  auto* bp = new Buffer;
  bp->name = std::string(name);
  bp->fillColumn = t.defaultFillColumn;
  Line* header = line_alloc(0);
  // The record is not in the list yet, so a failed allocation needs only the delete.
  if (!header) {
    delete bp;
    return nullptr;
  }
  header->next = header->prev = header;
  bp->headerLine = bp->dotLine = header;
  KeyMaps& maps = ed().dispatch.maps;
  if (!maps.table.empty()) bp->modes[0] = &maps.table[MAP_FUNDAMENTAL];
  // A new buffer starts with the default modes (set-default-mode).
  const ModeState& defaults = ed().modes;
  bp->modeCount = defaults.defaultCount;
  for (int i = 1; i <= defaults.defaultCount; ++i) bp->modes[i] = defaults.defaults[static_cast<size_t>(i)];
  bp->flags |= defaults.defaultFlags & BF_OVERWRITE;
  bp->next = t.bheadp;
  t.bheadp = bp;
  if (t.crDefault) bp->stateFlags |= BF_CRLF;  // LF unless CR LF was asked for
  return bp;
}

int buffer_clear(int flags, Buffer* bp) {
  if (!bp) return FALSE;
  if (bp->lockFlags & LOCK_JOB) {
    echo_message("Buffer locked by thread.");
    return FALSE;
  }
  TextState& t = ed().text;
  // Changes in a buffer without a file name are dropped unasked unless queryOnAllChanged is set. A
  // refusal returns ABORT, not FALSE, and buffer_kill turns that into success.
  if ((bp->flags & BF_CHANGED) && (!bp->fileName.empty() || t.queryOnAllChanged)) {
    if (ask_question(flags, "Buffer modified; kill anyway", false, false) != MB_YES) return ABORT;
  }
  bp->flags &= static_cast<uint8_t>(~BF_CHANGED);
  undo_discard(bp, false);
  // The changes are given up, and so is the incremental copy that held them.
  if (bp->stateFlags & BF_INCFILE) autosave_forget_buffer(bp);

  // Long buffers: serve the front end once per yield period.
  auto start = std::chrono::steady_clock::now();
  int64_t freed = 0;
  while (bp->headerLine->next != bp->headerLine) {
    line_free_in(bp, bp->headerLine->next);
    // The clock is read only after more than yieldRate / 2 lines: with a rate of 100, at every
    // 51st line, and the front end is served if 100 ms have passed since the last time. Until
    // startup has finished, this is skipped.
    if (t.startupFinished && ++freed > t.yieldRate / 2) {
      auto now = std::chrono::steady_clock::now();
      if (now - start >= std::chrono::milliseconds(t.yieldRate)) {
        ed().fe().wait_input(0);
        start = now;
      }
      freed = 0;
    }
  }
  bp->dotLine = bp->headerLine;
  bp->dotOffset = 0;
  bp->markLine = nullptr;
  bp->markOffset = 0;
  bp->headerLine->flags = 0;
  bp->flags &= static_cast<uint8_t>(~(BF_EDITED | BF_READONLY | BF_NOCHDIR));
  bp->stateFlags &= static_cast<uint8_t>(~BF_INCFILE);
  bp->lockFlags &= static_cast<uint8_t>(~LOCK_JOB);
  return TRUE;
}

int buffer_show(Buffer* bp, EditorWindow* wp, int wflags) {
  if (wp->buffer == bp) {
    wp->flags |= wflags | WF_FORCE;
    return TRUE;
  }
  Buffer* old = wp->buffer;
  if (old) {
    --old->windowCount;
    old->dotLine = wp->dotLine;
    old->dotOffset = wp->dotOffset;
    old->markLine = wp->markLine;
    old->markOffset = wp->markOffset;
    old->leftColumn = wp->leftColumn;
  }
  wp->buffer = bp;
  wp->dotLine = bp->dotLine;
  // The offset is held within the line: a saved offset of 12 on a line whose `used` is 5 becomes
  // 5.
  wp->dotOffset = bp->dotLine ? std::min(bp->dotOffset, bp->dotLine->used) : 0;
  wp->markLine = bp->markLine;
  wp->markOffset = bp->markLine ? std::min(bp->markOffset, bp->markLine->used) : 0;
  wp->topLine = wp->dotLine;
  wp->leftColumn = bp->leftColumn;
  wp->flags |= WF_FORCE;
  // Overwrites the alternate on each change of buffer; replace_in_windows puts its saved value
  // back afterwards.
  bp->altBuffer = old;
  ++bp->windowCount;
  wp->flags |= wflags | WF_MODE;
  return TRUE;
}

bool buffer_check_locked(Buffer* bp, bool show) {
  if (bp->lockFlags & LOCK_JOB) {
    if (show) echo_message("Buffer locked by thread.");
    return true;
  }
  if (bp->flags & BF_READONLY) {
    if (show) echo_message("Readonly buffer.");
    return true;
  }
  return false;
}

// The lock test comes first, so check_before_edit is not run for a locked or read-only buffer.
bool buffer_may_change(Buffer* bp) { return !buffer_check_locked(bp, true) && !check_before_edit(bp); }

void buffer_destroy(Buffer* bp) {
  selection_forget_buffer(bp);
  ed().files.stamps.erase(bp);  // a later buffer may get the same address
  ed().files.dired.erase(bp);
  Line* header = bp->headerLine;
  Line* lp = header->next;
  while (lp != header) {
    // Read before the line is freed. The header goes last, because the loop ends by comparing with
    // it.
    Line* next = lp->next;
    line_dispose(lp);
    lp = next;
  }
  line_dispose(header);
  delete bp;
}

void buffer_remove(Buffer* bp) {
  TextState& t = ed().text;
  autosave_forget_buffer(bp);
  // Walks the links rather than the records, so the head of the list is unlinked like any other
  // entry.
  for (Buffer** link = &t.bheadp; *link; link = &(*link)->next) {
    if (*link == bp) {
      *link = bp->next;
      break;
    }
  }
  for (Buffer* other = t.bheadp; other; other = other->next)
    if (other->altBuffer == bp) other->altBuffer = nullptr;
  for (auto* regs : {t.registers.get(), t.bookmarks.get()}) {
    if (!regs) continue;
    for (PointRegister& r : *regs)
      if (r.buffer == bp) r = PointRegister{};
  }
  for (EditorWindow* wp = t.wheadp; wp; wp = wp->next) {
    if (wp->restoreLine && wp->restoreLine == bp->headerLine) {
      wp->restoreRow = 0;
      wp->restoreLine = nullptr;
    }
  }
  // The listed lines of a list that goes away, or the line of this buffer.
  for (ListedLine& l : t.listedLines)
    if (l.buffer == bp) l.buffer = nullptr;
  if (bp->name == BUFFER_LIST_NAME) t.listedLines.clear();
  if (t.listMarked == bp) t.listMarked = nullptr;
  if (ed().dispatch.lastBuffer == bp) ed().dispatch.lastBuffer = nullptr;
  // Last, because the steps above still read the record's name and header line.
  buffer_destroy(bp);
}

}  // namespace quern
