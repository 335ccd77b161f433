// The keys of "*Buffer List*": each acts on the buffer its line was built
// for, whatever the line shows of the name.
#include <algorithm>

#include "core/buffer.h"
#include "core/buffer_commands.h"
#include "core/buffer_list.h"
#include "core/editor.h"
#include "core/line.h"
#include "display/window.h"
#include "display/window_lines.h"
#include "files/save.h"
#include "minibuffer/echo.h"

namespace quern {
namespace {

constexpr int32_t NAME_COLUMN = 4;

// The buffer of the point's line; null, with the message, when the point
// is not on a listed line or that buffer is gone.
Buffer* listed_at_point() {
  TextState& t = ed().text;
  const Line* lp = t.curwp->dotLine;
  if (t.curbp->name == BUFFER_LIST_NAME && (lp->flags & LINE_LISTED)) {
    for (const ListedLine& l : t.listedLines)
      if (l.line == lp && l.buffer && l.buffer != t.curbp) return l.buffer;
  }
  echo_message("Cursor not on valid buffer name.");
  return nullptr;
}

// Rebuilds the list and puts the point back on line `number` (the last line
// when the list got shorter), at the start of the name.
void rebuild_at(int64_t number) {
  Buffer* list = buffer_list_build();
  EditorWindow* wp = ed().text.curwp;
  if (!list || wp->buffer != list) return;
  Line* lp = lines_down(list, list->headerLine->next, static_cast<int>(std::min<int64_t>(number - 1, 1 << 30)));
  wp->dotLine = lp;
  wp->dotOffset = std::min(NAME_COLUMN, lp->used);
  wp->flags |= WF_MOVE;
}

int64_t point_line_number() {
  TextState& t = ed().text;
  return line_number(t.curbp, t.curwp->dotLine);
}

}  // namespace

int blist_save(int flags, int n) {
  Buffer* bp = listed_at_point();
  // The loop's "Quit." takes the place of the message.
  if (!bp) return ABORT;
  const int64_t number = point_line_number();
  int status = save_buffer_to_file(bp, flags);
  if (status == TRUE) rebuild_at(number);
  return status;
}

int blist_kill(int flags, int n) {
  Buffer* bp = listed_at_point();
  if (!bp) return FALSE;
  const int64_t number = point_line_number();
  int status = buffer_kill(bp, flags | FF_RAND);
  rebuild_at(number);
  ed().dispatch.thisFlags &= ~CF_BUFLIST;
  return status;
}

int blist_select(int flags, int n) {
  Buffer* bp = listed_at_point();
  if (!bp) return FALSE;
  // The list is rebuilt after the command, as after every switch.
  if (ed().dispatch.yarrow) return buffer_switch_here(bp);
  return buffer_show_elsewhere(bp);
}

int blist_only(int flags, int n) {
  Buffer* bp = listed_at_point();
  if (!bp) return FALSE;
  int status = buffer_switch_here(bp);
  delete_other_windows(FF_RAND, 1);
  return status;
}

int list_help(int flags, int n) {
  Buffer* bp = ed().text.curbp;
  const bool dired = bp->modes[0] == &ed().dispatch.maps.table[MAP_DIRED];
  echo_message(dired ? "Dired d e f v m r s" : "Blist k s u q");
  return TRUE;
}

}  // namespace quern
