// The buffer list dialog: its entries come from the buffer list, and its
// buttons act on buffers only once they are checked to exist still.
#include "core/buffer_list_dialog.h"

#include <string>
#include <vector>

#include "core/buffer.h"
#include "core/buffer_commands.h"
#include "core/editor.h"
#include "core/status.h"
#include "dispatch/keys.h"
#include "frontend/input_queue.h"
#include "minibuffer/echo.h"

namespace quern {
namespace {

constexpr int REFRESH_FLAGS = CF_BUFLIST | CF_FILEREAD | CF_SWITCH | CF_STATE;

void fill() {
  TextState& t = ed().text;
  std::vector<BufferListEntry> entries;
  int current = -1;
  for (Buffer* bp = t.bheadp; bp; bp = bp->next) {
    if (bp->flags & BF_TEMPORARY) continue;
    if (bp == t.curbp) current = static_cast<int>(entries.size());
    entries.push_back({std::string(bp->flags & BF_CHANGED ? "*" : " ") + "  " + bp->name, bp->fileName, bp});
  }
  ed().fe().buffer_list_dialog_fill(entries, current, t.curbp ? t.curbp->fileName : std::string());
}

// The buffer the selected entry stood for, when it is still there; else
// the dialog's error (no entry selected, or the buffer went meanwhile).
Buffer* selected_buffer(const void* id) {
  for (Buffer* bp = ed().text.bheadp; id && bp; bp = bp->next)
    if (bp == id) return bp;
  echo_message("Dialogbox Error.");
  beep();
  return nullptr;
}

// The dialog shows what the button did at once; a pass of the command loop
// redisplays and refreshes "*Buffer List*".
void queue_pass() {
  if (ed().fe().buffer_list_dialog_is_open()) fill();
  if (!ed().dispatch.macroDefining) queue_command(KEXTEND, "");
}

}  // namespace

int buffer_list_dialog_show(int flags) {
  FrontEnd& fe = ed().fe();
  const bool onTop = ed().text.listDialogOnTop;
  if (fe.buffer_list_dialog_is_open()) {
    if (flags & LIST_RAISE) {
      fe.buffer_list_dialog_open(onTop, true);
      return TRUE;
    }
  } else {
    if (!fe.buffer_list_dialog_open(onTop, false)) {
      message_box("Unable to create dialog!", false);
      return FALSE;
    }
    fill();
  }
  if (!(flags & FF_RAND)) {
    echo_flash(format_message("Hint: use '%s' to control bufferlist dialog window order.", {"win-list-buffers-on-top"}));
    ed().dispatch.echoState = 2;
  }
  if (ed().dispatch.thisFlags & ~CF_STATE) fill();
  return TRUE;
}

void buffer_list_dialog_refresh() {
  if (!ed().fe().buffer_list_dialog_is_open()) return;
  if (ed().dispatch.thisFlags & REFRESH_FLAGS) fill();
}

void buffer_list_dialog_goto(const void* id) {
  if (Buffer* bp = selected_buffer(id)) {
    if (buffer_show_elsewhere(bp) != TRUE) beep();
    queue_pass();
  }
}

void buffer_list_dialog_delete(const void* id) {
  if (Buffer* bp = selected_buffer(id)) {
    if (buffer_kill(bp, FF_MENU) != TRUE) beep();
    queue_pass();
  }
}

}  // namespace quern
