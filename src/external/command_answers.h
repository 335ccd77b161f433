// Running another command with its prompt answers given, as the evaluator
// does, without disturbing answers queued for the caller.
#pragma once
#include <string>
#include <vector>

#include "core/status.h"

namespace quern {

int run_with_answers(CommandFn fn, const std::vector<std::string>& answers, int flags = 0);

}  // namespace quern
