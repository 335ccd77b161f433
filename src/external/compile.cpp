// compile: save the work, then run the make command as the background job.
#include "external/compile.h"

#include "core/editor.h"
#include "display/display.h"
#include "external/job.h"
#include "files/save.h"
#include "minibuffer/enable.h"
#include "minibuffer/prompt.h"
#include "startup/environment.h"

namespace quern {

// Asks for the make command, remembers it, saves buffers and only then starts the job through
// run_shell_job, so the build reads what was saved.
int compile(int flags, int n) {
  std::string& make = editor_variables().make;
  if (!ed().echo.answersFromQueue) set_prompt_default(make, false);
  std::string answer;
  const int status = read_string("!", answer, 512);
  if (status == PROMPT_ABORTED) return ABORT;
  if (status != PROMPT_ANSWERED || answer.empty()) return FALSE;
  make = answer;
  if (ed().jobs.compileAutoSave) {
    // With autosaving, any result but TRUE stops the compile; when the user is asked, only ABORT
    // does, and other results still let make run.
    if (save_all_buffers(flags | FF_RAND, 1) != TRUE) return ABORT;
  } else if (save_some_buffers_asking(flags | FF_RAND, false).status == ABORT) {
    return ABORT;
  }
  update();
  return run_shell_job(answer);
}

int compile_auto_save(int flags, int n) {
  return ask_enable("'compile' autosaving is %sabled.", ed().jobs.compileAutoSave);
}

}  // namespace quern
