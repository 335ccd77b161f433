// Choosing CR LF or LF line ends, for a buffer or as the default of new ones.
#include "files/lineends.h"

#include <string>

#include "core/buffer.h"
#include "core/editor.h"
#include "minibuffer/echo.h"
#include "minibuffer/prompt.h"

namespace quern {
namespace {

// The buffer now differs from its file, though no line did change.
void mark_changed(Buffer* bp) {
  for (Line* lp = bp->headerLine->next; lp != bp->headerLine; lp = lp->next)
    lp->flags &= static_cast<uint8_t>(~LINE_TOUCHED);
  bp->flags |= BF_CHANGED | BF_EDITED;
  ed().dispatch.thisFlags |= CF_STATE;
  for (EditorWindow* wp = ed().text.wheadp; wp; wp = wp->next) wp->flags |= WF_MODE;
}

// From the startup file: the line ends of buffers made from now on.
int set_default_cr() {
  std::string answer;
  int status = read_string("Default CR:", answer, 3);
  if (status != PROMPT_ANSWERED) return status == PROMPT_ABORTED ? ABORT : FALSE;
  TextState& t = ed().text;
  switch (answer[0]) {
    case 'y': case 'Y': t.crDefault = true; break;
    case 'n': case 'N': t.crDefault = false; break;
    default: return FALSE;
  }
  t.crOverride = true;
  return TRUE;
}

}  // namespace

int set_write_cr(int flags, int n) {
  if (flags & FF_EVAL) return set_default_cr();
  Buffer* bp = ed().text.curbp;
  if (!buffer_may_change(bp)) return FALSE;
  int answer = ask_y_or_n("Should buffer be saved with CR");
  if (answer == 1)
    bp->stateFlags |= BF_CRLF;
  else if (answer == 0)
    bp->stateFlags &= static_cast<uint8_t>(~BF_CRLF);
  mark_changed(bp);
  return answer == 2 ? ABORT : TRUE;
}

int toggle_just_write_newline(int flags, int n) {
  echo_message("This function not available.");
  return TRUE;
}

}  // namespace quern
