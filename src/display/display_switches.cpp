// The switches that change what redisplay and the mode line show.
#include "core/editor.h"
#include "core/status.h"
#include "display/display.h"
#include "display/switches.h"
#include "minibuffer/echo.h"
#include "minibuffer/enable.h"
#include "minibuffer/prompt.h"

namespace quern {

// Flips on every call: neither the flags nor the count is read, so an argument cannot force it on
// or off.
int toggle_show_touched_lines(int flags, int n) {
  DisplayState& ds = ed().display;
  ds.showTouched = !ds.showTouched;
  echo_message("Touched lines %s be highlite.", {ds.showTouched ? "will" : "will not"});
  mark_windows(WF_HARD);
  return TRUE;
}

int set_select_highlight(int flags, int n) {
  std::string answer;
  int status = read_string("Set highlite fore/back (f/b): ", answer, 3);
  // A cancelled prompt returns ABORT, while an answer that is not one of the four letters returns
  // FALSE; both leave the setting alone.
  if (status == PROMPT_ABORTED) return ABORT;
  if (answer == "f" || answer == "F" || answer == "b" || answer == "B") {
    ed().display.highlightBackground = answer == "b" || answer == "B";
    set_screen_garbaged();
    return TRUE;
  }
  return FALSE;
}

int toggle_show_linenumber(int flags, int n) {
  DisplayState& ds = ed().display;
  // When on, position_text gives line and column, as in " 12, 5 ", instead of "Top", "Bot" or a
  // percentage.
  ds.showLineNumber = !ds.showLineNumber;
  mark_windows(WF_HARD);
  return TRUE;
}

int display_filename(int flags, int n) {
  DisplayState& ds = ed().display;
  ds.displayFilename = !ds.displayFilename;
  // Only the mode line shows the file name, so WF_MODE is enough here.
  mark_windows(WF_MODE);
  return TRUE;
}

int show_current_position(int flags, int n) {
  DisplayState& ds = ed().display;
  int status = ask_enable("Show current line position is %sabled.", ds.showCurrentPosition);
  // Any other status goes back to the caller without marking a window.
  if (status == TRUE) mark_windows(WF_MODE);
  return status;
}

}  // namespace quern
