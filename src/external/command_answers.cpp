// Commands called with their answers.
#include "external/command_answers.h"

#include "core/editor.h"
#include "minibuffer/prompt.h"

namespace quern {

// Swaps the given answers in, calls the command with FF_RAND added and a count of 1, then puts
// back the caller's answers, position and queue flag, so calls can nest.
int run_with_answers(CommandFn fn, const std::vector<std::string>& answers, int flags) {
  PromptState& p = ed().prompt;
  std::vector<std::string> saved = p.answers;
  const size_t savedNext = p.nextAnswer;
  const bool savedFromQueue = ed().echo.answersFromQueue;
  answers_begin(answers);
  const int status = fn(flags | FF_RAND, 1);
  p.answers = std::move(saved);
  p.nextAnswer = savedNext;
  ed().echo.answersFromQueue = savedFromQueue;
  return status;
}

}  // namespace quern
