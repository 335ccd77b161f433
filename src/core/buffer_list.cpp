// "*Buffer List*": one line per buffer in columns, rebuilt after the
// commands that change what it shows.
#include "core/buffer_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/buffer.h"
#include "core/buffer_list_dialog.h"
#include "core/buffer_text.h"
#include "core/editor.h"
#include "core/line.h"
#include "display/window.h"
#include "display/window_lines.h"
#include "minibuffer/echo.h"
#include "minibuffer/enable.h"

namespace quern {
namespace {

// Offsets count from 0. A name cut to 30 bytes fills columns 4 to 33, so column 34 stays blank
// before the size.
constexpr size_t NAME_COLUMN = 4;
constexpr size_t NAME_WIDTH = 30;
constexpr size_t SIZE_COLUMN = 35;
constexpr size_t FILE_COLUMN = 45;
constexpr int REFRESH_FLAGS = CF_BUFLIST | CF_FILEREAD | CF_SWITCH | CF_STATE;

void pad_to(std::string& s, size_t column) {
  if (s.size() < column) s.append(column - s.size(), ' ');
}

// The list leaves itself out by name, so rebuilding it does not alter its own summary.
bool is_listed(const Buffer* bp) { return !(bp->flags & BF_TEMPORARY) && bp->name != BUFFER_LIST_NAME; }


// Characters in the buffer, each line end counting one.
int64_t buffer_size(const Buffer* bp) {
  int64_t size = 0;
  // The lines form a ring closed by the header, which is not counted. Lines "ab" and "c" give 3 +
  // 2 = 5, less 1 because the last line has no line end: 4. With no lines, the -1 is raised to 0.
  for (const Line* lp = bp->headerLine->next; lp != bp->headerLine; lp = lp->next) size += lp->used + 1;
  return std::max<int64_t>(size - 1, 0);
}

bool any_line_touched(const Buffer* bp) {
  for (const Line* lp = bp->headerLine->next; lp != bp->headerLine; lp = lp->next)
    if (lp->flags & LINE_TOUCHED) return true;
  return false;
}

// The first match wins: a changed buffer shows '*' even when it is also internal or read-only.
char state_column(const Buffer* bp) {
  if (bp->flags & BF_CHANGED) return '*';
  if (bp->stateFlags & BF_INTERNAL) return '~';
  if (bp->flags & BF_READONLY) return '%';
  return ' ';
}

std::string listed_line(const Buffer* bp, const Buffer* marked) {
  std::string row(NAME_COLUMN, ' ');
  row[0] = bp == marked ? '>' : ' ';
  row[1] = state_column(bp);
  row += bp->name.substr(0, NAME_WIDTH);
  pad_to(row, SIZE_COLUMN);
  if (!uses_dired_keys(bp)) row += std::to_string(buffer_size(bp));
  pad_to(row, FILE_COLUMN);
  if (row.size() > FILE_COLUMN) row += ' ';
  row += bp->fileName;
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

// What the list shows, in short: a different summary means it is out of date.
std::string list_summary() {
  std::string s;
  for (Buffer* bp = ed().text.bheadp; bp; bp = bp->next) {
    if (!is_listed(bp)) continue;
    // Addresses in chain order make a moved buffer count as a change, even between buffers that
    // look alike. Sizes are left out, so typing in a buffer already marked changed does not make
    // the list stale.
    s.append(reinterpret_cast<const char*>(&bp), sizeof bp);
    s += bp->name;
    s += '\0';
    s += static_cast<char>(bp->flags & (BF_CHANGED | BF_READONLY));
    s += static_cast<char>(bp->stateFlags & BF_INTERNAL);
    s += bp->fileName;
    s += '\0';
  }
  return s;
}

// Where a window on the list was, to be found again after a rebuild.
struct Spot {
  EditorWindow* wp;
  // Counted from 1, and kept in place of a Line pointer because the rebuild replaces the lines.
  int64_t line;
  int32_t offset;
  int row;
};

std::vector<Spot> spots_on(Buffer* list) {
  std::vector<Spot> spots;
  for (EditorWindow* wp = ed().text.wheadp; wp; wp = wp->next)
    if (wp->buffer == list)
      spots.push_back({wp, line_number(list, wp->dotLine), wp->dotOffset, std::max(window_row_of(wp, wp->dotLine), 0)});
  return spots;
}

void restore_spots(Buffer* list, const std::vector<Spot>& spots) {
  for (const Spot& s : spots) {
    Line* lp = lines_down(list, list->headerLine->next, static_cast<int>(std::min<int64_t>(s.line - 1, 1 << 30)));
    s.wp->dotLine = lp;
    // The new row may be shorter: offset 50 on a row of 42 bytes becomes 42.
    s.wp->dotOffset = std::min(s.offset, lp->used);
    s.wp->topLine = lines_up(list, lp, s.row);
    s.wp->flags |= WF_FORCE | WF_HARD;
  }
}

Mode* list_mode() {
  KeyMaps& maps = ed().dispatch.maps;
  if (Mode* m = map_find(maps, "blist")) return m;
  echo_message("Can't set mode: %s", {"blist"});
  return &maps.table[MAP_FUNDAMENTAL];
}

EditorWindow* window_showing(const Buffer* bp) {
  for (EditorWindow* wp = ed().text.wheadp; wp; wp = wp->next)
    if (wp->buffer == bp) return wp;
  return nullptr;
}

}  // namespace

bool uses_dired_keys(const Buffer* bp) {
  return bp->modes[0] && bp->modes[0] == &ed().dispatch.maps.table[MAP_DIRED];
}

Buffer* buffer_list_build() {
  TextState& t = ed().text;
  Buffer* list = buffer_find(BUFFER_LIST_NAME, true);
  if (!list) return nullptr;
  std::vector<Spot> spots = spots_on(list);
  // Both states are dropped while the list is emptied and refilled; read-only is set again once
  // the rows are in.
  list->flags &= static_cast<uint8_t>(~(BF_CHANGED | BF_READONLY));
  if (buffer_clear(0, list) != TRUE) return nullptr;
  list->modes[0] = list_mode();
  list->stateFlags |= BF_INTERNAL;

  // While the list itself is current it keeps marking the buffer it marked.
  if (t.curbp != list) t.listMarked = t.curbp;
  t.listedLines.clear();
  // The title start is 10 characters and 25 blanks follow, which puts "Size" at column 35, above
  // the sizes.
  buffer_append_line(list, std::string(" MR Buffer").append(SIZE_COLUMN - 10, ' ') + "Size\t\t  File");
  buffer_append_line(list, std::string(" -- ------").append(SIZE_COLUMN - 10, ' ') + "----\t\t  ----");
  for (Buffer* bp = t.bheadp; bp; bp = bp->next) {
    if (!is_listed(bp)) continue;
    if (!buffer_append_line(list, listed_line(bp, t.listMarked))) break;
    // Appending links the new line just before the header, so the header's prev is the row just
    // added.
    Line* lp = list->headerLine->prev;
    lp->flags |= LINE_LISTED;
    if (any_line_touched(bp)) lp->flags |= LINE_TOUCHED;
    // The keys find the buffer through this pair, not the row's text, where a long name is cut.
    t.listedLines.push_back({lp, bp});
  }
  t.listBuiltFrom = list_summary();
  list->dotLine = list->headerLine->next;
  list->dotOffset = 0;
  list->flags |= BF_READONLY;
  restore_spots(list, spots);
  return list;
}

void buffer_list_refresh() {
  buffer_list_dialog_refresh();
  TextState& t = ed().text;
  Buffer* list = buffer_find(BUFFER_LIST_NAME, false);
  // A list that no window shows is left stale; list_buffers rebuilds it anyway before showing it.
  if (!list || !window_showing(list)) return;
  bool stale = (ed().dispatch.thisFlags & REFRESH_FLAGS) || list_summary() != t.listBuiltFrom;
  for (const ListedLine& l : t.listedLines)
    if (!l.buffer) stale = true;
  if (stale) buffer_list_build();
}

int list_buffers(int flags, int n) {
  // The buffer list dialog belongs to the window front end; where there is
  // none, the menu's list is this buffer too.
  FrontEnd& fe = ed().fe();
  // An open dialog is updated even when the command did not come from the menu, but then the
  // buffer is built and displayed as well.
  if (fe.has_buffer_list_dialog() && ((flags & FF_MENU) || fe.buffer_list_dialog_is_open())) {
    const int status = buffer_list_dialog_show(flags);
    if (flags & FF_MENU) return status;
  }
  TextState& t = ed().text;
  Buffer* list = buffer_list_build();
  if (!list) return FALSE;
  EditorWindow* wp = buffer_display(list, false);
  if (!wp) return FALSE;
  make_current(wp);
  // Asking for the list starts at its title line, overriding the spot that the rebuild restored
  // for this window.
  wp->topLine = wp->dotLine = list->headerLine->next;
  wp->dotOffset = 0;
  // With the flags cleared, buffer_list_refresh does not rebuild on their account what was just
  // built. A caller passing FF_RAND keeps its flags.
  if (!(flags & FF_RAND)) ed().dispatch.thisFlags = 0;
  for (EditorWindow* w = t.wheadp; w; w = w->next)
    if (w->buffer == list) w->flags |= WF_FORCE | WF_HARD;
  return TRUE;
}

int win_list_buffers(int flags, int n) { return list_buffers(flags | FF_MENU | LIST_RAISE, n); }

int win_list_buffers_on_top(int flags, int n) {
  const int status = ask_enable("Buffer list dialog always on top %sabled.", ed().text.listDialogOnTop);
  if (status != TRUE) return status;
  // An open dialog is made again at once, so that its owner follows.
  FrontEnd& fe = ed().fe();
  if (fe.buffer_list_dialog_is_open()) {
    fe.buffer_list_dialog_close();
    // FF_MENU ends the call at the dialog, so no window switches to the list; FF_RAND suppresses
    // the hint.
    list_buffers(FF_MENU | FF_RAND, 1);
  }
  return TRUE;
}

}  // namespace quern
