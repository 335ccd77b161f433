// Window-state registers: capturing the layout, rebuilding it, and the
// commands that keep layouts in registers.
#include "display/window_states.h"

#include <algorithm>

#include "core/buffer.h"
#include "core/buffer_commands.h"
#include "core/line.h"
#include "display/display.h"
#include "display/window.h"
#include "display/window_lines.h"
#include "minibuffer/echo.h"
#include "minibuffer/prompt.h"

namespace quern {
namespace {

// Captures window layouts as lists of entries and builds windows from them again. Entries hold
// buffer names and line numbers instead of pointers, so a layout can outlive its windows;
// `layout_restore` looks the buffers up and clamps positions to the text they have now. The
// register commands pick a slot and pass its list on, while `LayoutKeeper` captures on
// construction and restores on destruction if the arrangement changed. Restoring builds the
// complete new list before the old windows go, so a failure leaves the present layout in place.
WindowStateRegisters& regs() { return ed().display.states; }

// Rows of the grid without the echo row.
int usable_rows() {
  const int rows = ed().display.rows > 0 ? ed().display.rows : ed().fe().rows();
  // The floor of 2 leaves room for one text row and its mode line.
  return std::max(rows - 1, 2);
}

int64_t number_of(Buffer* bp, Line* lp) { return lp ? line_number(bp, lp) : -1; }

// Line `number` of `bp`, clamped to its lines (the header for an empty buffer).
Line* line_at(Buffer* bp, int64_t number) {
  // Lines form a ring through the header, so a header that follows itself means an empty buffer.
  Line* first = bp->headerLine->next;
  if (first == bp->headerLine) return first;
  const int64_t count = line_count(bp);
  const int64_t n = std::clamp<int64_t>(number, 1, count);
  if (n == count) return bp->headerLine->prev;
  return lines_down(bp, first, static_cast<int>(std::min<int64_t>(n - 1, 1 << 30)));
}

int32_t clamp_offset(const Line* lp, int64_t offset) {
  return static_cast<int32_t>(std::clamp<int64_t>(offset, 0, lp->used));
}

WindowStateEntry entry_of(EditorWindow* wp) {
  Buffer* bp = wp->buffer;
  WindowStateEntry e;
  e.shown = true;
  e.topLine = number_of(bp, wp->topLine);
  e.dotLine = number_of(bp, wp->dotLine);
  e.dotOffset = wp->dotOffset;
  e.markLine = number_of(bp, wp->markLine);
  e.markOffset = wp->markOffset;
  e.autoReread = bp->stateFlags & BF_AUTOREREAD;
  e.topRow = wp->topRow;
  e.rows = wp->rows;
  e.current = wp == ed().text.curwp;
  e.leftColumn = wp->leftColumn;
  e.bufferName = bp->name;
  e.fileName = bp->fileName;
  return e;
}

EditorWindow* make_window(const WindowStateEntry& e, Buffer* bp, int row, int rows) {
  auto* wp = new EditorWindow;
  wp->buffer = bp;
  wp->topRow = row;
  wp->rows = rows;
  wp->topLine = line_at(bp, e.topLine);
  wp->dotLine = line_at(bp, e.dotLine);
  wp->dotOffset = clamp_offset(wp->dotLine, e.dotOffset);
  if (e.markLine > 0) {
    wp->markLine = line_at(bp, e.markLine);
    wp->markOffset = clamp_offset(wp->markLine, e.markOffset);
  }
  wp->leftColumn = std::clamp(e.leftColumn, 0, 1 << 20);
  wp->flags = WF_FORCE | WF_HARD | WF_MODE | WF_RESIZED;
  return wp;
}

void free_windows(EditorWindow* wp) {
  while (wp) {
    EditorWindow* next = wp->next;
    delete wp;
    wp = next;
  }
}

// The old windows go; a buffer left without a window keeps the position of
// the last window that showed it.
void release_old_windows() {
  TextState& t = ed().text;
  for (EditorWindow* wp = t.wheadp; wp; wp = wp->next) {
    Buffer* bp = wp->buffer;
    // Only when the count falls to zero is the position stored, so for a buffer in several windows
    // the last one in the list decides. New windows must not be counted yet, or a buffer shown in
    // both layouts would not reach zero.
    if (--bp->windowCount > 0) continue;
    bp->dotLine = wp->dotLine;
    bp->dotOffset = wp->dotOffset;
    bp->markLine = wp->markLine;
    bp->markOffset = wp->markOffset;
    bp->leftColumn = wp->leftColumn;
  }
  free_windows(t.wheadp);
  t.wheadp = nullptr;
}

// Scrolling or moving the dot does not count as a change of shape; buffers, rows and the current
// window do.
bool same_shape(const std::vector<WindowStateEntry>& a, const std::vector<WindowStateEntry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].bufferName != b[i].bufferName || a[i].topRow != b[i].topRow || a[i].rows != b[i].rows ||
        a[i].current != b[i].current)
      return false;
  return true;
}

// Reads the register character; -1 (with the message) when it is not one.
int ask_slot(std::string_view prompt) {
  // The range from '0' to 'z' also holds punctuation, so the key still goes through
  // `window_state_slot`. A key of 0 makes the first character of a queued answer stand in for it.
  int key = ask_char(prompt, '0', 'z', true);
  if (key == 0) {
    std::string answer;
    if (answer_take_queued(answer) && !answer.empty()) key = static_cast<unsigned char>(answer[0]);
  }
  int slot = window_state_slot(key);
  if (slot < 0) echo_message("Invalid register chosen.");
  return slot;
}

int slot_from(int flags, int n, std::string_view prompt) {
  if (flags & FF_ARG) {
    if (n < 0 || n >= WINDOW_STATE_SLOTS) {
      echo_message("Invalid register chosen.");
      return -1;
    }
    return n;
  }
  return ask_slot(prompt);
}

}  // namespace

// Letters of either case follow the digits: '9' is 9, 'A' and 'a' are 10, 'Z' and 'z' are 35,
// which is the last slot.
int window_state_slot(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return -1;
}

std::vector<WindowStateEntry> layout_capture(bool forFile) {
  TextState& t = ed().text;
  std::vector<WindowStateEntry> out;
  for (EditorWindow* wp = t.wheadp; wp; wp = wp->next) out.push_back(entry_of(wp));
  if (!forFile) return out;
  for (Buffer* bp = t.bheadp; bp; bp = bp->next) {
    // Windowless entries are only for getting files opened again, so temporary, internal and
    // fileless buffers are left out. Their positions stay at the defaults, since `layout_restore`
    // skips entries that are not shown.
    if (bp->windowCount > 0 || (bp->flags & BF_TEMPORARY) || (bp->stateFlags & BF_INTERNAL) ||
        bp->fileName.empty())
      continue;
    WindowStateEntry e;
    e.shown = false;
    e.autoReread = bp->stateFlags & BF_AUTOREREAD;
    e.bufferName = bp->name;
    e.fileName = bp->fileName;
    out.push_back(std::move(e));
  }
  return out;
}

int layout_restore(const std::vector<WindowStateEntry>& entries, bool killScratch) {
  TextState& t = ed().text;
  if (entries.empty()) {
    echo_message("Register not set.");
    return FALSE;
  }
  const int last = usable_rows() - 1;  // the last row a mode line may take
  EditorWindow* head = nullptr;
  EditorWindow* tail = nullptr;
  EditorWindow* current = nullptr;
  int row = 0;
  for (const WindowStateEntry& e : entries) {
    if (!e.shown) continue;
    Buffer* bp = buffer_find(e.bufferName, false);
    if (!bp) {
      echo_message("Can't find %s.", {e.bufferName});
      continue;
    }
    int rows = std::max(e.rows, 1);
    if (row + rows > last) rows = last - row;
    if (rows < 1) {
      echo_message("Impossible change.");
      break;
    }
    EditorWindow* wp = make_window(e, bp, row, rows);
    (tail ? tail->next : head) = wp;
    tail = wp;
    if (e.current && !current) current = wp;
    if (e.autoReread)
      bp->stateFlags |= BF_AUTOREREAD;
    else
      bp->stateFlags &= static_cast<uint8_t>(~BF_AUTOREREAD);
    row += rows + 1;
  }
  if (!head) {
    echo_message("Internal error restoring window state!");
    beep();
    beep();
    return FALSE;
  }
  // On a grid larger than the saved one the bottom window takes the rest. Two windows of 5 rows
  // end at row 11, so with `last` = 23 the lower one grows by 12 to 17 rows.
  if (row - 1 < last) tail->rows += last - (row - 1);
  // The order matters: old windows give up their counts and positions first, then the new ones are
  // counted. `curwp` points to a freed window until `make_current` runs.
  release_old_windows();
  t.wheadp = head;
  for (EditorWindow* wp = head; wp; wp = wp->next) ++wp->buffer->windowCount;
  make_current(current ? current : head);
  set_screen_garbaged();
  mark_windows(WF_HARD | WF_MODE | WF_FORCE);
  ed().dispatch.thisFlags |= CF_SWITCH;
  if (killScratch) {
    Buffer* scratch = buffer_find(SCRATCH_NAME, false);
    if (scratch && scratch->windowCount == 0 && !(scratch->flags & BF_CHANGED)) buffer_kill(scratch, FF_RAND);
  }
  return TRUE;
}

LayoutKeeper::LayoutKeeper() : saved_(layout_capture(false)) {}

LayoutKeeper::~LayoutKeeper() {
  if (same_shape(saved_, layout_capture(false))) return;
  // The current buffer keeps the point the command left, by line itself.
  TextState& t = ed().text;
  // Restoring frees the current window, so its dot and mark are copied out first. They are kept as
  // line pointers because the saved line numbers may no longer fit after the command has edited
  // the text.
  Buffer* bp = t.curbp;
  Line* dot = t.curwp->dotLine;
  const int32_t dotOffset = t.curwp->dotOffset;
  Line* mark = t.curwp->markLine;
  const int32_t markOffset = t.curwp->markOffset;
  if (layout_restore(saved_, false) != TRUE) return;
  if (t.curbp == bp) {
    t.curwp->dotLine = dot;
    t.curwp->dotOffset = dotOffset;
    t.curwp->markLine = mark;
    t.curwp->markOffset = markOffset;
    t.curwp->flags |= WF_MOVE;
  }
}

int save_window_state(int flags, int n) {
  const int slot = slot_from(flags, n, "Window state to register (0-9, A-Z):");
  if (slot < 0) return ABORT;
  WindowStateRegisters& r = regs();
  if (r.registers.empty()) r.registers.resize(WINDOW_STATE_SLOTS);
  r.registers[static_cast<size_t>(slot)] = layout_capture(false);
  echo_message("Done.");
  return TRUE;
}

int restore_window_state(int flags, int n) {
  const int slot = slot_from(flags, n, "Window state from register (0-9, A-Z):");
  if (slot < 0) return ABORT;
  WindowStateRegisters& r = regs();
  static const std::vector<WindowStateEntry> none;
  // The register table stays empty until something is saved. An empty list is passed then, so that
  // `layout_restore` reports the register as not set, as it does for an unused slot.
  return layout_restore(r.registers.empty() ? none : r.registers[static_cast<size_t>(slot)], true);
}

}  // namespace quern
