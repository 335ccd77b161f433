// Short hints flashed in the echo line while the editor waits for keys, and
// the other small start-up switches.
#include "startup/hints.h"

#include <string>
#include <string_view>

#include "core/editor.h"
#include "core/status.h"
#include "display/window_commands.h"
#include "external/job.h"
#include "files/autosave.h"
#include "minibuffer/echo.h"
#include "minibuffer/enable.h"
#include "minibuffer/prompt.h"

namespace quern {
namespace {

// Does the periodic work of an idle editor and holds a few small switch commands. timer_tick
// refreshes the title on every third call, then hands the tick on to the hint, job and autosave
// steps. The counters and switches live in the editor state, which the commands change directly.
constexpr int HINT_TICKS = 451;

constexpr std::string_view kHints[] = {
    "meta-x apropos can help you find commands",
    "try set-mark-select vs set-mark-command",
    "use describe-function to get brief help",
    "doubleclicking on a function name in *apropos* describes the function",
    "you can define the functions in the mouse popup menu",
    "Quern autosaves modified files; you can set the interval in seconds",
    "the toolbar lets you define, playback and save macros",
    "try win-list-buffers sometime",
    "consider remapping c-k, c-w and c-y to use the windows clipboard",
    "try m-y to walk thru the internal kill-ring",
    "try insert-date and insert-time functions",
    "use 'esc-x win-hints' to shut off these annoying hints!",
};

}  // namespace

namespace {

void hint_tick() {
  StartupState& s = ed().startup;
  // The 451st tick is the first to get past this test; at about 100 ms a tick that is some 45
  // seconds.
  if (++s.hintTick < HINT_TICKS) return;
  // Reset before the checks below, so a hint held back by a prompt waits a full round, and
  // nextHint still points to it.
  s.hintTick = 0;
  const DispatchState& d = ed().dispatch;
  if (!s.hintsOn || d.promptActive || d.isearchRunning) return;
  echo_flash(format_message("Hint: %s.", {kHints[s.nextHint]}));
  s.nextHint = (s.nextHint + 1) % std::size(kHints);
}

}  // namespace

void timer_tick() {
  // The title (with its clock) is refreshed every third tick.
  if (++ed().window.titleTick >= 3) {
    ed().window.titleTick = 0;
    update_title();
  }
  hint_tick();
  job_tick();
  autosave_tick();
}

int win_hints(int flags, int n) { return ask_enable("Display short hints %sabled.", ed().startup.hintsOn); }

int delay_file_read(int flags, int n) {
  std::string answer;
  int status = read_string("Delay file read (1/0)", answer, 3);
  if (status == PROMPT_ABORTED) return ABORT;
  if (status != PROMPT_ANSWERED || answer.empty()) return FALSE;
  // The field holds the opposite of the question: "1" clears it, any other non-empty answer sets
  // it.
  ed().startup.readAtOnce = answer != "1";
  return TRUE;
}

int shoot_me(int flags, int n) {
  ed().dispatch.quitFlag = 2;
  return TRUE;
}

}  // namespace quern
