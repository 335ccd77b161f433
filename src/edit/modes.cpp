// The minor-mode commands and the default modes of new buffers.
#include "edit/modes.h"

#include <algorithm>
#include <string>

#include "core/editor.h"
#include "dispatch/command_table.h"
#include "edit/answer.h"
#include "minibuffer/echo.h"

namespace quern {
namespace {

// The toggle rule on one mode list (a buffer's or the default list):
// entries 1..count, newest last. Sets `on` to the mode's new state.
int toggle_in(Mode** modes, int& count, int flags, int n, std::string_view name, bool& on) {
  // An unknown name fails before the list is touched, and `on` keeps the value the caller gave it.
  Mode* mode = map_find(ed().dispatch.maps, name);
  if (!mode) {
    echo_message("Can't find mode %s", {name});
    return FALSE;
  }
  int at = 0;
  // The search skips entry 0, the base map, so `at` == 0 can mean that the mode is off.
  for (int i = 1; i <= count; ++i)
    if (modes[i] == mode) at = i;
  bool want = (flags & FF_ARG) ? n >= 1 : at == 0;
  on = want;
  if (!want) {
    if (at == 0) return TRUE;
    // Closes the gap so that entries 1..count stay contiguous and in order: with count 3 and at 1,
    // entries 2 and 3 move to 1 and 2, then slot 3 is cleared.
    std::copy(modes + at + 1, modes + count + 1, modes + at);
    modes[count--] = nullptr;
    return TRUE;
  }
  if (at != 0) return TRUE;
  // Tested after the already-on case, so asking for a mode that is on succeeds even when the list
  // is full. The highest index written below is MODES_MAX.
  if (count >= MODES_MAX) {
    echo_message("Too many modes");
    on = false;
    return FALSE;
  }
  modes[++count] = mode;
  return TRUE;
}

// A buffer can be shown in several windows, so the whole window list is walked.
void modes_changed(const Buffer* bp) {
  for (EditorWindow* wp = ed().text.wheadp; wp; wp = wp->next)
    if (wp->buffer == bp) wp->flags |= WF_MODE;
}

Buffer* cur() { return ed().text.curbp; }

// One fill mode turns the other off first.
int fill_mode(Buffer* bp, int flags, int n, std::string_view name, std::string_view other) {
  // Flags of 0 make this call a flip, which means off because the mode was just seen to be on. If
  // it fails, `name` is left as it was.
  if (buffer_has_mode(bp, other) && mode_toggle(bp, 0, 1, other) != TRUE) return FALSE;
  return mode_toggle(bp, flags, n, name);
}

}  // namespace

int mode_toggle(Buffer* bp, int flags, int n, std::string_view name) {
  bool on = false;
  int status = toggle_in(bp->modes, bp->modeCount, flags, n, name, on);
  modes_changed(bp);
  return status;
}

bool buffer_has_mode(const Buffer* bp, std::string_view name) {
  for (int i = 1; i <= bp->modeCount; ++i)
    if (bp->modes[i] && bp->modes[i]->name == name) return true;
  return false;
}

int buffer_auto_fill_mode(Buffer* bp, int flags, int n) { return fill_mode(bp, flags, n, "fill", "modified-fill"); }

int abbrev_mode(int flags, int n) { return mode_toggle(cur(), flags, n, "ab"); }

int auto_fill_mode(int flags, int n) { return buffer_auto_fill_mode(cur(), flags, n); }

int auto_modified_fill_mode(int flags, int n) { return fill_mode(cur(), flags, n, "modified-fill", "fill"); }

int auto_indent_mode(int flags, int n) { return mode_toggle(cur(), flags, n, "indent"); }

int cmode(int flags, int n) { return mode_toggle(cur(), flags, n, "C"); }

int overwrite_mode(int flags, int n) {
  Buffer* bp = cur();
  int status = mode_toggle(bp, flags, n, "overwrite");
  // The flag follows the list, not `status`, so the two agree even when the toggle failed.
  if (buffer_has_mode(bp, "overwrite"))
    bp->flags |= BF_OVERWRITE;
  else
    bp->flags &= static_cast<uint8_t>(~BF_OVERWRITE);
  return status;
}

int word_wrap_mode(int flags, int n) { return cmd_not_available(flags, n); }

int set_default_mode(int flags, int n) {
  std::string name;
  if (answer_read("Set Default Mode: ", 32, name) != TRUE) return ABORT;
  ModeState& ms = ed().modes;
  bool on = false;
  int status = toggle_in(ms.defaults.data(), ms.defaultCount, flags, n, name, on);
  // The status test matters: an unknown name leaves `on` false, which would otherwise be taken for
  // a mode turned off.
  if (status == TRUE && name == "overwrite") {
    if (on)
      ms.defaultFlags |= BF_OVERWRITE;
    else
      ms.defaultFlags &= static_cast<uint8_t>(~BF_OVERWRITE);
  }
  return status;
}

}  // namespace quern
