// Point registers and bookmarks: remembered positions to jump back to. Both
// tables share one shape; the line primitives keep their lines valid.
#include "core/registers.h"

#include <algorithm>
#include <array>
#include <memory>

#include "core/buffer.h"
#include "core/editor.h"
#include "core/status.h"
#include "files/visit.h"
#include "minibuffer/echo.h"

namespace quern {
namespace {

using RegisterTable = std::unique_ptr<std::array<PointRegister, 10>>;

// Reads the register digit; -1 when the question was aborted.
int ask_register() {
  int key = ask_char("Register (0-9):", '0', '9', true);
  return key >= '0' && key <= '9' ? key - '0' : -1;
}

void store_point(PointRegister& r) {
  TextState& t = ed().text;
  r.buffer = t.curbp;
  r.line = t.curwp->dotLine;
  r.offset = t.curwp->dotOffset;
  r.adjusted = false;
}

enum class Jump { Done, NotSet, LineGone };

// Shows the register's buffer in the current window with the point at its
// line. A register that can no longer be used is emptied.
Jump jump_to(PointRegister& r) {
  if (!r.buffer || !buffer_exists(r.buffer)) {
    r = PointRegister{};
    return Jump::NotSet;
  }
  if (show_buffer_here(r.buffer) != TRUE) return Jump::NotSet;
  ed().dispatch.thisFlags |= CF_SWITCH;
  if (!r.line) {
    // Only the register goes; the buffer and its text stay as they are.
    r = PointRegister{};
    return Jump::LineGone;
  }
  EditorWindow* wp = ed().text.curwp;
  wp->dotLine = r.line;
  wp->dotOffset = std::min(r.offset, r.line->used);
  wp->flags |= WF_MOVE;
  if (r.adjusted) {
    echo_message("Original line deleted, using adjusted line.");
    r.adjusted = false;
  }
  return Jump::Done;
}

}  // namespace

int point_to_register(int flags, int n) {
  int k = ask_register();
  if (k < 0) return ABORT;
  RegisterTable& table = ed().text.registers;
  if (!table) table = std::make_unique<std::array<PointRegister, 10>>();
  store_point((*table)[static_cast<size_t>(k)]);
  echo_message("Register %d set.", {k});
  return TRUE;
}

int register_to_point(int flags, int n) {
  int k = ask_register();
  if (k < 0) return ABORT;
  RegisterTable& table = ed().text.registers;
  if (!table) {
    echo_message("Register not set.");
    return FALSE;
  }
  switch (jump_to((*table)[static_cast<size_t>(k)])) {
    case Jump::Done:
      return TRUE;
    case Jump::NotSet:
      echo_message("Register not set.");
      return FALSE;
    case Jump::LineGone:
      echo_message("Original line deleted, no alternative found!");
      return FALSE;
  }
  return FALSE;
}

int set_bookmark(int flags, int n) {
  if (!(flags & FF_RAND)) {
    echo_message("This function must be run from the toolbar.");
    return FALSE;
  }
  if (n < 0 || n > 9) return FALSE;
  RegisterTable& table = ed().text.bookmarks;
  if (!table) table = std::make_unique<std::array<PointRegister, 10>>();
  store_point((*table)[static_cast<size_t>(n)]);
  echo_message("Register %d set.", {n});
  return TRUE;
}

int goto_bookmark(int flags, int n) {
  if (!(flags & FF_RAND)) {
    echo_message("This function must be run from the toolbar.");
    return FALSE;
  }
  RegisterTable& table = ed().text.bookmarks;
  if (!table) {
    message_box("No bookmarks set.", false);
    return ABORT;
  }
  if (n < 0 || n > 9) return FALSE;
  PointRegister& r = (*table)[static_cast<size_t>(n)];
  switch (jump_to(r)) {
    case Jump::Done:
      return TRUE;
    case Jump::NotSet:
      echo_message("Register not set.");
      break;
    case Jump::LineGone:
      echo_message("Original line deleted, no alternative found!");
      break;
  }
  r = PointRegister{};
  message_box("Bookmark not found.", false);
  return TRUE;
}

}  // namespace quern
