// The one question every on/off switch asks.
#include "minibuffer/enable.h"

#include <string>

#include "core/status.h"
#include "minibuffer/echo.h"
#include "minibuffer/prompt.h"

namespace quern {

int ask_enable(std::string_view format, bool& state) {
  std::string answer;
  int status = read_string(std::string(format) + " (1 to enable, 0 to disable): ", answer, 3,
                           {state ? "en" : "dis"});
  if (status == PROMPT_ABORTED) return ABORT;
  // An empty answer from a macro or the evaluator changes nothing either.
  if (status != PROMPT_ANSWERED || answer.empty()) return FALSE;
  state = answer == "1";
  echo_message(format, {state ? "en" : "dis"});
  return TRUE;
}

}  // namespace quern
