// egrep. The words the user types go to egrep16 as arguments of their own:
// no shell reads them, so quotes, ";" or "$()" in a pattern stay pattern.
#include "external/grep.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/editor.h"
#include "external/job.h"
#include "external/spawn.h"
#include "minibuffer/echo.h"
#include "minibuffer/prompt.h"

namespace quern {
namespace {

constexpr std::string_view GREP_PROMPT = "!egrep16 -lm ";
constexpr std::string_view FAILED = "Failed to exec 'egrep16'; Job running? Invalid path?";

// egrep16 beside the editor, else the one on PATH.
std::string helper_path() {
  const std::string& dir = ed().startup.programDir;
  if (!dir.empty()) {
    std::string path = dir + (dir.back() == '/' ? "" : "/") + "egrep16";
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "egrep16";
}

int failed(int flags) {
  if (flags & FF_MENU)
    message_box(FAILED, false);
  else
    echo_message(FAILED);
  return FALSE;
}

}  // namespace

std::string& grep_kept_args() {
  JobState& j = ed().jobs;
  if (!j.grepArgsLoaded) {
    j.grepArgsLoaded = true;
    if (const char* v = std::getenv("QNGREPCMD"); v && *v) j.grepArgs = std::string(v).substr(0, 509) + " ";
  }
  return j.grepArgs;
}

int egrep(int flags, int n) {
  JobState& j = ed().jobs;
  grep_kept_args();
  if (!j.grepArgs.empty() && !ed().echo.answersFromQueue) set_prompt_default(j.grepArgs, false);
  std::string answer;
  const int status = read_string(GREP_PROMPT, answer, 512);
  if (status == PROMPT_ABORTED) return ABORT;
  if (status != PROMPT_ANSWERED) return FALSE;
  j.grepArgs = answer;

  std::vector<std::string> words;
  if (!split_words(answer, words)) {
    echo_message("Unbalanced quote in [%s]", {answer});
    return FALSE;
  }
  std::vector<std::string> argv = {helper_path(), "-lm"};
  argv.insert(argv.end(), words.begin(), words.end());
  const std::string shown = std::string(GREP_PROMPT.substr(1)) + answer;
  if (job_start(argv, shown) != TRUE) return failed(flags);
  return TRUE;
}

}  // namespace quern
